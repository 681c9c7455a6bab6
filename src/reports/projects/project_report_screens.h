// The project report screens on the report frame: up to ten projects listed
// in a small grid, ﾌﾟﾚﾋﾞｭｰ, 印刷 (F7), 検索 (F9) and 終了 (F12). KJP0100,
// KJP0110 and KJP0240 are this screen with their own list behind it.
#pragma once

#include "reports/frame/report_screen.h"
#include "reports/projects/project_reports.h"

namespace reports::projects {

ReportScreenSpec projectReportScreen(const ProjectReport& report);

const ReportScreenSpec& estimateBudgetScreen();  // KJP0100
const ReportScreenSpec& orderDetailScreen();     // KJP0110
const ReportScreenSpec& depositScreen();         // KJP0240

}  // namespace reports::projects
