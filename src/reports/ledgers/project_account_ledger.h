// The project ledger (工事別台帳) and its expense breakdown (工事別経費内訳台帳):
// the year's projects outside the overhead work type, those completed by the
// month first, then the others, each section under its own title with its
// page numbers from 1; one row per project with amounts, the project's
// invoice lines spread over the six amount columns with all its tax, or over
// the accounts of one breakdown group; a 【計】 row per work type, 【中計】
// per section and 【完成・未完成総計】 at the end.
//
// The reader sums the lines per project and account in one grouped statement.
#pragma once

#include "reports/document/control_break.h"
#include "reports/ledgers/account_groups.h"
#include "reports/ledgers/project_ledger.h"

#include <QDateTime>

namespace print {
class PageDocument;
}

namespace reports {

class ReportRun;

struct ProjectSums {
    bool completed = false;               // completed by the month
    int workType = 0;                     // BUCD
    double code = 0;                      // KOJICD
    QString name;                         // KOJINM, trimmed
    std::vector<AccountAmount> accounts;  // in account order
};

LedgerQuery projectSumsQuery(const LedgerPeriod& period, MonthMode mode);
// Completed projects first, then by work type and code.
std::vector<ProjectSums> readProjectSums(const LedgerPeriod& period, MonthMode mode);

// The lines to draw, sections included; empty when no project has amounts.
std::vector<LedgerLine> projectLedgerLines(const AccountGroups& groups, const std::vector<ProjectSums>& projects,
                                           const LedgerPeriod& period, MonthMode mode);
// The breakdown group 1 to 9: a project is drawn when its amounts on the
// group's column accounts do not come to 0. Empty for a group without accounts.
std::vector<LedgerLine> projectExpenseLines(const AccountGroups& groups, int breakdown,
                                            const std::vector<ProjectSums>& projects, const LedgerPeriod& period,
                                            MonthMode mode);

QStringList projectAccountHead(const AccountGroups& groups);
QString projectAccountFormat();
QStringList projectExpenseHead(const AccountGroups& groups, int breakdown);
QString projectExpenseFormat(MonthMode mode);

// Start the document (reset and its Preview set by the caller) and draw the
// lines; the caller ends it. Returns the number of pages.
int writeProjectAccountLedger(print::PageDocument& vp, const AccountGroups& groups,
                              const std::vector<LedgerLine>& lines, const QDateTime& printedAt);
int writeProjectExpenseLedger(print::PageDocument& vp, MonthMode mode, int breakdown, const AccountGroups& groups,
                              const std::vector<LedgerLine>& lines, const QDateTime& printedAt);

bool printProjectAccountLedger(MonthMode mode, ReportRun& run);
bool printProjectExpenseLedger(MonthMode mode, ReportRun& run);

}  // namespace reports
