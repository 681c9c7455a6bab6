// KJP0260: the invoice lines of a fiscal year's projects by major account,
// in the sections 完成工事, 未完成工事 and 一般管理費, for the month
// (財務大科目集計（月別）) or every month up to it (（累計）), on A4 portrait.
#pragma once

#include "reports/frame/report_screen.h"
#include "reports/ledgers/account_groups.h"
#include "reports/ledgers/project_ledger.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace print {
class PageDocument;
}
namespace reports {
struct ListLayout;
}

namespace reports::analysis {

enum class AccountSection { Completed, Uncompleted, Overhead };

// One major account of a section: DAICD (Null and 0 as 0), the DAINM of
// its lowest-coded financial account with lines, and its sums.
struct MajorAccountSum {
    int major;
    QString name;
    double amount;
    double tax;
};
// The section's lines summed by financial account: DAICD, DAINM, amount
// and tax, by major account and code.
LedgerQuery majorAccountQuery(AccountSection section, MonthMode mode, const LedgerPeriod& period);
// The section's major accounts in code order, those whose lines cancel out left in.
std::vector<MajorAccountSum> readMajorAccountSums(AccountSection section, MonthMode mode, const LedgerPeriod& period);

// "完成工事|1|材料費|1,000|100|1,100;"
QStringList majorAccountRow(AccountSection section, const MajorAccountSum& sum);

// The page layout: A4 portrait, 40 (monthly) or 45 account rows a page.
const ListLayout& accountTotalsLayout(MonthMode mode);
// "2024年度 2024/05月 財務大科目集計（累計）"
QString accountTotalsTitle(MonthMode mode, const LedgerPeriod& period);

// Reads the three sections and draws them into a begun document; false
// when no account had a row.
bool writeAccountTotals(print::PageDocument& vp, MonthMode mode, const LedgerPeriod& period,
                        const QDateTime& printedAt);

// The same with the sections read by `read`, each once its turn comes.
using SectionReader = std::function<std::vector<MajorAccountSum>(AccountSection)>;
bool drawAccountTotals(print::PageDocument& vp, MonthMode mode, const LedgerPeriod& period, const QDateTime& printedAt,
                       const SectionReader& read);

bool printMonthlyAccountTotals(ReportRun& run);
bool printCumulativeAccountTotals(ReportRun& run);

// The screen of the two documents.
const ReportScreenSpec& kjp0260();

}  // namespace reports::analysis
