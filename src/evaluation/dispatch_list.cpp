/*
 * Reads the certificate customers' rows of KEIS_HYO, gathers them to one line for each certificate
 * number, and prints them as a table. The screen spec hands printDispatchList to the report frame;
 * it makes the report description, then turns each line it reads into a row of cells. The column
 * format and the header text serve both the description and the head drawn on a page, so a column
 * added to one must be added to the other and to the cells of dispatchRow, in the same order.
 */
#include "evaluation/dispatch_list.h"

#include "evaluation/evaluation_table.h"
#include "evaluation/forced_preview.h"
#include "platform/db/db.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "shell/database.h"
#include "shell/menu.h"
#include "shell/today.h"

namespace evaluation {

namespace {

// Seven columns, 9900 wide in all, matching the seven header texts and the seven cells of
// dispatchRow.
const QString kFormat = QStringLiteral(">+500|<+1000|<+3000|>+1600|<+1500|<+800|<+1500;");
const QString kHeader = QStringLiteral("\r|顧客ｺｰﾄﾞ|発送先(顧客)|請負金額|TEL|ﾁｪｯｸ欄|備考;");

bool printDispatchList(reports::ReportRun& run)
{
    // Held as a local so that it lasts for the whole run, preview included.
    const PrintKeyInPreview printKey;
    // The time is taken once, before the run, so the stamp does not change from page to page.
    const QDateTime printed(shell::Today(), QTime::currentTime());
    shell::ReportDescription report = dispatchListReport(printed);
    return run.document(report, [](shell::ReportPages& pages) {
        for (const DispatchLine& l : ReadDispatchLines())
            pages.addRow(dispatchRow(l));
        // False for an empty list tells the run that there is nothing to print.
        return pages.rows() > 0;
    });
}

}  // namespace

std::vector<DispatchLine> ReadDispatchLines()
{
    // Each sum counts a field without any value as 0, so amounts without a
    // tax still total; the other fields are the group's first row's.
    db::Database database;
    db::Recordset rs;
    // The two sums are taken apart because KINGAKU + TAX within one row is Null as soon as either
    // is. Amounts 100 and 200 with taxes 10 and Null give 300 + 10 = 310. Joining back on the
    // smallest rowid yields exactly one row for a number, even if its rows differ in customer or
    // telephone.
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT g.KNO, f.KKYACD, f.KKYANM, g.TOTAL, f.TEL FROM"
                       " (SELECT KNO, min(rowid) AS first, ifnull(SUM(KINGAKU), 0) + ifnull(SUM(TAX), 0) AS TOTAL"
                       "  FROM KEIS_HYO WHERE KEISKB = ? GROUP BY KNO) AS g"
                       " JOIN KEIS_HYO AS f ON f.rowid = g.first ORDER BY g.KNO"),
        db::ReadOnly, {CertificateClass});
    std::vector<DispatchLine> lines;
    for (; !rs.Eof(); rs.MoveNext())
        lines.push_back({rs.value(u"KNO"), db::NzText(rs.value(u"KKYACD")), db::NzText(rs.value(u"KKYANM")),
                         rs.value(u"TOTAL").toDouble(), db::NzText(rs.value(u"TEL"))});
    return lines;
}

shell::ReportDescription dispatchListReport(const QDateTime& printed)
{
    shell::ReportDescription report;
    report.previewCaption = QStringLiteral("工事証明発送一覧表");
    report.paper = print::Paper(print::PaperKind::A4, print::Portrait, true);
    report.previewPaperCode = print::NoPaperLabel;
    report.tableBorder = print::BorderAll;
    report.linesPerPage = 28;
    report.format = kFormat;
    report.header = kHeader;
    // The head is called after this function has returned, so it holds its own copy of the time.
    report.head = [printed](print::PageDocument& vp, int page) {
        print::drawListHead(vp,
                            {.title = QStringLiteral("工事証明発送一覧表"),
                             .stamp = print::stampText(printed),
                             .stampUnderTitle = true},
                            page);
        vp.setTextAlign(print::AlignCenter);
        vp.AddTable(kFormat, kHeader, QString(), 0, 0);
    };
    return report;
}

QStringList dispatchRow(const DispatchLine& l)
{
    // The cells follow the order of kFormat. A total of 1234567 shows as 1,234,567, and a zero
    // total still shows as 0.
    return {text::Format(l.number, QStringLiteral("#0")),
            l.customer,
            l.name,
            text::Format(l.total, QStringLiteral("#,##0")),
            l.tel,
            QStringLiteral("\r"),
            QString()};
}

const reports::ReportScreenSpec& ksp0040()
{
    using namespace reports;
    static const ReportScreenSpec spec{
        .code = "KSP0040",
        .caption = u"工事証明発送一覧表  【 A4用紙 】",
        .width = 5820,
        .height = 5820,
        .paper = print::Paper(print::PaperKind::A4, print::Portrait, true),
        .buttons = {{Button::Preview, {600, 2400, 1200, 735}},
                    {Button::Print, {2115, 2400, 1095, 735}},
                    {Button::Close, {3525, 2400, 1095, 735}}},
        .flags = {.forcedPreview = true, .forcedPreviewAsks = true},
        .documents = {{.report = &printDispatchList}},
    };
    return spec;
}

}  // namespace evaluation

TAKUCHO_REPORT_SCREEN(KSP0040, evaluation::ksp0040);
