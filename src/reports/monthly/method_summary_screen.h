// KJP0030, the screen of 支払内訳集計表: the month box and three options
// (集金分 / 振込分 / 両方).
#pragma once

#include "reports/monthly/month_screens.h"

namespace reports::monthly {

const ReportScreenSpec& methodSummaryScreen();

}  // namespace reports::monthly
