// The journal on paper as report screens: the summary list (KJD0009) and
// the detail list (KJD0008), each with a year and a month box, and the
// transfer vouchers (KJD0007) with a month box alone. Each runs once and
// closes, whatever the run ended with; only 終了, F12 and the close box
// remember the year and month.
#pragma once

#include "reports/frame/report_screen.h"

namespace exports::journal {

const reports::ReportScreenSpec& summaryListScreen();
const reports::ReportScreenSpec& detailListScreen();
const reports::ReportScreenSpec& transferVoucherScreen();

}  // namespace exports::journal
