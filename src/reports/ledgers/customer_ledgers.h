// KJP0250, 顧客別工事台帳: the construction ledgers by customer on the
// ledger frame, with a selection area that restricts the first ledger to
// up to five designated customers (全顧客 / 指定顧客, a code grid with its
// lookup, duplicate check and the customer picker).
#pragma once

#include "reports/ledgers/ledger_screens.h"

#include <QStringList>

#include <optional>

namespace reports {

const ReportScreenSpec& kjp0250();

// A customer as the designation finds it: the code as stored and its name.
struct CustomerOnFile {
    QString code;
    QString name;
};
// The customer of a code, its letter case ignored; none when not on file.
std::optional<CustomerOnFile> FindCustomer(const QString& code);
// The projects of the designated customers, in their order. A code
// designates its customer's group, whatever the case of the project's code.
std::vector<ProjectRow> DesignatedProjects(const std::vector<ProjectRow>& rows, const QStringList& codes);

}  // namespace reports
