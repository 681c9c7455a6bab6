// The vendor ledger (業者別台帳) and its expense breakdown (業者別経費内訳台帳):
// one row per vendor of the year's projects outside the overhead work type,
// the vendor's invoice lines spread over the six amount columns with their
// tax, or over the accounts of one breakdown group, and a 【総計】 row.
//
//     const auto sums = reports::readVendorSums(period, MonthMode::Cumulative);
//     const auto lines = reports::vendorLedgerLines(groups, sums, MonthMode::Cumulative);
//     if (!lines.empty()) reports::writeVendorLedger(vp, period, mode, groups, lines, now);
//
// The reader sums the lines per vendor and account in one grouped statement.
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

struct VendorSums {
    int vendor = 0;                       // GYOSCD, Null read as 0
    QString name;                         // its GYOSNM, trimmed
    std::vector<AccountAmount> accounts;  // in account order
};

LedgerQuery vendorSumsQuery(const LedgerPeriod& period, MonthMode mode);
std::vector<VendorSums> readVendorSums(const LedgerPeriod& period, MonthMode mode);

// The rows to draw, the 【総計】 last; empty when no vendor passes the row
// test (monthly: 合計 or 消費税 not 0; cumulative: 総合計 not 0).
std::vector<LedgerLine> vendorLedgerLines(const AccountGroups& groups, const std::vector<VendorSums>& vendors,
                                          MonthMode mode);
// The same for the breakdown group 1 to 9: a vendor is drawn when its
// amounts on the group's column accounts do not come to 0; 経費小計 holds
// all its expenses. Empty for a group without accounts.
std::vector<LedgerLine> vendorExpenseLines(const AccountGroups& groups, int breakdown,
                                           const std::vector<VendorSums>& vendors);

QStringList vendorLedgerHead(const AccountGroups& groups);
QString vendorLedgerFormat(MonthMode mode);
QStringList vendorExpenseHead(const AccountGroups& groups, int breakdown);
QString vendorExpenseFormat();

// Start the document (reset and its Preview set by the caller) and draw the
// lines; the caller ends it. Returns the number of pages.
int writeVendorLedger(print::PageDocument& vp, const LedgerPeriod& period, MonthMode mode, const AccountGroups& groups,
                      const std::vector<LedgerLine>& lines, const QDateTime& printedAt);
int writeVendorExpenseLedger(print::PageDocument& vp, const LedgerPeriod& period, MonthMode mode, int breakdown,
                             const AccountGroups& groups, const std::vector<LedgerLine>& lines,
                             const QDateTime& printedAt);

// The ledger procedures of the screens: true when a document was drawn.
bool printVendorLedger(MonthMode mode, ReportRun& run);
bool printVendorExpenseLedger(MonthMode mode, ReportRun& run);

// "※経費小計は全ての経費の小計です。（本ページ小計ではありません）"
QString expenseNote();

}  // namespace reports
