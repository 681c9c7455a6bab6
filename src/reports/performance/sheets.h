// The four performance sheets, each a kind of the shared sheet:
//   支払実績算定表 (KJP0080): per cost item the budget, the payments to date
//     within orders and outside the budget, the orders, the open budget,
//     出来高 and the month's payments;
//   実行予算先行管理表 (KJP0081): estimate, budget, committed cost, orders,
//     the budget balance and the discount, with a footer for the balance;
//   工事別業者支払実績算定表 (KJP0082): each cost item's 【小計】 row and its
//     vendors' rows;
//   工種別業者支払実績算定表 (KJP0082a): per cost item with the vendor of its
//     earliest invoice line.
#pragma once

#include "reports/performance/performance_sheet.h"

namespace reports::performance {

const SheetKind& paymentSheet();
const SheetKind& leadingSheet();
const SheetKind& vendorSheet();
const SheetKind& workTypeSheet();

}  // namespace reports::performance
