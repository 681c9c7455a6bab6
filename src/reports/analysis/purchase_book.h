// 仕入帳 (KJP0300): the invoice lines of a range of months, vendor by
// vendor, each vendor on pages of its own under its code and full name
// (A4 landscape, 35 lines a page, page numbers running on), and a 【計】
// row closing each vendor. With 出力する the same lines go to SIIRE.CSV.
#pragma once

#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "reports/analysis/range_report.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <vector>

namespace print {
class PageDocument;
}
namespace shell {
class Lookups;
}
namespace text {
class CsvWriter;
}

namespace reports::analysis {

// One line of the book. Null codes and amounts read as 0, a Null text as "";
// a code stored as a text is that text beside the number 0 (codeOf).
struct PurchaseLine {
    int vendor = 0;       // GYOSCD
    QString vendorText;   // GYOSCD stored as a text
    QString month;        // "yyyy/mm"
    QString text;         // NAIYO, trimmed
    double project = 0;   // KOJICD
    QString projectText;  // KOJICD stored as a text
    int account = 0;      // ZAIMCD
    double quantity = 0;  // Suryo
    QString unit;         // TANI, trimmed
    double price = 0;     // TANKA
    double amount = 0;    // KINGAKU
    double tax = 0;
    int taxClass = 0;  // KAZEI
};

// The lines of the range of a batch of vendors (bound: the range's bounds,
// then the values of `batch`, a condition on GYOSCD from db::CodeBatches,
// twice: the statement's two parts each take them), in the order of the
// vendor code alone, with the keys of theirs.
QString purchaseLinesSql(const QString& batch);
// The vendor code its batches go through.
const db::CodeIndex& purchaseCodes();

// The names of the accounts 0 to 99, and the label of a tax class; a code
// outside has the empty text.
class PurchaseNames {
public:
    PurchaseNames();  // reads ZAIM_MST
    explicit PurchaseNames(const std::array<QString, 100>& accounts) : accounts_(accounts) {}
    QString account(int code) const;
    static QString taxClass(int code);

private:
    std::array<QString, 100> accounts_;
};

// The range's lines by vendor (none counting as 0), date, pay day and line
// number as their stored values order, then as they were stored; `end` is
// the bound after the last month (shell::MonthBound). A batch of whole
// vendors at a time, each read and let go of the file before the next.
class PurchaseLines {
public:
    PurchaseLines(const QDate& from, const QString& end);
    // Fills the empty `lines` with the next batch's lines, in their order:
    // false when every line has been read.
    bool next(std::deque<PurchaseLine>& lines);

private:
    db::CodeBatches batches_;
};

// A line's table row, and its line of SIIRE.CSV (without the line end).
QStringList purchaseRow(const PurchaseLine& line, const QString& accountName);
void writeSiireCaptions(text::CsvWriter& csv);
void writeSiireLine(text::CsvWriter& csv, const PurchaseLine& line, const QString& vendorName,
                    const QString& projectName, const QString& accountName);

// Draws the book (begins the document; the caller ends it) and, when the
// query finds lines, opens `file` and writes them to it. True when a vendor
// was drawn. Database errors raise db::Error.
bool writePurchaseBook(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start);

// The same with the account names given, the lines read by `lines` once
// the document has begun, a batch of whole vendors at a time (in their
// order, as PurchaseLines gives them; false when none is left), and
// a vendor's and a project's names from the lookups of the caller: the
// program's, or any other reader of the same tables.
// The names are of a code as codeValue gives it: a number, or a text code.
struct PurchaseBookReader {
    std::function<bool(std::deque<PurchaseLine>&)> lines;
    std::function<QString(const QVariant&)> vendorName;   // GYOSNAME
    std::function<QString(const QVariant&)> projectName;  // KOJINM
};
bool drawPurchaseBook(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start,
                      const PurchaseNames& names, const PurchaseBookReader& reader);

bool printPurchaseBook(ReportRun& run);

const ReportScreenSpec& kjp0300();

}  // namespace reports::analysis
