// The drawing conventions the ledgers share.
#include "reports/document/ledger_document.h"

#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/document/report_values.h"

namespace reports {

// Draws a ledger as table rows on a page document, with one counter, lines_, deciding when a page
// head is due. begin() must come before the rows; a detail row tests the counter, has the head
// drawn if needed, then adds itself and counts one. Title, group, note and heading are read as a
// head is drawn, so a change made mid-page shows from the next head on. breakPage() and
// beginSection() draw nothing themselves: they set the counter for the next row that tests it.
LedgerDocument::LedgerDocument(print::PageDocument& vp, QString title, QString format, QStringList head,
                               QDateTime printedAt)
    : vp_(vp), title_(std::move(title)), format_(std::move(format)), head_(std::move(head)),
      printedAt_(print::stampText(printedAt))
{}

void LedgerDocument::begin()
{
    vp_.setPaper(print::Paper(print::PaperKind::B4, print::Landscape));
    vp_.setTableBorder(print::BorderBelow);
    vp_.StartDoc();
    lines_ = kNoPage;
    page_ = 1;
}

void LedgerDocument::pageHead()
{
    print::drawListHead(vp_, {.title = title_, .stamp = printedAt_, .group = group_}, page_);
    if (!note_.isEmpty())
        vp_.Text(note_ + u'\r');
    if (!heading_.isEmpty()) {
        vp_.setTextAlign(print::AlignLeft);
        vp_.Text(print::oneLine(heading_) + u'\r');  // a stored name's line break as a blank
    }
    vp_.setTableBorder(print::BorderAll);
    vp_.setTextAlign(print::AlignCenter);
    vp_.AddTable(format_, print::TableRows(head_), print::TableRows(), 0, 0);
}

void LedgerDocument::openPageIfFull()
{
    // kNoPage is 99, so this also holds before the first head. A head sets the counter to 1, so 45
    // counted rows bring it to 46 and the next tested row opens a page.
    if (lines_ > kLedgerLinesPerPage) {
        if (lines_ != kNoPage) {
            vp_.NewPage();
            ++page_;
        } else if (drewBefore_) {
            vp_.NewPage();
        }
        pageHead();
        lines_ = 1;
    }
}

void LedgerDocument::detailRow(const QStringList& cells)
{
    openPageIfFull();
    vp_.setTableBorder(print::BorderAll);
    vp_.AddTable(format_, QString(), cells, 0, 0, true);
    ++lines_;
}

void LedgerDocument::groupRow(const QStringList& cells)
{
    if (rules_.groupRowsOpenPages)
        openPageIfFull();
    vp_.setTableBorder(rules_.totalsBorder);
    vp_.AddTable(format_, QString(), cells, 0, 0, true);
    vp_.setTableBorder(print::BorderAll);
    ++lines_;
}

void LedgerDocument::closingRow(const QStringList& cells)
{
    vp_.setTableBorder(rules_.totalsBorder);
    vp_.AddTable(format_, QString(), cells, 0, 0, true);
}

void LedgerDocument::end() { vp_.setTableBorder(print::BorderAll); }

void LedgerDocument::breakPage()
{
    // With no page begun the counter must stay at kNoPage: 46 would make the next row leave a
    // blank page and number its own 2.
    if (lines_ != kNoPage)
        lines_ = kLedgerLinesPerPage + 1;
}

void LedgerDocument::beginSection(const QString& title)
{
    // Taken before the counter is reset below, and kept once true, so a section without rows does
    // not lose the page break.
    drewBefore_ = drewBefore_ || lines_ != kNoPage;
    title_ = title;
    lines_ = kNoPage;
    page_ = 1;
}

void LedgerDocument::setBreakdown(int group, const QString& note)
{
    group_ = group;
    note_ = note;
}

QString tableRow(const QStringList& pieces) { return pieces.join(u'|') + u';'; }

QStringList ledgerHead(const QStringList& heads)
{
    QStringList cells = heads;
    if (!cells.isEmpty())
        cells.first() = u'\r' + cells.first() + u'\r';
    return cells;
}

QString ledgerTitle(int year, const QString& name, const QDate& month)
{
    return text::Format(year, QStringLiteral("0000")) + QStringLiteral("年度 ") + name + u' ' + monthText(month)
           + QStringLiteral("月現在");
}

}  // namespace reports
