// The invoice lines (SEIK_HYO) and the payment headers (SIHA_HYO): the one
// module that writes them, for every slip store and the payment breakdown,
// with the keys, the vendor record and the line reads those stores share.
//
// A slip by vendor is the lines of one month, vendor and pay day; a slip by
// project the lines of one month and project. A payment header is keyed by
// month, vendor and pay day. Pay days 0 and 99 are one key
// (shell::codes::PayDayKey): read under both spellings, written as 99.
// Writes run inside the caller's ScopedTransaction; codes and values reach
// SQL bound; errors raise db::Error, and a line the data layer refuses is
// thrown as LineRefused of its grid row.
#pragma once

#include "entry/entry_values.h"
#include "shell/stored_sets.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace db {
class Recordset;
}

namespace entry::slips {

struct SlipKey {
    QDate month;  // any day of the slip's month
    int vendor = 0;
    int payDay = 0;  // keyed as shell::codes::PayDayKey
};

struct Vendor {
    bool nameNull = false;
    QString fullName;   // GYOSNAME, trimmed
    QString shortName;  // GYOSNM, trimmed
    int payDay = 0;     // HARAIBI keyed (Null and 0: the month end)
    int method = 1;     // HOUHOU, any value but 1 or 2 taken as 1
    int account = 0;    // ZAIMCD, Null 0
    int costItem = 0;   // MITUCD, Null 0
};

std::optional<Vendor> ReadVendor(int code);

// The WHERE of a slip's rows in SEIK_HYO or SIHA_HYO (month, vendor and
// both spellings of the pay day), to follow "... FROM <table>", and the
// values it binds.
QString SlipWhere();
// SELECT * FROM SIHA_HYO and SlipWhere: a key's headers as stored.
const QString& SlipHeadersSql();
db::Params SlipParams(const SlipKey& key);
// The same for a key of the month `m`, its bounds made once for many keys.
db::Params SlipParams(const MonthRange& m, int vendor, int payDay);
// The other spelling of a keyed pay day: 0 beside 99.
int OtherPayDaySpelling(int payDay);

// The fields of a SEIK_HYO line that every slip load reads, with the names of
// its tax class and account (KAZEINM, ZAIMNM, joined in by each load's own
// statement), read by ReadLineFields. The text and the unit come with the
// form they are stored in, for a line left as loaded; the fields a screen
// may not show come as stored, Null staying Null.
struct LineFields {
    QString text;          // NAIYO
    QVariant keptText;     // NAIYO as stored (db::asStored)
    double amount = 0;     // KINGAKU
    double tax = 0;        // Tax
    int taxClass = 0;      // KAZEI
    QString taxClassName;  // KAZEINM
    int account = 0;       // ZAIMCD
    QString accountName;   // ZAIMNM
    QVariant quantity;     // Suryo
    QString unit;          // TANI
    QVariant keptUnit;     // TANI as stored (db::asStored)
    QVariant unitPrice;    // TANKA
    QVariant costItem;     // MITUCD
    QVariant advance;      // TATEKAE
    QVariant budgetClass;  // YOSANCD
};
// Where a load's statement holds the fields, found once for its rows.
struct LineFieldIndexes {
    explicit LineFieldIndexes(const db::Recordset& rs);
    int text, amount, tax, taxClass, taxClassName, account, accountName, quantity, unit, unitPrice, costItem, advance,
        budgetClass;
};
LineFields ReadLineFields(db::Recordset& rs, const LineFieldIndexes& at);

// One SEIK_HYO line as a detailed slip holds it.
struct DetailLine {
    int row = 0;           // grid row; saved as GYONO = row + 1
    double project = 0;    // KOJICD
    int vendor = 0;        // GYOSCD
    int payDay = 0;        // HARAIBI
    QString text;          // NAIYO
    QVariant keptText;     // NAIYO as stored (db::asStored) while the text is as loaded
    double amount = 0;     // KINGAKU
    double tax = 0;        // Tax
    int taxClass = 0;      // KAZEI
    int account = 0;       // ZAIMCD
    int costItem = 0;      // MITUCD; 0 takes the vendor's at the save
    int budgetClass = 0;   // YOSANCD
    double quantity = 0;   // Suryo
    QString unit;          // TANI
    QVariant keptUnit;     // TANI as stored (db::asStored) while the unit is as loaded
    double unitPrice = 0;  // TANKA
    double advance = 0;    // TATEKAE
    // Filled by the loads.
    QString projectName, vendorName, accountName, costItemName, taxClassName;
};

// What the slip loads select beside their key and its name, the names of
// the line's codes joined in, and its reader.
extern const QString kDetailSelect;
extern const QString kDetailJoins;
void ReadDetailFields(db::Recordset& rs, const LineFieldIndexes& at, DetailLine& line);

// A SEIK_HYO row as it is written; the hidden fields of a loaded line keep
// their Null.
struct LineRecord {
    int row = 0;  // grid row: GYONO = row + 1
    int vendor = 0;
    int payDay = 0;
    double project = 0;  // stored rounded to two decimals
    QString text;        // cut to NAIYO's bytes ...
    QVariant keptText;   // ... unless left as loaded: then this, as stored
    int account = 0;
    QVariant quantity, unit, unitPrice;
    double amount = 0;
    double tax = 0;
    QVariant costItem, advance, budgetClass;
    int taxClass = 0;
};

// Appends lines to SEIK_HYO through one append recordset.
class LineWriter {
public:
    LineWriter();
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    void append(const QDate& month, const LineRecord& line);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// What column 0 of a detailed slip names.
enum class LineCode { Project, Vendor };

// Appends the detailed lines whose code is above 0: GYONO = row + 1, the
// line's own vendor and pay day, the project rounded to two decimals, the
// text cut to its bytes and the unit trimmed, each unless left as loaded; a
// cost item of 0 takes defaultCostItem(line).
struct Appended {
    int count = 0;
    double total = 0;  // KINGAKU + Tax of the lines written
};
Appended AppendDetailLines(const QDate& month, const std::vector<DetailLine>& lines, LineCode code,
                           const std::function<int(const DetailLine&)>& defaultCostItem);

// What a slip save did with the slip's payment header.
enum class HeaderWrite { Replaced, Kept, Deleted };

// Removes a slip's lines; the number removed.
int DeleteSlipLines(const SlipKey& key);

// The stored rows a slip's save or delete replaces, read by its own
// condition: its lines and its payment header under both spellings of the
// pay day (shell/stored_sets.h), named "2024/05 業者№ 12 支払日 25 の伝票".
shell::StoredSet StoredSlip(const SlipKey& key);
// The same on the open database (inside a load's snapshot).
shell::RowsPrint SlipPrint(db::Database& database, const SlipKey& key);

// --- payment headers ---

struct PaymentHeader {
    double anzen = 0;    // 安全会
    double tatekae = 0;  // 立替金他
    double tegata = 0;   // 手形
    double kaihi2 = 0;   // 会費Ⅱ
    QDate settlement;    // 手形決済日, Null when invalid
    int method = 0;      // HOUHOU as stored (Null 0); written as 1 or 2
};

// The header of the key as stored, if any (of the two spellings, 99 first).
std::optional<PaymentHeader> ReadHeader(const SlipKey& key);
// Writes the key's one header (stored under either spelling before, or
// not): the later write wins.
void PutHeader(const SlipKey& key, const PaymentHeader& header);
// Writes the figures of the key's headers in place: their month and pay day
// stay as stored.
void UpdateHeader(const SlipKey& key, const PaymentHeader& header);
// The method of the key's header; a key without one gets a header without
// deductions.
void SetHeaderMethod(const SlipKey& key, int method);
void DeleteHeader(const SlipKey& key);

using PayKeys = std::set<std::pair<int, int>>;  // vendor, keyed pay day

// A header, without deductions and with the vendor's payment method, for
// every vendor and pay day of the month's lines (of every project) that has
// none. Returns how many it added.
int AddMissingPaymentHeaders(const QDate& month);
// Deletes the month's headers of those keys that no line of any project
// uses any more; every other header stays.
void PurgeOrphanHeaders(const QDate& month, const PayKeys& keys);

}  // namespace entry::slips
