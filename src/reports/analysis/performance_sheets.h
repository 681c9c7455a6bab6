// 完成工事実績算定 (KJP0210): for every picked project, in grid order, two
// sheets of its completion group's cost items on A4 landscape, each with
// its own page heads and page numbers from 1: 完成工事実績算定表 (every item)
// and 建築主体工事実績算定表 (without the major groups 6, 7, 8 and 60 to 89).
// The work table is emptied, filled and read in one transaction, so two
// offices running it at once never see each other's rows.
#pragma once

#include "reports/analysis/performance_table.h"
#include "reports/frame/report_screen.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace print {
class PageDocument;
}
namespace shell {
class Lookups;
}

namespace reports::analysis {

// One row of the work table, with its cost item's name.
struct PerformanceItem {
    int item = 0;
    int major = 0;
    QString name;
    double estimate = 0, budget = 0, paid = 0, budgetRatio = 0, difference = 0, outside = 0, ordered = 0,
           orderRatio = 0, perM2 = 0, perTsubo = 0;
};

// What the two sheets of one pick print.
struct PerformanceSheets {
    double code = 0;
    double group = 0;
    QString name;                        // KOJINAME, trimmed
    double area = 0;                     // the grid's floor area
    double contract = 0;                 // the group's contract sum
    double ownArea = 0;                  // the project's own MENSEKI
    std::vector<PerformanceItem> items;  // by cost item
};

// The sheets of a pick as the table holds them; none when its project is
// not on file.
std::optional<PerformanceSheets> readPerformanceSheets(const PerformancePick& pick, shell::Lookups& names);

// A cost item of the second sheet.
bool isBuildingMainWork(int major);

// Begins the document (A4 landscape) and draws the sheets of every pick
// dated `day`; the caller ends it. True when a row was drawn.
bool writePerformanceSheets(print::PageDocument& vp, const std::vector<PerformanceSheets>& picks, const QDate& day);

bool printCompletedWorksPerformance(ReportRun& run);

const ReportScreenSpec& kjp0210();

}  // namespace reports::analysis
