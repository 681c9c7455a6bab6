// The three project lists on their page documents: row texts and formats,
// the 【合計】 and 【総計】 rows, 40 and 45 rows a page, a page of its own
// per project, and one real PDF per paper.
#include "reports/projects/project_reports.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "shell/preview/preview.h"
#include "shell/report_run.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/page_rows.h"
#include "support/pdf_read.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace reports::projects;
using testing_support::pageRows;

namespace {

// Stores rows for a few projects, runs the three project reports into a print::PageDocument and
// reads the pages back. ProjectReportTest gives each test its own data folder, and run() draws
// into the shared vp, which head(), body() and row() then read as lines of cells joined by a bar.
// An empty cell leaves no trace in such a line, so the expected rows simply skip it. The run time
// is fixed here, which lets the tests compare the heads as exact text.
const QDateTime kRunTime(QDate(2025, 3, 31), QTime(10, 20, 30));
// %1 takes the page number; the time is kRunTime as the heads print it.
const QString kHead = QStringLiteral("2025.03.31 10:20:30  Page:%1");

TEST(BudgetShare, HalfUpToTwoPlacesOfTheBudgetTotal)
{
    struct Case {
        double item, total;
        const char* printed;
    };
    // 1 of 8 is 12.5 percent and prints with both decimals; 1 of 800 is 0.125 and rounds up to
    // 0.13. A total of zero or below gives 0.00 whatever the item, so there is no division by zero
    // and no share with its sign turned round.
    const Case cases[] = {
        {1000000, 3000000, "33.33"},
        {2000000, 3000000, "66.67"},
        {3000000, 3000000, "100.00"},
        {1, 8, "12.50"},
        {1, 800, "0.13"},
        {-500, 1000, "-50.00"},
        {0, 0, "0.00"},
        {500, 0, "0.00"},
        {500, -100, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::formatSingle(BudgetShare(c.item, c.total), QStringLiteral("##0.00")),
                  QString::fromUtf8(c.printed))
            << c.item << " of " << c.total;
}

class ProjectReportTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    print::PageDocument vp;

    void SetUp() override
    {
        // The shared settings are process-wide, so each test points them at its own folder before
        // anything runs.
        shell::SharedValues& v = shell::shared();
        v.DataFolderPath = folder.path();
        v.DatabaseFileName = QStringLiteral("DATA.MDB");
        v.DataPathFromSettings = true;
        // 103.5 is a code with a fraction, and 104 is a project that gets no rows in any test.
        // Vendor 8 and item 99, used further down, are left out of the master tables on purpose,
        // to show lines whose code has no name.
        exec(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME) VALUES"
                            " (101, 2024, '本町', '本町ビル新築工事'), (102, 2024, '駅前', '駅前店舗改装'),"
                            " (103.5, 2024, '倉庫', '倉庫増築工事'), (104, 2024, '空', '何もない工事');"
                            "INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (10, '基礎工事'), (20, '躯体工事');"
                            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) VALUES (7, '相沢', '相沢建設株式会社')"));
    }

    // Splits at each semicolon, so no stored text may contain one. The same params go to every
    // statement, which is why a call that binds values passes a single statement.
    void exec(const QString& sql, const db::Params& params = {}) const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        for (const QString& s : sql.split(u';', Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty())
                d.Execute(s, params);
    }
    // Runs one statement n times with ?1 bound to 1 up to n, giving every row its own number. One
    // connection and one transaction cover the whole batch.
    void repeat(const QString& sql, int n) const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        d.Execute(QStringLiteral("BEGIN"));
        for (int i = 1; i <= n; ++i)
            d.Execute(sql, {i});
        d.Execute(QStringLiteral("COMMIT"));
    }

    shell::ReportWritten run(const ProjectReport& report, const std::vector<double>& codes)
    {
        // vp is used again by every run in a test, so it is reset first; otherwise pages and
        // settings of the report before could show up in the next one's checks.
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        // The same section goes to describe() and to writeProjectReport(), so it is declared out
        // here, where it lives until WriteReport() has returned.
        ProjectSection section;
        return shell::WriteReport(describe(report, section, kRunTime), vp, [&](shell::ReportPages& pages) {
            return writeProjectReport(report, pages, section, codes);
        });
    }
    // The title and time, then the project line.
    QStringList head(int page) const { return pageRows(vp, page).mid(0, 2); }
    // The rows under the column header, which reads on one line from its
    // first caption.
    QStringList body(int page, const QString& firstCaption) const
    {
        // The bar after the caption makes the match a whole first cell, so a line that merely
        // begins with the same characters is passed over. Without a header line the result is
        // empty, and the comparison in the test fails.
        const QStringList rows = pageRows(vp, page);
        for (qsizetype at = 0; at < rows.size(); ++at)
            if (rows[at].startsWith(firstCaption + u'|'))
                return rows.mid(at + 1);
        return {};
    }
    // value() gives an empty string past the last row, so a missing line shows as a failed
    // comparison and not as a crash.
    QString row(int page, int index) const { return pageRows(vp, page).value(index); }
};

TEST_F(ProjectReportTest, EstimateListShowsTheProjectTotalAtopEachPage)
{
    exec(QStringLiteral(
        "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES"
        " (101, 20, 1800000, 2000000), (101, 10, 1500000, 1000000), (101, 99, NULL, 0);"
        "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES (102, 10, 5000, 0), (102, 20, 0, 0)"));
    // 0 stands for an empty grid row and is passed over. The pages follow the order of the codes,
    // so 102 comes second although 104 was asked for before it.
    const shell::ReportWritten w = run(estimateBudgetList(), {101, 0, 104, 102});
    ASSERT_TRUE(w.drew);
    ASSERT_EQ(vp.PageCount(), 2);  // 104 has no estimate: no page
    EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
    EXPECT_EQ(vp.docOrientation(), print::Portrait);
    EXPECT_EQ(head(0)[0], u"見積書(消費税抜き)|"_qs + kHead.arg(1));
    // The leading blanks belong to the drawn text, and the code is printed with two decimals.
    EXPECT_EQ(head(0)[1], QString(14, u' ') + u"工事名:(101.00)  本町ビル新築工事"_qs);
    // 1,800,000 + 1,500,000 + 0 makes 3,300,000, the NULL amount counting as 0. Less the budget of
    // 3,000,000 that leaves 300,000.
    EXPECT_EQ(row(0, 2), u"【合計】|3,300,000|3,000,000|100|300,000"_qs);
    EXPECT_EQ(row(0, 3), u"見積C|見積科目|見積金額|実行予算額|施工比％|予算差額"_qs);
    // Stored as 20, 10, 99 and printed by item code. Each share is the line's budget over the
    // project's: 1,000,000 of 3,000,000 is 33.33. Item 99 has no master row, so its name cell is
    // missing from the line.
    EXPECT_EQ(body(0, u"見積C"_qs), (QStringList{
                                        u"10|基礎工事|1,500,000|1,000,000|33.33|500,000"_qs,
                                        u"20|躯体工事|1,800,000|2,000,000|66.67|-200,000"_qs,
                                        u"99|0|0|0.00|0"_qs,
                                    }));
    // A budget total of 0: every share 0.00, and still 100 in the total.
    EXPECT_EQ(head(1)[0], u"見積書(消費税抜き)|"_qs + kHead.arg(2));
    EXPECT_EQ(row(1, 2), u"【合計】|5,000|0|100|5,000"_qs);
    EXPECT_EQ(body(1, u"見積C"_qs), (QStringList{
                                        u"10|基礎工事|5,000|0|0.00|5,000"_qs,
                                        u"20|躯体工事|0|0|0.00|0"_qs,
                                    }));
}

TEST_F(ProjectReportTest, FortyRowsAPageAndTheProjectOnANewPage)
{
    struct Case {
        const ProjectReport* report;
        QString insert;  // ?1 = 1 .. n
        int limit;
        QString totalLabel;  // the closing row, "" for none
    };
    // In each insert %1 is the project, filled in by arg(), and ?1 the running number bound by
    // repeat(). The order list holds 45 rows a page, the other two 40.
    const Case cases[] = {
        {&estimateBudgetList(),
         u"INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES (%1, ?1, 100, 50)"_qs,
         40,
         {}},
        {&orderDetailList(),
         u"INSERT INTO CYUM_HYO (KOJICD, GYONO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
         " VALUES (%1, ?1, '2024-06-01', 7, 10, '型枠', 1000, 100, 0)"_qs,
         45, u"【総計】"_qs},
        {&depositList(),
         u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
         " VALUES ('2024-06-01', ?1, %1, 1, 1000, 100, '2024-06-10')"_qs,
         40, u"【総計】"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report->code);
        // The three reports share one database, so the rows of the case before are removed first.
        exec(u"DELETE FROM MITU_HYO; DELETE FROM CYUM_HYO; DELETE FROM NYUK_HYO"_qs);
        // A full page for 101 and one row too many for 102 make three pages: 101, 102, and the
        // single row left over. An off-by-one in the page limit changes either the page count or a
        // body size.
        repeat(c.insert.arg(101), c.limit);      // exactly a page
        repeat(c.insert.arg(102), c.limit + 1);  // a row more
        const shell::ReportWritten w = run(*c.report, {101, 102});
        ASSERT_EQ(vp.PageCount(), 3);
        // The header's fields are split by carriage returns; the second one is the caption that
        // body() looks for.
        const QString first = c.report->header.section(u'\r', 1, 1);
        // The closing total does not count towards the limit. With 40 deposits page one holds 41
        // lines, and the total is not pushed to a page of its own.
        const int closing = c.totalLabel.isEmpty() ? 0 : 1;  // a total may stand as the 41st or 46th row
        EXPECT_EQ(body(0, first).size(), c.limit + closing);
        // The middle page is full but does not end its project, so it carries no closing total.
        EXPECT_EQ(body(1, first).size(), c.limit);
        EXPECT_EQ(body(2, first).size(), 1 + closing);
        if (c.totalLabel.isEmpty())
            for (int p = 0; p < 3; ++p)
                EXPECT_TRUE(row(p, 2).startsWith(u"【合計】"_qs)) << p;  // atop every page of the project
        // The number runs on through the whole document and does not start again at the second
        // project.
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(head(p)[0].section(u'|', -1), kHead.arg(p + 1));
        EXPECT_TRUE(head(0)[1].endsWith(u"工事名:(101.00)  本町ビル新築工事"_qs));
        EXPECT_TRUE(head(1)[1].endsWith(u"工事名:(102.00)  駅前店舗改装"_qs));
        EXPECT_TRUE(head(2)[1].endsWith(u"工事名:(102.00)  駅前店舗改装"_qs));
        if (!c.totalLabel.isEmpty()) {
            EXPECT_TRUE(body(0, first).last().startsWith(c.totalLabel)) << body(0, first).last().toStdString();
            EXPECT_TRUE(body(2, first).last().startsWith(c.totalLabel)) << body(2, first).last().toStdString();
        }
    }
}

TEST_F(ProjectReportTest, OrderLinesWithTheirVendorItemBillShareAndTotal)
{
    // These rows cover the gaps: blanks around a text, a vendor without a master row, item and
    // bill share 0, NULL in three columns, and negative amounts.
    exec(
        QStringLiteral("INSERT INTO CYUM_HYO (KOJICD, GYONO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI) VALUES"
                       " (103.5, 1, '2024-06-15', 7, 10, '  基礎型枠一式  ', 100000, 5000, 30),"
                       " (103.5, 2, '2024-06-20', 8, 0, '手間|請け', 20000, 1000, 0),"
                       " (103.5, 3, '2024-07-01', 7, NULL, NULL, -3000, -150, NULL)"));
    const shell::ReportWritten w = run(orderDetailList(), {103.5});
    ASSERT_TRUE(w.drew);
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(vp.docPaperSize(), print::PaperB4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    EXPECT_EQ(head(0)[0], u"工事注文見積明細|"_qs + kHead.arg(1));
    EXPECT_EQ(head(0)[1], QString(20, u' ') + u"工事名:(103.50)  倉庫増築工事"_qs);
    EXPECT_EQ(row(0, 2), u"年月日|業者C|業者名|注文内容|見積C|見積科目|手形割|注文額|消費税|注文総額"_qs);
    // The order is by vendor and then by date: vendor 7's line of July stands before vendor 8's of
    // June. Blanks around the text are trimmed, and an item or bill share of 0 or NULL prints
    // nothing. The total takes the negative line off: 100,000 + 20,000 - 3,000 = 117,000, and with
    // 5,850 of tax 122,850.
    EXPECT_EQ(body(0, u"年月日"_qs), (QStringList{
                                         u"2024/06/15|7|相沢|基礎型枠一式|10|基礎工事|30|100,000|5,000|105,000"_qs,
                                         u"2024/07/01|7|相沢|-3,000|-150|-3,150"_qs,
                                         u"2024/06/20|8|手間|請け|20,000|1,000|21,000"_qs,
                                         u"【総計】|117,000|5,850|122,850"_qs,
                                     }));
    EXPECT_TRUE(vp.pageTexts(0).contains(u"手間|請け"_qs));  // the stored text whole, in its own cell
}

TEST_F(ProjectReportTest, DepositsOrderedByDateWithTheirKindAndTotal)
{
    // Stored out of date order, with a kind that has no name (9) and a NULL tax and payment date.
    exec(QStringLiteral("INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
                        " ('2004-05-01', 1, 101, 2, 200000, 10000, '2004-05-20'),"
                        " ('2004-06-01', 1, 101, 9, 50000, 2500, '2004-06-05'),"
                        " ('2004-04-01', 2, 101, 1, 1000, NULL, NULL)"));
    const shell::ReportWritten w = run(depositList(), {101, 102});
    ASSERT_TRUE(w.drew);
    ASSERT_EQ(vp.PageCount(), 1);
    EXPECT_EQ(head(0)[0], u"入金明細表|"_qs + kHead.arg(1));
    EXPECT_EQ(row(0, 2), u"処理月|入金区分|入金金額|消費税|入金総額|備考"_qs);
    // The first column is the year and month of YMD, the last one NYUYMD in full. Kind 9 prints no
    // name, and a NULL tax counts as 0. The amounts add up to 251,000 and the taxes to 12,500,
    // together 263,500.
    EXPECT_EQ(body(0, u"処理月"_qs), (QStringList{
                                         u"2004/04|現金|1,000|0|1,000"_qs,
                                         u"2004/05|振込|200,000|10,000|210,000|2004/05/20"_qs,
                                         u"2004/06|50,000|2,500|52,500|2004/06/05"_qs,
                                         u"【総計】|251,000|12,500|263,500"_qs,
                                     }));
}

// A project's name too long for the head's line (300 characters, as
// another tool may store) wraps under its own start, never at the margin,
// on every list that heads its pages with it.
TEST_F(ProjectReportTest, ALongProjectNameWrapsUnderItsOwnStartInTheHead)
{
    // Each piece has seven characters, so 43 of them make 301 and the cut leaves 300. The changing
    // digit lets the comparison below notice a piece that is lost or drawn out of order.
    QString name;
    for (int i = 0; name.size() < 300; ++i)
        name += QStringLiteral("長い工事名%1、").arg(i % 10);
    name.truncate(300);
    // Written by another tool: past the column's 40 bytes.
    exec(QStringLiteral("UPDATE KOJI_MST SET KOJINAME = ? WHERE KOJICD = 101"), {db::asStored(name)});
    exec(QStringLiteral("INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
                        " ('2004-05-01', 1, 101, 2, 200000, 10000, '2004-05-20');"
                        "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES (101, 10, 1500000, 1000000);"
                        "INSERT INTO CYUM_HYO (KOJICD, GYONO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
                        " VALUES (101, 1, '2024-06-15', 7, 10, '基礎型枠', 100000, 5000, 30)"));
    for (const ProjectReport* report : {&depositList(), &estimateBudgetList(), &orderDetailList()}) {
        SCOPED_TRACE(report->code);
        ASSERT_TRUE(run(*report, {101}).drew);
        // The head's texts from "工事名:" to the last piece of the name, by line.
        const std::vector<print::PageOp> ops = vp.pageOps(0);
        // Holds pointers into ops, which therefore has to stay alive and unchanged until the
        // checks are done.
        std::vector<const print::PageOp*> head;
        QString drawn;
        for (const print::PageOp& op : ops) {
            // Texts before the label are passed over; from there on every text is taken until the
            // pieces joined together end with the whole name.
            if (op.kind != print::PageOp::Text || (head.empty() && !op.text.contains(u"工事名:"_qs)))
                continue;
            head.push_back(&op);
            drawn += op.text;
            if (drawn.endsWith(name))
                break;
        }
        ASSERT_TRUE(drawn.endsWith(name)) << drawn.toStdString();
        ASSERT_GE(head.size(), 2u);
        // The name's first character stands where the later lines start.
        const print::PageOp* first = head.front();
        // What stands before the name's first four characters in the first text: the leading
        // blanks, the label and the code.
        const QString label = first->text.left(first->text.indexOf(name.left(4)));
        ASSERT_FALSE(label.isEmpty());
        // TextWidth() measures in the document's current font, so the font this text was drawn
        // with has to be set first.
        vp.setFontName(vp.fonts()[first->font].name);
        vp.setFontSize(vp.fonts()[first->font].size);
        vp.setFontBold(vp.fonts()[first->font].bold);
        const double nameLeft = first->x + vp.TextWidth(label);
        EXPECT_GT(nameLeft, first->x + 1000);  // well in from the margin the line starts at
        double lastY = first->y;
        int lines = 1;
        for (const print::PageOp* op : head) {
            // A step down of more than 0.5 counts as a new line. Only the text that opens a line
            // is held to nameLeft; later ones on the same line stand further right.
            if (op->y > lastY + 0.5) {
                ++lines;
                EXPECT_NEAR(op->x, nameLeft, 0.5) << op->text.toStdString();
                lastY = op->y;
            }
            // The right limit is the paper's width less the unprintable strip on both sides.
            EXPECT_LE(op->x + op->w, vp.docPageWidth() - 2 * print::PageDocument::printableOffset() + 0.5);
        }
        EXPECT_GE(lines, 2);
    }
    // One list also goes through a real PDF, and its pictures are kept in the test folder so that
    // the wrapped head can be looked at.
    const QString pdf = testing_support::testFile(u"KJP0240_long_name.pdf"_qs);
    run(depositList(), {101});
    ASSERT_TRUE(vp.writePdf(pdf));
    testing_support::pdfPictures(pdf, testing_support::testFile(u"KJP0240_long_name"_qs));
    const QString page = testing_support::pdfText(pdf);
    EXPECT_TRUE(page.contains(u"2004/05"_qs)) << page.toStdString();
}

TEST_F(ProjectReportTest, NothingToPrintDrawsNoDocument)
{
    for (const ProjectReport* report : {&estimateBudgetList(), &orderDetailList(), &depositList()}) {
        // Both projects exist but have no rows in the three tables. Projects without rows must not
        // leave even a page with a bare head.
        const shell::ReportWritten w = run(*report, {101, 0, 0, 102});
        EXPECT_FALSE(w.drew) << report->code;
        EXPECT_EQ(vp.PageCount(), 0);
    }
}

TEST_F(ProjectReportTest, ThroughRealPdfOnEachPaper)
{
    exec(QStringLiteral("INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES (101, 10, 1500000, 1000000);"
                        "INSERT INTO CYUM_HYO (KOJICD, GYONO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
                        " VALUES (101, 1, '2024-06-15', 7, 10, '基礎型枠', 100000, 5000, 30);"
                        "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
                        " VALUES ('2004-05-01', 1, 101, 2, 200000, 10000, '2004-05-20')"));
    struct Case {
        const ProjectReport* report;
        const char* size;  // pdfinfo's page size
        const char* line;  // a row as pdftotext lays it out
    };
    // Sizes are patterns in points that allow for rounding: A4 upright is about 595 by 842, B4 on
    // its side about 1032 by 729. The gaps in the rows are \s+ because pdftotext sets its own
    // spacing. A single estimate line is the whole budget, hence 100.00.
    const Case cases[] = {
        {&estimateBudgetList(), "595(\\.\\d+)? x 84[12]",
         "10\\s+基礎工事\\s+1,500,000\\s+1,000,000\\s+100.00\\s+500,000"},
        {&orderDetailList(), "103[12](\\.\\d+)? x 72[89]",
         "2024/06/15\\s+7\\s+相沢\\s+基礎型枠\\s+10\\s+基礎工事\\s+30\\s+100,000\\s+5,000\\s+105,000"},
        {&depositList(), "595(\\.\\d+)? x 84[12]", "2004/05\\s+振込\\s+200,000\\s+10,000\\s+210,000\\s+2004/05/20"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report->code);
        run(*c.report, {101});
        // Named by report code, so that the three files in the folder stay apart.
        const QString pdf = dir.filePath(QString::fromLatin1(c.report->code) + u".pdf"_qs);
        ASSERT_TRUE(vp.writePdf(pdf));
        const QString meta = testing_support::pdfInfo(pdf);
        EXPECT_TRUE(meta.contains(QRegularExpression(u"Page size:\\s+"_qs + QString::fromLatin1(c.size))))
            << meta.toStdString();
        const QString page = testing_support::pdfText(pdf);
        EXPECT_TRUE(page.contains(c.report->title)) << page.toStdString();
        EXPECT_TRUE(page.contains(QRegularExpression(u"2025\\.03\\.31 10:20:30\\s+Page:1"_qs))) << page.toStdString();
        EXPECT_TRUE(page.contains(QRegularExpression(QString::fromUtf8(c.line)))) << page.toStdString();
        testing_support::keepShot(pdf);
    }
}

}  // namespace
