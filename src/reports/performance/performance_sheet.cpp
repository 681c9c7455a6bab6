// The shared elements of the performance sheets and their run.
#include "reports/performance/performance_sheet.h"

#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/document/report_values.h"
#include "reports/document/tsubo_price.h"
#include "shell/today.h"

namespace reports::performance {

namespace {

// Draws the pages of a performance sheet into the print document. drawSheets makes one
// PerformanceSheet for the whole run and takes each project through beginProject, the kind's
// drawProject and endProject. Page breaks come from bodyRow alone, which counts in rows_ and calls
// pageHead when a page is full or a project starts; totals, fillers and footers land on the page
// then open. sheetReport wraps all this as the report a screen runs.
const QString kStampFormat = QStringLiteral("^+1000|^+1000;");
const QString kStampHeader = QStringLiteral("担当者|電算;");
const QString kFooterFormat = QStringLiteral("<+4000|<+4000|<+4000|<+3500;");
constexpr double kSideMargin = 288;

constexpr int kTableBorderFooter = 8;  // a box round each cell

}  // namespace

// Shorter text gets blanks in front, longer text keeps its last n characters: "1,234" in 9 gets
// four blanks.
QString rightIn(const QString& text, int n) { return text.size() >= n ? text.right(n) : text.rightJustified(n, u' '); }

QString yen(double amount) { return amountText(amount); }

PerformanceSheet::PerformanceSheet(print::PageDocument& vp, const QString& title, const QString& format,
                                   const QString& header, const QDate& runDate)
    : vp_(vp), title_(title), format_(format), header_(header),
      runDate_(text::Format(runDate, QStringLiteral("yyyy/mm/dd")))
{
    vp_.setMarginLeft(kSideMargin);
    vp_.setMarginRight(kSideMargin);
}

// Keeps a pointer, not a copy: the project must stay in place until endProject, because pageHead
// and the footers read it.
void PerformanceSheet::beginProject(const ProjectRows& project) { project_ = &project; }

void PerformanceSheet::pageHead()
{
    vp_.setTextAlign(print::AlignLeft);
    vp_.Text(runDate_);
    vp_.setTextAlign(print::AlignRight);
    vp_.Text(QStringLiteral("担当者:") + project_->inChargeName + QStringLiteral("     \r"));
    vp_.setFontSize(14);
    vp_.setFontBold(true);
    vp_.setTextAlign(print::AlignCenter);
    vp_.Text(title_);
    vp_.setFontBold(false);
    vp_.setFontSize(10);
    vp_.setTextAlign(print::AlignRight);
    vp_.Text(QStringLiteral("Page:") + text::Format(page_, QStringLiteral("##0")) + QStringLiteral("     \r"));

    // An empty box two lines high under each title, for the seals.
    vp_.setTableBorder(print::BorderAll);
    vp_.setTextAlign(print::AlignRight);
    vp_.AddTable(kStampFormat, kStampHeader, QString(), 0, 0);
    vp_.AddTable(kStampFormat, kStampHeader, QStringLiteral("\r\r|\r\r;"), 0, 0, true);

    vp_.setTextAlign(print::AlignLeft);
    vp_.Text(QStringLiteral("工事名:") + rightIn(projectCodeText(project_->head.code), 10) + u' ' + project_->head.name
             + u'\r');

    // Opens the body table with its header alone. bodyRow appends to it with the same format and
    // header and sets no border itself, so it relies on the one set here.
    vp_.setTableBorder(print::BorderAll);
    vp_.setTextAlign(print::AlignLeft);
    vp_.AddTable(format_, header_, QString(), 0, 0);
}

void PerformanceSheet::bodyRow(const QStringList& cells)
{
    // Within a page rows_ is one more than the rows drawn, so kRowsPerPage rows fit and the next
    // one breaks. kNothingDrawn and kProjectEnded must lie above kRowsPerPage, or a first row
    // would get no head; only kNothingDrawn goes without NewPage, as the document's first page is
    // already open.
    if (rows_ > kRowsPerPage) {
        if (rows_ != kNothingDrawn) {
            vp_.NewPage();
            ++page_;
        }
        pageHead();
        rows_ = 1;
    }
    vp_.AddTable(format_, header_, cells, 0, 0, true);
    ++rows_;
}

void PerformanceSheet::totalsRow(const QStringList& cells)
{
    // The border is set again because it is document state that the other tables change. The row
    // is not counted in rows_ and stays on the page of the last body row.
    vp_.setTableBorder(print::BorderAll);
    vp_.setTextAlign(print::AlignLeft);
    vp_.AddTable(format_, header_, cells, 0, 0, true);
}

void PerformanceSheet::fillerRows(const QString& row)
{
    // Body rows, totals row and fillers together make kRowsPerPage: after 5 body rows rows_ is 6,
    // and kRowsPerPage − 6 fillers follow.
    for (int n = rows_; n < kRowsPerPage; ++n)
        vp_.AddTable(format_, header_, row, 0, 0, true);
}

QString PerformanceSheet::contractText() const
{
    const QVariant& contract = project_->head.contract;
    // A null amount becomes 15 blanks, so the bracketed text keeps its length.
    const QString amount = contract.isNull() ? QString() : yen(contract.toDouble());
    return QStringLiteral("【見積合計金額") + rightIn(amount, 15) + QStringLiteral("】");
}

void PerformanceSheet::projectFooter(double paid)
{
    const QVariant& area = project_->head.area;
    // With no area on file the price is worked out from 0, but the area cell is left blank.
    const double m2 = area.isNull() ? 0 : area.toDouble();
    const QString price = text::Format(double(tsuboPrice(paid, m2)), QStringLiteral("###,###,##0"));
    const QString areaText = area.isNull() ? QString() : text::Format(m2, QStringLiteral("###,##0.0"));
    vp_.setTableBorder(kTableBorderFooter);
    vp_.setTextAlign(print::AlignLeft);
    vp_.AddTable(kFooterFormat,
                 print::TableRows({contractText(),
                                   QStringLiteral("【現在施工坪単価") + rightIn(price, 11) + QStringLiteral("/坪】"),
                                   QStringLiteral("【延べ面積") + rightIn(areaText, 9) + QStringLiteral("㎡】")}),
                 print::TableRows(), 0, 0);
}

void PerformanceSheet::contractFooter(const QString& format)
{
    vp_.setTableBorder(kTableBorderFooter);
    vp_.setTextAlign(print::AlignLeft);
    vp_.AddTable(format, print::TableRows({contractText()}), print::TableRows(), 0, 0);
}

void PerformanceSheet::plainTable(const QString& format, const QString& header, const QString& body, bool append)
{
    vp_.setTableBorder(print::BorderNone);
    vp_.setTextAlign(print::AlignLeft);
    vp_.AddTable(format, header, body, 0, 0, append);
}

void PerformanceSheet::endProject()
{
    rows_ = kProjectEnded;
    // The next project's first row raises this to 1 along with its NewPage, so page numbers start
    // over per project.
    page_ = 0;
    printed_ = true;
    project_ = nullptr;
}

bool drawSheets(const SheetKind& kind, print::PageDocument& vp, const SelectionRun& run,
                const std::vector<ProjectRows>& projects, const QDate& runDate)
{
    // Revised takes the second header, with 修正予算金額 on the payment sheet; any other method takes
    // the first.
    PerformanceSheet sheet(vp, run.month.key + kind.titleSuffix, kind.format,
                           kind.header[run.method == Revised ? 1 : 0], runDate);
    for (const ProjectRows& p : projects) {
        sheet.beginProject(p);
        kind.drawProject(sheet, p);
        sheet.endProject();
    }
    // False when there were no projects, which tells the run that nothing was drawn.
    return sheet.printed();
}

bool runSheet(const SheetKind& kind, const SelectionRun& run, print::PageDocument& vp)
{
    const QDate runDate = shell::Today();
    const std::vector<ProjectRows> projects = runSheetData(kind.table, kind.budget, kind.rows, run);
    // The pages are drawn once the rows are read and the fill committed.
    return drawSheets(kind, vp, run, projects, runDate);
}

payments::SelectionReport sheetReport(const SheetKind& kind)
{
    // The lambdas outlive this call and hold only the pointer, so kind must live as long as the
    // report, as the function-local statics of paymentSheet and leadingSheet do.
    const SheetKind* k = &kind;
    return payments::a4Report(
        kind.batchCaption, print::Landscape,
        [k](const SelectionRun& run, print::PageDocument& vp) { return runSheet(*k, run, vp); },
        [k](const SelectionRun& run) { return run.batch ? k->batchCaption : k->individualCaption; });
}

}  // namespace reports::performance
