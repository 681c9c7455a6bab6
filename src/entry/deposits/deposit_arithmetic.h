// The amounts of one deposit row as both deposit screens work them out: the
// amount, its consumption tax and the gross beside them, typed tax-added
// (the net amount, the tax computed on it) or tax-included (the gross,
// split into amount and tax). One set of rules, so a row gets the same
// figures whichever screen it is typed on.
#pragma once

#include <QString>

namespace entry::deposits {

struct DepositAmounts {
    double amount = 0;  // 入金額, KINGAKU
    double tax = 0;     // 消費税, Tax
    double total = 0;   // 入金総額, not stored
};

// Enter in 入金額 with the typed number. Tax-added: the amount's whole yen
// and the tax on it. Tax-included: with no tax yet the number is the gross
// and is split; with a tax the gross stays and the tax takes the difference.
DepositAmounts EnterAmount(double typed, const DepositAmounts& row, bool taxIncluded, int rate);

// Enter in 消費税 with the typed number: its whole yen; tax-added the gross
// follows, tax-included the gross stays and the amount takes the difference.
DepositAmounts EnterTax(double typed, const DepositAmounts& row, bool taxIncluded);

// The row's figures for another month's rate: tax-added the tax on the
// amount, tax-included the gross split anew.
DepositAmounts RateChanged(const DepositAmounts& row, bool taxIncluded, int rate);

// The deposit kinds a row may hold: 1 現金, 2 振込, 3 手形, and 4 and 9,
// which have no name.
bool IsDepositKind(int kind);
QString DepositKindName(int kind);

}  // namespace entry::deposits
