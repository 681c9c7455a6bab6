/*
 * Sets up the customer class grid: a configuration naming the table, its code column and two cells
 * goes to the shared GridMaster, which supplies the screen's behaviour.
 */
#include "masters/customer_class_master.h"

#include "shell/menu.h"

namespace masters {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::Off;

GridMasterConfig customerClassConfig()
{
    GridMasterConfig c;
    c.caption = QStringLiteral("顧客分類ﾏｽﾀ保守");
    c.table = QStringLiteral("KBUN_MST");
    c.codeField = QStringLiteral("BUNCD");
    c.nameCaption = QStringLiteral("顧客分類");
    c.gridTwips = {3907, 280, 4185, 6340};
    // The closing pair of each column is a row step and a next column: 0, 1 goes on to the name,
    // 1, 0 to the code of the row below.
    c.columns = {
        {u"分類№"_qs, u"BUNCD"_qs, 80, 2, Off, CellKind::Number, OnEnter::Trim, 0, 1},
        {u"顧客分類"_qs, u"BUNNM"_qs, 180, 20, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 1, 0},
    };
    return c;
}

KJM0130::KJM0130(QWidget* parent) : GridMaster(customerClassConfig(), parent)
{
    setObjectName(QStringLiteral("KJM0130"));
    grid()->setObjectName(QStringLiteral("pfgBu"));
}

}  // namespace masters

using masters::KJM0130;
TAKUCHO_REGISTER_SCREEN(KJM0130);
