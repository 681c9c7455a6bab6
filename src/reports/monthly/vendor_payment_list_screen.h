// KJP0010, the screen of 業者別支払一覧表: one month box.
#pragma once

#include "reports/monthly/month_screens.h"

namespace reports::monthly {

const ReportScreenSpec& vendorPaymentListScreen();

}  // namespace reports::monthly
