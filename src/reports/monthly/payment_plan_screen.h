// KJP0011, the screen of 払日別支払計画表: one month box.
#pragma once

#include "reports/monthly/month_screens.h"

namespace reports::monthly {

const ReportScreenSpec& paymentPlanScreen();

}  // namespace reports::monthly
