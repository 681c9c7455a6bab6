// The assignment of cost items and budget classes through the shared
// database procedures; every code reaches SQL bound.
#include "entry/costs/cost_assignment_store.h"

#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "shell/database.h"

#include <QSet>

namespace entry::costs {

using db::intOf;
using db::numberOf;

namespace {

// The names come beside each line in the one query, not as three lookups a
// line; a subquery, not a join, so a master with a repeated code cannot
// repeat a line.
const QString kLineSelect = QStringLiteral(
    "SELECT s.rowid, s.YMD, s.GYOSCD, s.HARAIBI, s.KOJICD, s.GYONO, s.MITUCD, s.YOSANCD, s.NAIYO, s.KINGAKU,"
    " (SELECT MITUNM FROM MITU_MST WHERE MITUCD = ifnull(s.MITUCD, 0)) AS MITUNM,"
    " (SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = ifnull(s.GYOSCD, 0)) AS GYOSNM,"
    " (SELECT KOJINAME FROM KOJI_MST WHERE KOJICD = s.KOJICD) AS KOJINAME"
    " FROM SEIK_HYO s");

// Runs the common select with the caller's WHERE and ORDER BY, whose markers take params in order.
// Each line is kept twice: id holds most values raw, for finding the row again, and the other
// fields hold them converted for display. A Null MITUCD stays Null in id.costItem but becomes 0 in
// costItem.
std::vector<AssignLine> loadLines(const QString& whereOrder, const db::Params& params)
{
    std::vector<AssignLine> lines;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, kLineSelect + whereOrder, db::ReadOnly, params);
    for (; !rs.Eof(); rs.MoveNext()) {
        AssignLine line;
        line.id.rowId = rs.value(u"rowid").toLongLong();
        line.id.month = rs.value(u"YMD");
        line.id.vendor = intOf(rs.value(u"GYOSCD"));
        line.id.payDay = rs.value(u"HARAIBI");
        line.id.project = rs.value(u"KOJICD");
        line.id.lineNo = intOf(rs.value(u"GYONO"));
        line.id.amount = rs.value(u"KINGAKU");
        // Found again by the text exactly as stored, an earlier build's form too.
        line.id.text = rs.asStored(u"NAIYO");
        line.id.costItem = rs.value(u"MITUCD");
        line.id.budgetClass = rs.value(u"YOSANCD");
        line.month = rs.value(u"YMD").toDate();
        line.vendor = line.id.vendor;
        line.project = numberOf(rs.value(u"KOJICD"));
        line.lineNo = line.id.lineNo;
        line.costItem = intOf(rs.value(u"MITUCD"));
        line.budgetClass = intOf(rs.value(u"YOSANCD"));
        line.text = db::NzText(rs.value(u"NAIYO"));
        line.amount = numberOf(rs.value(u"KINGAKU"));
        line.costItemName = db::NzText(rs.value(u"MITUNM"));
        line.vendorName = db::NzText(rs.value(u"GYOSNM"));
        line.projectName = db::NzText(rs.value(u"KOJINAME"));
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

// SQLite sorts Null before numbers, so lines with a Null MITUCD come first.
std::vector<AssignLine> LoadProjectLines(double project)
{
    return loadLines(QStringLiteral(" WHERE s.KOJICD = ? ORDER BY s.MITUCD, s.GYOSCD, s.YMD, s.rowid"), {project});
}

std::vector<AssignLine> LoadMonthLines(const QDate& month)
{
    // The range is half-open: the first day is included, and end is the first value left out.
    const MonthRange m = monthOf(month);
    return loadLines(QStringLiteral(" WHERE s.YMD >= ? AND s.YMD < ? ORDER BY s.KOJICD, s.MITUCD, s.YMD, s.rowid"),
                     {m.first, m.end});
}

// Compared as a double, so 1.5 is refused instead of being cut to 1.
bool IsBudgetClass(double value) { return value == 0 || value == 1 || value == 9; }

// One LineCheck serves all the rows, told by line() which row the next checks belong to. A cost
// item of 0 or below means none and is not looked up.
std::optional<CellFault> CheckAssignments(const std::vector<AssignCells>& rows)
{
    db::Database database = shell::OpenDatabase();
    LineCheck check(database);
    for (size_t r = 0; r < rows.size(); ++r) {
        const AssignCells& row = rows[r];
        check.line(int(r));
        if (row.costItem > 0)
            check.onFile(shell::master::Mitu, row.costItem, kAssignFaults["MITUCD"], QStringLiteral("見積科目№"));
        if (check
                .refuseIf(!IsBudgetClass(row.budgetClass), kAssignFaults["YOSANCD"], "MSG0110", QStringLiteral("予算№"))
                .fault())
            return check.fault();
    }
    return std::nullopt;
}

// Works in two passes. The first updates lines whose row id still carries their identity; the
// second looks for the rest among rows not yet claimed.
std::vector<size_t> SaveAssignments(const std::vector<LineWrite>& lines)
{
    // IS lets a Null stored value match a Null bound one, which = would not. YMD is compared with
    // =, so a Null month could never match and is skipped in the loop below.
    static const QString identity = QStringLiteral(
        "YMD = ? AND GYOSCD = ? AND HARAIBI IS ? AND KOJICD IS ? AND GYONO = ? AND KINGAKU IS ? AND NAIYO IS ?"
        " AND MITUCD IS ? AND YOSANCD IS ?");
    const QString byRowId = QStringLiteral("UPDATE SEIK_HYO SET MITUCD = ?, YOSANCD = ? WHERE rowid = ? AND ")
                            + identity;
    const QString candidates = QStringLiteral("SELECT rowid FROM SEIK_HYO WHERE ") + identity
                               + QStringLiteral(" ORDER BY rowid");
    const QString byRow = QStringLiteral("UPDATE SEIK_HYO SET MITUCD = ?, YOSANCD = ? WHERE rowid = ?");
    // The nine values must stay in the order of the markers in identity, because they are bound by
    // position.
    const auto identityOf = [](const LineIdentity& id) {
        return db::Params{id.month,  id.vendor, id.payDay,   id.project,    id.lineNo,
                          id.amount, id.text,   id.costItem, id.budgetClass};
    };

    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();

    // A row the slip screens re-appended may have taken a row id that another
    // loaded line had: those are written last, by identity, once every line
    // that kept its row id has claimed it.
    QSet<qint64> claimed;
    std::vector<size_t> moved;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineWrite& line = lines[i];
        if (line.id.month.isNull())
            continue;
        db::Params params{line.costItem, line.budgetClass, line.id.rowId};
        params.append(identityOf(line.id));
        // A count of 0 means that the row id is gone or now belongs to a line with other values;
        // either way the line waits for the second pass.
        if (database.Execute(byRowId, params) > 0)
            claimed.insert(line.id.rowId);
        else
            moved.push_back(i);
    }
    std::vector<size_t> missing;
    // Say rows 5 and 6 hold equal lines and 5 was re-appended as 9. The first line finds 5 gone
    // and waits, the second claims 6, and only then does the first take 9. Searching at once, it
    // could have taken 6.
    for (size_t i : moved) {
        const LineWrite& line = lines[i];
        qint64 target = 0;
        // Read in row id order and stopped at the first unclaimed row, so equal lines are paired
        // off in stored order. A target of 0 means none was found.
        db::Recordset rs(database, candidates, db::ReadOnly, identityOf(line.id));
        for (; !rs.Eof() && !target; rs.MoveNext())
            if (!claimed.contains(rs.value(u"rowid").toLongLong()))
                target = rs.value(u"rowid").toLongLong();
        rs.Close();
        if (!target) {
            missing.push_back(i);
            continue;
        }
        // The row id alone is enough here, as the identity was matched just above in the same
        // transaction.
        database.Execute(byRow, {line.costItem, line.budgetClass, target});
        claimed.insert(target);
    }
    database.Close();
    tx.Commit();
    return missing;
}

}  // namespace entry::costs
