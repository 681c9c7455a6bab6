// 支払調書「表紙」 (KJP0050): one A4 landscape cover page per project of the
// year: the stamp boxes, the project line with its prices per tsubo, the
// money table (contract and budget against the payments before the month,
// in it and to date), the review table and the communication field.
#pragma once

#include "reports/document/tsubo_price.h"
#include "reports/payments/selection_reports.h"

namespace reports::payments {

const SelectionReport& paymentRecordCoverReport();
const ReportScreenSpec& paymentRecordCoverScreen();

using reports::tsuboPrice;

// A project's figures before the month and in it, for reading its plan: ?1
// the month's first day, ?2 KOJICD, ?3 its bound.
const QString& projectFiguresSql();

// Batch: every project of the year with an amount, tax or advance in the
// month; individual: every grid project found in the year. False when no
// page was drawn.
bool writePaymentRecordCovers(const SelectionRun& run, print::PageDocument& vp);

}  // namespace reports::payments
