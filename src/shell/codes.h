// The fixed code values the screens and reports agree on.
#pragma once

namespace shell::codes {

// KOJI_MST.BUCD: general administration, left out of the project reports.
inline constexpr int OverheadWorkType = 90;
// KOJI_MST.KEISKB: projects that get contract certificates; a new project's default.
inline constexpr int CertificateClass = 2;
// GYOS_MST.HARAIBI, SEIK_HYO.HARAIBI, SIHA_HYO.HARAIBI: the month end.
inline constexpr int MonthEndPayDay = 99;
// The pay day a slip or header is keyed and stored by: 0 (no pay day on the
// vendor record, or an older row) is the month end, so the two never split
// one vendor's month into two slips. Reads match both.
inline constexpr int PayDayKey(int payDay) { return payDay == 0 ? MonthEndPayDay : payDay; }
// ZAIM_MST.DAICD: expenses, broken down by GCODE 1 to 9.
inline constexpr int ExpenseGroup = 7;
// SIHA_HYO.HOUHOU: a header marked for deletion within the same save.
inline constexpr int PurgeMark = 9999;
// GYOS_MST.HOUHOU, SIHA_HYO.HOUHOU, SKUB_MST.SITAKB.
inline constexpr int PayCollected = 1;  // 集金
inline constexpr int PayTransfer = 2;   // 振込

}  // namespace shell::codes
