#include "entry/deposits/deposit_entry.h"

#include "entry/entry_values.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "shell/tax.h"

#include <QCheckBox>

namespace entry::deposits {

DepositEntry::DepositEntry(EntryLayout layout, const DepositColumns& cols)
    : EntryFrame(std::move(layout)), cols_(cols)
{
    shell::GetTaxRates(OldTaxRate, NewTaxRate, TaxRevisionDate);
    chkZeiKbn = new QCheckBox(QStringLiteral("内税で入力"), this);
    chkZeiKbn->setObjectName(QStringLiteral("chkZeiKbn"));
    chkZeiKbn->setFocusPolicy(Qt::ClickFocus);
    connect(grid(), &widgets::Grid::keyDown, this, &DepositEntry::gridKey);
}

int DepositEntry::rateFor(int row) const
{
    return shell::ApplicableRate(OldTaxRate, NewTaxRate, TaxRevisionDate, voucherDate(row));
}

double DepositEntry::cell(int row, int col) const { return AmountValue(grid()->cellText(row, col)); }

void DepositEntry::setNumber(int row, int col, double value) { grid()->setCellText(row, col, NumberText(value)); }

void DepositEntry::fillRow(int r, const Deposit& d)
{
    widgets::Grid* g = grid();
    g->setCellText(r, cols_.kind, QString::number(d.kind));
    g->setCellText(r, cols_.kindName, DepositKindName(d.kind));
    setNumber(r, cols_.amount, d.amount);
    setNumber(r, cols_.tax, d.tax);
    setNumber(r, cols_.total, d.amount + d.tax);
    g->setCellText(r, cols_.received, d.receivedText);
}

void DepositEntry::retax(int row, int before)
{
    const DepositAmounts now{cell(row, cols_.amount), cell(row, cols_.tax), cell(row, cols_.total)};
    if ((now.amount == 0 && now.tax == 0 && now.total == 0)
        || shell::ApplicableRate(OldTaxRate, NewTaxRate, TaxRevisionDate, before) == rateFor(row))
        return;
    const DepositAmounts out = RateChanged(now, chkZeiKbn->isChecked(), rateFor(row));
    setNumber(row, cols_.amount, out.amount);
    setNumber(row, cols_.tax, out.tax);
    setNumber(row, cols_.total, out.total);
    RecalcTotals();
}

void DepositEntry::gridKey(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return)
        return;
    const int row = grid()->row(), col = grid()->col();
    if (row < 0 || col < 0)
        return;
    // The cell's edited text back into the cell, trimmed (the dates as typed).
    const QString typed = grid()->text();
    const bool asTyped = col == cols_.received || (col == cols_.key && cols_.keyIsMonth);
    grid()->setCellText(row, col, asTyped ? typed : typed.trimmed());
    const bool accepted = enterCell(row, col);
    setSuppressKeyUp(!accepted);
    if (!accepted)
        return;
    // 工事№/処理月 → 入区 → 入金額 → 消費税 → 入金日 → the next row's first cell.
    int next = -1, step = 0;
    if (col == cols_.key)
        next = cols_.kind;
    else if (col == cols_.kind)
        next = cols_.amount;
    else if (col == cols_.amount)
        next = cols_.tax;
    else if (col == cols_.tax)
        next = cols_.received;
    else if (col == cols_.received)
        next = 0, step = 1;
    if (next >= 0) {
        grid()->setColExitRow(col, step);
        grid()->setColExitCol(col, next);
    }
}

bool DepositEntry::enterCell(int row, int col)
{
    widgets::Grid* g = grid();
    if (col == cols_.key)
        return enterKey(row);
    if (col == cols_.kind) {
        const int kind = int(cell(row, col));
        g->setCellText(row, cols_.kindName, DepositKindName(kind));
        if (!IsDepositKind(kind)) {
            shell::RefuseCell(g, QStringLiteral("MSG0110"), QStringLiteral("入金区分"));
            return false;
        }
        return true;
    }
    if (col == cols_.amount || col == cols_.tax) {
        const DepositAmounts now{cell(row, cols_.amount), cell(row, cols_.tax), cell(row, cols_.total)};
        const bool included = chkZeiKbn->isChecked();
        const double typed = cell(row, col);
        const DepositAmounts out = col == cols_.amount ? EnterAmount(typed, now, included, rateFor(row))
                                                       : EnterTax(typed, now, included);
        setNumber(row, cols_.amount, out.amount);
        setNumber(row, cols_.tax, out.tax);
        setNumber(row, cols_.total, out.total);
        RecalcTotals();
        return true;
    }
    if (col == cols_.received) {
        const QString text = g->cellText(row, col);
        if (text.trimmed().isEmpty()) {
            shell::RefuseCell(g, QStringLiteral("MSG0010"), QStringLiteral("入金日"));
            return false;
        }
        if (!ParseDateText(text).isValid()) {
            shell::RefuseCell(g, QStringLiteral("MSG0100"), QStringLiteral("入金日"));
            return false;
        }
        return true;
    }
    return true;
}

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
        rows.push_back(std::move(d));
    }
    return rows;
}

bool DepositEntry::checkLines()
{
    const std::optional<CellFault> fault = checkRows(gridDeposits());
    if (!fault)
        return true;
    shell::ShowMessage(fault->messageId, shell::MsgOk, fault->param);
    setSuppressKeyUp(true);
    grid()->setFocus();
    grid()->selectCell(fault->row, fault->col);
    grid()->visibleCell(fault->row, fault->col);
    return false;
}

}  // namespace entry::deposits
