// 工事別支払内訳明細: every invoice line of one month by project, with a
// 【計】 per project and a 【総計】. B4 landscape, 45 table lines a page.
#pragma once

#include "reports/document/list_printer.h"
#include "reports/document/report_values.h"

#include <QDateTime>

namespace reports::monthly {

// The month's lines with their names joined in, by project, vendor, date
// and line number. Bound: the month's first day and the next month's.
QString paymentBreakdownSql();

const ListLayout& paymentBreakdownLayout();

// Draws the month's lines into the document it asks for and ends it; with
// no lines returns 0 records and asks for none. A database error raises
// db::Error.
ListRun runPaymentBreakdown(const Month& month, const DocumentSource& document,
                            const Clock& clock = &QDateTime::currentDateTime);

}  // namespace reports::monthly
