// The work table of the completed-works performance sheets: per pick, the
// estimates, budgets, payments, outside-budget payments and orders of each
// cost item over every project of the pick's completion group, with the
// ratios and prices per floor area the sheets print.
#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace reports::analysis {

struct PerformancePick {
    double code = 0;  // the picked project
    double area = 0;  // its floor area as the grid holds it, m²
};

// The completion group a pick's rows are filed under: its KANKOJICD, or
// its own code where that is empty or 0.
double completionGroupOf(const QVariant& kankojicd, double code);

// The per-row figures of one cost item from its sums.
struct PerformanceFigures {
    double budget = 0;       // a cost item of 5000 and above without a budget takes its payments
    double budgetRatio = 0;  // payments against the budget, %
    double difference = 0;   // budget less payments
    double orderRatio = 0;   // orders against the payments, %
    double perM2 = 0;        // payments per m² of floor area
    double perTsubo = 0;
};
PerformanceFigures performanceFigures(int item, double budget, double paid, double ordered, double area);

// The statements of the fill, each bound to one project code: the pick's
// group code, the group's members, and per member the sums by cost item
// (the item, the count of lines, the sums, the item's major group) of the
// invoice lines (payments, outside the budget), the estimates (estimate,
// budget) and the orders; then one row written.
struct PerformanceSql {
    QString project, members, payments, estimates, orders, insert;
};
const PerformanceSql& performanceSql();

// Empties W_KJP0210_A and fills it for the picks, through the caller's
// transaction. True when any invoice, estimate or order line of a member
// of a pick's group was read; the table is left empty otherwise.
bool fillPerformanceTable(const std::vector<PerformancePick>& picks);

}  // namespace reports::analysis
