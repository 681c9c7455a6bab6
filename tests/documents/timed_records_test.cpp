// Every document and file of a month, and of the months up to one, one table
// row each, run for 2026/02 on a small office whose records of the month's
// last day (two invoice lines, the payment header, the deposit, the order and
// the project's completion and end) are stored as the program stores a day,
// as texts other tools store ("2026-02-28 23:59:00", "2026-02-28T10:00",
// "2026-02-28 "), and on the next month's first day. Each timed office gives
// the very pages and bytes the plain one gives, its files' dates in their
// layout's form, and the next-month office other ones: each row counts the
// last day's records, whatever follows their date.
#include "export/journal/journal_list_screens.h"
#include "export/journal/journal_screens.h"
#include "export/journal/package_journal_screen.h"
#include "evaluation/evaluation_build.h"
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

#include "platform/text/cp932.h"
#include "reports/screen_controls.h"
#include "shell/preview/preview.h"
#include "support/preview_watch.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <type_traits>

namespace month_end {

using reports::ReportScreen;

// What a row gives: each preview's pages, then each file written.
using Output = std::vector<QStringList>;
using Runner = std::function<Output(const QString& exportFolder)>;

// The run's own clock aside: the documents print the time they were made.
QStringList withoutClock(QStringList rows)
{
    // The optional date part takes only dots and slashes and goes only together with a time, so
    // "2026/02/28 10:15" becomes "(run time)" while a date standing alone is still compared. A
    // stored text that slipped through as "2026-02-28 23:59:00" leaves "2026-02-28 (run time)",
    // which still differs from the plain "2026-02-28".
    static const QRegularExpression clock(QStringLiteral("(\\d{4}[./]\\d{2}[./]\\d{2} )?\\d{2}:\\d{2}(:\\d{2})?"));
    for (QString& row : rows)
        row.replace(clock, QStringLiteral("(run time)"));
    return rows;
}

// The files the run left in the export folder, by name, each as its text.
void addFiles(Output& out, const QString& folder)
{
    // Sorting by name fixes the order of the parts, as outputs are later compared element by
    // element.
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        // The name comes first, so a renamed file counts as a difference. Splitting at CRLF keeps
        // an empty last row for a file that ends in a line break: "A\r\nB\r\n" gives the name,
        // "A", "B" and "", so a lost final line break is noticed too.
        out.push_back(QStringList{name} + cp932::decode(f.readAll()).split(QStringLiteral("\r\n")));
    }
}

// A report screen run to its previews for 2025 and 2026/02, every option
// ticked and its data file written, `code` typed into its grid.
Runner screen(const reports::ReportScreenSpec& (*spec)(), const char* code = nullptr)
{
    // The spec function is called at each run, not when the table is built. `code` is captured as
    // a bare pointer, so it must outlive the runner, as a string literal does.
    return [spec, code](const QString& folder) {
        Output out;
        // The guarded pointer turns null if the screen is destroyed during the run, which leaves
        // the delete below with nothing to do instead of a second deletion.
        QPointer<ReportScreen> s = new ReportScreen(spec());
        EXPECT_TRUE(masters_test::showActive(s));
        if (auto* year = s->findChild<widgets::ImNumber*>(QStringLiteral("cnbNendo")))
            year->setValue(2025);
        // Screens differ in which of these month fields they have, and a missing one is skipped.
        // Where (0) and (1) are both there, they get the same month, so a range covers 2026/02
        // alone.
        for (const char* name : {"cdtYM", "cdtYM(0)", "cdtYM(1)"})
            if (auto* month = s->findChild<widgets::ImDate*>(QString::fromLatin1(name)))
                month->setText(QStringLiteral("2026/02"));
        reports_test::typeCode(s, code);
        for (QCheckBox* box : s->findChildren<QCheckBox*>())
            if (box->objectName().startsWith(u"ChkOption"_qs))
                box->setChecked(true);
        // The button is found by its caption, so the row depends on the exact text 出力する; a screen
        // without such a button runs on without it.
        for (QRadioButton* csv : s->findChildren<QRadioButton*>())
            if (csv->text() == u"出力する"_qs)
                csv->setChecked(true);
        // The click runs inside the watcher, which hands back the previews it showed. Their pages
        // go in before any file, in the order shown, and only pages lose their clock times; file
        // texts are compared as written.
        for (const testing_support::ShownPreview& p :
             testing_support::previewing([&] { reports_test::button(s.data(), "CmdPrev")->click(); }, s))
            for (const QStringList& page : p.pages)
                out.push_back(withoutClock(page));
        delete s.data();
        shell::PRN0000::Unload();
        addFiles(out, folder);
        return out;
    };
}

// An export screen run with 実行 for 2025 and 2026/02.
template <class Screen>
Runner exportScreen(int package = 0)
{
    return [package](const QString& folder) {
        auto* w = new Screen;
        // The runner owns the screen and deletes it after reading the result. Left to delete
        // itself on close, a screen that closes during execute() would be freed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        if (w->cnbNendo)
            w->cnbNendo->setValue(2025);
        if (w->cdtYM)
            w->cdtYM->setText(QStringLiteral("2026/02"));
        // The choice is made at compile time, so the other screen classes need no opt1 to opt3 or
        // cnbKCode fields to fit this template. Any package other than 1 or 2 ticks the third
        // option.
        if constexpr (std::is_same_v<Screen, KJD0006>) {
            (package == 1 ? w->opt1 : package == 2 ? w->opt2 : w->opt3)->setChecked(true);
            w->cnbKCode1->setValue(11);
            w->cnbKCode2->setValue(22);
            w->cnbKCode3->setValue(33);
        }
        const exports::RunEnd end = w->execute();
        delete w;
        // How the run ended is the first part, so a run that ends differently is a difference even
        // when it writes no file, and the output of an export row is never empty.
        Output out{{QStringLiteral("run end %1").arg(int(end))}};
        addFiles(out, folder);
        return out;
    };
}

// The name labels failures and is also the key by which the second test finds its rows, so a
// renamed row must be renamed there as well.
struct Row {
    const char* name;
    Runner run;
};

const std::vector<Row>& rows()
{
    using namespace reports;
    // The typed codes have to exist in the office filled below: "1" is its vendor's GYOSCD and
    // "2025001" its project's KOJICD. The list is built once and keeps its order, which lets
    // outputs be matched to rows by index.
    static const std::vector<Row> all{
        {"KJP0170 工事台帳", screen(&kjp0170)},
        {"KJP0250 顧客別工事台帳", screen(&kjp0250)},
        {"KJP0150 工事別台帳", screen(&kjp0150)},
        {"KJP0140 業者別台帳", screen(&kjp0140)},
        {"KJP0180 業工別支払集計表", screen(&kjp0180)},
        {"KJP0160 累計業者別工事別台帳", screen(&kjp0160)},
        {"KJP0010 業者別支払一覧表", screen(&monthly::vendorPaymentListScreen)},
        {"KJP0020 工事別支払内訳明細", screen(&monthly::paymentBreakdownScreen)},
        {"KJP0011 払日別支払計画表", screen(&monthly::paymentPlanScreen)},
        {"KJP0030 支払内訳集計表", screen(&monthly::methodSummaryScreen)},
        {"KJP0040 支払明細書", screen(&payments::paymentStatementScreen, "1")},
        {"KJP0045 安全会費領収書", screen(&payments::safetyReceiptsScreen, "1")},
        {"KJP0050 支払調書「表紙」", screen(&payments::paymentRecordCoverScreen, "2025001")},
        {"KJP0060 支払調書「明細」", screen(&payments::paymentRecordDetailScreen, "2025001")},
        {"KJP0070 注文額実行明細", screen(&payments::ordersExecutionScreen, "2025001")},
        {"KJP0080 支払実績算定表", screen(&performance::paymentPerformanceScreen, "2025001")},
        {"KJP0082 工事別業者支払実績算定表", screen(&performance::vendorPerformanceScreen, "2025001")},
        {"KJP0082a 工種別業者支払実績算定表", screen(&performance::workTypePerformanceScreen, "2025001")},
        {"KJP0280 指定業者支払集計", screen(&analysis::kjp0280, "1")},
        {"KJP0300 仕入帳", screen(&analysis::kjp0300)},
        {"KJP0310 工事別支払明細台帳", screen(&analysis::kjp0310)},
        {"KJP0090 工事別支払見積科目明細", screen(&analysis::kjp0090, "2025001")},
        {"KJP0120 完成工事入金明細表", screen(&analysis::kjp0120)},
        {"KJP0130 入金明細表", screen(&analysis::kjp0130)},
        {"KJP0200 完成工事支払集計", screen(&analysis::kjp0200)},
        {"KJP0260 財務大科目集計", screen(&analysis::kjp0260)},
        {"KJD0009 財務データリスト(集計)", screen(&exports::journal::summaryListScreen)},
        {"KJD0008 財務データリスト", screen(&exports::journal::detailListScreen)},
        {"KJD0007 振替伝票", screen(&exports::journal::transferVoucherScreen)},
        {"KJD0001 ZAIM_S.TXT", exportScreen<KJD0001>()},
        {"KJD0002 ZAIM_M.TXT", exportScreen<KJD0002>()},
        {"KJD0003 ZAIM_F.TXT", exportScreen<KJD0003>()},
        {"KJD0004 ZAIM_Z.CSV", exportScreen<KJD0004>()},
        {"KJD0006 SIWAKE.TXT 1", exportScreen<KJD0006>(1)},
        {"KJD0006 SIWAKE.TXT 2", exportScreen<KJD0006>(2)},
        {"KJD0006 SIWAKE.TXT 3", exportScreen<KJD0006>(3)},
        {"KSW0010 KEISIN.TXT", exportScreen<evaluation::KSW0010>()},
    };
    return all;
}

class MonthEndTest : public masters_test::ScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the export folder is placed under the path of its
        // `data`.
        ScreenTest::SetUp();
        shell::previewValues() = {};
        exportFolder = data.path() + u"export/"_qs;
        QDir().mkpath(exportFolder);
        shell::shared().ExportFolder = exportFolder;
    }
    void TearDown() override
    {
        shell::PRN0000::Unload();
        // Deferred deletions otherwise wait for an event loop, so they are carried out here,
        // before the base class takes down what the widgets may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::previewValues() = {};
        shell::shared().ExportFolder.clear();
        ScreenTest::TearDown();
    }

    // The office of fiscal year 2025, its last-day records stored as `last`.
    void fillOffice(const QString& last)
    {
        // The tables are emptied first because one test fills the office several times; without
        // this the records of the earlier filling would be counted again. CONS_MST is not emptied,
        // since its row is only updated.
        for (const char* table : {"BUME_MST", "ZDAI_MST", "ZAIM_MST", "MITU_MST", "KKYA_MST", "SYAI_MST", "KOJI_MST",
                                  "GYOS_MST", "SEIK_HYO", "SIHA_HYO", "MITU_HYO", "CYUM_HYO", "NYUK_HYO"})
            sql(QStringLiteral("DELETE FROM ") + QLatin1StringView(table));
        sql(u"UPDATE CONS_MST SET SORT5 = '20252026/02/01', KAISYANM = '匠建設', KAINM = '安全協力会'"_qs);
        sql(u"INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (1, '建築', '建', '1')"_qs);
        sql(u"INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, '材料費')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE, KCode, HCode)"
            " VALUES (10, '材料', 1, '材料費', 0, 100, 1)"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD, DAINM) VALUES (1, '型枠', 1, '材料費')"_qs);
        sql(u"INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('C01', '本町商事')"_qs);
        sql(u"INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('S1', '佐藤')"_qs);
        // Both placeholders, KANSEIYM and Endym, take the stored text, so completion and end move
        // together; with "2026-03-01" the project is completed outside the month asked for.
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KOJINAME, KANSEIYM, KINGAKU, Tax, ZIKKOKIN, KKYACD,"
            " MENSEKI, KANKOJICD, TANTOCD, KEISKB, UKEKB, Startym, Endym) VALUES (2025001, 2025, 1, '本町ビル',"
            " '本町ビル新築工事', ?, 1000000, 100000, 800000, 'C01', 120, 2025001, 'S1', 1, 1, '2025-04-01',"
            " ?)"_qs,
            {last, last});
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM, GYOSNAME, MITUCD, ZAIMCD, HOUHOU, SIHAKB, HARAIBI)"
            " VALUES (1, 'ﾔﾏﾀﾞ', '山田建材', '山田建材株式会社', 1, 10, 1, 0, 10)"_qs);
        // A line of the month before, one of the month's first day and two of its last.
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, MITUCD, NAIYO, Suryo,"
            " TANI, TANKA, YOSANCD, TATEKAE) VALUES"
            " ('2026-01-01', 1, 10, 1, 2025001, 10, 70000, 7000, 1, '型枠', 1, '式', 70000, 1, 0),"
            " ('2026-02-01', 1, 10, 1, 2025001, 10, 100000, 10000, 1, '鉄筋', 10, '本', 10000, 1, 0),"
            " (?, 1, 10, 2, 2025001, 10, 5000, 500, 1, '足場', 1, '式', 5000, 1, 300),"
            " (?, 1, 10, 3, 2025001, 10, 2000, 200, 1, '養生', 2, '式', 1000, 9, 0)"_qs,
            {last, last});
        // Only YMD takes the stored text. KESSAIBI stays fixed, so a change in the output comes
        // from the day of the record and not from the settlement date.
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) VALUES"
            " (?, 1, 10, 50000, 1000, 300, 200, '2026-05-31', 1)"_qs,
            {last});
        sql(u"INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES (2025001, 1, 900000, 700000)"_qs);
        sql(u"INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax) VALUES"
            " (2025001, 1, 'A001', ?, 1, 1, '足場一式', 200000, 20000)"_qs,
            {last});
        // NYUYMD stays 2026-02-20 in every office, and only YMD varies.
        sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
            " (?, 1, 2025001, 2, 300000, 30000, '2026-02-20')"_qs,
            {last});
    }

    Output run(const Row& row)
    {
        // The runners collect whatever lies in the folder, so a file left by the previous row
        // would be taken for this row's output. The folder's text ends in a slash, which is why
        // the name can simply be appended.
        for (const QString& name : QDir(exportFolder).entryList(QDir::Files))
            QFile::remove(exportFolder + name);
        boxes.clear();
        return row.run(exportFolder);
    }

    QString exportFolder;
};

TEST_F(MonthEndTest, ARecordOfTheLastDayWithATimeOfDayIsInItsMonth)
{
    const QString plain = u"2026-02-28"_qs, next = u"2026-03-01"_qs;
    const QString timed[] = {u"2026-02-28 23:59:00"_qs, u"2026-02-28T10:00"_qs, u"2026-02-28 "_qs};
    // Both hold one output per row in the order of rows(), so index r means the same document in
    // each.
    std::vector<Output> plainOutputs, nextOutputs;
    fillOffice(plain);
    for (const Row& row : rows())
        plainOutputs.push_back(run(row));
    fillOffice(next);
    for (const Row& row : rows())
        nextOutputs.push_back(run(row));
    for (const QString& stored : timed) {
        fillOffice(stored);
        for (size_t r = 0; r < rows().size(); ++r) {
            SCOPED_TRACE(std::string(rows()[r].name) + " stored as \"" + stored.toStdString() + '"');
            // Two empty outputs would be equal and prove nothing, so an empty baseline stops the
            // test.
            ASSERT_FALSE(plainOutputs[r].empty());
            EXPECT_EQ(run(rows()[r]), plainOutputs[r]) << "the timed records missed";
            // This shows that the row depends on the last day's records at all: in February the
            // invoice lines come to 100000 + 5000 + 2000 = 107000, in the next-month office to
            // 100000. A document that ignored them would pass the equality above with any text.
            // Neither side depends on `stored`, so one pass is enough.
            if (stored == timed[0])
                EXPECT_NE(nextOutputs[r], plainOutputs[r]) << "the last day's records print nothing of their own";
        }
    }
}

// Lines of the month's last day stored by another tool as three texts of
// that day, in another order: the lists of lines by date put them after the
// day stored plain and in the order of their texts' bytes, "2026-02-28 "
// before "2026-02-28 23:59:00" before "2026-02-28T10:00", in every page and
// file that shows them.
TEST_F(MonthEndTest, ThreeTextsOfOneDayComeInTheOrderOfTheirBytes)
{
    fillOffice(u"2026-02-28"_qs);
    // The three share GYONO 3, so the line number cannot separate them, and they go in opposite to
    // the expected order, so insertion order cannot pass for sorting. After the common ten
    // characters a space (0x20) sorts before "T" (0x54), and "2026-02-28 " is a prefix of the text
    // with 23:59:00, hence first.
    sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, MITUCD, NAIYO, Suryo,"
        " TANI, TANKA, YOSANCD, TATEKAE) VALUES"
        " ('2026-02-28T10:00', 1, 10, 3, 2025001, 10, 300, 30, 1, 'T付き', 1, '式', 300, 1, 0),"
        " ('2026-02-28 23:59:00', 1, 10, 3, 2025001, 10, 200, 20, 1, '時刻付き', 1, '式', 200, 1, 0),"
        " ('2026-02-28 ', 1, 10, 3, 2025001, 10, 100, 10, 1, '空白付き', 1, '式', 100, 1, 0)"_qs);
    // The lines are followed by their NAIYO texts. The first two are the plain day's lines, GYONO
    // 2 and 3 from fillOffice.
    const QStringList order{u"足場"_qs, u"養生"_qs, u"空白付き"_qs, u"時刻付き"_qs, u"T付き"_qs};
    for (const char* name : {"KJD0004 ZAIM_Z.CSV", "KJP0310 工事別支払明細台帳", "KJP0300 仕入帳"}) {
        SCOPED_TRACE(name);
        const auto row = std::find_if(rows().begin(), rows().end(),
                                      [&](const Row& r) { return std::string(r.name) == name; });
        ASSERT_NE(row, rows().end());
        int shown = 0;
        for (const QStringList& part : run(*row)) {
            const QString text = part.join(u'\n');
            // Parts without the first line are passed over, but a part that has it must show all
            // five.
            if (!text.contains(order[0]))
                continue;
            ++shown;
            // Starting at -1 lets a text at position 0 pass, while a missing first text, also -1,
            // fails. Each later text must begin after the one before it, by its first occurrence
            // in the part.
            qsizetype at = -1;
            for (const QString& t : order) {
                const qsizetype next = text.indexOf(t);
                EXPECT_GT(next, at) << t.toStdString() << "\n" << text.toStdString();
                at = next;
            }
        }
        // Without this a document that shows none of the lines would pass, every part having been
        // skipped.
        EXPECT_GE(shown, 1);
    }
}

}  // namespace month_end
