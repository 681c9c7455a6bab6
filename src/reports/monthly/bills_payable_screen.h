// KJP0290, the screen of 支払手形集計: a start and an end date.
#pragma once

#include "reports/monthly/month_screens.h"

namespace reports::monthly {

const ReportScreenSpec& billsPayableScreen();

}  // namespace reports::monthly
