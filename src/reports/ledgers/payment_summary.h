// KJP0180 業工別支払集計表: the payment summaries of one month, the invoice
// lines of the year's projects outside the overhead work type summed by
// vendor, project and account (業者別支払集計明細, a 【計】 row per vendor) and
// by work type, project, vendor and account (工事別支払集計明細, 【計】 per
// project and 【中計】 per work type), each closed by 【総計】.
//
// One grouped statement reads each summary's rows with their names; a Null
// vendor or account groups as 0.
#pragma once

#include "reports/document/control_break.h"
#include "reports/ledgers/ledger_screens.h"

#include <QDateTime>

namespace print {
class PageDocument;
}

namespace reports {

// One detail group of a summary.
struct PaymentGroup {
    int workType = 0;    // BUCD
    double project = 0;  // KOJICD
    int vendor = 0;      // GYOSCD
    int account = 0;     // ZAIMCD
    QString projectName, vendorName, accountName;
    double amount = 0, tax = 0;
};

enum class SummaryOrder {
    ByVendor,    // vendor, project, account
    ByWorkType,  // work type, project, vendor, account
};

struct SummaryQuery {
    QString sql;
    QVariantList params;
};
SummaryQuery paymentGroupsQuery(const LedgerPeriod& period, SummaryOrder order);
std::vector<PaymentGroup> readPaymentGroups(const LedgerPeriod& period, SummaryOrder order);

// The lines to draw; empty when every group sums to 0.
std::vector<LedgerLine> vendorSummaryLines(const std::vector<PaymentGroup>& groups);
std::vector<LedgerLine> workTypeSummaryLines(const std::vector<PaymentGroup>& groups);

QStringList vendorSummaryHead();
QString vendorSummaryFormat();
QStringList workTypeSummaryHead();
QString workTypeSummaryFormat();

// Start the document (reset and its Preview set by the caller) and draw;
// the caller ends it. Returns the number of pages.
int writeVendorSummary(print::PageDocument& vp, const LedgerPeriod& period, const std::vector<LedgerLine>& lines,
                       const QDateTime& printedAt);
int writeWorkTypeSummary(print::PageDocument& vp, const LedgerPeriod& period, const std::vector<LedgerLine>& lines,
                         const QDateTime& printedAt);

bool printVendorPaymentSummary(ReportRun& run);
bool printWorkTypePaymentSummary(ReportRun& run);

const ReportScreenSpec& kjp0180();

}  // namespace reports
