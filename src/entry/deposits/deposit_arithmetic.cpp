/*
 * Works out the amount, tax and gross of a deposit row after a typed amount, a typed tax or a new
 * rate. Each function returns new figures and leaves the given row alone; RateChanged goes through
 * EnterAmount, so both follow the same rules.
 */
#include "entry/deposits/deposit_arithmetic.h"

#include "shell/lookups.h"
#include "shell/tax.h"

#include <cmath>

namespace entry::deposits {

DepositAmounts EnterAmount(double typed, const DepositAmounts& row, bool taxIncluded, int rate)
{
    DepositAmounts out = row;
    if (!taxIncluded) {
        out.amount = std::floor(typed);
        out.tax = shell::TaxOnNet(out.amount, rate);
    } else if (row.tax == 0) {
        out.tax = shell::TaxInGross(typed, rate);
        out.amount = std::floor(typed) - std::floor(out.tax);
    } else {
        // With a gross of 1100, typing 900 makes the tax 200.
        out.amount = typed;
        out.tax = row.total - typed;
    }
    out.total = out.amount + out.tax;
    return out;
}

DepositAmounts EnterTax(double typed, const DepositAmounts& row, bool taxIncluded)
{
    DepositAmounts out = row;
    out.tax = std::floor(typed);
    if (taxIncluded)
        out.amount = row.total - out.tax;
    else
        out.total = out.amount + out.tax;
    return out;
}

DepositAmounts RateChanged(const DepositAmounts& row, bool taxIncluded, int rate)
{
    if (!taxIncluded)
        return EnterAmount(row.amount, row, false, rate);
    // The zero tax selects the splitting branch; with the old tax kept, the new tax would come out
    // as 0.
    return EnterAmount(row.total, DepositAmounts{row.amount, 0, row.total}, true, rate);
}

bool IsDepositKind(int kind) { return (kind >= 1 && kind <= 4) || kind == 9; }

QString DepositKindName(int kind) { return shell::PayMethodText(kind); }

}  // namespace entry::deposits
