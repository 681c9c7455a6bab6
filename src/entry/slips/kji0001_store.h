// The database work of the invoice slip by vendor (KJI0001), without a
// window: the vendor's defaults, loading a slip with its line names and its
// payment header, the check before a save, the save of lines and header in
// one transaction, and the slip delete. A slip is the lines of one month,
// vendor and pay day (shell::codes::PayDayKey: 0 and 99 are one key).
// Codes and values always reach SQL bound; errors raise db::Error.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace entry::slips {

// The line grid's columns.
namespace LineCol {
inline constexpr int Project = 0;
inline constexpr int ProjectName = 1;
inline constexpr int Account = 2;
inline constexpr int AccountName = 3;
inline constexpr int Amount = 4;
inline constexpr int Tax = 5;
inline constexpr int Total = 6;
inline constexpr int Remark = 7;
inline constexpr int TaxClass = 8;
inline constexpr int TaxClassName = 9;
inline constexpr int Count = 10;
}  // namespace LineCol

struct SlipKey {
    QDate month;      // any day of the slip's month
    int vendor = 0;
    int payDay = 0;   // keyed as shell::codes::PayDayKey
};

// What a loaded line held that this screen does not show (set by the detailed
// slips and the cost-item screens); the save writes it back. Null stays Null.
struct StoredLine {
    QVariant quantity;     // Suryo
    QVariant unit;         // TANI
    QVariant unitPrice;    // TANKA
    QVariant costItem;     // MITUCD
    QVariant advance;      // TATEKAE
    QVariant budgetClass;  // YOSANCD
    double amount = 0;     // KINGAKU as loaded
};

struct SlipLine {
    int row = 0;              // grid row; saved as GYONO = row + 1
    double project = 0;       // KOJICD
    int account = 0;          // ZAIMCD
    double amount = 0;        // KINGAKU
    double tax = 0;           // Tax
    QString remark;           // NAIYO
    int taxClass = 0;         // KAZEI
    std::optional<StoredLine> stored;   // none for a typed line
    // Filled by the load.
    QString projectName, accountName, taxClassName;
};

struct SlipHeader {
    double anzen = 0;     // 安全会
    double tatekae = 0;   // 立替金他
    double tegata = 0;    // 手形
    double kaihi2 = 0;    // 会費Ⅱ
    QDate settlement;     // 手形決済日, Null when invalid
    int method = 0;       // HOUHOU as stored (Null 0); written as 1 or 2
};

struct LoadedSlip {
    std::vector<SlipLine> lines;        // in line-number order
    std::optional<SlipHeader> header;
};

struct Vendor {
    bool nameNull = false;
    QString fullName;     // GYOSNAME, trimmed
    QString shortName;    // GYOSNM, trimmed
    int payDay = 0;       // HARAIBI keyed (Null and 0: the month end)
    int method = 1;       // HOUHOU, any value but 1 or 2 taken as 1
    int account = 0;      // ZAIMCD, Null 0
    int costItem = 0;     // MITUCD, Null 0
};

// A refused cell: the grid row and column, the message and its parameter.
struct CellFault {
    int row = 0;
    int col = 0;
    QString messageId;
    QString param;
};

std::optional<Vendor> ReadVendor(int code);

// The WHERE of a slip's rows in SEIK_HYO or SIHA_HYO (month, vendor and
// both spellings of the pay day), to follow "... FROM <table>", and the
// values it binds.
QString SlipWhere();
QVariantList SlipParams(const SlipKey& key);

LoadedSlip LoadSlip(const SlipKey& key);

// The project code a line stores: rounded to two decimals.
double StoredProjectCode(double code);
// Lines the save writes: those whose project code is above 0.
bool IsSavedLine(const SlipLine& line);
// KINGAKU + Tax over the saved lines.
double SlipTotal(const std::vector<SlipLine>& lines);

// The check before a save, line by line in row order: project on file
// (MSG0060 工事№), account on file (MSG0060 財務№), amount and tax not both
// 0 (MSG0050), amount, tax and their sum held by the amount columns (MSG0030).
std::optional<CellFault> CheckSlip(const std::vector<SlipLine>& lines);

enum class HeaderWrite { Replaced, Kept, Deleted };

// Replaces the slip's lines and decides its header, in one transaction:
// lines left → the header is replaced when the total is not 0 and kept as
// stored when it is 0; the last lines removed → the header is deleted too
// (a header without lines before, from the breakdown, stays). A loaded
// line keeps its hidden fields; when its amount changed here it gets
// quantity 1 and unit price = amount. On any failure nothing has changed.
HeaderWrite SaveSlip(const SlipKey& key, const std::vector<SlipLine>& lines, const SlipHeader& header);

// Deletes the slip's lines and header in one transaction.
void DeleteSlip(const SlipKey& key);

}  // namespace entry::slips
