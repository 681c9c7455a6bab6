// Every document that prints stored text, one table row each, on a small
// office whose names, codes and line texts hold the table layout's cell and
// row separators ("|" and ";"): each such text stands whole in one cell, and
// the document has the very lines and pages it has when the same office
// holds ordinary characters in their place. The three documents where the
// separators once moved columns and rows also go through a real PDF. The
// same office with a tab in place of each "|" prints a blank for it, and
// with a CR LF in place of each ";" keeps each text on its line: a stored
// value on a line of its own shows its break as a blank.
#include "evaluation/address_seals.h"
#include "evaluation/certificates.h"
#include "evaluation/construction_history.h"
#include "evaluation/dispatch_list.h"
#include "evaluation/request_letters.h"
#include "export/journal/journal_list_screens.h"
#include "masters/lists/master_lists.h"
#include "projects/project_list_print.h"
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
#include "reports/monthly/vendor_payment_list_screen.h"
#include "reports/payments/orders_execution_screen.h"
#include "reports/payments/payment_record_cover.h"
#include "reports/payments/payment_record_detail.h"
#include "reports/payments/payment_statement.h"
#include "reports/payments/safety_receipts_screen.h"
#include "reports/performance/performance_screens.h"
#include "reports/projects/project_report_screens.h"

#include "evaluation/evaluation_print_support.h"
#include "platform/print/page_document.h"
#include "reports/screen_controls.h"
#include "shell/preview/preview.h"
#include "shell/report_run.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

using reports::ReportScreen;

namespace {

// A drawn text and the top of its line.
struct Line {
    QString text;
    float y;
};
using Pages = std::vector<std::vector<Line>>;

Pages pagesOf(const print::PageDocument& vp)
{
    Pages pages;
    for (int p = 0; p < vp.PageCount(); ++p) {
        std::vector<Line>& lines = pages.emplace_back();
        for (const print::PageOp& op : vp.pageOps(p))
            if (op.kind == print::PageOp::Text)
                lines.push_back({op.text, op.y});
    }
    return pages;
}

bool holdsSeparator(const QString& text) { return text.contains(u'|') || text.contains(u';'); }

// The same office without the separators: each in its place a character of
// its width that sorts beside it.
QString plain(QString text) { return text.replace(u'|', u'{').replace(u';', u':'); }

// What the office holds in place of the separators.
enum class Office {
    Separators,
    Plain,
    Tabs,    // a tab for each "|", the plain ":" for ";"
    Breaks,  // a CR LF for each ";", no "|" (each text keeps its byte length)
};

QString officeText(const QString& s, Office office)
{
    switch (office) {
    case Office::Separators: return s;
    case Office::Plain: return plain(s);
    case Office::Tabs: return QString(s).replace(u'|', u'\t').replace(u';', u':');
    case Office::Breaks: return QString(s).remove(u'|').replace(u";"_qs, u"\r\n"_qs);
    }
    return s;
}

bool holdsControl(const QString& text) { return text.contains(u'\t') || text.contains(u'\r') || text.contains(u'\n'); }

const QDateTime kRunTime(QDate(2025, 6, 13), QTime(10, 20, 30));

class StoredTextTest : public masters_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        shell::previewValues() = {};
        // The listings write their data file into the export folder.
        shell::shared().ExportFolder = data.path() + u'/';
    }
    void TearDown() override
    {
        shell::PRN0000::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::previewValues() = {};
        shell::shared().ExportFolder.clear();
        ScreenTest::TearDown();
    }

    // A text of the office, in its form of the office.
    QString t(const char16_t* text)
    {
        const QString s = QString::fromUtf16(text);
        if (office == Office::Separators)
            stored << s;
        return officeText(s, office);
    }

    // One office with something for every document of May 2024.
    void fillOffice()
    {
        for (const char* table : {"CONS_MST", "BUME_MST", "ZDAI_MST", "ZAIM_MST", "MITU_MST", "KKYA_MST", "SYAI_MST",
                                  "BASY_MST", "SIKA_MST", "KBUN_MST", "KOJI_MST", "GYOS_MST", "SEIK_HYO", "SIHA_HYO",
                                  "MITU_HYO", "CYUM_HYO", "NYUK_HYO", "KEIS_HYO"})
            sql(QStringLiteral("DELETE FROM ") + QLatin1StringView(table));
        sql(u"INSERT INTO CONS_MST (SORT5, KAISYANM, ADDRESS, DAIHYO, KAINM, STAMP1, STAMP2, STAMP3)"
            " VALUES ('20242024/05/01', ?, ?, ?, ?, ?, ?, ?)"_qs,
            {t(u"匠|建設;"), t(u"本町1|2;3"), t(u"匠;太郎|"), t(u"安全|協力会;"), t(u"社長|"), t(u";部長"),
             t(u"担当|者;")});
        sql(u"INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (1, ?, ?, '1')"_qs, {t(u"建築|本体;"), u"建"_qs});
        sql(u"INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, ?), (7, ?)"_qs, {t(u"材料;費"), t(u"経|費")});
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE, KCode, HCode) VALUES"
            " (10, ?, 1, ?, 0, 100, 1), (70, ?, 7, ?, 1, 700, 1)"_qs,
            {t(u"材|料"), t(u"材料;費"), t(u"旅;費"), t(u"経|費")});
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD, DAINM) VALUES (1, ?, 1, ?), (2, ?, 1, ?)"_qs,
            {t(u"型枠|鉄筋"), t(u"材料;費"), t(u"仮設|工事"), t(u"材料;費")});
        sql(u"INSERT INTO KKYA_MST (KKYACD, KKYAKANA, KKYANM, KKYANM2, POST, ADDR1, ADDR2, TEL, FAX, EMAIL, SIMEBI,"
            " TANTOCD, BUNCD, BIKOU) VALUES (?, ?, ?, ?, '100-0001', ?, ?, ?, ?, ?, 20, ?, 1, ?)"_qs,
            {t(u"C|01;"), t(u"ﾎﾝﾁｮｳ|"), t(u"本町;商事|"), t(u"第二;"), t(u"本町|1"), t(u"2;3"), t(u"03|1;2"),
             t(u"03;9|"), t(u"a|b;c"), t(u"S|1;"), t(u"備|考;")});
        sql(u"INSERT INTO SYAI_MST (SYAICD, SYAIKANA, SYAINM, POST, ADDRESS, TEL, BIRTHDAY)"
            " VALUES (?, ?, ?, '100-0002', ?, ?, '1990-01-01')"_qs,
            {t(u"S|1;"), t(u"ｻﾄｳ;"), t(u"佐藤;太郎|"), t(u"住|所;"), t(u"03;8|")});
        sql(u"INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (1, ?)"_qs, {t(u"東京|都;")});
        sql(u"INSERT INTO SIKA_MST (SIKAKUCD, SIKAKUNM, HOUKB) VALUES (1, ?, 1)"_qs, {t(u"一級|建築士;")});
        sql(u"INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (1, ?)"_qs, {t(u"法|人;")});
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KOJINAME, KANSEIYM, KINGAKU, Tax, ZIKKOKIN, KKYACD,"
            " MENSEKI, KANKOJICD, TANTOCD, KEISKB, UKEKB, BASYOCD, Startym, Endym) VALUES (2024001, 2024, 1, ?, ?,"
            " '2024-05-01', 1000000, 100000, 800000, ?, 120, 2024001, ?, 1, 1, 1, '2024-04-01', '2024-05-31')"_qs,
            {t(u"本町;ビル"), t(u"本町|ビル;新築工事"), t(u"C|01;"), t(u"S|1;")});
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM, GYOSNAME, POST, ADDRESS, ADDR2, TEL, FAX, MITUCD, ZAIMCD,"
            " HOUHOU, SIHAKB, BANKNM, SITENNM, KAMOKU, KOUZANO, KOUZANM, UKENO, HARAIBI)"
            " VALUES (1, ?, ?, ?, '100-0003', ?, ?, ?, ?, 1, 10, 1, 0, ?, ?, 1, ?, ?, 1, 10)"_qs,
            {t(u"ﾔﾏﾀﾞ;ｹﾝ|"), t(u"山田;建材"), t(u"山田|建材;株式会社"), t(u"住所|;"), t(u"3;4"), t(u"03|1234;5678"),
             t(u"03;5|"), t(u"銀|行;"), t(u"支;店"), t(u"12|3;"), t(u"ﾔﾏﾀﾞ|;")});
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, MITUCD, NAIYO, Suryo,"
            " TANI, TANKA, YOSANCD) VALUES ('2024-05-01', 1, 10, 1, 2024001, 10, 100000, 10000, 1, ?, 10, ?, 10000, 1),"
            " ('2024-05-01', 1, 10, 2, 2024001, 70, 5000, 500, 2, ?, 1, ?, 5000, 9)"_qs,
            {t(u"鉄筋|D13;"), t(u"本|"), t(u"足場;組立|"), t(u"式;")});
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) VALUES"
            " ('2024-05-01', 1, 10, 50000, 1000, 0, 0, '2024-08-31', 1)"_qs);
        sql(u"INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES (2024001, 1, 900000, 700000),"
            " (2024001, 2, 100000, 50000)"_qs);
        sql(u"INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax) VALUES"
            " (2024001, 1, ?, '2024-05-01', 1, 1, ?, 200000, 20000)"_qs,
            {t(u"A|001;"), t(u"足場|一式;")});
        sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
            " ('2024-05-01', 1, 2024001, 2, 300000, 30000, '2024-05-20')"_qs);
        sql(u"INSERT INTO KEIS_HYO (KNO, NENDO, KKYACD, BUCD, KOJI, KOJICD, KOJINAME, KOJINM, BUNM, RYAKU, KINGAKU,"
            " TAX, STARTYM, ENDYM, KKYANM, TEL, KEISKB, SYAINM, PC, UKEKB, UKENM, BASYOCD, BASYONM) VALUES"
            " (1, 2024, ?, 1, 2024001, 2024001, ?, ?, ?, ?, 1000000, 100000, '2024-04-01', '2024-05-01', ?, ?, 2, ?,"
            " 0, 1, ?, 1, ?)"_qs,
            {t(u"C|01;"), t(u"本町|ビル;新築工事"), t(u"本町;ビル"), t(u"建築|本体;"), u"建"_qs, t(u"本町;商事|"),
             t(u"03|1;2"), t(u"佐藤;太郎|"), t(u"元|請;"), t(u"東京|都;")});
    }

    Office office = Office::Separators;
    QSet<QString> stored;  // the office's texts that hold a separator
};

// What one row prints: each document's pages. `pdf` names the real PDF of
// its first document, where one is written.
using Printer = std::function<std::vector<Pages>(const QString& pdf)>;

// A report screen of the frame run to its previews on May 2024 with every
// document ticked, `code` typed into its grid.
Printer screen(const reports::ReportScreenSpec& (*spec)(), const char* code = nullptr)
{
    return [spec, code](const QString& pdf) {
        std::vector<Pages> documents;
        QPointer<ReportScreen> s = new ReportScreen(spec());
        EXPECT_TRUE(masters_test::showActive(s));
        reports_test::setPeriod(s);
        reports_test::typeCode(s, code);
        for (QCheckBox* box : s->findChildren<QCheckBox*>())
            if (box->objectName().startsWith(u"ChkOption"_qs))
                box->setChecked(true);
        testing_support::previewing([&] { reports_test::button(s.data(), "CmdPrev")->click(); }, s,
                                    [&](shell::PRN0000* prn, size_t) {
                                        if (!pdf.isEmpty() && documents.empty())
                                            EXPECT_TRUE(prn->vsPrinter().writePdf(pdf));
                                        documents.push_back(pagesOf(prn->vsPrinter()));
                                    });
        delete s.data();
        shell::PRN0000::Unload();
        return documents;
    };
}

// A document written by `write` into a page document of its own.
Printer written(const std::function<void(print::PageDocument& vp)>& write)
{
    return [write](const QString& pdf) {
        print::PageDocument vp;
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        write(vp);
        if (!pdf.isEmpty())
            EXPECT_TRUE(vp.writePdf(pdf));
        return std::vector<Pages>{pagesOf(vp)};
    };
}

Printer masterList(int code)
{
    return written([code](print::PageDocument& vp) {
        const masters::MasterList* list = masters::masterListByCode(code);
        const masters::ListRange range = masters::masterListRange(*list, QString(), QString());
        shell::WriteReport(masters::masterListReport(*list, kRunTime), vp,
                           [&](shell::ReportPages& pages) { return masters::writeMasterList(*list, range, pages); });
    });
}

Printer certificates(evaluation::CertificateKind kind)
{
    return written([kind](print::PageDocument& vp) {
        evaluation::WriteCertificates(vp, kind, evaluation::ReadCertificateGroups(kind), evaluation::ReadCompany(),
                                      kRunTime.date());
    });
}

struct DocumentRow {
    const char* name;
    Printer print;
    const char16_t* inPdf = nullptr;  // a stored text the first document shows through a real PDF
    // A stored text printed on a line of its own, as it shows with a blank for its CR LF.
    const char16_t* ownLine = nullptr;
};

const std::vector<DocumentRow>& documents()
{
    using namespace reports;
    static const std::vector<DocumentRow> rows{
        {"KJP0170 工事台帳", screen(&kjp0170)},
        {"KJP0250 顧客別工事台帳", screen(&kjp0250)},
        {"KJP0150 工事別台帳", screen(&kjp0150)},
        {"KJP0140 業者別台帳", screen(&kjp0140)},
        {"KJP0180 業工別支払集計表", screen(&kjp0180)},
        {"KJP0160 累計業者別工事別台帳", screen(&kjp0160)},
        {"KJP0010 業者別支払一覧表", screen(&monthly::vendorPaymentListScreen)},
        {"KJP0020 工事別支払内訳明細", screen(&monthly::paymentBreakdownScreen)},
        {"KJP0030 支払内訳集計表", screen(&monthly::methodSummaryScreen)},
        {"KJP0290 支払手形集計", screen(&monthly::billsPayableScreen)},
        {"KJP0040 支払明細書", screen(&payments::paymentStatementScreen, "1"), nullptr, u"山田建材 株式会社"},
        {"KJP0045 安全会費領収書", screen(&payments::safetyReceiptsScreen, "1")},
        {"KJP0050 支払調書「表紙」", screen(&payments::paymentRecordCoverScreen, "2024001")},
        {"KJP0060 支払調書「明細」", screen(&payments::paymentRecordDetailScreen, "2024001")},
        {"KJP0070 注文額実行明細", screen(&payments::ordersExecutionScreen, "2024001")},
        {"KJP0080 支払実績算定表", screen(&performance::paymentPerformanceScreen, "2024001"), u"型枠|鉄筋"},
        {"KJP0081 実行予算先行管理表", screen(&performance::leadingManagementScreen, "2024001")},
        {"KJP0082 工事別業者支払実績算定表", screen(&performance::vendorPerformanceScreen, "2024001"), u"山田;建材"},
        {"KJP0082a 工種別業者支払実績算定表", screen(&performance::workTypePerformanceScreen, "2024001")},
        {"KJP0100 見積書・実行予算", screen(&reports::projects::estimateBudgetScreen, "2024001")},
        {"KJP0110 工事注文見積明細", screen(&reports::projects::orderDetailScreen, "2024001")},
        {"KJP0240 入金明細表", screen(&reports::projects::depositScreen, "2024001"), nullptr, u"本町ビル 新築工事"},
        {"KJP0190 工事別支払財務科目明細", screen(&analysis::kjp0190, "2024001")},
        {"KJP0090 工事別支払見積科目明細", screen(&analysis::kjp0090, "2024001")},
        {"KJP0280 指定業者支払集計", screen(&analysis::kjp0280, "1")},
        {"KJP0300 仕入帳", screen(&analysis::kjp0300), nullptr, u"山田建材 株式会社"},
        {"KJP0310 工事別支払明細台帳", screen(&analysis::kjp0310)},
        {"KJP0210 完成工事実績算定表", screen(&analysis::kjp0210, "2024001"), u"本町|ビル;新築工事"},
        {"KJP0120 完成工事入金明細表", screen(&analysis::kjp0120)},
        {"KJP0130 入金明細表", screen(&analysis::kjp0130)},
        {"KJP0200 完成工事支払集計", screen(&analysis::kjp0200)},
        {"KJP0260 財務大科目集計", screen(&analysis::kjp0260)},
        {"KJD0009 財務データリスト(集計)", screen(&exports::journal::summaryListScreen)},
        {"KJD0008 財務データリスト", screen(&exports::journal::detailListScreen)},
        {"KJD0007 振替伝票", screen(&exports::journal::transferVoucherScreen)},
        {"KSP0040 工事証明発送一覧表", screen(&evaluation::ksp0040)},
        {"KSP0020 工事証明のお願い", screen(&evaluation::ksp0020), nullptr, u"本町 商事"},
        {"KSP0050 ＤＭシール", screen(&evaluation::ksp0050), nullptr, u"本町 商事"},
        {"KSP0060 ＤＭシール", screen(&evaluation::ksp0060), nullptr, u"本町 商事"},
        {"KSP0010 工事証明書", certificates(evaluation::CertificateKind::Certificate)},
        {"KSP0010 工事証明書(控)", certificates(evaluation::CertificateKind::CustomerCopy)},
        {"KSP0030 工事経歴書", written([](print::PageDocument& vp) {
             evaluation::WriteConstructionHistory(vp, evaluation::ReadHistoryRows(0, evaluation::LoadSortRanks()));
         })},
        {"業者マスタリスト", masterList(1)},
        {"社員マスタリスト", masterList(2)},
        {"顧客マスタリスト", masterList(3)},
        {"工種マスタリスト", masterList(4)},
        {"財務科目マスタリスト", masterList(5)},
        {"見積科目マスタリスト", masterList(6)},
        {"工事場所マスタリスト", masterList(8)},
        {"技術資格マスタリスト", masterList(9)},
        {"顧客分類マスタリスト", masterList(10)},
        {"財務大科目マスタリスト", masterList(11)},
        {"工事名出力", written([](print::PageDocument& vp) {
             const auto lines = ::projects::ReadProjectPrintLines({});
             shell::WriteReport(::projects::ProjectListReport(::projects::ProjectListTitle(0), kRunTime), vp,
                                [&](shell::ReportPages& pages) { return ::projects::WriteProjectList(pages, lines); });
         })},
    };
    return rows;
}

// Each document's lines, "page top text", the texts as the plain office
// prints them and the run's own clock aside.
std::vector<QStringList> comparable(const std::vector<Pages>& documents, bool mapped)
{
    static const QRegularExpression clock(QStringLiteral("(\\d{4}\\.\\d{2}\\.\\d{2} )?\\d{2}:\\d{2}:\\d{2}"));
    std::vector<QStringList> out;
    for (const Pages& pages : documents) {
        QStringList& lines = out.emplace_back();
        for (size_t p = 0; p < pages.size(); ++p)
            for (const Line& l : pages[p])
                lines << QStringLiteral("%1 %2 %3")
                             .arg(p + 1)
                             .arg(double(l.y))
                             .arg(
                                 QString(mapped ? plain(l.text) : l.text).replace(clock, QStringLiteral("(run time)")));
    }
    return out;
}

TEST_F(StoredTextTest, EveryStoredTextPrintsWholeInItsCellAndMovesNoLineOrPage)
{
    office = Office::Plain;
    fillOffice();
    std::vector<std::vector<Pages>> plainRun;
    for (const DocumentRow& row : documents())
        plainRun.push_back(row.print(QString()));

    office = Office::Separators;
    fillOffice();
    for (size_t r = 0; r < documents().size(); ++r) {
        const DocumentRow& row = documents()[r];
        SCOPED_TRACE(row.name);
        const QString pdf = row.inPdf ? testing_support::testFile(QString::fromUtf8(row.name).section(u' ', 0, 0)
                                                                  + u".pdf"_qs)
                                      : QString();
        const std::vector<Pages> run = row.print(pdf);
        ASSERT_FALSE(run.empty());
        for (size_t d = 0; d < run.size(); ++d) {
            SCOPED_TRACE(d);
            ASSERT_FALSE(run[d].empty());
            // Each text with a separator is a stored one, whole (with what its cell puts beside it).
            int withSeparator = 0;
            for (const std::vector<Line>& lines : run[d])
                for (const Line& l : lines) {
                    if (!holdsSeparator(l.text))
                        continue;
                    ++withSeparator;
                    bool whole = false;
                    for (const QString& s : stored)
                        whole = whole || l.text.contains(s);
                    EXPECT_TRUE(whole) << l.text.toStdString();
                }
            EXPECT_GT(withSeparator, 0) << "no stored text printed";
        }
        // The same lines in the same places, on as many pages, as without the separators.
        EXPECT_EQ(comparable(run, true), comparable(plainRun[r], false));
        if (!pdf.isEmpty()) {
            const QString text = testing_support::pdfText(pdf);
            EXPECT_TRUE(text.contains(QString::fromUtf16(row.inPdf))) << text.toStdString();
            testing_support::pdfPictures(pdf, pdf.chopped(4));
        }
    }
}

// A tab prints as the one blank it is measured as: the lines, places and
// pages of the office with a blank for each tab. A CR LF keeps every text on
// its line: no drawn text holds a control character, and a stored value on
// a line of its own shows whole with a blank for its break.
TEST_F(StoredTextTest, StoredTabsAndLineBreaksKeepEveryTextOnItsLine)
{
    office = Office::Plain;
    fillOffice();
    std::vector<std::vector<Pages>> plainRun;
    for (const DocumentRow& row : documents())
        plainRun.push_back(row.print(QString()));
    const auto withBlanks = [](std::vector<QStringList> documents) {
        for (QStringList& lines : documents)
            for (QString& line : lines)
                line.replace(u'{', u' ');
        return documents;
    };

    // The pages these texts moved, and the history's wrapped heads, as
    // pictures beside the PDF (TAKUCHO_KEEP_TEST_FILES keeps them).
    const auto pdfOf = [](const DocumentRow& row, const char* run) {
        const QString code = QString::fromUtf8(row.name).section(u' ', 0, 0);
        if (!row.ownLine && code != u"KJP0050"_qs && code != u"KSP0030"_qs)
            return QString();
        return testing_support::testFile(QStringLiteral("%1-%2.pdf").arg(code, QLatin1String(run)));
    };
    const auto pictures = [](const QString& pdf) {
        if (!pdf.isEmpty())
            testing_support::pdfPictures(pdf, pdf.chopped(4));
    };

    office = Office::Tabs;
    fillOffice();
    for (size_t r = 0; r < documents().size(); ++r) {
        const DocumentRow& row = documents()[r];
        SCOPED_TRACE(row.name);
        const QString pdf = pdfOf(row, "tabs");
        const std::vector<Pages> run = row.print(pdf);
        pictures(pdf);
        for (const Pages& pages : run)
            for (const std::vector<Line>& lines : pages)
                for (const Line& l : lines)
                    EXPECT_FALSE(holdsControl(l.text)) << l.text.toStdString();
        EXPECT_EQ(comparable(run, false), withBlanks(comparable(plainRun[r], false)));
    }

    office = Office::Breaks;
    fillOffice();
    for (const DocumentRow& row : documents()) {
        SCOPED_TRACE(row.name);
        const QString pdf = pdfOf(row, "breaks");
        const std::vector<Pages> run = row.print(pdf);
        pictures(pdf);
        bool shown = !row.ownLine;
        for (const Pages& pages : run)
            for (const std::vector<Line>& lines : pages)
                for (const Line& l : lines) {
                    EXPECT_FALSE(holdsControl(l.text)) << l.text.toStdString();
                    shown = shown || l.text.contains(QString::fromUtf16(row.ownLine));
                }
        EXPECT_TRUE(shown) << "on its line: " << QString::fromUtf16(row.ownLine ? row.ownLine : u"").toStdString();
    }
}

}  // namespace
