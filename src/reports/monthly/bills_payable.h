// 支払手形集計: the bills given to vendors that fall due between two dates,
// one row per payment header by settlement date, a 【日計】 under each date
// with more than one bill and a 【合計】. A4 portrait, 35 lines a page.
#pragma once

#include "reports/document/list_printer.h"

#include <QDateTime>

namespace reports::monthly {

// Headers with a bill whose settlement date lies in the range, both ends
// included, by settlement date (then month and vendor). Bound: the first
// and the last day.
QString billsPayableSql();

const ListLayout& billsPayableLayout();

// Both dates are required (the screen refuses a run without them). With
// no bill in the range returns 0 records and asks for no document. A
// database error raises db::Error.
ListRun runBillsPayable(const QDate& from, const QDate& to, const DocumentSource& document,
                        const Clock& clock = &QDateTime::currentDateTime);

}  // namespace reports::monthly
