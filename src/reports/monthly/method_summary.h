// 支払内訳集計表: for one month, one row per vendor with lines or payment
// headers: amount, tax, gross, cash, method and the four deductions, with
// 【集金】/【振込】 subtotals when both methods are printed and a 【総計】;
// then 手形支払明細, the month's bills by settlement date on pages of their
// own. A4 landscape, 35 lines a page.
#pragma once

#include "reports/document/list_printer.h"
#include "reports/document/report_values.h"

#include <QDateTime>

#include <memory>

namespace reports::monthly {

// Which vendors the summary prints, as the screen's three options choose.
enum class MethodChoice { Collected = 1, Transferred = 2, Both = 3 };

// One row per vendor of the master with lines or headers in the month, in
// code order: the line sums, the header sums and the method. A vendor with
// headers of both methods takes the method of its header with the lowest
// pay day (none counts as 0; equal pay days, the one stored first), and so
// it is filtered, printed and subtotalled. Bound: ?1 and ?2, the month's
// first day and the next month's.
QString methodSummarySql();
// The month's payment headers with a positive bill, Null settlement dates
// first, then by date and vendor. Bound: the same two days.
QString monthBillsSql();

const ListLayout& methodSummaryLayout();
const ListLayout& monthBillsLayout();

// The summary drawn row by row as its two queries give them: the vendors
// of the chosen methods with their subtotals and 【総計】, then the bills.
// The document is asked for at the first vendor printed.
class MethodSummaryWriter {
public:
    MethodSummaryWriter(const Month& month, MethodChoice choice, const DocumentSource& document,
                        const QDateTime& runTime);
    ~MethodSummaryWriter();
    // One row of methodSummarySql(): the vendor code and the sums with Null
    // read as 0, the name trimmed.
    void vendor(const QVariant& code, const QString& name, int method, double amount, double tax, double bills,
                double safety, double fee2, double advances);
    // After the last vendor: their totals. False when no vendor was printed.
    bool endVendors();
    // One row of monthBillsSql(): the code as stored, the name trimmed, the
    // bill with Null read as 0, the settlement date as read.
    void bill(const QVariant& code, const QString& name, double bill, const QVariant& settlement);
    // The bills' total, when there were any; ends the document.
    ListRun finish();

private:
    struct State;
    std::unique_ptr<State> d_;
};

// With no vendor to report returns 0 records and asks for no document (nor
// draws the bills). A database error raises db::Error.
ListRun runMethodSummary(const Month& month, MethodChoice choice, const DocumentSource& document,
                         const Clock& clock = &QDateTime::currentDateTime);

}  // namespace reports::monthly
