// The shared page layout of the monthly payment lists and the account totals.
#include "reports/document/list_printer.h"

#include "platform/print/list_head.h"
#include "platform/print/page_document.h"

namespace reports {

// Starts the document at construction, then places rows under a page head that is redrawn whenever
// the line counter passes the layout's limit. Body rows normally make that test themselves, while
// total rows skip it and stay on the current page. finish() comes last. The layout is held by
// pointer, so it must outlive its use here.
ListPrinter::ListPrinter(print::PageDocument& document, const ListLayout& layout, const QString& title,
                         const QDateTime& runTime)
    : vp_(document), layout_(&layout), title_(title), stamp_(print::stampText(runTime))
{
    vp_.setPaper(layout_->paper);
    border(print::BorderBelow);
    vp_.StartDoc();
}

void ListPrinter::border(int value)
{
    if (layout_->borders)
        vp_.setTableBorder(value);
}

void ListPrinter::pageHead()
{
    // The first head goes on the page already started, numbered 1. After startSection() the
    // counter is 90 and page_ 0, so this breaks the page and numbers it 1.
    if (pageUnderway()) {
        vp_.NewPage();
        ++page_;
    }
    print::drawListHead(vp_, {.title = title_, .stamp = stamp_}, page_);
    border(print::BorderAll);
    vp_.setTextAlign(print::AlignCenter);
    vp_.AddTable(layout_->format, layout_->header, QString(), 0, 0);
    border(layout_->rowBorder);
    lines_ = 1;
}

void ListPrinter::pageTest()
{
    // kNoPage is tested by itself so that a limit of 99 or more still gets its first head.
    if (lines_ == kNoPage || lines_ > layout_->pageLimit)
        pageHead();
}

void ListPrinter::bodyRow(const QStringList& cells, bool test)
{
    if (test)
        pageTest();
    border(layout_->rowBorder);
    vp_.AddTable(layout_->format, layout_->header, cells, 0, 0, true);
    ++lines_;
}

void ListPrinter::totalRow(const QStringList& cells, bool counted)
{
    border(print::BorderBox);
    vp_.AddTable(layout_->format, layout_->header, cells, 0, 0, true);
    // An uncounted total takes up a line but does not bring the next page break nearer.
    if (counted)
        ++lines_;
}

void ListPrinter::endTotals() { border(layout_->rowBorder); }

void ListPrinter::startSection(const ListLayout& layout, const QString& title)
{
    layout_ = &layout;
    title_ = title;
    // Past any limit but not "no page": the next row breaks the page.
    lines_ = 90;
    page_ = 0;
}

bool ListPrinter::finish() { return vp_.EndDoc(); }

}  // namespace reports
