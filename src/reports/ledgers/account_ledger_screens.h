// KJP0140 月別「業者別台帳」, KJP0150 月別「工事別台帳」 and KJP0160
// 累計業者別工事別台帳: the vendor and project ledgers and their expense
// breakdowns, monthly or cumulative, as tables on the ledger frame.
#pragma once

#include "reports/ledgers/ledger_screens.h"

namespace reports {

const ReportScreenSpec& kjp0140();
const ReportScreenSpec& kjp0150();
const ReportScreenSpec& kjp0160();

}  // namespace reports
