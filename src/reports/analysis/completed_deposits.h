// KJP0120: the projects of a fiscal year completed up to a month, their
// contract against the deposits received up to it and what is still
// outstanding, grouped by work type (工種別集計) or by customer (顧客別集計).
#pragma once

#include "reports/frame/report_screen.h"
#include "reports/ledgers/project_ledger.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace print {
class PageDocument;
}

namespace reports::analysis {

enum class DepositGrouping { ByWorkType, ByCustomer };

struct CompletedDeposit {
    int workType;
    QString customer;  // KKYACD trimmed
    double code;
    QString name;
    QString completed;  // "yyyy/mm"
    double contract, contractTax;
    double deposits, depositTax;  // up to the month
};
// The statement of readCompletedDeposits: the month's bound (?1) and the year (?2).
QString completedDepositsSql(DepositGrouping grouping);
// In the document's order: by work type (Null first), or by customer code
// regardless of letter case (none first); by project code within.
std::vector<CompletedDeposit> readCompletedDeposits(DepositGrouping grouping, const LedgerPeriod& period);

// Reads and draws into a begun document; false when no project was found.
bool writeCompletedDeposits(print::PageDocument& vp, DepositGrouping grouping, const LedgerPeriod& period,
                            const QDateTime& printedAt);

bool printCompletedDepositsByWorkType(ReportRun& run);
bool printCompletedDepositsByCustomer(ReportRun& run);

// The screen of the two documents.
const ReportScreenSpec& kjp0120();

}  // namespace reports::analysis
