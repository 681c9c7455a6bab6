/*
 * Describes the major account table to the shared grid screen as data, a two-field grid with a
 * mark column, and registers the screen that is built from it.
 */
#include "masters/major_account_master.h"

#include "shell/menu.h"

namespace masters {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::NoControl;
using widgets::ImeMode::Off;

GridMasterConfig majorAccountConfig()
{
    GridMasterConfig c;
    c.caption = QStringLiteral("財務大科目ﾏｽﾀ保守");
    c.table = QStringLiteral("ZDAI_MST");
    c.codeField = QStringLiteral("DAICD");
    c.nameCaption = QStringLiteral("財務大科目");
    c.gridTwips = {3907, 280, 4185, 6340};
    c.lowestCode = 0;
    c.codeCheckOnEnter = false;
    // Counted from 0, so 2 is the check box column below. It names no field, and this index must
    // follow if the columns are reordered.
    c.insertMarkCol = 2;
    c.columns = {
        {u"№"_qs, u"DAICD"_qs, 80, 2, Off, CellKind::Number, OnEnter::Trim, 0, 1},
        {u"財務大科目"_qs, u"DAINM"_qs, 180, 10, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 1, 0},
        {QString(), QString(), 20, 0, NoControl, CellKind::Text, OnEnter::AsTyped, 0, -1, widgets::ColStyle::CheckBox,
         false},
    };
    return c;
}

KJM0140::KJM0140(QWidget* parent) : GridMaster(majorAccountConfig(), parent)
{
    setObjectName(QStringLiteral("KJM0140"));
    grid()->setObjectName(QStringLiteral("pfgBu"));
}

}  // namespace masters

using masters::KJM0140;
TAKUCHO_REGISTER_SCREEN(KJM0140);
