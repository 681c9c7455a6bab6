// The fill reads grouped sums: per member project and cost item from the
// invoice lines, the estimates and the orders, each with the item's major
// group in the same statement, and writes one row per pick and item.
#include "reports/analysis/performance_table.h"

#include "platform/db/db.h"
#include "reports/document/tsubo_price.h"
#include "shell/database.h"

#include <cmath>
#include <map>

namespace reports::analysis {

namespace {

// A cost item from here on is outside the budget: its payments stand in for one.
constexpr int kUnbudgetedItems = 5000;

// Running totals of one item across all members of a pick's group. Ratios are taken from these
// finished totals, because percentages of single members could not be added up.
struct ItemSums {
    int major = 0;
    double estimate = 0, budget = 0, paid = 0, outside = 0, ordered = 0;
};

// The sums of one member by cost item; an empty item is item 0, and the
// item's major group comes with them (0 when it is not on file).
QString groupedSql(const char* sums, const char* table)
{
    // Grouping on the cast value puts null and 0 items in one group, and the major group is looked
    // up once per group, outside the aggregation. SQLite's total() gives 0.0 where sum() would
    // give null, so a group with no amounts still reads as a number.
    return QStringLiteral("SELECT g.*, CAST(ifnull((SELECT DAICD FROM MITU_MST WHERE MITUCD = g.m), 0) AS INTEGER)"
                          " AS MAJOR"
                          " FROM (SELECT CAST(ifnull(MITUCD, 0) AS INTEGER) AS m, count(*) AS LINES, %1 FROM %2"
                          " WHERE KOJICD = ? GROUP BY 1) AS g")
        .arg(QLatin1StringView(sums), QLatin1StringView(table));
}

// Halves go up, also below zero: 2.5 gives 3, -2.5 gives -2.
double floorHalf(double x) { return std::floor(x + 0.5); }

}  // namespace

const PerformanceSql& performanceSql()
{
    // Built on the first call and shared afterwards. The initializers are positional, so their
    // order must follow the fields of PerformanceSql.
    static const PerformanceSql sql{
        QStringLiteral("SELECT KANKOJICD FROM KOJI_MST WHERE KOJICD = ?"),
        QStringLiteral("SELECT KOJICD FROM KOJI_MST WHERE KANKOJICD = ? ORDER BY KOJICD"),
        groupedSql("total(KINGAKU) AS PAID, total(CASE WHEN YOSANCD = 9 THEN KINGAKU END) AS OUTSIDE", "SEIK_HYO"),
        groupedSql("total(KINGAKU) AS ESTIMATE, total(ZIKKOKIN) AS BUDGET", "MITU_HYO"),
        groupedSql("total(KINGAKU) AS ORDERED", "CYUM_HYO"),
        QStringLiteral("INSERT INTO W_KJP0210_A (KOJICD, KOJINO, MITUCD, DAICD, MITUKIN, YOSANKIN, SHIHARAI, YOSANGAI,"
                       " CYUMKIN, YJISSEKI, ZIKKOSAGAKU, CYUMRITU, MENTAN_M2, MENTAN_Tb)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
    };
    return sql;
}

double completionGroupOf(const QVariant& kankojicd, double code)
{
    const double g = db::NzValue(kankojicd).toDouble();
    return g == 0 ? code : g;
}

PerformanceFigures performanceFigures(int item, double budget, double paid, double ordered, double area)
{
    PerformanceFigures f;
    // Item 5200 with no budget and 80000 paid gets a budget of 80000, hence a ratio of 100 and a
    // difference of 0. Item 4999 would keep budget 0, ratio 0 and difference -80000.
    f.budget = item >= kUnbudgetedItems && budget == 0 ? paid : budget;
    if (f.budget > 0)
        f.budgetRatio = floorHalf(paid / f.budget * 100);
    f.difference = f.budget - paid;
    if (paid > 0)
        f.orderRatio = floorHalf(ordered / paid * 100);
    if (area > 0)
        f.perM2 = floorHalf(paid / area);
    // Starts from the rounded price per m², so that rounding carries over into this figure.
    f.perTsubo = double(tsuboPrice(f.perM2, 1));
    return f;
}

bool fillPerformanceTable(const std::vector<PerformancePick>& picks)
{
    db::Database database;
    db::Recordset none;
    shell::OpenDataQuery(database, none, QString(), 0);
    // Runs before any pick is looked at, so an empty list of picks still clears the earlier rows.
    database.Execute(QStringLiteral("DELETE FROM W_KJP0210_A"));
    const PerformanceSql& sql = performanceSql();
    bool found = false;
    for (const PerformancePick& pick : picks) {
        if (pick.code == 0)
            continue;
        double group = 0;
        {
            db::Recordset project(database, sql.project, db::ReadOnly, {pick.code});
            if (project.Eof())
                continue;
            group = completionGroupOf(project.value(u"KANKOJICD"), pick.code);
        }
        std::vector<double> members;
        for (db::Recordset rs(database, sql.members, db::ReadOnly, {group}); !rs.Eof(); rs.MoveNext())
            members.push_back(rs.value(u"KOJICD").toDouble());

        // New for each pick, so two picks of one group each get the group's full sums. An item
        // found in only one of the three sources still gets a row, with zeros for the rest.
        std::map<int, ItemSums> items;
        auto each = [&](const QString& sql, auto&& add) {
            for (const double member : members)
                for (db::Recordset rs(database, sql, db::ReadOnly, {member}); !rs.Eof(); rs.MoveNext()) {
                    // A member without lines returns no group at all, so it leaves the flag as it
                    // was.
                    found = found || rs.value(u"LINES").toInt() > 0;
                    ItemSums& s = items[rs.value(u"m").toInt()];
                    s.major = rs.value(u"MAJOR").toInt();
                    add(s, rs);
                }
        };
        each(sql.payments, [](ItemSums& s, db::Recordset& rs) {
            s.paid += rs.value(u"PAID").toDouble();
            // These payments are already part of PAID; adding the two would count them twice.
            s.outside += rs.value(u"OUTSIDE").toDouble();
        });
        each(sql.estimates, [](ItemSums& s, db::Recordset& rs) {
            s.estimate += rs.value(u"ESTIMATE").toDouble();
            s.budget += rs.value(u"BUDGET").toDouble();
        });
        each(sql.orders, [](ItemSums& s, db::Recordset& rs) { s.ordered += rs.value(u"ORDERED").toDouble(); });

        for (const auto& [item, s] : items) {
            const PerformanceFigures f = performanceFigures(item, s.budget, s.paid, s.ordered, pick.area);
            // Values follow the column list of the insert: the group goes to KOJICD, the pick's
            // own code to KOJINO. The budget written is the one from the figures, with payments
            // already standing in where they apply.
            database.Execute(sql.insert, {group, pick.code, item, s.major, s.estimate, f.budget, s.paid, s.outside,
                                          s.ordered, f.budgetRatio, f.difference, f.orderRatio, f.perM2, f.perTsubo});
        }
    }
    return found;
}

}  // namespace reports::analysis
