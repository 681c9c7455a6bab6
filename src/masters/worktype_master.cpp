/*
 * Describes the work type table BUME_MST to the general grid screen: the configuration names the
 * table and its four columns, the GridMaster constructor receives it, and enterCell() adds the one
 * rule of this screen's own.
 */
#include "masters/worktype_master.h"

#include "platform/text/bytetext.h"
#include "shell/menu.h"

namespace masters {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::NoControl;
using widgets::ImeMode::Off;

GridMasterConfig workTypeConfig()
{
    GridMasterConfig c;
    c.caption = QStringLiteral("工種ﾏｽﾀ保守");
    c.table = QStringLiteral("BUME_MST");
    c.codeField = QStringLiteral("BUCD");
    c.nameCaption = QStringLiteral("工種");
    c.gridTwips = {1680, 240, 7215, 6345};
    c.columns = {
        {u"工C"_qs, u"BUCD"_qs, 80, 2, Off, CellKind::Number, OnEnter::Trim, 0, 1},
        {u"工種"_qs, u"BUNM"_qs, 180, 10, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 0, 2},
        {u"略名"_qs, u"Ryaku"_qs, 100, 1, NoControl, CellKind::Text, OnEnter::TrimAndCut, 0, 3},
        {u"国ｺｰﾄﾞ"_qs, u"SYUCD"_qs, 100, 5, NoControl, CellKind::Number, OnEnter::Trim, 1, 0},
    };
    // Set by position: a column inserted before 国ｺｰﾄﾞ would move the flag to the wrong one.
    c.columns[3].nullShowsEmpty = true;
    return c;
}

KJM0050::KJM0050(QWidget* parent) : GridMaster(workTypeConfig(), parent)
{
    setObjectName(QStringLiteral("KJM0050"));
    grid()->setObjectName(QStringLiteral("pfgBu"));
}

// Columns count from 0, so 1 is the name and 2 the abbreviation; one already entered is kept.
bool KJM0050::enterCell(int row, int col)
{
    // A new work type's abbreviation defaults to the start of its name.
    if (col == 1 && grid()->cellText(row, 2).isEmpty())
        grid()->setCellText(row, 2, text::TruncateBytes(grid()->cellText(row, 1), 2));
    return true;
}

}  // namespace masters

using masters::KJM0050;
TAKUCHO_REGISTER_SCREEN(KJM0050);
