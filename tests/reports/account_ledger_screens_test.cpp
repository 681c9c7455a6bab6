// The vendor and project ledger screens and the payment summary screen as a
// user meets them: opened from the menu, previewed and printed, the
// progress captions of the breakdown groups, nothing to show, a database
// taken away in the middle of a run; and the whole road from a project
// entered, slips and payments saved, an estimate and deposits, to ledgers
// whose totals agree with each other and with the tables.
#include "reports/ledgers/account_ledger_screens.h"

#include "reports/ledgers/payment_summary.h"
#include "reports/ledgers/project_ledger.h"
#include "reports/screen_controls.h"

#include "entry/estimates/estimate_store.h"
#include "entry/slips/detailed_slip_store.h"
#include "entry/slips/payment_breakdown_store.h"
#include "entry/slips/project_slip_store.h"
#include "entry/slips/vendor_slip_store.h"
#include "platform/db/db.h"
#include "platform/print/printer.h"
#include "projects/yearly_list_store.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "support/fixture.h"
#include "support/main_window.h"
#include "support/menu_open.h"
#include "support/preview_watch.h"
#include "support/program_data.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>

#include <sqlite3.h>

#include <map>

using reports::ReportScreen;
using namespace reports_test;
using shell::PRN0000;
using testing_support::previewing;

namespace {

const char* const kAccounts = "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE) VALUES"
                              " (1, '材料費', 1, '材料', 0), (2, '労務費', 2, '労務', 0), (3, '外注費', 3, '外注', 0),"
                              " (4, '雑損', 4, '雑', 0), (5, '運搬費', 5, '運搬', 0), (6, '設計料', 6, '設計', 0),"
                              " (7, '現場経費', 7, '経費', 1), (8, '旅費', 7, '経費', 3);"
                              "INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME, HARAIBI, HOUHOU) VALUES"
                              " (1, '山田建材', '山田建材株式会社', 99, 2), (2, '佐藤工務店', '佐藤工務店', 25, 1);"
                              "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '建築'), (2, '土木');";

class AccountLedgerScreenTest : public testing_support::MainWindowTest {
protected:
    std::vector<std::vector<QStringList>> printed;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        print::setPrintHandler([this](const print::PageDocument& d) {
            std::vector<QStringList> pages;
            for (int i = 0; i < d.PageCount(); ++i)
                pages.push_back(testing_support::pageRows(d, i));
            printed.push_back(pages);
            return true;
        });
        exec(QString::fromUtf8(kAccounts));
        exec(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20242024/05/01'"));
        // The screens' files register them; naming their tables links them in.
        ASSERT_STREQ(reports::kjp0140().code, "KJP0140");
        ASSERT_STREQ(reports::kjp0180().code, "KJP0180");
        openMain();
    }
    double sum(const QString& sql) const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, sql, db::ReadOnly);
        return rs.value(0).toDouble();
    }

    // Projects 101 (work type 1, completed in May) and 102 (work type 2,
    // open) entered through the yearly list, and lines of May 2024.
    void someLines()
    {
        enterProjects();
        exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
                            " ('2024-05-01', 1, 99, 1, 101, 1, 1000, 100), ('2024-05-01', 1, 99, 2, 101, 7, 300, 30),"
                            " ('2024-05-01', 2, 25, 1, 102, 8, 200, 20), ('2024-05-01', 2, 25, 2, 102, 3, 50, 5)"));
    }
    void enterProjects()
    {
        const projects::ProjectListing year{2024, {}};
        projects::YearListRows rows;
        auto row = [](const char* code, const char* name, const char* workType, const char* amount,
                      const char* completion) {
            QStringList r;
            for (int c = 0; c < projects::YearCol::Count; ++c)
                r << QString();
            r[projects::YearCol::Code] = QString::fromUtf8(code);
            r[projects::YearCol::ShortName] = QString::fromUtf8(name);
            r[projects::YearCol::WorkType] = QString::fromUtf8(workType);
            r[projects::YearCol::Amount] = QString::fromUtf8(amount);
            r[projects::YearCol::Budget] = QStringLiteral("4000000");
            r[projects::YearCol::Year] = QStringLiteral("2024");
            r[projects::YearCol::Completion] = QString::fromUtf8(completion);
            return r;
        };
        rows.push_back(row("101", "本町", "1", "5000000", "2024/05"));
        rows.push_back(row("102", "中央", "2", "8000000", ""));
        ASSERT_FALSE(projects::CheckYearList(year, rows).has_value());
        projects::SaveYearList(year, rows);
    }

    ReportScreen* open(const char* item, const char* code)
    {
        return testing_support::openFromMenu<ReportScreen>(*main, item, code);
    }
    static void key(Qt::Key k)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k);
    }
    static QStringList captions(const std::vector<testing_support::ShownPreview>& seen)
    {
        QStringList out;
        for (const auto& s : seen)
            out << s.caption;
        return out;
    }
};

// The row of a page that starts with `label`, its cells.
QStringList rowOf(const std::vector<QStringList>& pages, const QString& label)
{
    for (const QStringList& page : pages)
        for (const QString& row : page)
            if (row.trimmed().startsWith(label))
                return row.split(u'|');
    return {};
}

double amountOf(const QString& cell)
{
    QString t = cell;
    return t.remove(u',').toDouble();
}

TEST_F(AccountLedgerScreenTest, TheCumulativeScreenPreviewsEveryLedgerAndGroupWithoutPrinting)
{
    someLines();
    ReportScreen* w = open("mnuRui_Item(6)", "KJP0160");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "累計業者別工事別台帳  【 B4用紙 】");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(chkOption(w, i)->isChecked());
    w->grab().save(testing_support::testFile(QStringLiteral("h28_KJP0160.png")));

    const auto seen = previewing([] { key(Qt::Key_F7); }, w,
                                 [](PRN0000* prn, size_t n) {
                                     if (n == 1)
                                         prn->grab().save(testing_support::testFile(QStringLiteral("h28_PRN0000.png")));
                                 });
    EXPECT_TRUE(boxes.empty());  // no paper question, and something was drawn
    EXPECT_TRUE(printed.empty());
    // The breakdown groups with accounts and amounts: 1 and 3.
    EXPECT_EQ(captions(seen), (QStringList{"累計工事別台帳【 B4用紙 】", "累計工事別経費内訳台帳【 B4用紙 】",
                                           "累計工事別経費内訳台帳【 B4用紙 】", "累計業者別台帳【 B4用紙 】",
                                           "累計業者別経費台帳【 B4用紙 】", "累計業者別経費台帳【 B4用紙 】"}));
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].screenCaption, "累計工事別台帳を計算中です。しばらくお待ちください。");
    EXPECT_EQ(seen[2].screenCaption, "累計工事別経費内訳台帳のグループ3を計算中です。しばらくお待ちください。");
    EXPECT_EQ(seen[5].screenCaption, "累計業者別経費内訳台帳のグループ3を計算中です。しばらくお待ちください。");
    for (const auto& s : seen) {
        EXPECT_FALSE(s.printEnabled);
        EXPECT_FALSE(s.hourglass);
    }
    EXPECT_TRUE(seen[4].pages[0].value(0).endsWith("ｸﾞﾙｰﾌﾟ:1  Page:1"));
    EXPECT_EQ(rowOf(seen[3].pages, "【総計】"),
              (QStringList{"【総計】", "1,000", "0", "50", "0", "0", "500", "1,550", "155", "1,705"}));
    EXPECT_EQ(w->windowTitle(), "累計業者別工事別台帳  【 B4用紙 】");
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
    EXPECT_EQ(w->focusWidget(), yearBox(w));
}

// The sums of a run are read once, by its first ledger of projects and its
// first of vendors: lines another computer saves while the groups are
// paged through show in no later group of the same sums.
TEST_F(AccountLedgerScreenTest, EveryGroupOfARunDrawsTheSumsItsFirstLedgerRead)
{
    someLines();
    ReportScreen* w = open("mnuRui_Item(6)", "KJP0160");
    ASSERT_NE(w, nullptr);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(folder.databasePath()).constData(), &other, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(other, 5000);
    // While the project ledger is shown, a line of group 1 on project 101;
    // while the vendor ledger is shown, one of group 3 of vendor 2.
    const std::map<size_t, const char*> savedWhileShown = {
        {1, "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax)"
            " VALUES ('2024-05-01', 1, 99, 3, 101, 7, 4000, 400)"},
        {4, "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax)"
            " VALUES ('2024-05-01', 2, 25, 3, 102, 8, 7000, 700)"}};
    std::vector<int> saved;
    const auto seen = previewing([] { key(Qt::Key_F7); }, w,
                                 [&](PRN0000*, size_t n) {
                                     if (const auto line = savedWhileShown.find(n); line != savedWhileShown.end())
                                         saved.push_back(sqlite3_exec(other, line->second, nullptr, nullptr, nullptr));
                                 });
    sqlite3_close_v2(other);
    EXPECT_EQ(saved, (std::vector<int>{SQLITE_OK, SQLITE_OK}));
    ASSERT_EQ(seen.size(), 6u);
    auto total = [&](size_t shown, const char* label) {
        return rowOf(seen[shown].pages, QString::fromUtf8(label)).value(1);
    };
    EXPECT_EQ(total(0, "【完成・未完成総計】"), "1,000");
    EXPECT_EQ(total(1, "【完成・未完成総計】"), "300");  // group 1 without the line saved meanwhile
    EXPECT_EQ(total(2, "【完成・未完成総計】"), "200");  // group 3
    // The vendors' sums were read after the first line was saved.
    EXPECT_EQ(rowOf(seen[3].pages, QStringLiteral("【総計】")),
              (QStringList{"【総計】", "1,000", "0", "50", "0", "0", "4,500", "5,550", "555", "6,105"}));
    EXPECT_EQ(total(4, "【総計】"), "4,300");
    EXPECT_EQ(total(5, "【総計】"), "200");  // without the second line
}

TEST_F(AccountLedgerScreenTest, MonthlyScreensPrintAfterThePaperQuestionAndSayWhenNothingIsThere)
{
    someLines();
    ReportScreen* w = open("mnuRui_Item(4)", "KJP0140");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "月別「業者別台帳」  【 B4用紙 】");
    EXPECT_EQ(w->findChild<QCheckBox*>(QStringLiteral("ChkOption(0)")), nullptr);  // its boxes are 1 and 2
    w->grab().save(testing_support::testFile(QStringLiteral("h28_KJP0140.png")));
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F7);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "Ｂ４用紙をセットしてください。印刷してよろしいですか？");
    // The vendor ledger and the breakdowns of groups 1 and 3, each a print job.
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_TRUE(printed[0][0].value(0).startsWith("2024年度 2024/05月 業者別台帳|"));
    EXPECT_TRUE(printed[2][0].value(0).startsWith("2024年度 2024/05月 業者別経費内訳台帳|"));
    EXPECT_EQ(w->windowTitle(), "月別「業者別台帳」  【 B4用紙 】");

    // A month without lines: one MSG0070 after every ledger and group.
    boxes.clear();
    monthBox(w)->setText(QStringLiteral("2024/06"));
    EXPECT_TRUE(previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }).empty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "該当するデータがありません。");
    w->close();

    // Lines whose sums all cancel draw nothing either.
    exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
                        " ('2024-06-01', 1, 101, 1, 100, 10), ('2024-06-01', 1, 101, 1, -100, -10)"));
    ReportScreen* s = open("mnuRui_Item(5)", "KJP0180");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), "業工別支払集計表  【 B4用紙 】");
    monthBox(s)->setText(QStringLiteral("2024/06"));
    boxes.clear();
    EXPECT_TRUE(previewing([s] { QTest::mouseClick(button(s, "CmdPrev"), Qt::LeftButton); }).empty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "該当するデータがありません。");
    EXPECT_TRUE(PRN0000::loaded() == nullptr || !PRN0000::loaded()->isVisible());
    s->grab().save(testing_support::testFile(QStringLiteral("h28_KJP0180.png")));
}

TEST_F(AccountLedgerScreenTest, ADatabaseTakenMidRunEndsItWithTheErrorBox)
{
    someLines();
    ReportScreen* w = open("mnuRui_Item(6)", "KJP0160");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "累計業者別工事別台帳  【 B4用紙 】");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(folder.databasePath()).constData(), &other, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    // While the project ledger is shown another program takes the file:
    // its groups draw the sums read, the vendor ledger's read fails.
    const auto seen = previewing([] { key(Qt::Key_F7); }, w,
                                 [other](PRN0000*, size_t n) {
                                     if (n == 1)
                                         sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
                                 });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_EQ(captions(seen), (QStringList{"累計工事別台帳【 B4用紙 】", "累計工事別経費内訳台帳【 B4用紙 】",
                                           "累計工事別経費内訳台帳【 B4用紙 】"}));
    ASSERT_EQ(boxes.boxes().size(), 1);  // no MSG0070 after it
    EXPECT_EQ(boxes.last().title, "エラー");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(PRN0000::loaded(), nullptr);
    EXPECT_EQ(w->windowTitle(), "累計業者別工事別台帳  【 B4用紙 】");
}

TEST_F(AccountLedgerScreenTest, TheWholeRoadAgreesWithItselfAndWithTheTables)
{
    using namespace entry::slips;
    enterProjects();
    const QDate may(2024, 5, 1);
    // Slips by vendor (KJI0001), one line on each of the six counted groups.
    std::vector<SlipLine> lines;
    auto line = [](int row, double project, int account, double amount, double tax) {
        SlipLine l;
        l.row = row;
        l.project = project;
        l.account = account;
        l.amount = amount;
        l.tax = tax;
        return l;
    };
    lines = {line(0, 101, 1, 100000, 10000), line(1, 101, 7, 20000, 2000), line(2, 102, 2, 30000, 3000)};
    ASSERT_FALSE(CheckSlip(lines).has_value());
    SaveSlip({may, 1, 99}, lines, {});
    lines = {line(0, 102, 3, 40000, 4000), line(1, 101, 5, 5000, 500), line(2, 102, 6, 6000, 600)};
    ASSERT_FALSE(CheckSlip(lines).has_value());
    SaveSlip({may, 2, 25}, lines, {});
    // The detailed slip (KJI0010) of vendor 2 gets a line with its
    // quantity and unit price; the slip of project 102 (KJI0002) two lines
    // of vendor 1. Each loads what is there and saves it whole.
    VendorDetailSlip detailed = LoadVendorDetail({may, 2, 25});
    ASSERT_EQ(detailed.lines.size(), 3u);
    DetailLine steel;
    steel.row = 3;
    steel.project = 101;
    steel.vendor = 2;
    steel.payDay = 25;
    steel.text = QStringLiteral("鉄筋");
    steel.account = 1;
    steel.quantity = 10;
    steel.unit = QStringLiteral("t");
    steel.unitPrice = 7000;
    steel.amount = DetailAmount(10, 7000);
    steel.tax = 7000;
    detailed.lines.push_back(steel);
    ASSERT_FALSE(CheckDetailLines(detailed.lines, LineCode::Project).has_value());
    SaveVendorDetail({may, 2, 25}, detailed.lines, 1);

    std::vector<DetailLine> byProject = LoadProjectLines({may, 102});
    ASSERT_EQ(byProject.size(), 3u);
    auto typed = [&](int account, double amount, double tax) {
        DetailLine l;
        l.row = int(byProject.size());
        l.project = 102;
        l.vendor = 1;
        l.payDay = 99;
        l.account = account;
        l.amount = amount;
        l.tax = tax;
        ApplyNormalLineFields(l, std::nullopt);
        byProject.push_back(l);
    };
    typed(5, 8000, 800);
    typed(8, 900, 90);
    ASSERT_FALSE(CheckNormalLines(byProject).has_value());
    SaveProjectSlip({may, 102}, byProject, CostItemDefault::None);
    // The month's payment breakdown (KJI0020).
    LoadedPayments payments = LoadPayments(may);
    ASSERT_EQ(payments.rows.size(), 2u);
    payments.rows[0].tegata = 50000;
    payments.rows[0].method = 2;
    payments.rows[1].method = 1;
    ASSERT_FALSE(CheckPayments(payments.rows).has_value());
    SavePayments(may, payments, payments.rows);
    // An estimate (KJI0050), whose execution total becomes the budget, and deposits.
    exec(QStringLiteral("INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '躯体'), (2, '仕上')"));
    const std::vector<entry::estimates::EstimateRow> estimate{{0, 1, {}, 3000000, 2500000, 0},
                                                              {1, 2, {}, 2000000, 1000000, 0}};
    ASSERT_FALSE(entry::estimates::CheckEstimate(estimate).has_value());
    EXPECT_EQ(entry::estimates::SaveEstimate(101, estimate), 3500000);
    exec(QStringLiteral("INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax) VALUES"
                        " ('2024-04-01', 1, 101, 1, 1000000, 0), ('2024-05-01', 2, 101, 1, 2000000, 0)"));

    // From the tables.
    const double amount = sum(QStringLiteral("SELECT SUM(KINGAKU) FROM SEIK_HYO"));
    const double tax = sum(QStringLiteral("SELECT SUM(Tax) FROM SEIK_HYO"));
    auto ofGroup = [&](int group) {
        return sum(QStringLiteral("SELECT SUM(s.KINGAKU) FROM SEIK_HYO s JOIN ZAIM_MST z ON z.ZAIMCD = s.ZAIMCD "
                                  "WHERE z.DAICD = %1")
                       .arg(group));
    };
    ASSERT_EQ(amount, 279900);

    // The construction ledger's 総支払額 and 総入金額.
    const auto projectRows = reports::readProjectRows({2024, may}, reports::ProjectSelection::All,
                                                      reports::ProjectOrder::WorkType);
    ASSERT_EQ(projectRows.size(), 2u);
    EXPECT_EQ(projectRows[0].paid + projectRows[1].paid, amount);
    EXPECT_EQ(projectRows[0].received, 3000000);
    EXPECT_EQ(projectRows[0].budget, 3500000);

    // The vendor ledger, the project ledger and the payment summaries, as previewed.
    auto shown = [&](const char* item, const char* code) {
        ReportScreen* w = open(item, code);
        std::vector<testing_support::ShownPreview> seen;
        if (w)
            seen = previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); });
        if (w)
            w->close();
        return seen;
    };
    const auto vendorLedgers = shown("mnuRui_Item(4)", "KJP0140");
    const auto projectLedgers = shown("mnuRui_Item(3)", "KJP0150");
    const auto summaries = shown("mnuRui_Item(5)", "KJP0180");
    ASSERT_EQ(vendorLedgers.size(), 3u);  // the ledger, groups 1 and 3
    ASSERT_EQ(projectLedgers.size(), 3u);
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_TRUE(boxes.empty());

    const QStringList vendorTotal = rowOf(vendorLedgers[0].pages, QStringLiteral("【総計】"));
    const QStringList projectTotal = rowOf(projectLedgers[0].pages, QStringLiteral("【完成・未完成総計】"));
    ASSERT_EQ(vendorTotal.size(), 10);
    ASSERT_EQ(projectTotal.size(), 10);
    const int groups[] = {1, 2, 3, 5, 6, 7};
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(groups[c]);
        EXPECT_EQ(amountOf(vendorTotal[1 + c]), ofGroup(groups[c]));
        EXPECT_EQ(amountOf(projectTotal[1 + c]), ofGroup(groups[c]));
    }
    EXPECT_EQ(amountOf(vendorTotal[7]), amount);  // 合計
    EXPECT_EQ(amountOf(vendorTotal[8]), tax);
    EXPECT_EQ(vendorTotal.mid(1), projectTotal.mid(1));
    for (const auto& s : summaries) {
        const QStringList total = rowOf(s.pages, QStringLiteral("【総計】"));
        ASSERT_EQ(total.size(), 4);
        EXPECT_EQ(amountOf(total[1]), amount);
        EXPECT_EQ(amountOf(total[2]), tax);
        EXPECT_EQ(amountOf(total[3]), amount + tax);
    }
    // Per project: the construction ledger's payments are the project
    // ledger's 合計; per vendor the vendor ledger's 総合計 is the summary's 【計】.
    for (const auto& p : projectRows) {
        SCOPED_TRACE(p.code);
        const QStringList row = rowOf(projectLedgers[0].pages,
                                      QString::number(p.workType) + u'|' + QString::number(p.code, 'f', 2));
        ASSERT_EQ(row.size(), 12);
        EXPECT_EQ(amountOf(row[9]), p.paid);
    }
    for (const char* v : {"1|山田建材", "2|佐藤工務店"}) {
        SCOPED_TRACE(v);
        const QStringList row = rowOf(vendorLedgers[0].pages, QString::fromUtf8(v));
        ASSERT_EQ(row.size(), 11);
        const double fromTable = sum(QStringLiteral("SELECT SUM(KINGAKU + Tax) FROM SEIK_HYO WHERE GYOSCD = %1")
                                         .arg(QString::fromUtf8(v).left(1)));
        EXPECT_EQ(amountOf(row[10]), fromTable);
        // The payment breakdown's invoiced total of the vendor's one pay day.
        for (const PaymentRow& p : LoadPayments(may).rows)
            if (p.vendor == row[0].toInt())
                EXPECT_EQ(p.invoiced, fromTable);
    }
    // The breakdown of group 1 holds the one expense account of it.
    EXPECT_EQ(amountOf(rowOf(vendorLedgers[1].pages, QStringLiteral("【総計】")).value(1)), 20000);
    EXPECT_EQ(amountOf(rowOf(projectLedgers[1].pages, QStringLiteral("【完成・未完成総計】")).value(1)), 20000);
}

}  // namespace
