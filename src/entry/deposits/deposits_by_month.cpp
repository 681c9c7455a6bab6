#include "entry/deposits/deposits_by_month.h"

#include "entry/entry_values.h"
#include "platform/db/db.h"
#include "platform/widgets/units.h"
#include "platform/widgets/inputbox.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "shell/tax.h"
#include "shell/today.h"

#include <QCheckBox>

namespace entry::deposits {

using namespace Trait;

namespace {

// Hidden: marks a row loaded from the database.
constexpr int LoadedCol = MonthCol::Count;

}  // namespace

EntryLayout DepositsByMonthLayout()
{
    EntryLayout layout{
        .caption = QStringLiteral("入金伝票(処理日別)入力"),
        .columns = {
            {.caption = QStringLiteral("工事№"), .width = 70, .bytes = 10, .format = QStringLiteral("######0.00"),
             .searchKind = 1, .copiesAlso = MonthCol::ProjectName, .rule = Rule::OnEnter, .next = MonthCol::Kind},
            {.caption = QStringLiteral("工事名"), .width = 190, .traits = Label},
        },
        .totalsLabelCol = MonthCol::KindName,
        .totalsLabel = QStringLiteral("【 計 】"),
    };
    AddDepositColumns(layout.columns, {.kind = 40, .kindFormat = QStringLiteral("0"), .kindName = 65, .tax = 70});
    layout.columns.push_back({.width = 0, .traits = Label | NoCopy});
    return layout;
}

KJI0070::KJI0070()
    : DepositEntry(DepositsByMonthLayout(), {MonthCol::Project, false, MonthCol::Kind, MonthCol::KindName,
                                             MonthCol::Amount, MonthCol::Tax, MonthCol::Total, MonthCol::Received,
                                             LoadedCol})
{
    setObjectName(QStringLiteral("KJI0070"));
    cdtYMD = new widgets::ImDate(this);
    cdtYMD->setObjectName(QStringLiteral("cdtYMD"));
    cdtYMD->setFormat(QStringLiteral("yyyy/mm"));
    widgets::placeTwips(cdtYMD, 240, 300, 1300, 375);
    widgets::placeTwips(chkZeiKbn, 9600, 300, 1800, 375);
    setHeader({cdtYMD});
    setInputOrder({cdtYMD});
    setEnterCheck(cdtYMD, [this] { return loadMonth(); });
    cdtYMD->setValue(shell::Today());
    cdtYMD->setFocus();
}

bool KJI0070::loadMonth()
{
    if (!cdtYMD->value().isValid())
        return false;
    const std::vector<Deposit> rows = LoadMonthDeposits(cdtYMD->value());
    widgets::Grid* g = grid();
    {
        widgets::Grid::Batch batch(g);
        growTo(int(rows.size()));
        for (const Deposit& d : rows) {
            g->setCellText(d.row, MonthCol::Project, NumberText(d.project));
            g->setCellText(d.row, MonthCol::ProjectName, d.projectName);
            fillRow(d.row, d);
        }
    }
    beginEditing(int(rows.size()));
    return true;
}

bool KJI0070::keyRule(int row, bool)
{
    widgets::Grid* g = grid();
    const double code = cell(row, MonthCol::Project);
    if (!(code > 0)) {
        shell::RefuseCell(g, QStringLiteral("MSG0010"), QStringLiteral("工事№"));
        return false;
    }
    const std::optional<ProjectHead> project = ReadProject(code);
    if (!project) {
        g->setCellText(row, MonthCol::ProjectName, QString());
        shell::RefuseCell(g, QStringLiteral("MSG0060"), QStringLiteral("工事№"));
        return false;
    }
    g->setCellText(row, MonthCol::ProjectName, db::NzText(project->fullName));
    return true;
}

int KJI0070::voucherDate(int) const { return shell::VoucherDateNumber(cdtYMD->value()); }

std::optional<CellFault> KJI0070::checkRows(const std::vector<Deposit>& rows) const
{
    return CheckMonthDeposits(rows);
}

void KJI0070::storeLines() { SaveMonthDeposits(cdtYMD->value(), gridDeposits()); }

void KJI0070::resetHeader()
{
    cdtYMD->setValue(shell::Today());
    cdtYMD->setFocus();
}

void KJI0070::search()
{
    const int kind = searchKind();
    if (kind != 1 && kind != 2)
        return;
    setSuppressKeyUp(true);
    if (kind == 1)
        shell::ShowPicker(shell::GridPickerTarget(grid(), currentRow(), MonthCol::Project, MonthCol::ProjectName),
                          shell::FillKojiListByYear(0), QStringLiteral("工事検索"));
    else
        shell::ShowPicker(shell::GridPickerTarget(grid(), currentRow(), MonthCol::Kind, MonthCol::KindName),
                          shell::FillPayMethodChoice(), QStringLiteral("入金区分検索"));
}

}  // namespace entry::deposits

TAKUCHO_REGISTER_SCREEN_WITH(KJI0070, []() -> QWidget* { return new entry::deposits::KJI0070; });
