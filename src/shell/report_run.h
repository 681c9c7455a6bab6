// The run every report shares: the paper question before a direct print,
// the busy cursor, the preview window's page control reset, "no data",
// the preview or the printer, and the "エラー" box with the document
// dropped when anything fails. A report is its description and a function
// that writes its rows; it never touches a window.
//
//     const shell::ReportDescription list{
//         .previewCaption = "工種ﾏｽﾀﾘｽﾄ", .paper = print::Paper(print::PaperKind::A4),
//         .tableBorder = print::BorderAll,
//         .linesPerPage = 50, .format = ">+500|<+2000;", .header = "工C|工種;",
//         .head = [](print::PageDocument& vp, int page) { ... title, page number ... },
//     };
//     shell::RunReport(list, preview ? shell::ReportOutput::Preview : shell::ReportOutput::Print,
//                      [&](shell::ReportPages& pages) {
//         for (const Row& r : rows)          // read with bound values
//             pages.addRow({r.code, r.name}); // a page head where one is due
//         return pages.rows() > 0;            // false: "該当するデータがありません。"
//     });
//
// Tests write the report into a page document of their own with
// WriteReport and read its pages back, without the run or a window.
#pragma once

#include "platform/print/paper.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace print {
class PageDocument;
}

namespace shell {

// The busy pointer of a run, put back at the latest when the run ends.
class BusyCursor {
public:
    explicit BusyCursor(bool show = true);
    ~BusyCursor() { restore(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void restore();

private:
    bool shown_ = false;
};

struct ReportDescription {
    QString previewCaption;  // the preview window's caption, before its paper label
    // The page control's paper and orientation, the preview's paper label
    // and the paper question's parameter.
    print::Paper paper;
    int tableBorder = print::BorderNone;
    // A page is full once its line counter passes this; the head counts one.
    int linesPerPage = 50;
    QString format;  // the body table's column format
    QString header;  // the body table's header row
    // Drawn at the top of every page (page from 1), before the body rows.
    std::function<void(print::PageDocument& vp, int page)> head;
    bool busyCursor = true;  // the busy cursor while the rows are written
    // The caller has asked the paper question itself, before checks of its own.
    bool paperAsked = false;
    // The preview window's PaperCode where it is not the paper's
    // (print::NoPaperLabel: no paper name in the caption).
    int previewPaperCode = 0;
};

// The body's pages: a page head on the first row, a new page and head once
// the lines of a page are used up.
class ReportPages {
public:
    ReportPages(print::PageDocument& vp, const ReportDescription& report);

    // One body row of the description's table by its cells, `lines` lines high.
    void addRow(const QStringList& cells, int lines = 1);
    // Makes room for a block `lines` high that the body draws itself: the
    // head of a new page first where it is due.
    void beginBlock(int lines);
    // The next row begins a new page with its head (a new section).
    void breakPage();

    print::PageDocument& document() { return vp_; }
    int rows() const { return rows_; }
    int page() const { return page_; }

private:
    print::PageDocument& vp_;
    const ReportDescription& report_;
    int lines_ = 0;
    int page_ = 0;
    int rows_ = 0;
};

enum class ReportOutput { Preview, Print };

// Writes the report's rows; false when there were none to write.
using ReportBody = std::function<bool(ReportPages& pages)>;

struct ReportWritten {
    bool drew = false;  // the body wrote rows; the document was ended
    bool sent = true;   // a direct print reached the printer
    int rows = 0;
    int pages = 0;
    QStringList notes;       // rows left out, told to the user before the preview shows
    QStringList plainNotes;  // the same, each in a box of its own with no icon
    // Failures beside the document (a data file that could not be written),
    // told in the "エラー" box before the preview shows, drawn or not.
    QStringList errors;
};

// Sets the report's paper, orientation and table border on the document
// (reset and its Preview set by the caller), starts it and writes the body.
// When the body drew, ends it (a direct print goes to the printer there);
// otherwise drops it. The body's exceptions pass through.
ReportWritten WriteReport(const ReportDescription& report, print::PageDocument& vp, const ReportBody& body);

enum class ReportOutcome {
    Declined,  // the paper question was not answered Yes
    NoData,    // "MSG0070" was shown
    Shown,     // the preview window was shown and has closed
    Printed,
    Failed,  // the "エラー" box was shown: the body threw, or the printer refused
};

// The whole run. A direct print asks "MSG0200" with the paper name first and
// goes on only on Yes. The body's exceptions end in the "エラー" box; the
// document is dropped, the preview window unloaded and the cursor restored.
ReportOutcome RunReport(const ReportDescription& report, ReportOutput output, const ReportBody& body);

// A run of several documents one after another (a screen's ticked
// reports): one paper question before a direct print, each document
// previewed once the one before has closed or printed as a job of its own,
// the first failure ending the run with the "エラー" box, and "MSG0070"
// once at the end when no document drew.
//
//     shell::ReportSeries run(output, print::Paper(print::PaperKind::B4, print::Landscape));
//     if (!run.start()) return;                  // not Yes to the paper question
//     for (...) if (!run.document(description, body)) break;
//     run.finish();
class ReportSeries {
public:
    // A forced preview (`previewPrints` false) keeps the preview window's
    // 印刷 off until the series ends, however it ends.
    ReportSeries(ReportOutput output, const print::Paper& paper, bool previewPrints = true);
    ~ReportSeries();
    ReportSeries(const ReportSeries&) = delete;
    ReportSeries& operator=(const ReportSeries&) = delete;

    // The paper question of a direct print; false unless it was answered Yes.
    // `paperAsked`: the caller asked it already, before checks of its own.
    bool start(bool paperAsked = false);
    // One document. False once the run has failed: nothing more runs.
    bool document(const ReportDescription& report, const ReportBody& body);
    // One document that the writer lays out itself: it sets the paper,
    // starts the document (or leaves it unstarted when it finds nothing) and
    // ends it. The description gives the caption, paper label and cursor.
    using DocumentWriter = std::function<ReportWritten(print::PageDocument& vp)>;
    bool write(const ReportDescription& report, const DocumentWriter& writer);
    // "MSG0070" when no document drew and nothing failed; the run's outcome.
    ReportOutcome finish();

    bool failed() const { return failed_; }
    int drawn() const { return drawn_; }  // documents shown or printed

private:
    bool run(const ReportDescription& report,
             const std::function<ReportWritten(print::PageDocument& vp, BusyCursor& busy)>& writer);

    ReportOutput output_;
    print::Paper paper_;
    bool previewPrints_;
    bool started_ = false;
    bool failed_ = false;
    bool finished_ = false;
    int drawn_ = 0;
};

// The "エラー" box for a print that did not go through: the printer's name and
// the reason the print system gave.
void ShowPrintFailure();

}  // namespace shell
