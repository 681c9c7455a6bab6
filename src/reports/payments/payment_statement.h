// 支払明細書 (KJP0040): one statement per vendor paid in the month, addressed
// to the vendor, with the summary box of what is paid and how (page 1
// only), the month's amounts per project (40 a page), page totals and the
// vendor's grand total. Vendors whose master says SIHAKB = 1 get none.
#pragma once

#include "reports/payments/selection_reports.h"

namespace reports::payments {

const SelectionReport& paymentStatementReport();
const ReportScreenSpec& paymentStatementScreen();

// The month's statements (its first day and bound): each vendor's line
// sums, header sums, and line sums per project.
enum class MonthPart { LineSums, HeaderSums, ProjectRows };
QString monthStatementSql(MonthPart part);
// Who gets one: every vendor of the master but those of SIHAKB = 1, in code
// order (batch); one vendor, by its code (individual).
QString statementAddresseesSql();
QString chosenAddresseeSql();

// The statements of a run: every vendor of the master (batch) or the grid's
// vendors in grid order (individual). False when no vendor has one.
bool writePaymentStatements(const SelectionRun& run, print::PageDocument& vp);

}  // namespace reports::payments
