// The page layout of the monthly payment lists and the account totals: the
// page head (title, run time and page number, the table of column heads),
// the line counter that starts a page once it passes the list's limit, body
// rows, group and total rows, and the borders. A list is its layout plus the
// rows it writes.
#pragma once

#include "platform/print/paper.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace print {
class PageDocument;
}

namespace reports {

struct ListLayout {
    print::Paper paper;
    bool borders;                                    // TableBorder 1, 7 and the rows' border of the head and rows
    int pageLimit;                                   // a page is full once the line counter passes it
    QString format;                                  // column format text "…|…;"
    QString header;                                  // column-head text "…|…;"
    int rowBorder = print::BorderColumnsAboveBelow;  // the body rows' TableBorder
};

// What a list run gives back to the screen's report run.
struct ListRun {
    int records = 0;  // 0: nothing was drawn and no document was asked for
    int pages = 0;
    bool sent = true;   // a direct print reached the printer
    QStringList notes;  // records left out of the report, told to the user
};

// Supplies the page document of a run, reset and with Preview set, once the
// query has found rows.
using DocumentSource = std::function<print::PageDocument&()>;
using Clock = std::function<QDateTime()>;

class ListPrinter {
public:
    static constexpr int kNoPage = 99;  // the line counter before the first page

    // Sets paper, orientation and the first border on the document and
    // starts it. `title` is the page title ("2024/05月業者別支払一覧表");
    // the run time is printed on every page.
    ListPrinter(print::PageDocument& document, const ListLayout& layout, const QString& title,
                const QDateTime& runTime);

    // A body row by its cells: a new page with its head when the counter is
    // past the limit (unless the caller made that test already), then the
    // row; counts one line.
    void bodyRow(const QStringList& cells, bool pageTest = true);
    // The first page head, or a new page with its head when the counter is
    // past the limit.
    void pageTest();
    // A further table on new pages of its own, numbered from 1 again, under
    // its own title; its first body row begins the first of them.
    void startSection(const ListLayout& layout, const QString& title);
    // A group or grand total row in a box (TableBorder 4), drawn before the
    // page test so it may be the page's line past the limit; counted or not.
    void totalRow(const QStringList& cells, bool counted);
    // Back to the rows' border after the closing totals.
    void endTotals();
    // Ends the document; false when a direct print did not reach the printer.
    bool finish();

    bool pageUnderway() const { return lines_ != kNoPage; }
    int lines() const { return lines_; }
    int page() const { return page_; }
    print::PageDocument& document() { return vp_; }

private:
    void pageHead();
    void border(int value);

    print::PageDocument& vp_;
    const ListLayout* layout_;
    QString title_;
    QString stamp_;
    int lines_ = kNoPage;
    int page_ = 1;
};

}  // namespace reports
