// A refused cell of a grid screen: where the cursor goes and what the user
// is told. The grid masters' checks, the project lists' and the entry
// frame's line checks all hand one back; a store behind an entry screen
// names the field at fault instead of a column (entry::FieldFault), which
// the screen's layout maps (faultColumns).
#pragma once

#include <QString>

namespace masters {

struct CellFault {
    int row = 0;
    int col = 0;
    QString messageId{};  // empty: the parameter is the message's text
    QString param{};
    int grid = 0;  // which of the screen's grids (0 its main grid)
    // The stored field at fault (its table's column, "KINGAKU"), where a
    // store's check names it: the screen shows it at the field's column.
    QString field{};
};

}  // namespace masters
