// The account-group table of the vendor and project ledgers.
#include "reports/ledgers/account_groups.h"

#include "platform/db/db.h"
#include "platform/text/format.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/period.h"

#include <cmath>

namespace reports {

// Turns account codes into groups, amount columns and expense positions, and builds the month
// restriction for ledger queries. The table is filled once from rows in code order, and nothing
// changes it afterwards. Lookups by code pass through one index check, so a Null or a fraction
// never reaches the arrays. The month helpers stand apart from the table and work as a pair: the
// monthly condition needs the join in its statement.
int amountColumnOf(int group)
{
    switch (group) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: return 4;
    case shell::codes::ExpenseGroup: return 5;
    default: return -1;
    }
}

AccountGroups AccountGroups::read()
{
    std::vector<AccountRow> rows;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT ZAIMCD, ZAIMNM, DAICD, DAINM, GCODE FROM ZAIM_MST ORDER BY ZAIMCD"),
                         db::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({rs.value(u"ZAIMCD"), db::NzText(rs.value(u"ZAIMNM")), rs.value(u"DAICD").toInt(),
                        db::NzText(rs.value(u"DAINM")), rs.value(u"GCODE").toInt()});
    return AccountGroups(rows);
}

// Row order decides the result: a later row overwrites its group's head, while the expense columns
// keep the earliest nine.
AccountGroups::AccountGroups(const std::vector<AccountRow>& rows)
{
    for (const AccountRow& r : rows) {
        // A code the table has no place for is no account of any group.
        const int at = index(r.code);
        if (at < 0)
            continue;
        groups_[size_t(at)] = r.group;
        const int column = amountColumnOf(r.group);
        if (column >= 0)
            heads_[size_t(column)] = r.groupName;
        // The range test must come before columns_ is indexed. A tenth account gets no column but
        // stays an expense account, so expensePosition gives 0 for it.
        if (r.group == shell::codes::ExpenseGroup && r.breakdown >= 1 && r.breakdown <= 9
            && columns_[size_t(r.breakdown)].size() < kExpenseSlots)
            columns_[size_t(r.breakdown)].push_back({at, r.name});
    }
}

int AccountGroups::index(const QVariant& code)
{
    // Tested first because a Null of a numeric type could convert to 0, which is a valid code.
    if (code.isNull())
        return -1;
    bool ok = false;
    const double v = code.toDouble(&ok);
    // 12.0 passes and 12.5 does not; the bounds keep the result inside the 100 entries of groups_.
    if (!ok || v < 0 || v > 99 || v != std::floor(v))
        return -1;
    return int(v);
}

int AccountGroups::group(const QVariant& code) const
{
    const int at = index(code);
    return at < 0 ? 0 : groups_[size_t(at)];
}

int AccountGroups::amountColumn(const QVariant& code) const { return amountColumnOf(group(code)); }

bool AccountGroups::isExpense(const QVariant& code) const { return group(code) == shell::codes::ExpenseGroup; }

int AccountGroups::expensePosition(int breakdown, const QVariant& code) const
{
    if (!isExpense(code))
        return -1;
    // Only an account of the group meets a column: an empty one holds none.
    const int at = index(code);
    const std::vector<ExpenseSlot>& columns = expenseColumns(breakdown);
    // Positions count from 1, so a match at i = 2 returns 3 and leaves 0 free for "no column".
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].code == at)
            return int(i) + 1;
    return 0;
}

QString monthCondition(const char* alias, MonthMode mode, const QDate& month, QVariantList& params)
{
    const QString date = QLatin1StringView(alias) + QStringLiteral(".YMD");
    const QString end = shell::MonthBound(month);
    if (mode == MonthMode::Monthly) {
        const QString from = month.toString(Qt::ISODate);
        // Bound by position: two pairs here, two ends in the cumulative case. `month` must be a
        // first day, since it is the lower bound unchanged.
        params << from << end << from << end;
        return shell::InDatePartSql(date, u"m", u"?", u"?");
    }
    params << end << end;
    return shell::StoredDateInSql(date, {}, u"?");
}

QString monthParts(MonthMode mode)
{
    return mode == MonthMode::Monthly ? QStringLiteral("JOIN %1 ").arg(shell::DatePartsSql(u"m")) : QString();
}

QString yearMonthTitle(int year, const QDate& month, const QString& end)
{
    return text::Format(year, QStringLiteral("0000")) + QStringLiteral("年度 ") + monthText(month) + end;
}

const std::vector<ExpenseSlot>& AccountGroups::expenseColumns(int breakdown) const
{
    // Static, so the returned reference outlives the call.
    static const std::vector<ExpenseSlot> none;
    return breakdown >= 1 && breakdown <= 9 ? columns_[size_t(breakdown)] : none;
}

}  // namespace reports
