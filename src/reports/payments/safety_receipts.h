// 安全会費領収書: for one month, a receipt per vendor for the safety fee
// withheld from its payments (the ANZEN sum of its payment headers), two
// receipts to an A4 portrait page, the first followed by a cut line; the
// issuer block comes from the company constants.
#pragma once

#include "reports/document/report_values.h"
#include "shell/report_run.h"

#include <QDate>
#include <QList>

namespace print {
class PageDocument;
}

namespace reports::payments {

struct ReceiptIssuer {
    QString address, company, association, representative;
};

struct SafetyReceipt {
    int code = 0;       // GYOSCD
    QString name;       // GYOSNAME
    double amount = 0;  // the month's ANZEN sum, whole yen
};

// ADDRESS, KAISYANM, KAINM and DAIHYO of the constants row; all empty
// without one.
ReceiptIssuer readReceiptIssuer();

// Their statements: the month's first day and bound; for one vendor its code.
QString monthSafetyReceiptsSql();
QString chosenSafetyReceiptsSql();

// 一括出力: every vendor of the master in code order whose sum is not 0.
QList<SafetyReceipt> monthSafetyReceipts(const Month& month);
// 個別出力: the codes in the order given; a code not on file and a vendor
// whose sum is 0 get none.
QList<SafetyReceipt> chosenSafetyReceipts(const Month& month, const QList<double>& codes);

// A4 portrait, no table lines.
const shell::ReportDescription& safetyReceiptsReport();

// Draws the receipts into a started document, dated `issued`; an individual
// run's receipts stand two line ends taller. False when there are none.
bool writeSafetyReceipts(print::PageDocument& vp, const QList<SafetyReceipt>& receipts, const ReceiptIssuer& issuer,
                         const QDate& issued, bool individual);

}  // namespace reports::payments
