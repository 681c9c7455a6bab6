// The check of a screen's lines before its save, written once for every
// store: a line's steps in the order its screen makes them, each made only
// while the steps before it passed, the first refusal the line's fault,
// naming the stored field at fault (FieldFault). Codes are asked of the
// master catalogue on the store's open database, each master's statement
// prepared once for all the lines; the entry frame runs the check inside
// the save's transaction, so what it finds on file is on file when the
// lines are written.
//
//     db::Database database = shell::OpenDatabase();
//     LineCheck check(database);
//     for (const SlipLine& l : lines)
//         if (auto fault = check.line(l.row)
//                              .onFile(shell::master::Koji, l.project, kFaults["KOJICD"], u"工事№")
//                              .slipAmounts(l.amount, l.tax, kFaults["KINGAKU"], kFaults["Tax"])
//                              .fault())
//             return fault;
#pragma once

#include "entry/entry_values.h"
#include "shell/master_tables.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace entry {

class LineCheck {
public:
    explicit LineCheck(db::Database& database) : database_(&database) {}
    LineCheck() = default;  // a check that asks no master

    // Begins the steps of the line at a grid row.
    LineCheck& line(int row);
    // The code held by its master, or MSG0060 and the item's title.
    LineCheck& onFile(const shell::MasterTable& master, const QVariant& code, const char* field, const QString& title);
    // A refusal of the screen's own rule: the message when `refused`.
    LineCheck& refuseIf(bool refused, const char* field, const char* messageId, const QString& param = QString());
    // An amount and its tax not both 0: MSG0050 at the amount.
    LineCheck& nonZero(double amount, double tax, const char* amountField);
    // Figures an amount column holds: the amount and amount + tax (MSG0030
    // and the amount's title, at the amount), then the tax (MSG0030 消費税,
    // at the tax).
    LineCheck& heldAsYen(double amount, double tax, const char* amountField, const QString& amountTitle,
                         const char* taxField);
    // A slip line's amounts: nonZero, then heldAsYen with 支払金額.
    LineCheck& slipAmounts(double amount, double tax, const char* amountField, const char* taxField);

    // The line's first refusal, or none.
    const std::optional<CellFault>& fault() const { return fault_; }

private:
    db::Database* database_ = nullptr;
    int row_ = 0;
    std::optional<CellFault> fault_;
};

}  // namespace entry
