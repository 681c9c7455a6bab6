// What the performance sheets are drawn from. A run chooses its projects,
// empties its work table and fills it per project and cost item (per vendor
// too, for the vendor table): the budget from the estimate, the invoice
// amounts up to the report month (within orders, outside the budget, of the
// month itself) and the purchase-order amounts. Then it reads back, for
// every project with an invoice line in the month, its work rows with their
// names. Both happen in one transaction (runSheetData), so a run started at
// the same time on another computer neither sees nor removes these rows.
//
// Per project each source is read once, grouped in SQL; each work row is
// one insert with bound values.
#pragma once

#include "reports/payments/selection_reports.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace reports::performance {

using payments::SelectionRun;

enum Method : int { Original = 0, Revised = 1 };  // 当初対比, 修正対比

enum class WorkTable {
    ByItem,    // W_KJP0080: a row per project and cost item
    ByVendor,  // W_KJP0082: and per vendor; vendor 0 is the item's total row
};

// What the budget pass writes.
enum class BudgetColumns {
    ByMethod,  // ZIKKOKIN, less SYUUSEI under 修正対比
    AsStored,  // MITUKIN, ZIKKOKIN and TAIOU as MITU_HYO holds them
};

// Which rows a sheet reads for a project.
enum class RowSource {
    Items,            // W_KJP0080 by cost item
    ItemsWithVendor,  // the same, with the vendor of the item's earliest invoice line
    ItemsAndVendors,  // W_KJP0082: each item's total row, then its vendors
};

struct ProjectHead {
    double code = 0;
    QString name;       // KOJINAME
    QString inCharge;   // TANTOCD
    QVariant contract;  // KINGAKU; Null kept
    QVariant area;      // MENSEKI
};

// The projects of a run: batch, the year's in code order; individual, the
// grid's codes that are projects of the year, in grid order, each once.
QList<ProjectHead> runProjects(const SelectionRun& run);

// Creates the table where it is missing, empties it and fills it for the
// projects. True when a row was written. Inside the caller's transaction.
bool fillWorkTable(WorkTable table, BudgetColumns budget, const SelectionRun& run, const QList<ProjectHead>& projects);

// A work row as a sheet prints it: Null amounts read as 0.
struct WorkRow {
    qint64 item = 0;           // MITUCD
    qint64 vendor = 0;         // GYOSCD; 0 on W_KJP0080 and on an item's total row
    QString itemName;          // "不明" for item 0; only on rows of vendor 0
    QString vendorName;        // GYOSNM
    double estimate = 0;       // MITUKIN
    double discount = 0;       // TAIOU
    double budget = 0;         // ZIKKOKIN
    double paid = 0;           // SHIHARAI
    double withinOrders = 0;   // CYUMON
    double outsideBudget = 0;  // YOSANGAI
    double ordered = 0;        // CYUMKIN
    double thisMonth = 0;      // KONKAI

    // A project's totals: the amounts added, the codes and names left.
    WorkRow& operator+=(const WorkRow& r)
    {
        estimate += r.estimate;
        discount += r.discount;
        budget += r.budget;
        paid += r.paid;
        withinOrders += r.withinOrders;
        outsideBudget += r.outsideBudget;
        ordered += r.ordered;
        thisMonth += r.thisMonth;
        return *this;
    }
};

struct ProjectRows {
    ProjectHead head;
    QString inChargeName;  // SYAINM
    std::vector<WorkRow> rows;
};

// The projects that print, in run order: an invoice line in the report
// month itself and rows of their own in the work table.
std::vector<ProjectRows> readProjectRows(RowSource source, const SelectionRun& run, const QList<ProjectHead>& projects);

// The fill and the reading of its rows in one transaction (the write lock
// is taken by its first statement). Empty when the fill wrote nothing or
// no project prints; a failure rolls the fill back and passes on.
std::vector<ProjectRows> runSheetData(WorkTable table, BudgetColumns budget, RowSource source, const SelectionRun& run);

// The statements, for the benchmarks' bare side.
namespace sql {
QString projectsOfYear();  // ?: NENDO
QString projectOfYear();   // ?: KOJICD, NENDO
QString clear(WorkTable table);
QString budget();                   // ?: KOJICD
QString payments(WorkTable table);  // ?1 KOJICD, ?2 month.from, ?3 month.end
QString orders(WorkTable table);    // ?: KOJICD
QString insert(WorkTable table);
QString monthTest();             // ?1 KOJICD, ?2 month.from, ?3 month.end
QString rows(RowSource source);  // ?1 KOJICD
}  // namespace sql

}  // namespace reports::performance
