// KJP0130: the deposits booked in one month for the projects of a fiscal
// year, by date received, for the works completed by then
// (入金明細表（完成工事）) or not yet (入金明細表（未完成工事）).
#pragma once

#include "reports/frame/report_screen.h"
#include "reports/ledgers/project_ledger.h"

#include <QDateTime>

namespace print {
class PageDocument;
}

namespace reports::analysis {

// Reads and draws into a begun document; false when no deposit qualified.
// The deposits of the month of the year's projects completed by the month
// or not: the year, the month's bound, its first day and its bound.
QString monthlyDepositsSql(bool completed);
bool writeMonthlyDeposits(print::PageDocument& vp, bool completed, const LedgerPeriod& period,
                          const QDateTime& printedAt);

bool printCompletedDeposits(ReportRun& run);
bool printUncompletedDeposits(ReportRun& run);

// The screen of the two documents.
const ReportScreenSpec& kjp0130();

}  // namespace reports::analysis
