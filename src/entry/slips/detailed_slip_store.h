// The database work of the detailed invoice slips, without a window: the
// line with every field of SEIK_HYO, the amount rule of quantity × unit
// price, the check before a save, and the slip by vendor in detailed form
// (KJI0010): its load in line order and its save of lines and payment
// header in one transaction. The slip key is the one of the normal slip by
// vendor (invoice_lines.h), so both screens see the same rows. Codes and
// values always reach SQL bound; errors raise db::Error.
#pragma once

#include "entry/slips/invoice_lines.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace entry::slips {

// Int(quantity × unit price + 0.51): 2.5 × 1001 gives 2503, 4 × 12.37 gives 49.
double DetailAmount(double quantity, double unitPrice);

// A cell's lookup: the trimmed name of the code's master row, or none when
// the code is not on file (a Null name reads as the empty text).
enum class NameOf { ProjectShort, VendorShort, Account, CostItem, TaxClass };
std::optional<QString> LookUpName(NameOf what, const QVariant& code);

// The fields CheckDetailLines names in its faults.
inline constexpr FaultFields<8> kDetailLineFaults{
    {"KOJICD", "GYOSCD", "ZAIMCD", "MITUCD", "YOSANCD", "KAZEI", "KINGAKU", "Tax"}};

// The check before a save, line by line in row order, of the lines whose
// code is above 0, each fault naming its SEIK_HYO field: the code on file
// (MSG0060 工事№ or 業者№, KOJICD or GYOSCD), account on file also when 0
// (MSG0060 財務№, ZAIMCD), cost item on file when above 0 (MSG0060 見積№,
// MITUCD), budget class 1 or 9 when above 0 (MSG0110 予算№, YOSANCD), tax
// class on file (MSG0060 課税区分, KAZEI), amount and tax not both 0
// (MSG0050, KINGAKU), and amounts a double holds (MSG0030, KINGAKU or Tax).
std::optional<CellFault> CheckDetailLines(const std::vector<DetailLine>& lines, LineCode code);

struct VendorDetailSlip {
    std::vector<DetailLine> lines;    // in line-number order; project name KOJINAME
    std::optional<int> headerMethod;  // HOUHOU of the payment header, when it has one
    shell::RowsPrint print;           // the stored rows as loaded (SlipPrint), read in the same snapshot
};

VendorDetailSlip LoadVendorDetail(const SlipKey& key);

// Replaces the slip's lines and keeps its header, in one transaction: with a
// total other than 0 an existing header gets the payment method (1 集金, 2
// 振込) and keeps its deductions and settlement date, a missing one is added
// without deductions; a total of 0 leaves the header as it is; the last lines
// removed delete the header too. A line's cost item 0 takes the vendor's
// MITUCD. On any failure nothing has changed.
HeaderWrite SaveVendorDetail(const SlipKey& key, const std::vector<DetailLine>& lines, int method);

}  // namespace entry::slips
