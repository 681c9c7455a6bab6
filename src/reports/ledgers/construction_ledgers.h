// KJP0170, the construction ledger screen, as its table on the ledger frame.
#pragma once

#include "reports/ledgers/ledger_screens.h"

namespace reports {

const ReportScreenSpec& kjp0170();

}  // namespace reports
