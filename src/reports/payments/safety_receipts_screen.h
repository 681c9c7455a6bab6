// KJP0045, the screen of 安全会費領収書: the month and up to ten vendors.
#pragma once

#include "reports/payments/selection_reports.h"

namespace reports::payments {

const SelectionReport& safetyReceiptsSelection();
const ReportScreenSpec& safetyReceiptsScreen();

}  // namespace reports::payments
