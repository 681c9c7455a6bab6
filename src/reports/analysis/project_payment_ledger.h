// 工事別支払明細台帳 (KJP0310): the invoice lines of a range of months,
// project by project, each project on pages of its own under its header
// line (B4 landscape, 45 rows a page, page numbers running on), the amount
// of each line in the column of its major account (1, 2, 3, 5, 6, 7, headed
// with their ZDAI_MST names), a subtotal per month and a total per project.
// With 出力する the same lines go to KMEISAI.CSV.
#pragma once

#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "reports/analysis/range_report.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

namespace print {
class PageDocument;
}

namespace reports::analysis {

// The lines of the range that the ledger lists of a batch of projects
// (bound: the range's bounds, then the values of `batch`, a condition on
// S.KOJICD from db::CodeBatches, twice: the statement's two parts each take
// them), in the order of the project code alone;
// each with its project's fields, PAYDAY (HARAIBI with the month's end, 0,
// as 99), HARAIBI, GYONO and its rowid. The ledger takes a batch's lines by
// ifnull(KOJICD, 0), YMD, PAYDAY, GYOSCD, HARAIBI and GYONO as the engine
// orders stored values (db::StoredOrder), a YMD stored with blanks before
// it by its day (storedDateKey), lines equal in all of them in the order
// they were stored.
QString projectLedgerSql(const QString& batch);
// The project code its batches go through.
const db::CodeIndex& projectLedgerCodes();

// The names of the major accounts 0 to 9; codes outside and empty codes
// are passed over.
using MajorAccountNames = std::array<QString, 10>;
MajorAccountNames readMajorAccountNames();

// The header line of a project's pages from its first line's fields:
// KOJICD, KOJINM, the contract amount and tax, KANSEIYM, BUNM, STARTYM, ENDYM.
QString projectHeaderLine(const QVariant& code, const QVariant& name, const QVariant& contract,
                          const QVariant& contractTax, const QVariant& completed, const QVariant& workType,
                          const QVariant& start, const QVariant& end);

// Draws the ledger (begins the document; the caller ends it) and, when the
// query finds lines, opens `file` and writes them to it. True when a project
// was drawn. Database errors raise db::Error.
bool writeProjectLedger(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start);

// One line of projectLedgerSql() as the ledger reads it: Null codes and
// amounts as 0, the texts trimmed; the names as stored for the data file.
// A code stored as a text is that text beside the number 0 (codeOf).
struct PaymentLedgerLine {
    double project = 0;    // KOJICD
    QString projectText;   // KOJICD stored as a text
    QVariant ymd, payDay;  // YMD, PAYDAY
    int vendor = 0;        // GYOSCD
    QString vendorText;    // GYOSCD stored as a text
    QString vendorName;    // GYOSNM
    QString text;          // NAIYO
    int major = 0;         // DAICD
    double amount = 0, tax = 0;
    QString storedProjectName, storedVendorName;  // KOJINM, GYOSNM, read for the data file only
};
// The query's lines one by one in the ledger's order: the program's
// reader, or any other that reads the same statement.
class PaymentLedgerRows {
public:
    virtual ~PaymentLedgerRows() = default;
    // The next line; false after the last.
    virtual bool next(PaymentLedgerLine& line, bool forFile) = 0;
    // The project header line of the line last read (projectHeaderLine).
    virtual QString headerLine() = 0;
};
// The same with the account names and the lines given; the query is the
// caller's, run once the document has begun (`open`).
bool drawProjectLedger(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start,
                       const MajorAccountNames& names, const std::function<PaymentLedgerRows&()>& open);

bool printProjectPaymentLedger(ReportRun& run);

const ReportScreenSpec& kjp0310();

}  // namespace reports::analysis
