// The shared page layout of the monthly payment lists.
#include "reports/monthly/list_printer.h"

#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "shell/period.h"

#include <cmath>

namespace reports::monthly {

namespace {

// Turns dates, codes and yen amounts into cell text and draws them as paged tables with a title,
// time stamp, page number and heading row. A ListPrinter opens its document on construction;
// bodyRow() then asks pageTest() for a new page head when the page is full, totalRow() adds boxed
// totals, and finish() ends the document. The row counter lines_ drives the page breaks, and
// startSection() uses it to force one when the layout changes.
const QString CR = QStringLiteral("\r");
const QString kAmount = QStringLiteral("##,###,###,##0");

}  // namespace

Month monthOf(const QDate& date)
{
    if (!date.isValid())
        return {};
    const QDate first(date.year(), date.month(), 1);
    return {first.toString(QStringLiteral("yyyy/MM")), first, shell::MonthEnd(first)};
}

// Takes the month from the digits and drops the day: 20240315 gives 2024 and 202403 % 100 = 3.
// Zero and negative numbers give an empty Month, and so does a month such as 13, through the
// invalid QDate.
Month monthOf(int yyyymmdd)
{
    if (yyyymmdd <= 0)
        return {};
    const int year = yyyymmdd / 10000, month = yyyymmdd / 100 % 100;
    return monthOf(QDate(year, month, 1));
}

QString amountText(qint64 yen)
{
    // Whole yen, as Format writes them with "##,###,###,##0", without its
    // pattern parse: a list formats three amounts on every row.
    if (yen == 0)
        return QStringLiteral("0");
    char buf[32];
    int n = sizeof buf;
    // Negating after the cast to unsigned keeps even the lowest qint64 from overflowing.
    quint64 v = yen < 0 ? 0 - quint64(yen) : quint64(yen);
    // Fills the buffer from its end, with a comma before every third further digit: 1234567
    // becomes 1,234,567. Zero would write no digit here, hence the early return.
    for (int digits = 0; v != 0; ++digits) {
        if (digits > 0 && digits % 3 == 0)
            buf[--n] = ',';
        buf[--n] = char('0' + v % 10);
        v /= 10;
    }
    if (yen < 0)
        buf[--n] = '-';
    return QString::fromLatin1(buf + n, qsizetype(sizeof buf) - n);
}

QString amountText(double yen)
{
    // Below 1e15 a whole double is exact and fits qint64; fractions and larger values take the
    // slower pattern.
    if (yen == std::trunc(yen) && std::fabs(yen) < 1e15)
        return amountText(qint64(yen));
    return text::Format(yen, kAmount);
}

QString codeText(const QVariant& code)
{
    bool whole = false;
    const qlonglong n = code.toLongLong(&whole);
    // QVariant rounds a double on its way to an integer, so 12.6 would pass as 13; doubles go to
    // the pattern instead.
    if (whole && code.typeId() != QMetaType::Double)
        return QString::number(n);
    return text::Format(code, QStringLiteral("###0"));
}

QString projectCodeText(const QVariant& code)
{
    if (code.isNull())
        return QString();
    const double v = code.toDouble();
    const double cents = std::nearbyint(v * 100);
    // The tolerance absorbs binary noise, as in 1.1 * 100; a real third decimal goes to the
    // pattern below.
    if (std::fabs(v * 100 - cents) < 1e-6 && std::fabs(cents) < 1e15) {
        const qint64 c = qint64(cents);
        const qint64 a = c < 0 ? -c : c;
        // The sign is written apart because -5 / 100 is 0: -0.05 would otherwise lose its minus.
        return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.'
               + QString::number(a % 100).rightJustified(2, u'0');
    }
    return text::Format(code, QStringLiteral("######0.00"));
}

qint64 addYen(qint64 sum, double value)
{
    // The result is rounded, not the value (halves to even in the default
    // rounding mode); whole yen stay exact in a double up to 2^53.
    return qint64(std::nearbyint(double(sum) + value));
}

// Keeps the address of the layout, not a copy, so the layout must outlive the printer. The stamp
// is formatted once and is the same on all pages.
ListPrinter::ListPrinter(print::PageDocument& document, const ListLayout& layout, const QString& title,
                         const QDateTime& runTime)
    : vp_(document), layout_(&layout), title_(title),
      stamp_(text::Format(runTime, QStringLiteral("yyyy.mm.dd hh:nn:ss")))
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
    if (pageUnderway()) {
        vp_.NewPage();
        ++page_;
    }
    vp_.setFontSize(14);
    vp_.setFontBold(true);
    vp_.setTextAlign(print::AlignCenter);
    vp_.Text(title_);
    vp_.setFontSize(10);
    vp_.setFontBold(false);
    vp_.setTextAlign(print::AlignRight);
    vp_.Text(stamp_ + QStringLiteral("  Page:") + QString::number(page_) + CR);
    vp_.Text(CR);
    border(print::BorderAll);
    vp_.setTextAlign(print::AlignCenter);
    vp_.AddTable(layout_->format, layout_->header, QString(), 0, 0);
    border(layout_->rowBorder);
    // Number of the next row: with a pageLimit of 35, rows 1 to 35 fit and the 36th starts a page.
    lines_ = 1;
}

void ListPrinter::pageTest()
{
    if (lines_ == kNoPage || lines_ > layout_->pageLimit)
        pageHead();
}

// With test false the row stays on the current page but still counts towards its limit.
void ListPrinter::bodyRow(const QStringList& cells, bool test)
{
    if (test)
        pageTest();
    border(layout_->rowBorder);
    vp_.AddTable(layout_->format, layout_->header, cells, 0, 0, true);
    ++lines_;
}

// Does no page test, so a total stays on the page of the last row even past the limit. It leaves
// the box border set until endTotals() or the next bodyRow().
void ListPrinter::totalRow(const QStringList& cells, bool counted)
{
    border(print::BorderBox);
    vp_.AddTable(layout_->format, layout_->header, cells, 0, 0, true);
    if (counted)
        ++lines_;
}

void ListPrinter::endTotals()
{
    border(layout_->rowBorder);
}

// Draws nothing itself. The paper remains the one set by the constructor, whatever the new layout
// names.
void ListPrinter::startSection(const ListLayout& layout, const QString& title)
{
    layout_ = &layout;
    title_ = title;
    // Past any limit but not "no page": the next row breaks the page.
    lines_ = 90;
    // pageHead() adds 1 before printing, so the new section starts at page 1.
    page_ = 0;
}

bool ListPrinter::finish()
{
    return vp_.EndDoc();
}

}  // namespace reports::monthly
