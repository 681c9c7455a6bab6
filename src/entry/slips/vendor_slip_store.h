// The database work of the invoice slip by vendor (KJI0001), without a
// window: loading a slip with its line names and its payment header, the
// check before a save, the save of lines and header in one transaction, and
// the slip delete. A slip is the lines of one month, vendor and pay day
// (invoice_lines.h). Codes and values always reach SQL bound; errors raise
// db::Error.
#pragma once

#include "entry/slips/invoice_lines.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace entry::slips {

// What a loaded line held that this screen does not show (set by the detailed
// slips and the cost-item screens); the save writes it back. Null stays Null.
struct StoredLine {
    QVariant quantity;     // Suryo
    QVariant unit;         // TANI, as stored (db::asStored)
    QVariant unitPrice;    // TANKA
    QVariant costItem;     // MITUCD
    QVariant advance;      // TATEKAE
    QVariant budgetClass;  // YOSANCD
    double amount = 0;     // KINGAKU as loaded
};

struct SlipLine {
    int row = 0;                       // grid row; saved as GYONO = row + 1
    double project = 0;                // KOJICD
    int account = 0;                   // ZAIMCD
    double amount = 0;                 // KINGAKU
    double tax = 0;                    // Tax
    QString remark;                    // NAIYO
    QVariant keptRemark;               // NAIYO as stored (db::asStored) while left as loaded
    int taxClass = 0;                  // KAZEI
    std::optional<StoredLine> stored;  // none for a typed line
    // Filled by the load.
    QString projectName, accountName, taxClassName;
};

using SlipHeader = PaymentHeader;

struct LoadedSlip {
    std::vector<SlipLine> lines;  // in line-number order
    std::optional<SlipHeader> header;
    shell::RowsPrint print;  // the stored rows as loaded (SlipPrint), read in the same snapshot
};

LoadedSlip LoadSlip(const SlipKey& key);

// Lines the save writes: those whose project code is above 0.
bool IsSavedLine(const SlipLine& line);
// KINGAKU + Tax over the saved lines.
double SlipTotal(const std::vector<SlipLine>& lines);

// The fields CheckSlip names in its faults.
inline constexpr FaultFields<4> kVendorSlipFaults{{"KOJICD", "ZAIMCD", "KINGAKU", "Tax"}};

// The check before a save, line by line in row order: project on file
// (MSG0060 工事№, at KOJICD), account on file (MSG0060 財務№, ZAIMCD), amount
// and tax not both 0 (MSG0050, KINGAKU), amount, tax and their sum held by
// the amount columns (MSG0030, KINGAKU or Tax).
std::optional<CellFault> CheckSlip(const std::vector<SlipLine>& lines);

// A slip without lines, or whose lines total 0, writes no header (it keeps
// the stored one, or drops it with the last line): the header typed must
// then be the stored one (or hold nothing where none is stored).
bool KeepsStoredHeader(const std::vector<SlipLine>& lines, const std::optional<SlipHeader>& stored,
                       const SlipHeader& typed);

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
