// KJP0070, the screen of 注文額実行明細: the year, the month and up to ten
// projects.
#pragma once

#include "reports/payments/selection_reports.h"

namespace reports::payments {

const SelectionReport& ordersExecutionSelection();
const ReportScreenSpec& ordersExecutionScreen();

}  // namespace reports::payments
