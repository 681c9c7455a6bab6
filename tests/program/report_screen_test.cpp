// Every report screen of the frame as a user first meets it, one table row
// each: its caption and size, its boxes and buttons where they belong, its
// keys, the check of an empty box, a run to the preview on a small office,
// and a printer that refuses (told, the document dropped). Linked as the
// program is, with every screen registered: a screen without its row fails.
#include "reports/frame/report_screen.h"

#include "evaluation/address_seals.h"
#include "evaluation/certificate_screen.h"
#include "evaluation/dispatch_list.h"
#include "evaluation/request_letters.h"
#include "export/journal/journal_list_screens.h"

#include "reports/analysis/account_totals.h"
#include "reports/analysis/completed_deposits.h"
#include "reports/analysis/completed_payments.h"
#include "reports/analysis/invoice_line_listings.h"
#include "reports/analysis/monthly_deposits.h"
#include "reports/analysis/performance_sheets.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/analysis/selected_vendor_totals.h"
#include "reports/ledgers/account_ledger_screens.h"
#include "reports/ledgers/construction_ledgers.h"
#include "reports/ledgers/customer_ledgers.h"
#include "reports/ledgers/payment_summary.h"
#include "reports/monthly/bills_payable_screen.h"
#include "reports/monthly/method_summary_screen.h"
#include "reports/monthly/payment_breakdown_screen.h"
#include "reports/monthly/payment_plan_screen.h"
#include "reports/monthly/vendor_payment_list_screen.h"
#include "reports/payments/orders_execution_screen.h"
#include "reports/payments/payment_record_cover.h"
#include "reports/payments/payment_record_detail.h"
#include "reports/payments/payment_statement.h"
#include "reports/payments/safety_receipts_screen.h"
#include "reports/performance/performance_screens.h"
#include "reports/projects/project_report_screens.h"
#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "platform/print/printer.h"
#include "platform/widgets/units.h"
#include "shell/menu.h"
#include "shell/preview/preview.h"
#include "shell/today.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QScrollBar>
#include <QTableView>

using namespace reports_test;
using reports::ReportScreen;
using reports::ReportScreenSpec;

namespace {

// Expected place of one button in twips, looked up by object name. No height is kept, so a button
// of the wrong height passes; left, top and width are each compared with a tolerance of 30.
struct At {
    const char* name;
    int left, top, width;
};

// What one screen must look like and do. The rows are filled as plain aggregates, so the order of
// the fields is the order of the values in the table: a new field goes at the end or every row has
// to change. spec is a function, called anew whenever a test opens the screen or reads its flags.
struct ScreenRow {
    const ReportScreenSpec& (*spec)();
    const char* code;
    const char16_t* caption;
    int width, height;
    // The length counts too: the F9 mapping is compared only for rows with more than three
    // buttons.
    std::vector<At> buttons;  // where the screen's layout puts them, twips
    // Object names of the input boxes. The first must be the one that holds the focus on opening,
    // so the order matters. An empty list sends the focus check on to the grid, options or 印刷, and
    // gives the empty box test nothing to do for that screen.
    std::vector<const char*> boxes;
    // Read only for rows of four buttons. In a row of three the value is a filler and proves
    // nothing about the key.
    widgets::KeyMapping f9;
    // True leaves out the second half of the run test, the F7 run against a refusing printer; the
    // preview run is made either way.
    bool forcedPreview;
    // Null where the run needs no code. The codes match the rows SetUp inserts: "1" is the vendor
    // in GYOS_MST, "2024001" the project in KOJI_MST.
    const char* codeToType;  // a code typed into the grid before the run (individual)
};

using widgets::KeyMapping;
constexpr KeyMapping kNoF9 = KeyMapping::PassOn;
constexpr KeyMapping kF9 = KeyMapping::WhenEnabled;

// This list and those after it are shared by several rows, so a change here moves the expectation
// of every screen that names the list. A screen that differs gets its own list written in its row,
// as KJP0160 does.
const std::vector<At> kLedgerButtons{{"CmdPrev", 480, 4260, 1200},
                                     {"CmdF7", 2160, 4260, 1095},
                                     {"CmdF12", 3450, 4260, 1095}};
const std::vector<At> kMonthButtons{{"CmdPrev", 1095, 2700, 1200},
                                    {"CmdF7", 2385, 2700, 1095},
                                    {"CmdF12", 3540, 2700, 1095}};
const std::vector<At> kSelectionButtons{{"CmdPrev", 2115, 5655, 1200},
                                        {"CmdF7", 3375, 5655, 1095},
                                        {"CmdF9", 4515, 5655, 1095},
                                        {"CmdF12", 5655, 5655, 1095}};
// Differs from kSelectionButtons by 15 twips in the last three buttons (3390 against 3375, and so
// on). That is inside the tolerance of 30, so the test cannot tell the two layouts apart; the
// lists only record the exact figures.
const std::vector<At> kPerformanceButtons{{"CmdPrev", 2115, 5655, 1200},
                                          {"CmdF7", 3390, 5655, 1095},
                                          {"CmdF9", 4530, 5655, 1095},
                                          {"CmdF12", 5670, 5655, 1095}};
const std::vector<At> kProjectButtons{{"CmdPrev", 360, 4320, 1440},
                                      {"CmdF7", 1920, 4320, 1440},
                                      {"CmdF9", 3480, 4320, 1440},
                                      {"CmdF12", 5040, 4320, 1440}};
// The same columns as kProjectButtons, 120 twips lower (4440 against 4320). That is beyond the
// tolerance, so the two lists are not interchangeable.
const std::vector<At> kListingButtons{{"CmdPrev", 360, 4440, 1440},
                                      {"CmdF7", 1920, 4440, 1440},
                                      {"CmdF9", 3480, 4440, 1440},
                                      {"CmdF12", 5040, 4440, 1440}};
// The buttons step by 1560 twips: 622, 2182, 3742, 5302, which is a width of 1440 and a gap of
// 120.
const std::vector<At> kRangeButtons{{"CmdPrev", 622, 6600, 1440},
                                    {"CmdF7", 2182, 6600, 1440},
                                    {"CmdF9", 3742, 6600, 1440},
                                    {"CmdF12", 5302, 6600, 1440}};
const std::vector<At> kJournalButtons{{"CmdPrev", 1050, 2600, 1200},
                                      {"CmdF7", 2295, 2600, 1095},
                                      {"CmdF12", 3450, 2600, 1095}};
// The columns of kSelectionButtons with the row of buttons 165 twips lower, 5820 against 5655.
const std::vector<At> kSealButtons{{"CmdPrev", 2115, 5820, 1200},
                                   {"CmdF7", 3375, 5820, 1095},
                                   {"CmdF9", 4515, 5820, 1095},
                                   {"CmdF12", 5655, 5820, 1095}};
// The year box stands first because the focus is expected there when the screen opens.
const std::vector<const char*> kYearMonth{"cnbNendo", "cdtYM"};
const std::vector<const char*> kMonthRange{"cdtYM(0)", "cdtYM(1)"};
const std::vector<const char*> kMonth{"cdtYM"};

// The one table that all the tests walk. It is built on the first call and kept, with the shared
// button and box lists copied into each row. A new report screen needs a row here, or
// EveryRegisteredScreenHasItsRow fails.
const std::vector<ScreenRow>& screens()
{
    using namespace reports;
    // The order of the rows carries no meaning: the tests match them by code and open a new screen
    // for each. The functions are only pointed to here, and no spec is fetched until a test calls
    // row.spec().
    static const std::vector<ScreenRow> rows{
        {&kjp0170, "KJP0170", u"工事台帳  【 B4用紙 】", 5820, 5820, kLedgerButtons, kYearMonth, kNoF9, false, nullptr},
        {&kjp0250,
         "KJP0250",
         u"顧客別工事台帳  【 B4用紙 】",
         10620,
         5820,
         {{"CmdPrev", 120, 4440, 1200},
          {"CmdF7", 1680, 4440, 1095},
          {"CmdF9", 4560, 4440, 1095},
          {"CmdF12", 6000, 4440, 1095}},
         kYearMonth,
         kNoF9,
         true,
         nullptr},
        {&kjp0150, "KJP0150", u"月別「工事別台帳」  【 B4用紙 】", 5820, 5820, kLedgerButtons, kYearMonth, kNoF9, false,
         nullptr},
        {&kjp0140, "KJP0140", u"月別「業者別台帳」  【 B4用紙 】", 5820, 5820, kLedgerButtons, kYearMonth, kNoF9, false,
         nullptr},
        {&kjp0180, "KJP0180", u"業工別支払集計表  【 B4用紙 】", 5820, 5820, kLedgerButtons, kYearMonth, kNoF9, false,
         nullptr},
        // Its fourth box moves the foot down by one box.
        {&kjp0160,
         "KJP0160",
         u"累計業者別工事別台帳  【 B4用紙 】",
         5820,
         6240,
         {{"CmdPrev", 480, 4680, 1200}, {"CmdF7", 2160, 4680, 1095}, {"CmdF12", 3450, 4680, 1095}},
         kYearMonth,
         kNoF9,
         true,
         nullptr},
        {&monthly::vendorPaymentListScreen, "KJP0010", u"業者別支払一覧表  【 A4用紙 】", 5000, 4000, kMonthButtons,
         kMonth, kNoF9, false, nullptr},
        {&monthly::paymentBreakdownScreen, "KJP0020", u"工事別支払内訳明細  【 B4用紙 】", 5000, 4000, kMonthButtons,
         kMonth, kNoF9, false, nullptr},
        {&monthly::paymentPlanScreen, "KJP0011", u"払日別支払計画表  【 A4用紙 】", 5000, 4000, kMonthButtons, kMonth,
         kNoF9, false, nullptr},
        {&monthly::methodSummaryScreen,
         "KJP0030",
         u"支払内訳集計表  【 A4用紙 】",
         5000,
         5000,
         {{"CmdPrev", 615, 3180, 1200}, {"CmdF7", 1905, 3180, 1095}, {"CmdF12", 3060, 3180, 1095}},
         kMonth,
         kNoF9,
         false,
         nullptr},
        {&monthly::billsPayableScreen,
         "KJP0290",
         u"支払手形集計  【 A4用紙 】",
         5000,
         4000,
         kMonthButtons,
         {"cdtYMStart", "cdtYMEnd"},
         kNoF9,
         false,
         nullptr},
        {&payments::paymentStatementScreen, "KJP0040", u"支払明細書  【 A4用紙 】", 7000, 7000, kSelectionButtons,
         kMonth, kNoF9, false, "1"},
        {&payments::safetyReceiptsScreen, "KJP0045", u"安全会費領収書  【 A4用紙 】", 7000, 7000, kSelectionButtons,
         kMonth, kNoF9, false, "1"},
        {&payments::paymentRecordCoverScreen, "KJP0050", u"支払調書「表紙」  【 A4用紙 】", 7000, 7000,
         kSelectionButtons, kYearMonth, kF9, false, "2024001"},
        {&payments::paymentRecordDetailScreen, "KJP0060", u"支払調書「明細」  【 A4用紙 】", 7000, 7000,
         kSelectionButtons, kYearMonth, kF9, false, "2024001"},
        {&payments::ordersExecutionScreen, "KJP0070", u"注文額実行明細  【 A4用紙 】", 7000, 7000, kSelectionButtons,
         kYearMonth, kF9, false, "2024001"},
        {&performance::paymentPerformanceScreen, "KJP0080", u"支払実績算定表  【 A4用紙 】", 7000, 7000,
         kPerformanceButtons, kYearMonth, kF9, false, "2024001"},
        {&performance::leadingManagementScreen, "KJP0081", u"業績先行管理用  【 A4用紙 】", 7000, 7000,
         kPerformanceButtons, kYearMonth, kF9, false, "2024001"},
        {&performance::vendorPerformanceScreen, "KJP0082", u"工事別業者支払実績算定表  【 A4用紙 】", 7000, 7000,
         kPerformanceButtons, kYearMonth, kF9, false, "2024001"},
        {&performance::workTypePerformanceScreen, "KJP0082a", u"工種別業者支払実績算定表  【 A4用紙 】", 7000, 7000,
         kPerformanceButtons, kYearMonth, kF9, false, "2024001"},
        {&projects::estimateBudgetScreen,
         "KJP0100",
         u"見積書・実行予算出力  【 A4用紙 】",
         7000,
         5700,
         kProjectButtons,
         {},
         kF9,
         false,
         "2024001"},
        {&projects::orderDetailScreen,
         "KJP0110",
         u"工事注文見積明細   【 B4用紙 】",
         7000,
         5700,
         kProjectButtons,
         {},
         kF9,
         false,
         "2024001"},
        {&projects::depositScreen,
         "KJP0240",
         u"入金明細表  【 A4用紙 】",
         7000,
         5700,
         kProjectButtons,
         {},
         kF9,
         false,
         "2024001"},
        {&analysis::kjp0190,
         "KJP0190",
         u"工事別支払財務科目明細  【 A4用紙 】",
         7000,
         5700,
         kListingButtons,
         {},
         kF9,
         false,
         "2024001"},
        {&analysis::kjp0090,
         "KJP0090",
         u"工事別支払見積科目明細  【 A4用紙 】 ",
         7000,
         8160,
         {{"CmdPrev", 360, 6840, 1440},
          {"CmdF7", 1920, 6840, 1440},
          {"CmdF9", 3480, 6840, 1440},
          {"CmdF12", 5040, 6840, 1440}},
         {},
         kF9,
         false,
         "2024001"},
        {&analysis::kjp0280,
         "KJP0280",
         u"指定業者支払集計  【 B4用紙 】",
         7000,
         7000,
         {{"CmdPrev", 360, 5400, 1440},
          {"CmdF7", 1920, 5400, 1440},
          {"CmdF9", 3480, 5400, 1440},
          {"CmdF12", 5040, 5400, 1440}},
         kYearMonth,
         kNoF9,
         false,
         "1"},
        {&analysis::kjp0300, "KJP0300", u"仕入帳  【 A4用紙 】", 7365, 7875, kRangeButtons, kMonthRange, kNoF9, false,
         nullptr},
        {&analysis::kjp0310, "KJP0310", u"工事別支払明細台帳  【 B4用紙 】", 7365, 7875, kRangeButtons, kMonthRange,
         kNoF9, false, nullptr},
        {&analysis::kjp0210,
         "KJP0210",
         u"完成工事実績算定  【 A4用紙 】",
         7000,
         5700,
         kProjectButtons,
         {},
         kF9,
         false,
         "2024001"},
        {&analysis::kjp0120, "KJP0120", u"完成工事入金明細表  【 B4用紙 】", 5820, 5820, kLedgerButtons, kYearMonth,
         kNoF9, false, nullptr},
        {&analysis::kjp0130, "KJP0130", u"月別「入金明細」  【 B4用紙 】", 5820, 5820, kLedgerButtons, kYearMonth,
         kNoF9, false, nullptr},
        {&analysis::kjp0200, "KJP0200", u"完成工事支払集計  【 B4用紙 】", 5820, 5820, kLedgerButtons, kYearMonth,
         kNoF9, false, nullptr},
        {&analysis::kjp0260, "KJP0260", u"財務大科目集計  【 A4用紙 】", 5820, 5820, kLedgerButtons, kYearMonth, kNoF9,
         false, nullptr},
        {&exports::journal::summaryListScreen, "KJD0009", u"財務データ表示  【 A4用紙 】", 5000, 3870, kJournalButtons,
         kYearMonth, kNoF9, false, nullptr},
        {&exports::journal::detailListScreen, "KJD0008", u"財務データ表示  【 A4用紙 】", 5000, 3870, kJournalButtons,
         kYearMonth, kNoF9, false, nullptr},
        {&exports::journal::transferVoucherScreen, "KJD0007", u"財務データ印刷(伝票形式）", 5000, 3870, kJournalButtons,
         kMonth, kNoF9, false, nullptr},
        {&evaluation::ksp0010,
         "KSP0010",
         u"工事証明書  【 A4用紙 】",
         5820,
         5820,
         {{"CmdPrev", 1720, 2500, 1200}, {"CmdF7", 3000, 2500, 1095}, {"CmdF12", 4170, 2500, 1095}},
         {},
         kNoF9,
         true,
         nullptr},
        {&evaluation::ksp0020,
         "KSP0020",
         u"工事証明のお願い  【 A4用紙 】",
         7000,
         7000,
         kSelectionButtons,
         {"ImDate"},
         kNoF9,
         true,
         nullptr},
        {&evaluation::ksp0040,
         "KSP0040",
         u"工事証明発送一覧表  【 A4用紙 】",
         5820,
         5820,
         {{"CmdPrev", 600, 2400, 1200}, {"CmdF7", 2115, 2400, 1095}, {"CmdF12", 3525, 2400, 1095}},
         {},
         kNoF9,
         true,
         nullptr},
        {&evaluation::ksp0050,
         "KSP0050",
         u"ＤＭシール出力  【 A4用紙 】   ※工事証明書を発送する顧客用",
         7000,
         7000,
         kSealButtons,
         {},
         kNoF9,
         true,
         nullptr},
        {&evaluation::ksp0060,
         "KSP0060",
         u"ＤＭシール出力  【 A4用紙 】",
         7000,
         7000,
         kSealButtons,
         {},
         kNoF9,
         false,
         nullptr},
    };
    return rows;
}

// Gives each test a printer that can be told to refuse and a small set of linked records. The
// preview values, the export folder and the print handler are shared by the whole program, so
// SetUp sets them and TearDown puts them back to empty.
class ReportScreenTest : public masters_test::ScreenTest {
protected:
    // Read by the print handler at every document, so a test can switch it in the middle of its
    // run without installing another handler.
    bool printerRefuses = false;
    int printed = 0;

    // The base class goes first, since the export folder below is taken from data and the inserts
    // need the database open. The inserts hang together by their codes: vendor 1, project 2024001,
    // customer C000001 and the month 2024-05-01. Changing one of these alone leaves some reports
    // with nothing to show, and the preview test then fails on an empty run.
    void SetUp() override
    {
        ScreenTest::SetUp();
        shell::previewValues() = {};
        // The listings write their data file into the export folder.
        shell::shared().ExportFolder = data.path() + u'/';
        // Stands in for the real printer: false tells the caller that the document was refused.
        // The handler holds this fixture's address, so it must be taken out again before the
        // fixture goes away.
        print::setPrintHandler([this](const print::PageDocument&) {
            if (printerRefuses)
                return false;
            ++printed;
            return true;
        });
        // A small office with something for every report of May 2024.
        sql(u"UPDATE CONS_MST SET SORT5 = '20242024/05/01', KAISYANM = '匠建設株式会社'"_qs);
        sql(u"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '建築')"_qs);
        sql(u"INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, '材料費'), (7, '経費')"_qs);
        // One account under each of the two main accounts, 10 under 1 and 70 under 7, so that
        // totals by main account have two groups to tell apart.
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, GCODE) VALUES (10, '材料', 1, 0), (70, '旅費', 7, 1)"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事')"_qs);
        sql(u"INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('C000001', '本町商事')"_qs);
        // The project carries both its year, 2024, and a completion month, May 2024, and names
        // customer C000001. Its code is the one the table types into the grids.
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KOJINAME, KANSEIYM, KINGAKU, ZIKKOKIN, KKYACD, "
            u"MENSEKI,"
            " KANKOJICD) VALUES (2024001, 2024, 1, '本町', '本町ビル新築工事', '2024-05-01', 1000000, 800000, "
            "'C000001', 120,"
            " 2024001)"_qs);
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME, HARAIBI, SIHAKB) VALUES (1, '相沢', '相沢建設株式会社', 10, 0)"_qs);
        // Two invoice lines of the same vendor, month and project, kept apart by GYONO 1 and 2 and
        // charged to accounts 10 and 70. Together they make 105000 and 10500 tax.
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, MITUCD) VALUES"
            " ('2024-05-01', 1, 10, 1, 2024001, 10, 100000, 10000, 1),"
            " ('2024-05-01', 1, 10, 2, 2024001, 70, 5000, 500, 1)"_qs);
        // Has the month, vendor and HARAIBI of the invoice lines above (2024-05-01, 1, 10), so the
        // payment and the invoices belong to the same vendor's month.
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) VALUES"
            " ('2024-05-01', 1, 10, 50000, 1000, 0, 0, '2024-08-31', 1)"_qs);
        sql(u"INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES (2024001, 1, 900000, 700000)"_qs);
        sql(u"INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax) VALUES"
            " (2024001, 1, 'A-001', '2024-05-01', 1, 1, '足場', 200000, 20000)"_qs);
        // The row is filed under the month, 2024-05-01, while the day of the deposit itself,
        // 2024-05-20, stands in NYUYMD.
        sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
            " ('2024-05-01', 1, 2024001, 2, 300000, 30000, '2024-05-20')"_qs);
        // The customer's certificate of the evaluation data.
        sql(u"INSERT INTO KEIS_HYO (KNO, NENDO, KKYACD, KKYANM, POST, ADDR1, KOJICD, KINGAKU, TAX, TEL, KEISKB) VALUES"
            " (1, 2024, 'C000001', '本町商事', '100-0001', '東京都千代田区', 2024001, 1000000, 100000, '03-1234-5678', 2)"_qs);
    }
    // Undoes SetUp before the base class closes down. The handler goes first because it points at
    // this fixture; then the preview is unloaded and the deletions still waiting are carried out,
    // so that no window outlives the test's data.
    void TearDown() override
    {
        print::setPrintHandler({});
        shell::PRN0000::Unload();
        // Qt carries out deleteLater only on return to an event loop, and none is sure to run
        // here, so the waiting deletions are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::previewValues() = {};
        shell::shared().ExportFolder.clear();
        ScreenTest::TearDown();
    }

    // The screen has no parent, so the caller deletes it. The QPointer turns null by itself once
    // the screen is gone, which is how the tests see that F12 or a finished run closed it. A
    // screen that fails to show is reported but still returned.
    QPointer<ReportScreen> open(const ScreenRow& row)
    {
        QPointer<ReportScreen> s = new ReportScreen(row.spec());
        EXPECT_TRUE(masters_test::showActive(s));
        return s;
    }
};

// Compares the table and the registered report screens in both directions, so neither a screen
// without a row nor a row without a screen gets by. The checks do not stop at the first miss: one
// run names every code that is wrong.
TEST_F(ReportScreenTest, EveryRegisteredScreenHasItsRow)
{
    QStringList inTable, registered;
    for (const ScreenRow& row : screens()) {
        EXPECT_STREQ(row.spec().code, row.code);
        inTable << QString::fromLatin1(row.code);
    }
    for (const ReportScreenSpec* spec : reports::reportScreens())
        registered << QString::fromLatin1(spec->code);
    for (const QString& code : registered)
        EXPECT_TRUE(inTable.contains(code)) << code.toStdString() << " has no row";
    // And every row's screen is one the program registers for its menu.
    for (const QString& code : inTable) {
        EXPECT_TRUE(registered.contains(code)) << code.toStdString();
        // A second, separate register: the shell's, from which the menu creates screens by code. A
        // screen can be in the reports' list and still be missing from this one.
        EXPECT_TRUE(shell::isScreenRegistered(code)) << code.toStdString();
    }
}

TEST_F(ReportScreenTest, EachScreenOpensWithItsCaptionBoxesButtonsAndKeys)
{
    for (const ScreenRow& row : screens()) {
        SCOPED_TRACE(row.code);
        QPointer<ReportScreen> s = open(row);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->objectName(), QString::fromLatin1(row.code));
        EXPECT_EQ(s->windowTitle(), QString::fromUtf16(row.caption));
        // Sizes come back from whole pixels, so they cannot match to the twip. At 96 dpi a pixel
        // is 15 twips and 30 allows two pixels: the left of 1720 in KSP0010 falls between pixel
        // 114 (1710) and pixel 115 (1725).
        EXPECT_NEAR(widgets::pixelsToTwips(s->width(), s), row.width, 30);
        EXPECT_NEAR(widgets::pixelsToTwips(s->height(), s), row.height, 30);
        for (const char* name : row.boxes) {
            QWidget* box = control(s.data(), name);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isVisible()) << name;
        }
        for (const At& at : row.buttons) {
            QPushButton* b = button(s.data(), at.name);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isVisible()) << at.name;
            // x and y count from the button's parent. They agree with the table, and with the
            // overlap check below, only while the buttons are direct children of the screen.
            EXPECT_NEAR(widgets::pixelsToTwips(b->x(), s), at.left, 30) << at.name;
            EXPECT_NEAR(widgets::pixelsToTwips(b->y(), s), at.top, 30) << at.name;
            EXPECT_NEAR(widgets::pixelsToTwips(b->width(), s), at.width, 30) << at.name;
            // Nothing of the screen stands over a button.
            for (QWidget* other : s->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Hidden controls may share a button's place, and other buttons are passed over,
                // so two buttons on top of each other are not caught here. Rectangles that merely
                // touch do not intersect.
                if (other != b && other->isVisible() && !other->inherits("QPushButton"))
                    EXPECT_FALSE(other->geometry().intersects(b->geometry()))
                        << other->objectName().toStdString() << " over " << at.name;
            }
        }
        // The focus starts in the first box; where there is none, in the code
        // grid while it takes codes, else on the first option; else on the
        // first check box; else on 印刷.
        auto* grid = s->findChild<widgets::Grid*>();
        // The order of the cases matters. KJP0040 has a month box and also takes a typed code, and
        // its focus belongs in the box, so the boxes are asked first. A grid that is there but
        // disabled sends the focus to the first option instead.
        QWidget* home = !row.boxes.empty()           ? control(s.data(), row.boxes.front())
                        : grid && grid->isEnabled()  ? static_cast<QWidget*>(grid)
                        : grid                       ? control(s.data(), "optSelect(0)")
                        : s->findChild<QCheckBox*>() ? static_cast<QWidget*>(chkOption(s.data(), 0))
                                                     : button(s.data(), "CmdF7");
        // A compound control such as the grid can hand the focus to a widget inside it, so a
        // descendant of the expected control counts as well.
        EXPECT_TRUE(QApplication::focusWidget() == home || home->isAncestorOf(QApplication::focusWidget()));
        // Not every screen with four buttons maps the key: KJP0250 has a CmdF9, yet its row
        // expects F9 to be passed on.
        if (row.buttons.size() > 3)
            EXPECT_EQ(s->keyMapping(9), row.f9);
        EXPECT_NE(s->keyMapping(7), KeyMapping::PassOn);
        // A code grid shows its rows whole, with nothing to scroll.
        if (grid) {
            QTableView* view = grid->view();
            EXPECT_FALSE(view->verticalScrollBar()->isVisible());
            EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
            // The last row stands for them all. A grid without rows fails too: the index of row -1
            // is invalid and its rectangle has height 0.
            const QRect last = view->visualRect(view->model()->index(grid->items() - 1, 0));
            EXPECT_GT(last.height(), 0);
            EXPECT_LE(last.bottom(), view->viewport()->height());
        }
        s->grab().save(testing_support::testFile(QString::fromLatin1(row.code) + QStringLiteral(".png")));
        testing_support::keepShot(s, QString::fromLatin1(row.code));
        // F12 closes it.
        masters_test::functionKey(12);
        // The close only schedules the deletion. Without this the pointer would still be set when
        // the next line looks at it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(s.isNull());
        // Does nothing when F12 worked, as the pointer is null by then. After a failed close it
        // removes the screen, so that the next row does not start with it still open.
        delete s.data();
    }
}

// Opens a new screen for every box of every row, so each refusal is seen on its own. Here boxes is
// the recorder of message boxes, while row.boxes are the input boxes of the table.
TEST_F(ReportScreenTest, AnEmptyBoxStopsTheRunInThatBox)
{
    for (const ScreenRow& row : screens()) {
        for (const char* name : row.boxes) {
            SCOPED_TRACE(std::string(row.code) + " " + name);
            QPointer<ReportScreen> s = open(row);
            // The period is filled in first and one box emptied after it. The other way round,
            // filling could put a value back into the box under test.
            setPeriod(s);
            auto* box = control<widgets::ImBox>(s.data(), name);
            box->clear();
            boxes.clear();
            button(s.data(), "CmdPrev")->click();
            // Exactly one message: the run has to end at the first refusal and not go on to
            // complain again further down.
            ASSERT_EQ(boxes.boxes().size(), 1);
            // The screen that names the box says which one.
            const QStringList said{message("MSG0010"), message("MSG0010", u"年度"_qs),
                                   message("MSG0010", u"指定年月"_qs), message("MSG0010", u"発行日付"_qs)};
            EXPECT_TRUE(said.contains(boxes.last().text)) << boxes.last().text.toStdString();
            EXPECT_EQ(QApplication::focusWidget(), box);
            // The refusal must come before the preview form is loaded, not merely before it is
            // shown.
            EXPECT_EQ(shell::PRN0000::loaded(), nullptr);
            delete s.data();
        }
    }
}

TEST_F(ReportScreenTest, WithoutAConstantsRowTheScreensOpenOnTheCurrentYearAndMonth)
{
    sql(u"DELETE FROM CONS_MST"_qs);
    for (const ScreenRow& row : screens()) {
        // Two screens are enough here, one with the selection layout and one with the ledger
        // layout. The string_view makes this a comparison of text; two char pointers would compare
        // addresses.
        if (std::string_view(row.code) != "KJP0050" && std::string_view(row.code) != "KJP0170")
            continue;
        SCOPED_TRACE(row.code);
        boxes.clear();
        // Has to exist before the screen opens, because the screen takes its year and month from
        // today's date at that moment. 15 July 2031 must give the year 2031 and the month 2031/07.
        const shell::FixedToday today(QDate(2031, 7, 15));
        QPointer<ReportScreen> s = open(row);
        EXPECT_TRUE(boxes.empty());  // no error box
        EXPECT_EQ(yearBox(s.data())->value(), 2031);
        EXPECT_EQ(monthBox(s.data())->text(), "2031/07");
        // A run goes through to its documents: nothing of this year, MSG0070.
        boxes.clear();
        // The boxes are left as the screen filled them. The inserted records are all of 2024, so a
        // run for 2031 finds nothing, and MSG0070 shows that it got as far as looking.
        button(s.data(), "CmdPrev")->click();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().text, message("MSG0070"));
        delete s.data();
    }
}

// Runs each screen twice: to the preview, then with F7 against a printer that refuses. Rows with
// forcedPreview stop after the first run. An override cursor left behind after either run is a
// failure, since it would stay over the whole program.
TEST_F(ReportScreenTest, ARunPreviewsTheSmallOfficeAndARefusingPrinterIsTold)
{
    for (const ScreenRow& row : screens()) {
        SCOPED_TRACE(row.code);
        QPointer<ReportScreen> s = open(row);
        setPeriod(s);
        typeCode(s, row.codeToType);
        boxes.clear();
        // The click happens inside the call, which gathers the documents previewed meanwhile. If
        // none came, the next check prints the last message box, usually the quickest way to see
        // why the run ended early.
        const auto seen = testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s);
        ASSERT_FALSE(seen.empty()) << (boxes.empty() ? std::string() : boxes.last().text.toStdString());
        EXPECT_FALSE(seen.front().pages.empty());
        for (const auto& b : boxes.boxes())
            EXPECT_NE(b.title, "エラー") << b.text.toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        if (!row.forcedPreview) {
            // The printer refuses: the "エラー" box, and no document is left behind.
            if (row.spec().flags.closesAfterRun) {
                // Such a screen closes itself after a run, so the first one must be gone once the
                // waiting deletions are done, and the second run needs a new one.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(s.isNull());
                s = open(row);
            }
            // Period and code are entered again in either case: a reopened screen has neither, and
            // one that stayed open ends up with the same input as before.
            setPeriod(s);
            typeCode(s, row.codeToType);
            // The preview may have taken the activation, and the function key is meant for the
            // screen.
            masters_test::showActive(s);
            printerRefuses = true;
            boxes.clear();
            // The answer is queued before the key is pressed, because a question raised during the
            // run is answered while the key press is still being handled.
            boxes.queueAnswer(shell::AnswerYes);
            masters_test::functionKey(7);
            ASSERT_FALSE(boxes.empty());
            // Only the last message is looked at, as a question answered with yes may come before
            // it.
            EXPECT_EQ(boxes.last().title, "エラー");
            // Either the preview form was never loaded or it holds no pages. A refused document
            // left there could turn up in the next preview.
            EXPECT_TRUE(shell::PRN0000::loaded() == nullptr || shell::PRN0000::loaded()->vsPrinter().PageCount() == 0);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            // Put back inside the loop: the fixture is set up once for the whole table, so the
            // next screen would otherwise start with the refusing printer.
            printerRefuses = false;
        }
        delete s.data();
        // Unloaded after every row, so that pages of one screen cannot count for the next.
        shell::PRN0000::Unload();
    }
}

}  // namespace
