// The report run and the pages of a report's body.
#include "shell/report_run.h"

#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"

#include <QApplication>

namespace shell {

BusyCursor::BusyCursor(bool show) : shown_(show)
{
    if (show)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void BusyCursor::restore()
{
    if (shown_)
        QApplication::restoreOverrideCursor();
    shown_ = false;
}

namespace {


}  // namespace

ReportPages::ReportPages(print::PageDocument& vp, const ReportDescription& report) : vp_(vp), report_(report) {}

void ReportPages::beginBlock(int lines)
{
    if (page_ == 0 || lines_ > report_.linesPerPage) {
        if (page_ > 0)
            vp_.NewPage();
        ++page_;
        if (report_.head)
            report_.head(vp_, page_);
        lines_ = 1;
    }
    lines_ += lines;
}

void ReportPages::breakPage()
{
    if (page_ > 0)
        lines_ = report_.linesPerPage + 1;
}

void ReportPages::addRow(const QString& row, int lines)
{
    beginBlock(lines);
    vp_.AddTable(report_.format, report_.header, row, 0, 0, true);
    ++rows_;
}

ReportWritten WriteReport(const ReportDescription& report, print::PageDocument& vp, const ReportBody& body)
{
    vp.setPaperSize(report.paperSize);
    vp.setOrientation(report.orientation);
    vp.setTableBorder(report.tableBorder);
    vp.StartDoc();
    ReportPages pages(vp, report);
    ReportWritten written;
    written.drew = body(pages);
    written.rows = pages.rows();
    if (!written.drew) {
        vp.KillDoc();
        return written;
    }
    written.sent = vp.EndDoc();
    written.pages = vp.PageCount();
    return written;
}

void ShowPrintFailure()
{
    const print::PrintFailure failure = print::lastPrintFailure();
    QString text = QStringLiteral("印刷できませんでした。");
    if (!failure.printer.isEmpty())
        text += QStringLiteral("\nプリンタ: ") + failure.printer;
    if (!failure.reason.isEmpty())
        text += u'\n' + failure.reason;
    ShowErrorBox(text);
}

ReportOutcome RunReport(const ReportDescription& report, ReportOutput output, const ReportBody& body)
{
    const bool preview = output == ReportOutput::Preview;
    previewValues().PaperCode = qint16(report.paperCode);
    if (!preview && ShowMessage(QStringLiteral("MSG0200"), MsgYesNo, report.paperName) != AnswerYes)
        return ReportOutcome::Declined;

    BusyCursor busy(report.busyCursor);
    PRN0000* prn = PRN0000::Load();
    prn->setWindowTitle(report.previewCaption);
    print::PageDocument& vp = prn->vsPrinter();
    ReportWritten written;
    const bool ran = RunWithErrorBox([&] {
        try {
            ResetPrinter(vp);
            vp.setPreview(preview);
            written = WriteReport(report, vp, [&](ReportPages& pages) {
                const bool drew = body(pages);
                busy.restore();   // the printer's own wait has its own pointer
                return drew;
            });
        } catch (...) {
            // Gone before the box shows: no busy cursor over it, no half document.
            busy.restore();
            vp.KillDoc();
            PRN0000::Unload();
            throw;
        }
    });
    if (!ran)
        return ReportOutcome::Failed;
    if (!written.drew) {
        PRN0000::Unload();
        ShowMessage(QStringLiteral("MSG0070"));
        return ReportOutcome::NoData;
    }
    if (!preview) {
        PRN0000::Unload();
        if (!written.sent) {
            ShowPrintFailure();
            return ReportOutcome::Failed;
        }
        return ReportOutcome::Printed;
    }
    prn->ShowModal();
    return ReportOutcome::Shown;
}

}  // namespace shell
