// 支払調書「明細」 (KJP0060): every invoice line of the month per project of
// the year (work type 90 left out), grouped by vendor under a vendor row
// with its earlier total and the month's figures, two-line rows laid out
// by code-page-932 bytes, 25 units a page, the project's total, blank rows
// to the foot and the footnote. Each project numbers its pages from 1.
#pragma once

#include "reports/payments/selection_reports.h"

namespace reports::payments {

const SelectionReport& paymentRecordDetailReport();
const ReportScreenSpec& paymentRecordDetailScreen();

// Column 4 of a detail row: the text and budget class (41 bytes), and the
// quantity, unit, unit price and amount (44 bytes).
QString detailTextLine(const QString& naiyo, int budgetClass);
QString detailFigureLine(double quantity, const QString& unit, double unitPrice, double amount);

// The statements of a project's pages, for reading their plans: its lines
// of the month (?1 KOJICD, ?2 the month's first day, ?3 its bound), and a
// vendor's figures before the month and in it (?1 the first day, ?2 KOJICD,
// ?3 GYOSCD, ?4 the bound).
const QString& projectMonthLinesSql();
const QString& vendorFiguresSql();

bool writePaymentRecordDetails(const SelectionRun& run, print::PageDocument& vp);

}  // namespace reports::payments
