/*
 * Runs a line's checks as a chain that keeps the first refusal. line() sets the row and clears the
 * fault, and has to come first for each row, or the fault of the row before would silence the new
 * row's steps.
 */
#include "entry/line_check.h"

namespace entry {

LineCheck& LineCheck::line(int row)
{
    row_ = row;
    fault_.reset();
    return *this;
}

LineCheck& LineCheck::onFile(const shell::MasterTable& master, const QVariant& code, const char* field,
                             const QString& title)
{
    if (fault_)
        return *this;
    if (!database_)
        throw db::Error(QStringLiteral("LineCheck: no database to ask %1 of").arg(master.tableName()));
    if (!shell::OnFile(*database_, master, code))
        fault_ = FieldFault(row_, field, "MSG0060", title);
    return *this;
}

LineCheck& LineCheck::refuseIf(bool refused, const char* field, const char* messageId, const QString& param)
{
    if (!fault_ && refused)
        fault_ = FieldFault(row_, field, messageId, param);
    return *this;
}

LineCheck& LineCheck::nonZero(double amount, double tax, const char* amountField)
{
    return refuseIf(amount == 0 && tax == 0, amountField, "MSG0050");
}

LineCheck& LineCheck::heldAsYen(double amount, double tax, const char* amountField, const QString& amountTitle,
                                const char* taxField)
{
    // The sum is tested before the tax, so a tax too large is mostly named at the amount; the
    // tax's own step counts when an amount of opposite sign brings the sum back into range.
    refuseIf(!FitsYen(amount) || !FitsYen(amount + tax), amountField, "MSG0030", amountTitle);
    return refuseIf(!FitsYen(tax), taxField, "MSG0030", QStringLiteral("消費税"));
}

LineCheck& LineCheck::slipAmounts(double amount, double tax, const char* amountField, const char* taxField)
{
    nonZero(amount, tax, amountField);
    return heldAsYen(amount, tax, amountField, QStringLiteral("支払金額"), taxField);
}

}  // namespace entry
