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

// The list drawn record by record as the query gives them: the rows, a
// 【計】 per vendor with sums, and the 【総計】 at the end.
class VendorPaymentListWriter {
public:
    VendorPaymentListWriter(print::PageDocument& document, const Month& month, const QDateTime& runTime);
    // One record: the vendor code with Null read as 0, the project and
    // account codes as stored, the sums with Null read as 0, the names trimmed.
    void record(const QVariant& vendor, const QVariant& project, const QVariant& account, double amount, double tax,
                const QString& vendorName, const QString& projectName, const QString& accountName);
    // The closing totals; ends the document.
    ListRun finish();

private:
    struct Sums {
        qint64 amount = 0, tax = 0, total = 0;
        bool isZero() const { return amount == 0 && tax == 0 && total == 0; }
        void add(const Sums& other);
    };
    ListPrinter out_;
    int vendor_ = 0;
    Sums vendorSums_, grand_;
    QStringList row_;
    int records_ = 0;
};

// Reads the month's lines; with none returns 0 records without asking for
// the document. Otherwise draws the list into the document it is given and
// ends it. A database error raises db::Error; the document is the caller's
// to discard then.
ListRun runVendorPaymentList(const Month& month, const DocumentSource& document,
                             const Clock& clock = &QDateTime::currentDateTime);

}  // namespace reports::monthly
