// KJP0170, the construction ledger screen, as its table on the ledger frame.
#pragma once

#include "reports/ledgers/ledger_screen.h"

namespace reports {

const LedgerScreenSpec& kjp0170();

}  // namespace reports
