// The project sheet of the completion-month list and the list-individual
// entry: seventeen columns of a project (code, names, group, work type,
// amounts, person in charge, floor area, year, term, customer, completion
// month), the row read from a stored project, and the in-place update of
// the stored projects from the rows.
#pragma once

#include "masters/gridmaster/code_rows.h"
#include "projects/project_list.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace shell {
class Lookups;
}

namespace projects {

namespace SheetCol {
enum : int {
    Code,
    ShortName,
    GroupCode,
    WorkType,
    Amount,
    Budget,
    Manager,
    ManagerName,
    Area,
    Year,
    FullName,
    WorkTypeName,
    Tax,
    Kouki,
    Customer,
    CustomerName,
    Completion,
    Count
};
}

// The columns; `editable` those that take entry (the rest are labels).
std::vector<ListColumn> SheetColumns(const QList<int>& editable);

using SheetRows = std::vector<QStringList>;

// Columns 1 .. 16 of a row from a stored project (the code cell is the caller's).
QStringList SheetRowOf(const QVariantMap& project, shell::Lookups& names);
// The names a save writes back as stored while the user leaves them as
// loaded, and each one's field.
inline constexpr int kKeptSheetCols[] = {SheetCol::ShortName, SheetCol::FullName, SheetCol::Kouki};
QVariant StoredSheetValue(const QVariantMap& project, int col);

// The stored project of a code, or none.
std::optional<QVariantMap> ReadProject(double code);

// Which fields of a project the update writes.
enum class SheetFields {
    AmountsAndMonth,  // KINGAKU, ZIKKOKIN, Tax, KANSEIYM
    Shown,            // every field a column holds
};

// What the screen loaded of a project, by its code as ProjectCodes() keys
// it: the row's cells as the grid showed them, and the fingerprint of its
// stored rows.
qint64 SheetKey(const QStringList& row);
// Files the row's cells under its project's code, beside the print the load took.
void KeepLoadedRow(masters::LoadedCodes& loaded, const QStringList& row);

// The stored project of a code, or none, and its print filed in `loaded`,
// read in one snapshot.
std::optional<QVariantMap> ReadProject(double code, masters::LoadedCodes& loaded);

// In one transaction, updates in place the stored project of every row
// whose code reads above 0 and whose cells are not those `loaded` holds of
// its project (every such row without `loaded`); what no column holds is
// left as it is. A changed row whose project another computer changed
// since the load refuses the save (shell::ChangedElsewhere naming each),
// nothing written. Returns the codes of rows whose project is no longer on
// file (nothing written for them). A failure (db::Error) leaves the table
// as it was. A name with a kept value (per row, per column: db::asStored)
// goes back as it was stored; a typed one is fitted to its bytes.
QList<double> UpdateSheetRows(const SheetRows& rows, SheetFields fields, const std::vector<QVariantList>& kept = {},
                              const masters::LoadedCodes* loaded = nullptr);

// The message that names the rows whose project has gone.
void ShowVanishedProjects(const QList<double>& codes);

}  // namespace projects
