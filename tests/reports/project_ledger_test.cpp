// The project-row ledgers: what the reader finds for a year and a month,
// the percentages, and the three ledgers on their page documents (page
// breaks, group and total rows, cells), once through a real PDF.
#include "reports/ledgers/project_ledger.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/page_fonts.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/pdf_read.h"
#include "support/program_data.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

using namespace reports;

namespace {

const QDateTime kRunTime(QDate(2025, 3, 31), QTime(10, 20, 30));
// The fiscal year and the month, the month given by its first day. The reader tests show that it
// stands for the whole month: a receipt of 2024-05-31 counts and one of 2024-06-01 does not.
const LedgerPeriod kMay2024{2024, QDate(2024, 5, 1)};

// The customer, the person, the dates, the received amount and the amounts of the month stay as a
// new ProjectRow has them, so a test sets those it needs on the returned row.
ProjectRow project(int workType, double code, double contract = 0, double budget = 0, double paid = 0)
{
    ProjectRow r;
    r.year = 2024;
    r.workType = workType;
    r.code = code;
    // The name carries the code without decimals, 工事1024 for 1024, so it can't be mistaken for the
    // code cell, which prints as 1024.00.
    r.name = QStringLiteral("工事%1").arg(code);
    r.contract = contract;
    r.budget = budget;
    r.paid = paid;
    return r;
}

// The rows of the projects 1 .. n of one work type, each with a contract.
std::vector<ProjectRow> projects(int n, int workType = 1, int firstCode = 1)
{
    // Equal contracts of 1000 let a sum tell how many rows went into it: 45 rows give 45,000.
    std::vector<ProjectRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(project(workType, firstCode + i, 1000));
    return rows;
}

// Draws rows built in memory, without a database, and reads the result back as the texts and
// drawing operations of the finished pages.
class LedgerDocumentTest : public ::testing::Test {
protected:
    print::PageDocument vp;

    // Starts the shared page document afresh, so one test may draw several ledgers in turn and
    // find just the latest in vp. EndDoc has to come before the pages are read. The page count
    // returned is the ledger writer's own.
    int write(const ProjectLedger& ledger, const std::vector<ProjectRow>& rows)
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const int pages = writeProjectLedger(vp, ledger, kMay2024, rows, kRunTime);
        vp.EndDoc();
        return pages;
    }
    QStringList texts(int page) const { return vp.pageTexts(page); }
    // Counts project rows by their code cell, the one text made of digits and ".00". Amounts print
    // without decimals and percentages with one, and the total rows carry no code.
    int projectRows(int page) const
    {
        return int(texts(page).filter(QRegularExpression(QStringLiteral("^\\d+\\.00$"))).size());
    }
    // The texts of the page from the first that equals `first`, `n` of them.
    QStringList from(int page, const QString& first, int n) const
    {
        // The match is on the whole text, leading blanks included, and takes the first hit on the
        // page. A label that is missing gives an empty list, and a page that ends early gives
        // fewer than n texts, so a comparison with the expected cells fails in both cases.
        const QStringList t = texts(page);
        const qsizetype at = t.indexOf(first);
        return at < 0 ? QStringList() : t.mid(at, n);
    }
};

// Halves go up towards the positive side, not away from zero: 100,000 of 1,600,000 is 6.25 and
// prints 6.3, while -100,000 of it is -6.25 and prints -6.2. The guards differ where nothing is
// paid: the completed works give 0.0, all projects 100.0.
TEST(ProjectLedgerRates, RoundHalfUpAtTheTenthWithEachLedgersGuard)
{
    const struct {
        // A pointer to the rate function in each case lets one table run all three ledgers'
        // percentages through the same check.
        float (*rate)(const ProjectRow&);
        double contract, budget, paid;
        const char* text;
    } cases[] = {
        // completed works: the unpaid share, 0 without payments or contract
        {&completedExpenseRatio, 1'600'000, 0, 1'500'000, "6.3"},
        {&completedExpenseRatio, 1'600'000, 0, 1'700'000, "-6.2"},
        {&completedExpenseRatio, 3'000'000, 0, 2'000'000, "33.3"},
        {&completedExpenseRatio, 1'000'000, 0, 1'200'000, "-20.0"},
        {&completedExpenseRatio, 1'000'000, 0, 1'000'000, "0.0"},
        {&completedExpenseRatio, 1'000'000, 0, 0, "0.0"},
        {&completedExpenseRatio, 0, 0, 500'000, "0.0"},
        // all projects: guarded by the contract and by what is left of it
        {&expenseRatio, 1'600'000, 0, 1'500'000, "6.3"},
        {&expenseRatio, 1'600'000, 0, 1'700'000, "-6.2"},
        {&expenseRatio, 0, 0, 500'000, "0.0"},
        {&expenseRatio, 800'000, 0, 800'000, "0.0"},
        {&expenseRatio, 800'000, 0, 0, "100.0"},
        // progress: payments against the budget
        {&progressRate, 0, 2'000'000, 1'234'567, "61.7"},
        {&progressRate, 0, 2'000, 1, "0.1"},
        {&progressRate, 0, 3, 2, "66.7"},
        {&progressRate, 0, 2'000'000, 2'500'000, "125.0"},
        {&progressRate, 0, 3'000, -1'000, "-33.3"},
        {&progressRate, 0, 0, 1'000, "0.0"},
        {&progressRate, 0, 1'000, 0, "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Several cases share the same expected text and so the same trace, which is why a failure
        // also prints the three amounts.
        EXPECT_EQ(rateText(c.rate(project(1, 1, c.contract, c.budget, c.paid))), QString::fromUtf8(c.text))
            << c.contract << " " << c.budget << " " << c.paid;
    }
}

TEST_F(LedgerDocumentTest, FortyFiveRowsAPageWithTheClosingRowsAsLinesFortySixAndSeven)
{
    const struct {
        int rows;
        int pages;
        int lastPageRows;
    } cases[] = {{45, 1, 45}, {46, 2, 1}, {47, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // A wrong page count ends the test here, since the loop below reads the pages by index.
        ASSERT_EQ(write(constructionLedger(), projects(c.rows)), c.pages);
        for (int p = 0; p < c.pages; ++p) {
            SCOPED_TRACE(p);
            const QStringList t = texts(p);
            EXPECT_EQ(t.value(0), "2024年度 工事台帳 2024/05月現在");
            EXPECT_EQ(t.value(1), QStringLiteral("2025.03.31 10:20:30  Page:%1").arg(p + 1));
            EXPECT_EQ(t.count("工事C"), 1);  // the head once: the page document never broke the page itself
            // Pages before the last must be full; the last holds what remains, 1 row of 46 or 2 of
            // 47.
            EXPECT_EQ(projectRows(p), p + 1 < c.pages ? 45 : c.lastPageRows);
        }
        const QStringList last = texts(c.pages - 1);
        EXPECT_EQ(last.count("【計】"), 1);
        EXPECT_EQ(last.count("【総計】"), 1);
        EXPECT_GT(last.indexOf("【総計】"), last.indexOf("【計】"));
    }
}

// The change of work type is noticed at the 46th project, which belongs on page two, yet the
// subtotal of the first group must be written before the page changes. Otherwise page two would
// open with a 【計】 of rows that stand on page one.
TEST_F(LedgerDocumentTest, ASubtotalAfterTheFortyFifthRowStaysOnItsPage)
{
    std::vector<ProjectRow> rows = projects(45, 1);
    rows.push_back(project(2, 100, 500));
    ASSERT_EQ(write(constructionLedger(), rows), 2);
    EXPECT_EQ(projectRows(0), 45);
    EXPECT_EQ(texts(0).count("【計】"), 1);
    EXPECT_EQ(from(0, "【計】", 2), (QStringList{"【計】", "45,000"}));
    EXPECT_EQ(texts(1).value(1), "2025.03.31 10:20:30  Page:2");
    EXPECT_EQ(projectRows(1), 1);
    EXPECT_EQ(from(1, "【計】", 2), (QStringList{"【計】", "500"}));
    // The grand total runs across the page break: 45,000 and 500 give 45,500.
    EXPECT_EQ(from(1, "【総計】", 2), (QStringList{"【総計】", "45,500"}));
}

// A group gets its 【計】 when any of its sums is not 0, so the budget of 700 alone is enough for
// work type 3, while work type 4 has nothing to add up. The totals also tell the last difference
// apart: 150 is contract less payments, where contract less budget would be -550.
TEST_F(LedgerDocumentTest, AWorkTypeWithOnlyABudgetGetsItsSubtotalAndOneOfZerosNone)
{
    std::vector<ProjectRow> rows{project(0, 1, 100), project(3, 2, 0, 700), project(4, 3), project(5, 4, 50)};
    write(constructionLedger(), rows);
    const QStringList t = texts(0);
    EXPECT_EQ(t.count("【計】"), 3);  // work types 0, 3 and 5; not 4
    // 工事契約金 総支払額 総入金額 未収入金額 実行予算 入金差額
    EXPECT_EQ(from(0, "【総計】", 7), (QStringList{"【総計】", "150", "0", "0", "150", "700", "150"}));
    // The first project opens its group without a subtotal in front of it, work type 0 too.
    EXPECT_LT(t.indexOf("1.00"), t.indexOf("【計】"));
}

// Empty cells leave no text on the page, so the expected lists name the filled cells only and
// close up over the blanks.
TEST_F(LedgerDocumentTest, ConstructionLedgerCells)
{
    ProjectRow r = project(5, 1023, 2'000'000, 1'500'000, 1'500'000);
    // The column format separates its columns with the same character as this name holds, and the
    // name must still arrive whole in one cell.
    r.name = QStringLiteral("本町|新築");
    r.customerName = QStringLiteral("山田不動産");
    r.personName = QStringLiteral("佐藤太郎");
    r.started = QDate(2024, 4, 10);
    // Completed in the ledger's own month, which still counts as completed and prints 2024/05.
    r.completed = QDate(2024, 5, 1);
    r.received = 300'000;
    ProjectRow later = project(5, 1024, 100);
    later.completed = QDate(2024, 6, 1);
    write(constructionLedger(), {r, later});
    // The last three amounts and the rate follow from the row: 1,700,000 is contract less
    // received, 500,000 is contract less paid, and 25.0 is that 500,000 as a share of 2,000,000.
    EXPECT_EQ(from(0, "5", 14),
              (QStringList{"5", "1023.00", "本町|新築", "山田不動産", "24/04", "佐藤太郎", "2024/05", "2,000,000",
                           "1,500,000", "300,000", "1,700,000", "1,500,000", "500,000", "25.0"}));
    // Completed after the month: no completion month.
    EXPECT_EQ(from(0, "1024.00", 3), (QStringList{"1024.00", "工事1024", "100"}));
    EXPECT_EQ(projectLedgerFormat(constructionLedger()),
              ">+400|>+1150|<+2400|<+2350|<+800|<+1600|^+1000|>+1400|>+1400|>+1400|>+1400|>+1400|>+1400|>+1000;");
}

TEST_F(LedgerDocumentTest, TwelveDigitTotalsStandWholeAndApartInTheirCells)
{
    // An office whose sums reach hundreds of billions: each amount whole in its cell.
    std::vector<ProjectRow> rows;
    // Two projects in each of work types 1 and 2, so subtotals are drawn in the same cells as
    // well. The half in the contract shows that totals add the stored values: four times
    // 32,626,925,001.5 is 130,507,700,006, while rounding each row up first would give
    // 130,507,700,008.
    for (int i = 0; i < 4; ++i) {
        ProjectRow r = project(1 + i / 2, 100 + i, 32'626'925'001.5, 29'876'543'210, 28'765'432'109);
        r.received = 31'234'567'890;
        r.customerName = QStringLiteral("山田不動産");
        r.personName = QStringLiteral("佐藤太郎");
        rows.push_back(r);
    }
    write(constructionLedger(), rows);
    ASSERT_EQ(vp.PageCount(), 1);
    for (const char* total : {"130,507,700,006", "119,506,172,840", "115,061,728,436", "124,938,271,560"})
        EXPECT_TRUE(texts(0).contains(QString::fromLatin1(total))) << total;

    // The table's cells from its leftmost rule and the column widths.
    const auto& ops = vp.pageOps(0);
    // A line whose two x are equal is a vertical rule. The smallest x among them is the table's
    // left edge, and the smallest y its top, which parts the table from the heading above.
    double left = 1e9, top = 1e9;
    for (const print::PageOp& op : ops)
        if (op.kind == print::PageOp::Line && op.x == op.x2) {
            left = std::min(left, double(op.x));
            top = std::min(top, double(op.y));
        }
    // Each column of the format is two alignment characters and a width. Dropping the closing
    // semicolon and summing the widths from the left rule gives the cell borders: left, left +
    // 400, left + 1550 and so on.
    std::vector<double> edges{left};
    for (const QString& column : projectLedgerFormat(constructionLedger()).chopped(1).split(u'|'))
        edges.push_back(edges.back() + column.mid(2).toDouble());
    int amounts = 0;
    for (const print::PageOp& op : ops) {
        if (op.kind != print::PageOp::Text || op.y < top)
            continue;
        SCOPED_TRACE(op.text.toStdString());
        // The first border beyond the text's start is the right side of its cell and the one
        // before it the left side. A text that starts outside the table has no such pair and ends
        // the test before the iterators are read.
        const auto right = std::upper_bound(edges.begin(), edges.end(), double(op.x));
        ASSERT_TRUE(right != edges.begin() && right != edges.end());
        // Measured in the size it is drawn in, it keeps the padding on both sides.
        const print::PageFont& font = vp.fonts()[op.font];
        EXPECT_NEAR(op.w, print::detail::metricsFor(font).advance(op.text), 0.01);
        // The padding is 40 on either side, with half a unit allowed for rounding. Together the
        // two checks keep neighbouring amounts from touching.
        EXPECT_GE(op.x, *(right - 1) + 40 - 0.5);
        EXPECT_LE(op.x + op.w, *right - 40 + 0.5);
        // A wide amount may be drawn smaller to fit its cell, but not below size 6.
        EXPECT_GE(font.size, 6);
        // Fourteen characters is the length of an amount such as 32,626,925,002, commas included.
        // The count proves that the loop met the wide amounts and did not pass for want of them.
        amounts += op.text.size() >= 14;
    }
    EXPECT_GE(amounts, 12);  // the amounts too wide for their cells at 10 points were all looked at

    const QString pdf = testing_support::testFile(QStringLiteral("twelve_digits.pdf"));
    ASSERT_TRUE(vp.writePdf(pdf));
    const QString out = testing_support::pdfText(pdf);
    // Looks for the totals side by side: had two amounts run together in the PDF, the blanks
    // required between them would be missing.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("【総計】\\s+130,507,700,006\\s+115,061,728,436\\s+"
                                                               "124,938,271,560"))))
        << out.toStdString();
    testing_support::pdfPictures(pdf, testing_support::testFile(QStringLiteral("twelve_digits")), 0, 110);
}

// 125.0 is 2,500,000 paid against a budget of 2,000,000, and -500,000 is what is left of that
// budget. The expected profit of 1,000,000 is contract less budget; less payments it would be
// 500,000.
TEST_F(LedgerDocumentTest, UncompletedWorksShowTheProgressAndLeaveItOutOfTheTotals)
{
    ProjectRow r = project(2, 7, 3'000'000, 2'000'000, 2'500'000);
    r.started = QDate(2024, 4, 10);
    r.paidInMonth = 400'000;
    r.received = 1'000'000;
    r.receivedInMonth = 200'000;
    write(uncompletedWorksLedger(), {r});
    EXPECT_EQ(texts(0).value(0), "2024年度 工事台帳(未完成工事) 2024/05月現在");
    EXPECT_EQ(from(0, "7.00", 12),
              (QStringList{"7.00", "工事7", "24/04/10", "3,000,000", "1,000,000", "200,000", "2,500,000", "400,000",
                           "2,000,000", "-500,000", "1,000,000", "125.0"}));
    // 【計】 after four blanks and 【総計】 after three, with the eight sums and no progress.
    EXPECT_EQ(from(0, "    【計】", 9).last(), "1,000,000");
    // Ten texts are asked for and nine come back, the label and eight sums, because the page's
    // texts end there. A progress figure in the total row would be the tenth.
    EXPECT_EQ(from(0, "   【総計】", 10).size(), 9);
    EXPECT_EQ(projectLedgerHead(uncompletedWorksLedger()).join(u'|'),
              "\r工種\r|工事C|工事名|着工月|工事契約金|総入金額|当月入金額|総支払額|当月支払額|実行予算額|実行予算残|"
              "予想利益額|出来高");
}

// The profit here is contract less payments, 1,600,000 - 1,500,000 = 100,000, and not contract
// less budget. As a share of the contract it is 6.25, printed as 6.3. The start prints as year and
// month, where the uncompleted works show the day too.
TEST_F(LedgerDocumentTest, CompletedWorksCells)
{
    ProjectRow r = project(1, 9, 1'600'000, 1'000'000, 1'500'000);
    r.started = QDate(2023, 11, 1);
    r.completed = QDate(2024, 5, 1);
    write(completedWorksLedger(), {r});
    EXPECT_EQ(from(0, "9.00", 12), (QStringList{"9.00", "工事9", "23/11", "2024/05", "1,600,000", "0", "0", "1,600,000",
                                                "1,500,000", "0", "1,000,000", "100,000"}));
    EXPECT_EQ(from(0, "100,000", 2).last(), "6.3");
    EXPECT_EQ(from(0, "【計】", 9).last(), "100,000");  // the label in 完成月, eight sums after it
}

// Runs the reader against a database in a folder of its own, filled anew for each test.
class ProjectReaderTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;

    void SetUp() override
    {
        // The folder has to be in use before anything is read, because readProjectRows is given no
        // database and finds it through the program's shared settings.
        testing_support::UseDataFolder(folder);
        // Each project stands for one rule. 101 has lines on both sides of the month and a
        // customer code in another case with a blank; 102 is completed a month later and has Null
        // amounts; 103 has codes that are not on file; 104 was completed before the year. 105, 106
        // and 107 must never appear, for their work type 90, their missing work type and their
        // year.
        exec(QStringLiteral(
            "INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('C001', ' 山田不動産 ');"
            "INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0003', '佐藤太郎');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KKYACD, TANTOCD, Startym, KANSEIYM, KINGAKU,"
            " ZIKKOKIN) VALUES"
            " (101, 2024, 2, '本町', 'c001 ', '0003', '2024-04-10', '2024-05-01', 1000, 800),"
            " (102, 2024, 1, '中央', NULL, NULL, NULL, '2024-06-01', NULL, NULL),"
            " (103, 2024, 1, '桜台', 'X9', '9999', NULL, NULL, 500, 400),"
            " (104, 2024, 1, '旭町', NULL, NULL, NULL, '2023-03-01', 0, 0),"
            " (105, 2024, 90, '管理', NULL, NULL, NULL, NULL, 1, 1),"
            " (106, 2024, NULL, '無種', NULL, NULL, NULL, NULL, 1, 1),"
            " (107, 2023, 1, '昨年', NULL, NULL, NULL, NULL, 1, 1);"
            // Invoice lines of project 101: before the year, in the month, after it.
            "INSERT INTO SEIK_HYO (YMD, KOJICD, KINGAKU) VALUES"
            " ('2023-12-01', 101, 10), ('2024-04-01', 101, 20), ('2024-05-01', 101, 40),"
            " ('2024-05-01', 101, NULL), ('2024-06-01', 101, 80), ('2024-05-01', 102, 7);"
            "INSERT INTO NYUK_HYO (YMD, KOJICD, KINGAKU) VALUES"
            " ('2024-04-20', 101, 100), ('2024-05-31', 101, 200), ('2024-06-01', 101, 400)"));
    }
    void exec(const QString& sql) const { db::Database::Open(folder.databasePath()).Execute(sql); }
    // Keeps the order of the rows, so one comparison checks both which projects were found and how
    // they are sorted.
    static QList<double> codes(const std::vector<ProjectRow>& rows)
    {
        QList<double> out;
        for (const ProjectRow& r : rows)
            out << r.code;
        return out;
    }
};

TEST_F(ProjectReaderTest, ProjectsOfTheYearOutsideOverheadWithTheirSumsToTheMonth)
{
    // Work type 1 comes first with its codes ascending, then 101 of work type 2, which makes it
    // the last row looked at below.
    const auto rows = readProjectRows(kMay2024, ProjectSelection::All, ProjectOrder::WorkType);
    EXPECT_EQ(codes(rows), (QList<double>{102, 103, 104, 101}));
    const ProjectRow& r = rows.back();
    // 10 + 20 + 40, with the Null line adding nothing and the 80 of June left out.
    EXPECT_EQ(r.paid, 70);  // earlier fiscal years count, later months do not
    EXPECT_EQ(r.paidInMonth, 40);
    // 100 + 200: the receipt on the last day of May belongs to the month, the 400 of the next day
    // does not.
    EXPECT_EQ(r.received, 300);
    EXPECT_EQ(r.receivedInMonth, 200);
    EXPECT_EQ(r.customerName, "山田不動産");  // found whatever the case and blanks of the code
    EXPECT_EQ(r.personName, "佐藤太郎");
    EXPECT_EQ(r.started, QDate(2024, 4, 10));
    EXPECT_EQ(r.contract, 1000);
    EXPECT_EQ(r.budget, 800);
    EXPECT_EQ(rows[0].contract, 0);  // Null amounts read as 0
    EXPECT_EQ(rows[0].paid, 7);
    EXPECT_EQ(rows[1].customerName, "");  // codes not on file
    EXPECT_EQ(rows[1].personName, "");
    EXPECT_EQ(rows[1].paid, 0);
}

// Completed means a completion date no later than the month. A later date, as with 102, and no
// date at all, as with 103, both count as uncompleted, so the two selections share out the four
// projects without overlap.
TEST_F(ProjectReaderTest, CompletedByTheMonthOrNot)
{
    EXPECT_EQ(codes(readProjectRows(kMay2024, ProjectSelection::Completed, ProjectOrder::WorkType)),
              (QList<double>{104, 101}));
    EXPECT_EQ(codes(readProjectRows(kMay2024, ProjectSelection::Uncompleted, ProjectOrder::WorkType)),
              (QList<double>{102, 103}));
    // One month earlier 101 is still open, which leaves 104 alone.
    const LedgerPeriod april{2024, QDate(2024, 4, 1)};
    EXPECT_EQ(codes(readProjectRows(april, ProjectSelection::Completed, ProjectOrder::WorkType)), (QList<double>{104}));
    // By customer, the projects without one come first, in code order, then c001 and X9.
    EXPECT_EQ(codes(readProjectRows(kMay2024, ProjectSelection::All, ProjectOrder::Customer)),
              (QList<double>{102, 104, 101, 103}));
    EXPECT_TRUE(readProjectRows({2030, QDate(2030, 5, 1)}, ProjectSelection::All, ProjectOrder::WorkType).empty());
}

// The one test here that takes rows from the database through the ledger into a file. The 1,500
// looked for is the contract total, 1000 of project 101 and 500 of 103.
TEST_F(ProjectReaderTest, ALedgerThroughARealPdf)
{
    print::PageDocument vp;
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    writeProjectLedger(vp, constructionLedger(), kMay2024,
                       readProjectRows(kMay2024, ProjectSelection::All, ProjectOrder::WorkType), kRunTime);
    vp.EndDoc();
    const QString pdf = folder.file(QStringLiteral("ledger.pdf"));
    ASSERT_TRUE(vp.writePdf(pdf));
    const QString out = testing_support::pdfText(pdf);
    for (const char* s : {"2024年度 工事台帳 2024/05月現在", "2025.03.31 10:20:30", "Page:1", "工事契約金", "経費率",
                          "山田不動産", "佐藤太郎", "2024/05", "101.00", "【計】", "【総計】", "1,500"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    // JIS B4 landscape: 364 x 257 mm.
    EXPECT_TRUE(testing_support::pdfInfo(pdf).contains(QRegularExpression("Page size:\\s+103[12]")));
    testing_support::pdfPictures(pdf, testing_support::testFile(QStringLiteral("hledger_ledger")), 1);
}

}  // namespace
