// The four performance calculation screens on the report frame: the year,
// the month, 一括出力 or up to ten projects, 計算方式 (当初対比 / 修正対比,
// not on KJP0081), プレビュー, 印刷 (F7), 検索 (F9) and 終了 (F12). The grid
// is checked before the paper question, and every run that went through
// leaves the screen in 一括出力 with an empty grid.
#pragma once

#include "reports/frame/report_screen.h"

namespace reports::performance {

const ReportScreenSpec& paymentPerformanceScreen();   // KJP0080 支払実績算定表
const ReportScreenSpec& leadingManagementScreen();    // KJP0081 業績先行管理用
const ReportScreenSpec& vendorPerformanceScreen();    // KJP0082 工事別業者支払実績算定表
const ReportScreenSpec& workTypePerformanceScreen();  // KJP0082a 工種別業者支払実績算定表, on no menu

}  // namespace reports::performance
