/*
 * Takes in and changes the deposits of one processing month, whatever their project. Entering the
 * month runs loadMonth, which keeps the deposits as read in loaded_ and their month in
 * monthLoaded_; the check and the save then take the rows back out of the grid. The save compares
 * them with loaded_ and writes only what differs. When it meets another computer's changes,
 * othersChanges has to fill met_ first, since overwriteOthersChanges and takeOthersChanges both
 * work from it.
 */
#include "entry/deposits/deposits_by_month.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
#include "platform/db/db.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/tax.h"
#include "shell/today.h"

#include <QCheckBox>

namespace entry::deposits {

using namespace Trait;

// Only the two leading columns are written here; AddDepositColumns appends the others, so MonthCol
// has to follow that order. A field the check can refuse needs its column in faultColumns: a
// refusal of KINGAKU is shown at the amount cell.
EntryLayout DepositsByMonthLayout()
{
    EntryLayout layout{
        .caption = QStringLiteral("入金伝票(処理日別)入力"),
        .columns = {
            // A project code of seven digits and two decimals, shown whole.
            {.caption = QStringLiteral("工事№"), .width = 70, .bytes = 10, .format = QStringLiteral("######0.00"),
             .searchKind = 1, .copiesAlso = MonthCol::ProjectName, .rule = Rule::OnEnter, .next = MonthCol::Kind,
             .nameCol = MonthCol::ProjectName,
             .lookup = {.master = &shell::master::Koji, .param = QStringLiteral("工事№"),
                        .name = shell::NameLength::Full},
             .picker = codes::ProjectList(), .widest = WidestValue({7}, QStringLiteral("######0.00"))},
            {.caption = QStringLiteral("工事名"), .width = 190, .traits = Label},
        },
        .totalsLabelCol = MonthCol::KindName,
        .totalsLabel = QStringLiteral("【 計 】"),
        .faultFields = kMonthDepositFaults.all(),
        .faultColumns = {{QStringLiteral("KOJICD"), MonthCol::Project},
                         {QStringLiteral("NYUKB"), MonthCol::Kind},
                         {QStringLiteral("KINGAKU"), MonthCol::Amount},
                         {QStringLiteral("Tax"), MonthCol::Tax},
                         {QStringLiteral("NYUYMD"), MonthCol::Received}},
    };
    AddDepositColumns(layout.columns, {.kind = 40, .kindFormat = QStringLiteral("0"), .kindName = 65, .tax = 70});
    return layout;
}

KJI0070::KJI0070()
    : DepositEntry(DepositsByMonthLayout(), {MonthCol::Project, false, MonthCol::Kind, MonthCol::KindName,
                                             MonthCol::Amount, MonthCol::Tax, MonthCol::Total, MonthCol::Received})
{
    setObjectName(QStringLiteral("KJI0070"));
    widgets::AddControls(this, {{.member = &month_,
                                 .objectName = "cdtYMD",
                                 .format = QStringLiteral("yyyy/mm"),
                                 .twips = {240, 300, 1300, 375},
                                 .name = QStringLiteral("処理月")}});
    widgets::placeTwips(taxIncluded_, 9600, 300, 1800, 375);
    setHeader({month_});
    setInputOrder({month_});
    setEnterCheck(month_, [this] { return loadMonth(); });
    month_->setValue(shell::Today());
    month_->setFocus();
}

bool KJI0070::loadMonth()
{
    if (!month_->value().isValid())
        return false;
    // The month is kept beside the rows because the header box can change afterwards: the save
    // goes to the month these rows were read for.
    loaded_ = LoadMonthDeposits(month_->value());
    monthLoaded_ = month_->value();
    std::vector<Deposit> rows;
    rows.reserve(loaded_.size());
    for (const StoredDeposit& s : loaded_)
        rows.push_back(s.shown);
    showRows(rows);
    beginEditing(int(rows.size()));
    return true;
}

void KJI0070::showRows(const std::vector<Deposit>& rows)
{
    widgets::Grid* g = grid();
    widgets::Grid::Batch batch(g);
    // The rows are written at d.row, so the grid needs its full number of lines first.
    growTo(int(rows.size()));
    for (const Deposit& d : rows) {
        g->setCellText(d.row, MonthCol::Project, NumberText(d.project));
        g->setCellText(d.row, MonthCol::ProjectName, d.projectName);
        fillRow(d.row, d);
    }
}

std::vector<Deposit> KJI0070::gridRows() const
{
    // The name is added so that a row put back by takeOthersChanges still shows it.
    std::vector<Deposit> rows = gridDeposits();
    for (Deposit& d : rows)
        d.projectName = grid()->cellText(d.row, MonthCol::ProjectName);
    return rows;
}

shell::OthersChanges KJI0070::othersChanges()
{
    met_ = MeetOthersDeposits(monthLoaded_, loaded_, gridRows());
    return met_.changes;
}

void KJI0070::overwriteOthersChanges() { OverwriteOthersDeposits(met_, loaded_); }

void KJI0070::takeOthersChanges()
{
    // The grid is read before refillLines rewrites it. TakeOthersDeposits also replaces loaded_,
    // so the rows it returns have to be shown at once: their `stored` values count in the new
    // list. `named` is -1 when no contested deposit has a row left.
    int named = -1;
    const std::vector<Deposit> rows = TakeOthersDeposits(met_, loaded_, gridRows(), &named);
    refillLines(
        [&] {
            showRows(rows);
            return int(rows.size());
        },
        named);
}

bool KJI0070::keyRule(int row, bool told)
{
    // Zero and negative codes are refused before the master is asked; IsMonthRow draws the same
    // limit.
    if (!(cell(row, MonthCol::Project) > 0))
        return refuse(told, QStringLiteral("MSG0010"), QStringLiteral("工事№"));
    return lookUp(row, MonthCol::Project, told);
}

// One rate serves the whole grid: the header's month decides, so the row is not looked at.
int KJI0070::voucherDate(int) const { return shell::VoucherDateNumber(month_->value()); }

std::optional<CellFault> KJI0070::checkLines() { return CheckMonthDeposits(gridDeposits()); }

void KJI0070::storeLines() { SaveMonthDeposits(monthLoaded_, loaded_, gridDeposits()); }

void KJI0070::resetHeader()
{
    month_->setValue(shell::Today());
    month_->setFocus();
}

}  // namespace entry::deposits

TAKUCHO_REGISTER_SCREEN_WITH(KJI0070, []() -> QWidget* { return new entry::deposits::KJI0070; });
