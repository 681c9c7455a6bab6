/*
 * Lets the clerk enter one processing month's deposits over many projects. Enter on the month box
 * runs the load, which fills the grid through the shared deposit screen and opens it for editing;
 * an invalid month stops there. A project code is looked up when its cell is entered, and the rows
 * pass the store's month checks before a save. The month box also gives every row its voucher
 * date, so the rows carry none of their own.
 */
#include "entry/deposits/kji0070.h"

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
using widgets::ImeMode::Off;

const EntryLayout& kji0070Layout()
{
    // The entries stand in MonthCol order, because cells are addressed by those indexes. The
    // search numbers 1 (工事№) and 2 (入区) are the ones search() tests. Built on the first call and
    // kept, so the returned reference stays valid.
    static const EntryLayout layout{
        .caption = QStringLiteral("入金伝票(処理日別)入力"),
        .columns = {
            {QStringLiteral("工事№"), 70, 10, QStringLiteral("######0.00"), Off, 1, 0, MonthCol::ProjectName},
            {QStringLiteral("工事名"), 190, 0, {}, Off, 0, Label},
            {QStringLiteral("入区"), 40, 1, QStringLiteral("0"), Off, 2, 0, MonthCol::KindName},
            {QStringLiteral("入金区分"), 65, 0, {}, Off, 0, Label},
            {QStringLiteral("入金額"), 95, 11, QStringLiteral("0"), Off, 0, Zero | Total | Number},
            {QStringLiteral("消費税"), 70, 10, QStringLiteral("0"), Off, 0, Zero | Total | Number},
            {QStringLiteral("入金総額"), 95, 0, QStringLiteral("0"), Off, 0, Label | Zero | Total | Number},
            {QStringLiteral("入金日   "), 100, 10, {}, Off, 0, 0},
        },
        .totalsLabelCol = MonthCol::KindName,
        .totalsLabel = QStringLiteral("【 計 】"),
    };
    return layout;
}

KJI0070::KJI0070()
    : DepositEntry(kji0070Layout(), {MonthCol::Project, false, MonthCol::Kind, MonthCol::KindName, MonthCol::Amount,
                                     MonthCol::Tax, MonthCol::Total, MonthCol::Received})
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
        // The inner block ends the batch before beginEditing runs. The grid is grown first, since
        // each deposit is written at its own d.row.
        widgets::Grid::Batch batch(g);
        growTo(int(rows.size()));
        for (const Deposit& d : rows) {
            g->setCellText(d.row, MonthCol::Project, NumberText(d.project));
            g->setCellText(d.row, MonthCol::ProjectName, d.projectName);
            fillRow(d.row, d);
        }
    }
    // A month without deposits gets here too, with 0 rows, and still opens for entry.
    beginEditing(int(rows.size()));
    return true;
}

bool KJI0070::enterKey(int row)
{
    widgets::Grid* g = grid();
    const double code = cell(row, MonthCol::Project);
    // Written as a negated test so that 0, a negative code and NaN are all refused.
    if (!(code > 0)) {
        shell::RefuseCell(g, QStringLiteral("MSG0010"), QStringLiteral("工事№"));
        return false;
    }
    const std::optional<ProjectHead> project = ReadProject(code);
    if (!project) {
        // Clears the name left by an earlier code, which would otherwise stand beside a code that
        // is not on file.
        g->setCellText(row, MonthCol::ProjectName, QString());
        shell::RefuseCell(g, QStringLiteral("MSG0060"), QStringLiteral("工事№"));
        return false;
    }
    g->setCellText(row, MonthCol::ProjectName, db::NzText(project->fullName));
    return true;
}

// The row is ignored: the deposits of this screen share the header's month.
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
    // Columns without a picker here end before key-up suppression is switched on.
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
