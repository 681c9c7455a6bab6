// The performance sheets, each a kind of the shared sheet:
//   支払実績算定表 (KJP0080): per cost item the budget, the payments to date
//     within orders and outside the budget, the orders, the open budget,
//     出来高 and the month's payments.
#pragma once

#include "reports/performance/performance_sheet.h"

namespace reports::performance {

const SheetKind& paymentSheet();

}  // namespace reports::performance
