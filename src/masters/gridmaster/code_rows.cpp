/*
 * Saves a grid of coded rows by replacing only the codes that changed. ReadCodePrints() keeps a
 * print of the stored rows per code, ChangedCodes() compares the loaded cells with the present
 * ones, and SaveChangedCodes() matches the prints against the database before it deletes and
 * appends.
 */
#include "masters/gridmaster/code_rows.h"

#include "shell/database.h"

#include <algorithm>
#include <set>

namespace masters {

void ReadCodePrints(db::Database& database, const CodeTable& table, const QString& where, const db::Params& params,
                    LoadedCodes& loaded)
{
    shell::RowsPrint::addRowsByKey(
        database, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table.table, where), params, table.codeField,
        [&](const QVariant& stored) -> shell::RowsPrint* {
            // A stored value that yields no code is passed over. Any other gets an entry even when
            // no cells were loaded for it, which is why ChangedCodes() tests for empty cells.
            const std::optional<qint64> code = table.codeOf(stored);
            return code ? &loaded[*code].stored : nullptr;
        });
}

std::vector<qint64> ChangedCodes(const LoadedCodes& loaded, const CodeRows& now)
{
    std::set<qint64> codes;
    for (const auto& [code, l] : loaded)
        if (!l.cells.empty())
            codes.insert(code);
    for (const auto& [code, r] : now)
        codes.insert(code);
    std::vector<qint64> changed;
    for (qint64 code : codes) {
        std::vector<QStringList> was;
        if (const auto l = loaded.find(code); l != loaded.end())
            was = l->second.cells;
        std::vector<QStringList> is;
        if (const auto r = now.find(code); r != now.end())
            is.push_back(r->second.cells);
        // Sorting makes the order of loaded rows irrelevant. A code loaded twice always counts as
        // changed, since two rows never equal the one in the grid, and saving leaves one.
        std::sort(was.begin(), was.end());
        if (was != is)
            changed.push_back(code);
    }
    return changed;
}

void SaveChangedCodes(const CodeTable& table, const LoadedCodes& loaded, const CodeRows& now,
                      const std::function<void(db::Recordset& rs, int row)>& append)
{
    const std::vector<qint64> changed = ChangedCodes(loaded, now);
    if (changed.empty())
        return;
    // Each text once, for a code and for 0, so that each stays prepared.
    const auto statement = [&](const char* verb, qint64 code) {
        return QStringLiteral("%1 FROM %2 WHERE %3").arg(QLatin1StringView(verb), table.table, table.matchOf(code));
    };
    // Index 0 serves ordinary codes and index 1 the code 0, picked by code == 0, because matchOf()
    // may word the two conditions differently.
    const QString select[2] = {statement("SELECT *", 1), statement("SELECT *", 0)};
    const QString erase[2] = {statement("DELETE", 1), statement("DELETE", 0)};
    const auto storedNow = [&](db::Database& database, qint64 code) {
        shell::RowsPrint print;
        print.addRows(database, select[code == 0], {table.bound(code)});
        return print;
    };

    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    // Every code is looked at before the first write: a refusal writes nothing.
    for (qint64 code : changed) {
        // A code that was not loaded is compared with an empty print, so a row stored under it in
        // the meantime refuses the save.
        const auto l = loaded.find(code);
        shell::RequireUnchanged(storedNow(database, code), l != loaded.end() ? l->second.stored : shell::RowsPrint(),
                                table.name(code));
    }
    {
        db::Recordset rs(database, QStringLiteral("SELECT * FROM %1").arg(table.table), db::AppendOnly);
        for (qint64 code : changed) {
            // Deleting comes before appending, so a changed code is replaced and one no longer in
            // the grid just disappears.
            database.Execute(erase[code == 0], {table.bound(code)});
            if (const auto r = now.find(code); r != now.end())
                append(rs, r->second.row);
        }
    }
    // The inner block has already ended the recordset, so it does not outlive the connection; the
    // commit comes last, and an exception before it leaves the transaction uncommitted.
    database.Close();
    tx.Commit();
}

}  // namespace masters
