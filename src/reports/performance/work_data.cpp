// The work tables' fill and the reading of their rows. Invoice and order
// lines without a cost item (Null) count with those of item 0, and lines
// without a vendor in the item's total row only.
#include "reports/performance/work_data.h"

#include "platform/db/db.h"
#include "reports/work_tables.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/period.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace reports::performance {

namespace {

// Both project statements start from this one column list, so the reading loop in runProjects can
// fetch either result by the same names.
const QString kProjectColumns = QStringLiteral("SELECT KOJICD, KOJINAME, TANTOCD, KINGAKU, MENSEKI FROM KOJI_MST");

QString tableName(WorkTable table)
{
    return table == WorkTable::ByItem ? QStringLiteral("W_KJP0080") : QStringLiteral("W_KJP0082");
}

// The vendor column of the grouped reads: a constant where the table has none.
QString vendorKey(WorkTable table)
{
    // With the constant, GROUP BY item, vendor yields one group per item, always vendor 0, so
    // Filler writes total rows only. The ifnull merges lines without a vendor into vendor 0 as
    // well.
    return table == WorkTable::ByItem ? QStringLiteral("0") : QStringLiteral("ifnull(GYOSCD, 0)");
}

// The database of the run, opened once for all its statements.
db::Database openDatabase()
{
    db::Database database;
    db::Recordset none;
    shell::OpenDataQuery(database, none, QString(), 0);
    return database;
}

double number(const QVariant& v) { return db::NzValue(v).toDouble(); }

// An empty optional becomes an invalid QVariant, so a column without a source is kept apart from
// one whose sum came to 0.
QVariant orNull(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

// One work row as the passes leave it: a column no pass wrote stays Null.
struct Written {
    std::optional<double> estimate, discount, budget;
    std::optional<double> paid, withinOrders, outsideBudget, thisMonth;
    std::optional<double> ordered;
};
using Key = std::pair<qint64, qint64>;  // cost item, vendor

// The first call turns an empty sum into a number, even when the value added is 0. From then on
// the column is written as an amount and no longer as Null.
void add(std::optional<double>& sum, double value) { sum = sum.value_or(0) + value; }

// Collects one project at a time in memory and then inserts its finished rows. The statement texts
// are built once in the constructor and reused for each project. The database is held by
// reference, so it must outlive the Filler.
class Filler {
public:
    Filler(db::Database& database, WorkTable table, BudgetColumns budget, int method)
        : db_(database), table_(table), budget_(budget), method_(method), budgetSql_(sql::budget()),
          paymentsSql_(sql::payments(table)), ordersSql_(sql::orders(table)), insertSql_(sql::insert(table))
    {}

    // The three passes of one project; the number of rows written.
    int project(double code, const Month& month)
    {
        // The three passes meet in this map by cost item and vendor, so an item known only from an
        // invoice or an order still gets a row, with its budget left Null. The map also sorts the
        // inserts by item, then vendor.
        std::map<Key, Written> rows;
        {
            db::Recordset rs(db_, budgetSql_, db::ReadOnly, {code});
            // Rows come in the order entered, so of two for one item the later one stays.
            for (; !rs.Eof(); rs.MoveNext()) {
                // The budget belongs to the item and goes to its vendor 0 row alone; vendor rows
                // keep Null there. Plain assignment, unlike the sums of the next pass, is what
                // lets a later line replace an earlier one.
                Written& w = rows[{rs.value(u"ITEM").toLongLong(), 0}];
                const double budget = number(rs.value(u"ZIKKOKIN"));
                const double discount = number(rs.value(u"SYUUSEI"));
                // AsStored copies the three amounts and ignores the method. The other case folds
                // the discount into the budget and leaves the estimate and discount columns Null.
                if (budget_ == BudgetColumns::AsStored) {
                    w.estimate = number(rs.value(u"KINGAKU"));
                    w.budget = budget;
                    w.discount = discount;
                } else {
                    // With a budget of 1000 and a discount of 50, Revised writes 950 and any other
                    // method writes 1000.
                    w.budget = method_ == Revised ? budget - discount : budget;
                }
            }
        }
        {
            // The three values fill ?1, ?2 and ?3 of sql::payments in that order: ?2 starts the
            // month's own share, ?3 bounds the running total.
            db::Recordset rs(db_, paymentsSql_, db::ReadOnly, {code, month.from, month.end});
            for (; !rs.Eof(); rs.MoveNext()) {
                const qint64 item = rs.value(u"item").toLongLong();
                const qint64 vendor = rs.value(u"vendor").toLongLong();
                const double paid = number(rs.value(u"PAID")), within = number(rs.value(u"WITHIN")),
                             outside = number(rs.value(u"OUTSIDE")), thisMonth = number(rs.value(u"KONKAI"));
                // Each group adds to the item's total row. If item 5 has 100 without a vendor, 300
                // from vendor 12 and 200 from vendor 14, the row {5, 0} ends at 600, {5, 12} holds
                // 300 and {5, 14} holds 200.
                Written& total = rows[{item, 0}];
                add(total.paid, paid);
                add(total.withinOrders, within);
                add(total.outsideBudget, outside);
                add(total.thisMonth, thisMonth);
                // Vendor 0 is the key of the total row itself, which already has the amount, so no
                // separate row is made. Assignment is enough for the others because the grouping
                // returns each item and vendor pair once.
                if (vendor != 0) {
                    Written& w = rows[{item, vendor}];
                    w.paid = paid;
                    w.withinOrders = within;
                    w.outsideBudget = outside;
                    w.thisMonth = thisMonth;
                }
            }
        }
        {
            // Orders take no month: every order line of the project counts, whatever the report
            // month.
            db::Recordset rs(db_, ordersSql_, db::ReadOnly, {code});
            for (; !rs.Eof(); rs.MoveNext()) {
                const qint64 item = rs.value(u"item").toLongLong();
                const qint64 vendor = rs.value(u"vendor").toLongLong();
                const double ordered = number(rs.value(u"ORDERED"));
                add(rows[{item, 0}].ordered, ordered);
                if (vendor != 0)
                    rows[{item, vendor}].ordered = ordered;
            }
        }
        const bool byVendor = table_ == WorkTable::ByVendor;
        db::Params values;
        for (const auto& [key, w] : rows) {
            // The list is reused for each row and must be emptied first, or the previous row's
            // values would be bound ahead of this one's.
            values.clear();
            values << code << key.first;
            // The values must follow the column order of sql::insert. W_KJP0080 has no vendor
            // column; leaving the key out loses nothing, since all its keys have vendor 0.
            if (byVendor)
                values << key.second;
            values << orNull(w.estimate) << orNull(w.discount) << orNull(w.budget) << orNull(w.paid)
                   << orNull(w.withinOrders) << orNull(w.outsideBudget) << orNull(w.ordered) << orNull(w.thisMonth);
            db_.Execute(insertSql_, values);
        }
        // Total rows and vendor rows both count; a project without budget, invoice or order lines
        // gives 0 and inserts nothing.
        return int(rows.size());
    }

private:
    db::Database& db_;
    WorkTable table_;
    BudgetColumns budget_;
    int method_;
    QString budgetSql_, paymentsSql_, ordersSql_, insertSql_;
};

// Reads by column name, so each statement of sql::rows has to supply all eleven columns, if need
// be as constants. The item's name is not among them; readProjectRows adds it.
WorkRow workRow(const db::Recordset& rs)
{
    WorkRow r;
    r.item = db::NzValue(rs.value(u"MITUCD")).toLongLong();
    r.vendor = db::NzValue(rs.value(u"GYOSCD")).toLongLong();
    r.vendorName = db::NzText(rs.value(u"GYOSNM"));
    r.estimate = number(rs.value(u"MITUKIN"));
    r.discount = number(rs.value(u"TAIOU"));
    r.budget = number(rs.value(u"ZIKKOKIN"));
    r.paid = number(rs.value(u"SHIHARAI"));
    r.withinOrders = number(rs.value(u"CYUMON"));
    r.outsideBudget = number(rs.value(u"YOSANGAI"));
    r.ordered = number(rs.value(u"CYUMKIN"));
    r.thisMonth = number(rs.value(u"KONKAI"));
    return r;
}

}  // namespace

namespace sql {

QString projectsOfYear() { return kProjectColumns + QStringLiteral(" WHERE NENDO = ? ORDER BY KOJICD"); }

QString projectOfYear() { return kProjectColumns + QStringLiteral(" WHERE KOJICD = ? AND NENDO = ?"); }

// Removes the rows of all projects, not just those of the run, so nothing from an earlier run can
// be read back or doubled.
QString clear(WorkTable table) { return QStringLiteral("DELETE FROM ") + tableName(table); }

QString budget()
{
    // The rowid as second sort key fixes which of two lines for one item comes last, and Filler
    // keeps that one. Null and 0 sort together as item 0.
    return QStringLiteral("SELECT ifnull(MITUCD, 0) AS ITEM, KINGAKU, ZIKKOKIN, SYUUSEI FROM MITU_HYO WHERE KOJICD = ?"
                          " ORDER BY ifnull(MITUCD, 0), rowid");
}

// SQLite's total() gives 0.0 where sum() would give Null, so a group without matching lines still
// has an amount. Lines whose YOSANCD is neither 1 nor 9 count in PAID alone, so WITHIN and OUTSIDE
// need not add up to PAID.
QString payments(WorkTable table)
{
    return QStringLiteral("SELECT ifnull(MITUCD, 0) AS item, %1 AS vendor, total(KINGAKU) AS PAID,"
                          " total(CASE WHEN YOSANCD = 1 THEN KINGAKU END) AS WITHIN,"
                          " total(CASE WHEN YOSANCD = 9 THEN KINGAKU END) AS OUTSIDE,"
                          " total(CASE WHEN %2 >= ?2 THEN KINGAKU END) AS KONKAI"
                          " FROM SEIK_HYO WHERE KOJICD = ?1 AND %3"
                          " GROUP BY item, vendor ORDER BY item, vendor")
        .arg(vendorKey(table), shell::StoredDateSql(u"YMD"), shell::StoredDateInSql(u"YMD", {}, u"?3"));
}

QString orders(WorkTable table)
{
    return QStringLiteral("SELECT ifnull(MITUCD, 0) AS item, %1 AS vendor, total(KINGAKU) AS ORDERED"
                          " FROM CYUM_HYO WHERE KOJICD = ? GROUP BY item, vendor ORDER BY item, vendor")
        .arg(vendorKey(table));
}

QString insert(WorkTable table)
{
    if (table == WorkTable::ByItem)
        return QStringLiteral("INSERT INTO W_KJP0080 (KOJICD, MITUCD, MITUKIN, TAIOU, ZIKKOKIN, SHIHARAI, CYUMON,"
                              " YOSANGAI, CYUMKIN, KONKAI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return QStringLiteral("INSERT INTO W_KJP0082 (KOJICD, MITUCD, GYOSCD, MITUKIN, TAIOU, ZIKKOKIN, SHIHARAI, CYUMON,"
                          " YOSANGAI, CYUMKIN, KONKAI) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

QString monthTest()
{
    // One matching line settles the question, hence LIMIT 1. The alias m given to the first
    // fragment is the one the second refers to, so the two must change together.
    return QStringLiteral("SELECT 1 FROM %1 JOIN SEIK_HYO WHERE KOJICD = ?1 AND %2 LIMIT 1")
        .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"YMD", u"m", u"?2", u"?3"));
}

QString rows(RowSource source)
{
    switch (source) {
    case RowSource::Items:
        // The constant 0 marks each row as an item's own row, which makes readProjectRows look up
        // its name; the Null stands in for the vendor name this table lacks.
        return QStringLiteral("SELECT MITUCD, 0 AS GYOSCD, NULL AS GYOSNM, MITUKIN, TAIOU, ZIKKOKIN, SHIHARAI,"
                              " CYUMON, YOSANGAI, CYUMKIN, KONKAI FROM W_KJP0080 WHERE KOJICD = ?1"
                              " ORDER BY KOJICD, MITUCD");
    case RowSource::ItemsWithVendor:
        // The vendor of the item's earliest dated line of any month: the
        // lowest YMD, then the lowest vendor code. A line without a cost
        // item belongs to no row. The project's lines are walked in month
        // order, so the first month with a line of the item ends the search.
        return QStringLiteral("SELECT w.MITUCD, 0 AS GYOSCD,"
                              " (SELECT g.GYOSNM FROM SEIK_HYO AS s LEFT JOIN GYOS_MST AS g ON g.GYOSCD = s.GYOSCD"
                              " WHERE s.KOJICD = w.KOJICD AND s.MITUCD = w.MITUCD AND s.YMD IS NOT NULL"
                              " ORDER BY s.YMD, s.GYOSCD IS NULL, s.GYOSCD LIMIT 1) AS GYOSNM,"
                              " w.MITUKIN, w.TAIOU, w.ZIKKOKIN, w.SHIHARAI, w.CYUMON, w.YOSANGAI, w.CYUMKIN, w.KONKAI"
                              " FROM W_KJP0080 AS w WHERE w.KOJICD = ?1 ORDER BY w.MITUCD");
    case RowSource::ItemsAndVendors:
        // The left join keeps rows without a match in GYOS_MST, such as the total rows of vendor
        // 0. Sorting by GYOSCD puts the total row ahead of vendors with positive codes, as the
        // sheet prints it.
        return QStringLiteral(
            "SELECT w.MITUCD, w.GYOSCD, g.GYOSNM, w.MITUKIN, w.TAIOU, w.ZIKKOKIN, w.SHIHARAI, w.CYUMON, w.YOSANGAI,"
            " w.CYUMKIN, w.KONKAI FROM W_KJP0082 AS w LEFT JOIN GYOS_MST AS g ON g.GYOSCD = w.GYOSCD"
            " WHERE w.KOJICD = ?1 ORDER BY w.KOJICD, w.MITUCD, w.GYOSCD");
    }
    return QString();
}

}  // namespace sql

QList<ProjectHead> runProjects(const SelectionRun& run)
{
    QList<ProjectHead> out;
    db::Database database = openDatabase();
    // Appends whatever the statement returned, so a code without a match adds nothing. Contract
    // and area are passed on as QVariant to keep a Null distinct from 0.
    auto take = [&](db::Recordset& rs) {
        for (; !rs.Eof(); rs.MoveNext())
            out.push_back({rs.value(u"KOJICD").toDouble(), db::NzText(rs.value(u"KOJINAME")),
                           db::NzText(rs.value(u"TANTOCD")), rs.value(u"KINGAKU"), rs.value(u"MENSEKI")});
    };
    if (run.batch) {
        db::Recordset rs(database, sql::projectsOfYear(), db::ReadOnly, {run.year});
        take(rs);
        return out;
    }
    // A code of another year, or no longer on file, is passed over without a
    // word. A code the grid holds twice is taken once: the check before a run
    // passes codes below 0 unlooked at, and a second pass would print the
    // project twice with its totals doubled.
    const QString one = sql::projectOfYear();
    std::set<double> taken;
    for (double code : run.codes) {
        if (!taken.insert(code).second)
            continue;
        db::Recordset rs(database, one, db::ReadOnly, {code, run.year});
        take(rs);
    }
    return out;
}

bool fillWorkTable(WorkTable table, BudgetColumns budget, const SelectionRun& run, const QList<ProjectHead>& projects)
{
    db::Database database = openDatabase();
    // The table has to exist before the DELETE that follows, and the DELETE has to come before the
    // first insert.
    EnsureWorkTable(database, tableName(table));
    database.Execute(sql::clear(table));
    Filler filler(database, table, budget, run.method);
    int written = 0;
    for (const ProjectHead& p : projects)
        written += filler.project(p.code, run.month);
    return written > 0;
}

std::vector<ProjectRows> readProjectRows(RowSource source, const SelectionRun& run, const QList<ProjectHead>& projects)
{
    std::vector<ProjectRows> out;
    db::Database database = openDatabase();
    shell::Lookups lookups;
    const QString test = sql::monthTest();
    const QString rows = sql::rows(source);
    for (const ProjectHead& head : projects) {
        {
            // The work table also holds projects whose invoices all lie before the report month.
            // With lines in April only, a run for May fills rows for the project, but this test
            // leaves it out of the print.
            db::Recordset rs(database, test, db::ReadOnly, {head.code, run.month.from, run.month.end});
            if (rs.Eof())
                continue;
        }
        ProjectRows project;
        db::Recordset rs(database, rows, db::ReadOnly, {head.code});
        for (; !rs.Eof(); rs.MoveNext()) {
            WorkRow r = workRow(rs);
            // Vendor rows keep an empty item name, as the name is printed on the item's own row.
            if (r.vendor == 0)
                r.itemName = r.item == 0 ? QStringLiteral("不明") : lookups.GetMituName(int(r.item));
            project.rows.push_back(std::move(r));
        }
        if (project.rows.empty())
            continue;
        project.head = head;
        project.inChargeName = lookups.GetSyaiName(head.inCharge);
        out.push_back(std::move(project));
    }
    return out;
}

std::vector<ProjectRows> runSheetData(WorkTable table, BudgetColumns budget, RowSource source, const SelectionRun& run)
{
    std::vector<ProjectRows> out;
    // Opened before the projects are chosen, so that choice, the fill and the reading back all
    // fall within it.
    shell::ScopedTransaction tx;
    const QList<ProjectHead> projects = runProjects(run);
    if (fillWorkTable(table, budget, run, projects))
        out = readProjectRows(source, run, projects);
    // Reached even when the fill wrote nothing, so the emptied work table is committed too. An
    // exception before this point skips the commit.
    tx.Commit();
    return out;
}

}  // namespace reports::performance
