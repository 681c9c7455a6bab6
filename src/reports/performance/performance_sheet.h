// The A4 landscape sheet the performance reports share: per project its
// pages of 30 body rows under a page head (the run date, 担当者, the title,
// "Page:", the stamp boxes 担当者|電算, the 工事名 line and the column
// header), then its totals row, the empty rows that fill its last page and
// its footer. Every project begins on a page of its own, numbered from 1.
// A sheet is its kind: captions, title, column table, the work table it is
// drawn from, and how it draws one project's rows, totals and footer:
//
//     void drawProject(PerformanceSheet& sheet, const ProjectRows& project)
//     {
//         for (const WorkRow& r : project.rows)
//             sheet.bodyRow(cells(r));          // a cell each
//         sheet.totalsRow(totalCells);
//         sheet.fillerRows(u"|||||||||||;"_qs);
//         sheet.projectFooter(paid);
//     }
#pragma once

#include "reports/performance/work_data.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace print {
class PageDocument;
}

namespace reports::performance {

class PerformanceSheet {
public:
    // The document set-up after the run has started the document on A4
    // landscape with TableBorder 1: the side margins, the counters. Every
    // page head shows the day the run began.
    PerformanceSheet(print::PageDocument& vp, const QString& title, const QString& format, const QString& header,
                     const QDate& runDate);

    // The project whose rows follow.
    void beginProject(const ProjectRows& project);
    // A body row by its cells: a new page with its head once 30 rows stand
    // on the page, then the row under the column header.
    void bodyRow(const QStringList& cells);
    // Under the last body row, on its page.
    void totalsRow(const QStringList& cells);
    // Empty rows until the last page holds 30 rows with the totals row.
    void fillerRows(const QString& row);
    // 【見積合計金額…】【現在施工坪単価…/坪】【延べ面積…㎡】, the price per
    // tsubo of `paid` over the floor area.
    void projectFooter(double paid);
    // 【見積合計金額…】 alone, in a table of `format`.
    void contractFooter(const QString& format);
    // A table of its own under the rows, borderless.
    void plainTable(const QString& format, const QString& header, const QString& body, bool append);
    // The next project begins a new page numbered 1.
    void endProject();

    bool printed() const { return printed_; }
    const QString& format() const { return format_; }
    const QString& header() const { return header_; }
    print::PageDocument& document() { return vp_; }

    static constexpr int kRowsPerPage = 30;

private:
    void pageHead();
    QString contractText() const;

    print::PageDocument& vp_;
    QString title_, format_, header_, runDate_;
    const ProjectRows* project_ = nullptr;
    int rows_ = kNothingDrawn;
    int page_ = 1;
    bool printed_ = false;

    static constexpr int kNothingDrawn = 99;
    static constexpr int kProjectEnded = 80;
};

// One of the sheets.
struct SheetKind {
    QString batchCaption;  // the preview window's caption
    QString individualCaption;
    QString titleSuffix;  // after "yyyy/mm"
    QString format;
    QString header[2];  // by 計算方式: 当初対比, 修正対比
    WorkTable table;
    BudgetColumns budget;
    RowSource rows;
    void (*drawProject)(PerformanceSheet& sheet, const ProjectRows& project);
};

// The projects' pages into a started document; false when none printed.
bool drawSheets(const SheetKind& kind, print::PageDocument& vp, const SelectionRun& run,
                const std::vector<ProjectRows>& projects, const QDate& runDate);
// The run of a sheet: its data in one transaction, then its pages.
bool runSheet(const SheetKind& kind, const SelectionRun& run, print::PageDocument& vp);
// The report the screen runs: A4 landscape, its caption by batch or individual.
payments::SelectionReport sheetReport(const SheetKind& kind);

// A text right-aligned in n characters: blanks before it, or its last n.
QString rightIn(const QString& text, int n);
// An amount as the sheets print it, "##,###,###,##0".
QString yen(double amount);

}  // namespace reports::performance
