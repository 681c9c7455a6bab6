// A code table saved code by code, for the screens that hold a whole table
// (or a listing of it) in one grid: the save writes only the codes the
// screen changed since it loaded them (a row deleted, changed or added; a
// code changed is its old code deleted and its new code added), each by
// deleting every stored row of the code and appending the screen's row, so
// codes stay unique. A code whose stored rows another screen or computer
// changed, added or deleted since the load is refused (shell::ChangedElsewhere)
// and nothing is written. Every other stored row stays as it is.
#pragma once

#include "shell/stored_sets.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace masters {

// How a table's rows are found by code.
struct CodeTable {
    QString table;
    QString codeField;
    // The condition that selects the stored rows of one code, its one
    // parameter the code's value ("BUCD = ?"), which the code's index serves.
    QString match;
    // The same for code 0 where a Null code counts as 0 too
    // ("(BUCD = ? OR BUCD IS NULL)"); empty where match serves 0 as well.
    QString zeroMatch;
    const QString& matchOf(qint64 code) const { return code == 0 && !zeroMatch.isEmpty() ? zeroMatch : match; }
    // The code a stored row comes under, by its code field's value; none for
    // a row that no code the screen writes selects.
    std::function<std::optional<qint64>(const QVariant& storedCode)> codeOf;
    // The value the condition binds for a code.
    std::function<QVariant(qint64 code)> bound;
    // The code as a refusal names it ("工C 77").
    std::function<QString(qint64 code)> name;
};

// What the screen loaded of a code: the cells of each of its rows as shown,
// and a fingerprint of its stored rows.
struct LoadedCode {
    std::vector<QStringList> cells;
    shell::RowsPrint stored;
};
using LoadedCodes = std::map<qint64, LoadedCode>;

// Files the fingerprint of every stored row that `where` selects (with its
// values `params`) under its code; read in the snapshot of the load.
void ReadCodePrints(db::Database& database, const CodeTable& table, const QString& where, const db::Params& params,
                    LoadedCodes& loaded);

// A code's row as the screen holds it now: the grid row and its cells.
struct CodeRow {
    int row = 0;
    QStringList cells;
};
using CodeRows = std::map<qint64, CodeRow>;

// The codes whose rows on the screen are not the rows loaded, in code order.
std::vector<qint64> ChangedCodes(const LoadedCodes& loaded, const CodeRows& now);

// Writes the changed codes in one transaction: each is refused unless its
// stored rows still are those loaded; then every stored row of each is
// deleted and, where the screen holds the code, append(rs, row) appends its
// row through the append recordset. Nothing is written when no code
// changed. Every screen that saves closes after it, so nothing of the
// load is taken again.
void SaveChangedCodes(const CodeTable& table, const LoadedCodes& loaded, const CodeRows& now,
                      const std::function<void(db::Recordset& rs, int row)>& append);

}  // namespace masters
