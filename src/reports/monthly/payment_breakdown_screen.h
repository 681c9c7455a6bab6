// KJP0020, the screen of 工事別支払内訳明細: one month box.
#pragma once

#include "reports/monthly/month_screens.h"

namespace reports::monthly {

const ReportScreenSpec& paymentBreakdownScreen();

}  // namespace reports::monthly
