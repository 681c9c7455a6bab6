/*
 * Configures two grid master screens, one over BASY_MST and one over SIKA_MST. Each config
 * function fills a GridMasterConfig with the table, its code field, the grid's place and the
 * columns; the screen's constructor passes that to GridMaster and adds only object names. A change
 * to a column or table therefore belongs in the config function, not in the class.
 */
#include "evaluation/site_master.h"

#include "shell/menu.h"

namespace evaluation {

using masters::CellKind;
using masters::GridMasterConfig;
using masters::OnEnter;
using widgets::ImeMode::Hiragana;
using widgets::ImeMode::NoControl;
using widgets::ImeMode::Off;

GridMasterConfig siteConfig()
{
    GridMasterConfig c;
    c.caption = QStringLiteral("工事場所ﾏｽﾀ保守");
    c.table = QStringLiteral("BASY_MST");
    c.codeField = QStringLiteral("BASYOCD");
    c.nameCaption = QStringLiteral("工事場所");
    // Wider than its columns by the scroll bar, so the tick column is not cut.
    c.gridTwips = {3750, 280, 4500, 6340};
    // The tick marks the rows inserted since opening; it is never stored.
    c.insertMarkCol = 2;
    // insertMarkCol counts from zero and points at the third entry, the check box, which has no
    // field name. Moving or adding a column before it means changing that index too.
    c.columns = {
        {u"場所№"_qs, u"BASYOCD"_qs, 80, 5, Off, CellKind::Number, OnEnter::Trim, 0, 1},
        {u"工事場所"_qs, u"BASYONM"_qs, 180, 20, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 1, 0},
        {QString(), QString(), 20, 0, NoControl, CellKind::Text, OnEnter::AsTyped, 0, -1, widgets::ColStyle::CheckBox,
         false},
    };
    return c;
}

// No insertMarkCol is set here, so it keeps the default of GridMasterConfig; all three columns
// name a field.
GridMasterConfig qualificationConfig()
{
    GridMasterConfig c;
    c.caption = QStringLiteral("技術資格ﾏｽﾀ保守");
    c.table = QStringLiteral("SIKA_MST");
    c.codeField = QStringLiteral("SIKAKUCD");
    c.nameCaption = QStringLiteral("技術資格");
    c.gridTwips = {3500, 280, 5085, 6340};
    c.columns = {
        {u"資格№"_qs, u"SIKAKUCD"_qs, 70, 5, Off, CellKind::Number, OnEnter::Trim, 0, 1},
        {u"技術資格"_qs, u"SIKAKUNM"_qs, 180, 80, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 0, 2},
        {u"法区分"_qs, u"HOUKB"_qs, 63, 2, NoControl, CellKind::Number, OnEnter::Trim, 1, 0},
    };
    return c;
}

KSM0010::KSM0010(QWidget* parent) : GridMaster(siteConfig(), parent)
{
    // The base class is constructed first, so grid() can be used here. Both screens name their
    // grid pfgBu, so that name alone does not tell them apart.
    setObjectName(QStringLiteral("KSM0010"));
    grid()->setObjectName(QStringLiteral("pfgBu"));
}

KSM0020::KSM0020(QWidget* parent) : GridMaster(qualificationConfig(), parent)
{
    setObjectName(QStringLiteral("KSM0020"));
    grid()->setObjectName(QStringLiteral("pfgBu"));
}

}  // namespace evaluation

using evaluation::KSM0010;
using evaluation::KSM0020;
TAKUCHO_REGISTER_SCREEN(KSM0010);
TAKUCHO_REGISTER_SCREEN(KSM0020);
