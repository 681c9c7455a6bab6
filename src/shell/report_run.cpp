// The report run and the pages of a report's body.
#include "shell/report_run.h"

#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "shell/about.h"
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

// Clearing the flag makes later calls harmless, so a run can restore early and the destructor can
// still call this.
void BusyCursor::restore()
{
    if (shown_)
        QApplication::restoreOverrideCursor();
    shown_ = false;
}

// Document and description are kept by reference and must outlive this object.
ReportPages::ReportPages(print::PageDocument& vp, const ReportDescription& report) : vp_(vp), report_(report) {}

// The counter is tested before the block is added, so a block stays on the page it begins on even
// if it runs past the limit. With linesPerPage 50 and one-line rows, the head sets the counter to
// 1, fifty rows take it to 51, and the next row opens a new page.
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

// Only pushes the counter past the limit; the page itself comes with the next block. A break after
// the last row therefore leaves no page with just a head, and two breaks in a row make one. Before
// the first block there is nothing to do, since a page is due anyway.
void ReportPages::breakPage()
{
    if (page_ > 0)
        lines_ = report_.linesPerPage + 1;
}

void ReportPages::addRow(const QStringList& cells, int lines)
{
    beginBlock(lines);
    vp_.AddTable(report_.format, report_.header, cells, 0, 0, true);
    // Blocks the body draws itself after beginBlock are not counted, so such a body can't use
    // rows() to tell whether it drew.
    ++rows_;
}

ReportWritten WriteReport(const ReportDescription& report, print::PageDocument& vp, const ReportBody& body)
{
    vp.setPaper(report.paper);
    vp.setTableBorder(report.tableBorder);
    vp.StartDoc();
    ReportPages pages(vp, report);
    ReportWritten written;
    written.drew = body(pages);
    written.rows = pages.rows();
    // The body's answer decides, not the row count. A dropped document keeps the defaults sent =
    // true and pages = 0, so look at drew before either of them.
    if (!written.drew) {
        vp.KillDoc();
        return written;
    }
    written.sent = vp.EndDoc();
    written.pages = vp.PageCount();
    return written;
}

namespace {

// A stopped queue keeps a job and prints it once the printer is started
// again: sent unknowingly and sent again, a payment list would come out twice.
[[maybe_unused]] const bool queueQuestionsSet = [] {
    print::setQueueQuestions(
        {[](const QString& printer) {
             // The second button, No, is the default and only Yes answers true, so a hasty Enter
             // does not agree to queue the job.
             return MsgBox(QStringLiteral("プリンタ「%1」は停止しています。\n"
                                          "今送ると、印刷はプリンタの待ち行列に入り、プリンタが再開されたときに"
                                          "印刷されます。\n\n送りますか？")
                               .arg(printer),
                           MsgYesNo | MsgExclamation | MsgDefaultButton2, kMessageTitle)
                    == AnswerYes;
         },
         [](const QString& printer) {
             MsgBox(QStringLiteral("印刷をプリンタ「%1」の待ち行列に送りました。\n"
                                   "プリンタが停止しているため、まだ印刷されていません。"
                                   "プリンタが再開されると印刷されます。")
                        .arg(printer),
                    MsgOk | MsgInformation, kMessageTitle);
         }});
    return true;
}();

}  // namespace

// The failure is fetched from the print layer, not passed in, so call this before anything else
// prints.
void ShowPrintFailure()
{
    const print::PrintFailure failure = print::lastPrintFailure();
    // The user chose not to send: nothing failed.
    if (failure.declined)
        return;
    QString text = QStringLiteral("印刷できませんでした。");
    if (!failure.printer.isEmpty())
        text += QStringLiteral("\nプリンタ: ") + failure.printer;
    if (!failure.reason.isEmpty())
        text += u'\n' + failure.reason;
    ShowErrorBox(text);
}

// With previewPrints false the requested output is overridden: even Print becomes Preview, and
// start() then asks no paper question.
ReportSeries::ReportSeries(ReportOutput output, const print::Paper& paper, bool previewPrints)
    : output_(previewPrints ? output : ReportOutput::Preview), paper_(paper), previewPrints_(previewPrints)
{}

ReportSeries::~ReportSeries()
{
    // A declined start never cleared the flag, so only a started series sets it back.
    if (started_ && !previewPrints_)
        previewValues().PreviewPrintEnabled = true;
}

bool ReportSeries::start(bool paperAsked)
{
    previewValues().PaperCode = qint16(paper_.code());
    // Only an explicit Yes prints: a box that could not be shown answers 0.
    if (output_ == ReportOutput::Print && !paperAsked
        && ShowMessage(QStringLiteral("MSG0200"), MsgYesNo, paper_.questionText()) != AnswerYes)
        return false;
    // Until this is set, run() refuses every document and finish() answers Declined.
    started_ = true;
    if (!previewPrints_)
        previewValues().PreviewPrintEnabled = false;
    return true;
}

bool ReportSeries::document(const ReportDescription& report, const ReportBody& body)
{
    return run(report, [&](print::PageDocument& vp, BusyCursor& busy) {
        return WriteReport(report, vp, [&](ReportPages& pages) {
            const bool drew = body(pages);
            // WriteReport calls EndDoc after the body returns, so this is the last point to drop
            // the busy cursor before a direct print begins.
            busy.restore();  // the printer's own wait has its own pointer
            return drew;
        });
    });
}

bool ReportSeries::write(const ReportDescription& report, const DocumentWriter& writer)
{
    return run(report, [&](print::PageDocument& vp, BusyCursor& busy) {
        ReportWritten written = writer(vp);
        // The writer ends its document itself, so here the busy cursor stays on through that
        // EndDoc as well.
        busy.restore();
        return written;
    });
}

// Carries one document from loading the window to its preview or print. False means the series has
// failed, or was never started; a document with no data still returns true.
bool ReportSeries::run(const ReportDescription& report,
                       const std::function<ReportWritten(print::PageDocument& vp, BusyCursor& busy)>& writer)
{
    if (!started_ || failed_)
        return false;
    const bool preview = output_ == ReportOutput::Preview;
    previewValues().PaperCode = qint16(report.previewPaperCode ? report.previewPaperCode : report.paper.code());
    BusyCursor busy(report.busyCursor);
    PRN0000* prn = PRN0000::Load();
    prn->setWindowTitle(report.previewCaption);
    print::PageDocument& vp = prn->vsPrinter();
    ReportWritten written;
    const bool ran = RunWithErrorBox([&] {
        try {
            // The reset comes first, as it puts the control back to its defaults and could undo
            // settings made before it.
            ResetPrinter(vp);
            vp.setDocName(report.previewCaption);
            vp.setPreview(preview);
            written = writer(vp, busy);
        } catch (...) {
            // Gone before the box shows: no busy cursor over it, no half document.
            busy.restore();
            vp.KillDoc();
            PRN0000::Unload();
            throw;
        }
    });
    // The handler above has already unloaded the window, so neither prn nor vp may be used on this
    // path.
    if (!ran) {
        failed_ = true;
        return false;
    }
    if (!written.errors.isEmpty())
        ShowErrorBox(written.errors.join(u'\n'));
    // No data is not a failure: the caller's loop goes on, and drawn_ stays as it is so that
    // finish() can tell whether anything drew.
    if (!written.drew) {
        PRN0000::Unload();
        return true;
    }
    if (!written.notes.isEmpty())
        ShowMessage(QString(), MsgOk, written.notes.join(u'\n'));
    for (const QString& note : written.plainNotes)
        MsgBox(note, MsgOk, applicationTitle());
    if (!preview) {
        // The result is already in written, so the window and its document can go before a failure
        // box appears.
        PRN0000::Unload();
        if (!written.sent) {
            failed_ = true;
            ShowPrintFailure();
            return false;
        }
        ++drawn_;
        return true;
    }
    ++drawn_;
    prn->ShowModal();
    return true;
}

// The order of the tests matters: a failure outranks documents drawn before it, and "MSG0070" is
// shown only when nothing failed. finished_ keeps a repeated call from showing that message again.
ReportOutcome ReportSeries::finish()
{
    if (!started_)
        return ReportOutcome::Declined;
    if (failed_)
        return ReportOutcome::Failed;
    if (drawn_ == 0) {
        if (!finished_)
            ShowMessage(QStringLiteral("MSG0070"));
        finished_ = true;
        return ReportOutcome::NoData;
    }
    finished_ = true;
    return output_ == ReportOutput::Preview ? ReportOutcome::Shown : ReportOutcome::Printed;
}

ReportOutcome RunReport(const ReportDescription& report, ReportOutput output, const ReportBody& body)
{
    ReportSeries run(output, report.paper);
    if (!run.start(report.paperAsked))
        return ReportOutcome::Declined;
    // The result can be ignored, because finish() reads the failure from the series.
    run.document(report, body);
    return run.finish();
}

}  // namespace shell
