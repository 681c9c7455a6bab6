// The ten analysis screens on the report frame, each its row of one table:
// caption, size, paper, the captions of its frames and check boxes, its
// code grid and its CSV option. They come in four families:
//
//   A  a fiscal year, a month and two check boxes of documents
//      (KJP0120, KJP0130, KJP0200, KJP0260);
//   B  a grid of up to ten projects (KJP0090, KJP0190, KJP0210);
//   C  a fiscal year, a month and a grid of up to ten vendors (KJP0280);
//   D  a range of months, all codes or those of a grid, and a CSV option
//      (KJP0300 vendors, KJP0310 projects).
//
// A screen is its row plus its report procedures, in run order:
//
//     const ReportScreenSpec& kjp0260()
//     {
//         static const ReportScreenSpec spec =
//             analysisScreen("KJP0260", {&printMonthlyAccountTotals, &printCumulativeAccountTotals});
//         return spec;
//     }
//     TAKUCHO_REPORT_SCREEN(KJP0260, kjp0260);
//
// A procedure reads the run's conditions (ReportRun::conditions: the year
// and month, the months of the range, the grid's codes by value on the
// project grids of B and by text on C and D, its floor areas as extras, the
// options "order" and "selection", the CSV choice and path) and draws at
// most one document through the run; the frame shows MSG0070 when none drew.
#pragma once

#include "reports/frame/report_screen.h"

#include <vector>

namespace reports::analysis {

// The screen `code` of the table with its reports: on family A the two
// check boxes' (KJP0200's second runs once for each group 1 to 9), on the
// others the one.
ReportScreenSpec analysisScreen(const char* code, const std::vector<ReportProcedure>& reports);

}  // namespace reports::analysis
