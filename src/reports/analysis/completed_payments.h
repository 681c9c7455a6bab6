// KJP0200: what the projects completed in a month have cost up to it.
// 完成工事支払累計 spreads each project's invoice lines over the major
// account columns with their tax; 完成工事経費内訳累計 spreads its expense
// lines over the accounts of one breakdown group (GCODE 1 to 9), one
// document a group. Rows come by work type, with a 【計】 row under each and
// the 【総計】 row last.
#pragma once

#include "reports/document/control_break.h"
#include "reports/frame/report_screen.h"
#include "reports/ledgers/account_groups.h"
#include "reports/ledgers/project_ledger.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace print {
class PageDocument;
}

namespace reports::analysis {

// The account master as the two documents read it, in the order it was saved.
struct AccountChart {
    static constexpr int kCodes = 100;  // financial account codes 0 to 99
    struct Account {
        int code;           // -1: empty or outside 0 to 99, in no column
        int major;          // DAICD, 0 for none
        QString majorName;  // DAINM
        int group;          // GCODE, 0 for none
        QString name;       // ZAIMNM
    };
    std::vector<Account> accounts;
};
AccountChart readAccountChart();
// An account code as the documents place it: -1 for none or outside 0 to 99.
int accountCodeOf(const QVariant& code);

// A project's invoice lines up to the month, summed by account.
struct AccountCost {
    int account;  // -1: no account code of 0 to 99
    double amount;
    double tax;
};
struct CompletedProject {
    double code;
    int workType;
    QString name;
    double contract;
    std::vector<AccountCost> costs;
};
// The projects of the year outside work type 90 completed in the month, by
// work type and code, with their lines of every month up to the month.
std::vector<CompletedProject> readCompletedProjects(const LedgerPeriod& period);
// Its two statements: the projects; their lines summed by project and account.
LedgerQuery completedProjectsQuery(const LedgerPeriod& period);
LedgerQuery completedCostsQuery(const LedgerPeriod& period);

// The column heads of 完成工事支払累計: the names of major accounts 1, 2, 3,
// 5 and 6 as the last account of each gives them.
QStringList paymentTotalsHead(const AccountChart& chart);
// A project's ten amounts: contract, major accounts 1, 2, 3, 5, 6 and 7,
// their total, the tax of every line, and the grand total.
Sums paymentAmounts(const AccountChart& chart, const CompletedProject& project);
// "2|101.00|本町|…;": a project's row of either document.
QStringList completedRow(const CompletedProject& project, const Sums& amounts);
// The rows of 完成工事支払累計 with their 【計】 and 【総計】 rows.
std::vector<LedgerLine> paymentTotalsLines(const AccountChart& chart, const std::vector<CompletedProject>& projects);
// The rows of one breakdown group; none when no project has an amount in
// its columns. `head` gets the group's column heads.
std::vector<LedgerLine> expenseBreakdownLines(const AccountChart& chart, int group,
                                              const std::vector<CompletedProject>& projects, QStringList* head);
QString completedFormat();

// Draws the lines into a begun document under the page heads of the
// document (`group` 0: 完成工事支払累計 with its note line).
void writeCompletedDocument(print::PageDocument& vp, const LedgerPeriod& period, int group, const QStringList& head,
                            const std::vector<LedgerLine>& lines, const QDateTime& printedAt);

// Read and draw; false when there was nothing to draw.
bool writeCompletedPaymentTotals(print::PageDocument& vp, const LedgerPeriod& period, const QDateTime& printedAt);
bool writeExpenseBreakdown(print::PageDocument& vp, const LedgerPeriod& period, int group, const QDateTime& printedAt);

bool printCompletedPaymentTotals(ReportRun& run);
bool printCompletedExpenseBreakdown(ReportRun& run);  // the run's group

// The screen of the two documents.
const ReportScreenSpec& kjp0200();

}  // namespace reports::analysis
