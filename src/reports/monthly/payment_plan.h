// 払日別支払計画表: how much is paid on each pay day of one month over all
// vendors (amount, tax, deductions, cash and bills), one line per pay day
// and a total line. A4 landscape, one page head.
#pragma once

#include "reports/document/list_printer.h"
#include "reports/document/report_values.h"

#include <QDateTime>

#include <array>

namespace reports::monthly {

// The sums of one pay day, whole yen.
struct PayDaySums {
    qint64 amount = 0, tax = 0, bills = 0, safety = 0, fee2 = 0, advances = 0;
    qint64 cash() const { return amount + tax - bills - safety - fee2 - advances; }
};

// The plan of one month: rows 1 to 99 by pay day (99 the month end, where
// a stored 0 goes too) and the total of them. Lines are summed by their
// own pay day and headers separately, each counted once. A header with a
// pay day of its own goes to it; one without goes to the pay day of the
// vendor's lines of the month, and where those fall on several pay days
// or there are none, to the vendor's pay day on its master record (month
// end when it has none). A line or header whose pay day is not 0 to 99 is
// left out and named in `leftOut`.
struct PaymentPlan {
    std::array<PayDaySums, 100> days{};  // index 0 unused
    PayDaySums total;
    int lineGroups = 0;  // vendor and pay day groups of the month's lines
    int headers = 0;     // payment headers of the month
    QStringList leftOut;
};

PaymentPlan readPaymentPlan(const Month& month);

// The grouped lines and the month's headers as the plan reads them. Bound:
// the month's first day and the next month's.
QString paymentPlanLinesSql();
QString paymentPlanHeadersSql();

const ListLayout& paymentPlanLayout();

// With neither lines nor headers in the month returns 0 records and asks
// for no document; otherwise draws the plan and ends it, and names the
// records left out in the run's notes. A database error raises db::Error.
ListRun runPaymentPlan(const Month& month, const DocumentSource& document,
                       const Clock& clock = &QDateTime::currentDateTime);

}  // namespace reports::monthly
