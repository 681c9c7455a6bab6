// 業者別支払一覧表: what is owed to every vendor for one month, the month's
// invoice lines summed per vendor, project and financial account, with a
// 【計】 per vendor and a 【総計】. A4 landscape, 35 table lines a page.
#pragma once

#include "reports/document/list_printer.h"
#include "reports/document/report_values.h"

#include <QDateTime>

namespace reports::monthly {

// The grouped sums and the names beside them, in one query: one row per
// vendor, project and account of the month, in code order. Bound: the
// month's first day and the first day of the next.
QString vendorPaymentListSql();

const ListLayout& vendorPaymentListLayout();

// One record's table row, written over `row` (its list kept): the codes,
// names and amounts as the list prints them, a cell each.
void vendorPaymentRow(QStringList& row, const QVariant& vendor, const QVariant& project, const QVariant& account,
                      double amount, double tax, const QString& vendorName, const QString& projectName,
                      const QString& accountName);

// Reads the month's lines; with none returns 0 records without asking for
// the document. Otherwise draws the list into the document it is given and
// ends it. A database error raises db::Error; the document is the caller's
// to discard then.
ListRun runVendorPaymentList(const Month& month, const DocumentSource& document,
                             const Clock& clock = &QDateTime::currentDateTime);

}  // namespace reports::monthly
