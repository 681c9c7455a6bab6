/*
 * Supplies the deposit columns of a grid, the Enter rules of their cells and the passage of rows
 * between grid and Deposit records. Typed cells are read as numbers, put through the deposit
 * arithmetic and written back as amount, tax and gross together, after which the totals are
 * recalculated. The rate comes from the row's voucher date. fillRow marks a stored row with its
 * index in the load, and gridDeposits reads that mark back.
 */
#include "entry/deposits/deposit_entry.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "shell/tax.h"

#include <QCheckBox>

namespace entry::deposits {

// Appends six columns after those already in the list and places them relative to the first. With
// two columns present, kind is 2, its name 3, the amount 4, the tax 5, the gross 6 and the date 7.
// Enter then runs 2, 4, 5, 7 and on to column 0 of the next row, skipping the name and the gross.
void AddDepositColumns(std::vector<EntryColumn>& columns, const DepositWidths& widths)
{
    using namespace Trait;
    // Taken before the insert, while the size is still the position of the first new column.
    const int kind = static_cast<int>(columns.size());
    const QString yen = QStringLiteral("0;[赤]-0");
    columns.insert(columns.end(),
                   {
                       {.caption = QStringLiteral("入区"),
                        .width = widths.kind,
                        .bytes = 1,
                        .format = widths.kindFormat,
                        .searchKind = 2,
                        .copiesAlso = kind + 1,
                        .rule = Rule::OnEnter,
                        .next = kind + 2,
                        .nameCol = kind + 1,
                        .picker = codes::DepositKindList()},
                       {.caption = QStringLiteral("入金区分"), .width = widths.kindName, .traits = Label},
                       {.caption = QStringLiteral("入金額"),
                        .width = 95,
                        .bytes = 11,
                        .format = yen,
                        .traits = Zero | Total | Number,
                        .rule = Rule::OnEnter,
                        .next = kind + 3},
                       {.caption = QStringLiteral("消費税"),
                        .width = widths.tax,
                        .bytes = 10,
                        .format = yen,
                        .traits = Zero | Total | Number,
                        .rule = Rule::OnEnter,
                        .next = kind + 5,
                        .widest = WidestValue({10}, yen)},
                       // 入金額 plus 消費税, each at its input length.
                       {.caption = QStringLiteral("入金総額"),
                        .width = 95,
                        .format = yen,
                        .traits = Label | Zero | Total | Number,
                        .widest = WidestValue({11, 10}, yen)},
                       {.caption = QStringLiteral("入金日   "),
                        .width = 100,
                        .bytes = 10,
                        .rule = Rule::OnEnter,
                        .next = 0,
                        .nextRow = true},
                   });
}

DepositEntry::DepositEntry(EntryLayout layout, const DepositColumns& cols) : EntryFrame(std::move(layout)), cols_(cols)
{
    useTaxRates();
    taxIncluded_ = new QCheckBox(QStringLiteral("内税で入力"), this);
    taxIncluded_->setObjectName(QStringLiteral("chkZeiKbn"));
    // Takes focus by mouse click only, which keeps the check box out of the Tab order.
    taxIncluded_->setFocusPolicy(Qt::ClickFocus);
}

int DepositEntry::rateFor(int row) const { return taxRates().rateAt(voucherDate(row)); }

double DepositEntry::cell(int row, int col) const { return AmountValue(grid()->cellText(row, col)); }

void DepositEntry::setNumber(int row, int col, double value) { grid()->setCellText(row, col, NumberText(value)); }

void DepositEntry::fillRow(int r, const Deposit& d)
{
    widgets::Grid* g = grid();
    g->setRowData(r, d.stored);  // a stored row, by its index in the load
    g->setCellText(r, cols_.kind, QString::number(d.kind));
    g->setCellText(r, cols_.kindName, DepositKindName(d.kind));
    setNumber(r, cols_.amount, d.amount);
    setNumber(r, cols_.tax, d.tax);
    setNumber(r, cols_.total, d.amount + d.tax);
    g->setCellText(r, cols_.received, d.receivedText);
}

// Refigures a row whose voucher date has moved from before to another. The row must already have
// its new date, since rateFor asks for the current one.
void DepositEntry::retax(int row, int before)
{
    const DepositAmounts now{cell(row, cols_.amount), cell(row, cols_.tax), cell(row, cols_.total)};
    // Rows without figures are left alone, and so are those whose rate is the same at both dates,
    // which keeps a tax typed by hand.
    if ((now.amount == 0 && now.tax == 0 && now.total == 0) || taxRates().rateAt(before) == rateFor(row))
        return;
    const DepositAmounts out = RateChanged(now, taxIncluded_->isChecked(), rateFor(row));
    setNumber(row, cols_.amount, out.amount);
    setNumber(row, cols_.tax, out.tax);
    setNumber(row, cols_.total, out.total);
    recalcTotals();
}

bool DepositEntry::cellRule(int row, int col, bool told)
{
    widgets::Grid* g = grid();
    // The cell's text trimmed, the dates as typed.
    if (col != cols_.received && !(col == cols_.key && cols_.keyIsMonth))
        g->setCellText(row, col, g->cellText(row, col).trimmed());
    if (col == cols_.key)
        return keyRule(row, told);
    if (col == cols_.kind) {
        // The name is written before the verdict, so it follows the typed code even when that code
        // is refused.
        const int kind = int(cell(row, col));
        g->setCellText(row, cols_.kindName, DepositKindName(kind));
        return IsDepositKind(kind) || refuse(told, QStringLiteral("MSG0110"), QStringLiteral("入金区分"));
    }
    if (col == cols_.amount || col == cols_.tax) {
        // The edited cell already holds the typed number here, but the gross cell still holds the
        // old figure. Tax-included entry relies on that: the old gross is what the other part is
        // subtracted from.
        const DepositAmounts now{cell(row, cols_.amount), cell(row, cols_.tax), cell(row, cols_.total)};
        const bool included = taxIncluded_->isChecked();
        const double typed = cell(row, col);
        const DepositAmounts out = col == cols_.amount ? EnterAmount(typed, now, included, rateFor(row))
                                                       : EnterTax(typed, now, included);
        // All three are written back because one typed figure can move the other two, and flooring
        // can change the typed one.
        setNumber(row, cols_.amount, out.amount);
        setNumber(row, cols_.tax, out.tax);
        setNumber(row, cols_.total, out.total);
        recalcTotals();
        return true;
    }
    if (col == cols_.received) {
        const QString text = g->cellText(row, col);
        if (text.trimmed().isEmpty())
            return refuse(told, QStringLiteral("MSG0010"), QStringLiteral("入金日"));
        const QDate date = ParseDateText(text);
        if (!date.isValid())
            return refuse(told, QStringLiteral("MSG0100"), QStringLiteral("入金日"));
        // An accepted date is rewritten in the form DateText gives, whatever form it was typed in.
        g->setCellText(row, col, DateText(date));
        return true;
    }
    return true;
}

// Gives one Deposit per grid row, blank rows included, with d.row pointing back to the grid.
// Either monthText or project is filled, depending on what the key column holds.
std::vector<Deposit> DepositEntry::gridDeposits() const
{
    const widgets::Grid* g = grid();
    std::vector<Deposit> rows;
    rows.reserve(size_t(g->items()));
    for (int r = 0; r < g->items(); ++r) {
        Deposit d;
        d.row = r;
        d.kind = int(cell(r, cols_.kind));
        d.amount = cell(r, cols_.amount);
        d.tax = cell(r, cols_.tax);
        d.receivedText = g->cellText(r, cols_.received);
        if (cols_.keyIsMonth)
            d.monthText = g->cellText(r, cols_.key);
        else
            d.project = cell(r, cols_.key);
        // A row without a mark yields a null pointer, and d.stored then keeps its default.
        if (const int* stored = g->rowDataAs<int>(r))
            d.stored = *stored;
        rows.push_back(std::move(d));
    }
    return rows;
}

}  // namespace entry::deposits
