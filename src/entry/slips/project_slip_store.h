// The database work of the invoice slips keyed by project (KJI0002 normal,
// KJI0011 detailed), without a window. Such a slip is the SEIK_HYO lines of
// one month and one project, of every vendor and pay day; its screens never
// edit a payment header, they only keep one for every month, vendor and pay
// day that has lines, and none for a key whose last line they removed.
// Headers are keyed as on the slip by vendor: 0 and 99 are one pay day.
// Codes and values always reach SQL bound; errors raise db::Error.
#pragma once

#include "entry/slips/invoice_lines.h"

#include <QDate>

#include <optional>
#include <vector>

namespace entry::slips {

struct ProjectKey {
    QDate month;         // any day of the slip's month
    double project = 0;  // KOJICD
};

// The slip's lines in line-number order, each with its vendor's short name
// (GYOSNM) and the names of its codes; with `print`, the fingerprint of its
// stored lines (as StoredProjectSlip reads it) in the same snapshot.
std::vector<DetailLine> LoadProjectLines(const ProjectKey& key, shell::RowsPrint* print = nullptr);

// The stored rows a save or delete of the slip replaces, read by its own
// condition: its lines, of every vendor (its headers follow the lines),
// named "2024/05 工事№ 101 の伝票".
shell::StoredSet StoredProjectSlip(const ProjectKey& key);

// What a normal line stores beside what the screen shows. A typed line
// (loaded none): quantity 1, unit price = amount, no unit, cost item,
// advance or budget class. A loaded line keeps its own, but an amount
// changed on the screen gives quantity 1 and unit price = amount, so the two
// never contradict each other.
void ApplyNormalLineFields(DetailLine& line, const std::optional<DetailLine>& loaded);

// The fields CheckNormalLines names in its faults.
inline constexpr FaultFields<4> kNormalLineFaults{{"GYOSCD", "ZAIMCD", "KINGAKU", "Tax"}};

// The normal slip's check, line by line in row order, of the lines whose
// vendor is above 0: vendor on file (MSG0060 業者№, at GYOSCD), account on
// file also when 0 (MSG0060 財務№, ZAIMCD), amount and tax not both 0
// (MSG0050, KINGAKU), amounts a double holds (MSG0030, KINGAKU or Tax).
std::optional<CellFault> CheckNormalLines(const std::vector<DetailLine>& lines);

// What a line's cost item 0 is saved as.
enum class CostItemDefault {
    None,    // stays 0 (the normal slip)
    Vendor,  // the line's own vendor's GYOS_MST.MITUCD (the detailed slip)
};

// Replaces the slip's lines (those with a vendor above 0, GYONO = row + 1)
// and, in the same transaction, adds the month's missing payment headers and
// deletes the headers of the replaced lines' keys that no line uses any
// more. On any failure nothing has changed.
void SaveProjectSlip(const ProjectKey& key, const std::vector<DetailLine>& lines, CostItemDefault costItems);

// Deletes the slip's lines and the headers of their keys that no line uses
// any more, in one transaction; every other header stays as it is.
void DeleteProjectSlip(const ProjectKey& key);

}  // namespace entry::slips
