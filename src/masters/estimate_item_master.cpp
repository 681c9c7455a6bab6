/*
 * Describes the estimate item grid and hands it to the shared GridMaster, which does the loading,
 * checking and saving. An item and its group share one row, so the group's name is typed again for
 * each item and nothing here keeps equal group numbers to one name.
 */
#include "masters/estimate_item_master.h"

#include "shell/menu.h"

namespace masters {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::Off;

GridMasterConfig estimateItemConfig()
{
    GridMasterConfig c;
    c.caption = QStringLiteral("見積科目ﾏｽﾀ保守");
    c.table = QStringLiteral("MITU_MST");
    c.codeField = QStringLiteral("MITUCD");
    c.nameCaption = QStringLiteral("見積科目名");
    c.gridTwips = {2415, 280, 7170, 6340};
    // Twelve left edges in twips, one for each function key, rising from left to right.
    c.buttonLefts = {60, 1005, 1965, 2910, 4005, 4965, 5910, 6855, 8010, 8955, 9915, 10860};
    c.gridErrorIsRequired = true;
    c.imeOffOnLeave = true;
    // The group's number is taken as typed: it is looked up nowhere.
    c.columns = {
        {u"見積科目№"_qs, u"MITUCD"_qs, 100, 4, Off, CellKind::Number, OnEnter::Trim, 0, 1},
        {u"見積科目名"_qs, u"MITUNM"_qs, 130, 16, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 0, 2},
        {u"大科目№"_qs, u"DAICD"_qs, 80, 2, Off, CellKind::Number, OnEnter::AsTyped, 0, 3},
        {u"大科目名"_qs, u"DAINM"_qs, 150, 18, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 1, 0},
    };
    return c;
}

KJM0070::KJM0070(QWidget* parent) : GridMaster(estimateItemConfig(), parent)
{
    setObjectName(QStringLiteral("KJM0070"));
    grid()->setObjectName(QStringLiteral("pfgMitu"));
}

}  // namespace masters

using masters::KJM0070;
TAKUCHO_REGISTER_SCREEN(KJM0070);
