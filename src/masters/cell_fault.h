// A refused cell of a grid screen: where the cursor goes and what the user
// is told. The grid masters' checks, the project lists' and the entry
// frame's line checks (and the stores behind them) all hand one back.
#pragma once

#include <QString>

namespace masters {

struct CellFault {
    int row = 0;
    int col = 0;
    QString messageId{};   // empty: the parameter is the message's text
    QString param{};
    int grid = 0;          // which of the screen's grids (0 its main grid)
};

}  // namespace masters
