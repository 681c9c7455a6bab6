#include "entry/deposits/deposits_by_project.h"

#include "entry/entry_values.h"
#include "platform/db/db.h"
#include "platform/text/format.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/tax.h"

#include <QCheckBox>
#include <QLabel>

namespace entry::deposits {

EntryLayout DepositsByProjectLayout()
{
    EntryLayout layout{
        .caption = QStringLiteral("入金伝票(工事別)入力"),
        .columns = {
            // A row moved to a month of another rate is taxed for it, however the cell is left.
            {.caption = QStringLiteral("処理月   "), .width = 80, .bytes = 7, .rule = Rule::OnLeave,
             .next = ProjectCol::Kind},
        },
        .totalsLabelCol = ProjectCol::KindName,
        .totalsLabel = QStringLiteral("【 計 】"),
        .heightTwips = 8145,
        .gridTwips = {120, 1300, 11700, 5500},
        .barTopTwips = 7100,
    };
    AddDepositColumns(layout.columns, {.kind = 60, .kindFormat = QStringLiteral("#"), .kindName = 80, .tax = 95});
    return layout;
}

namespace {

int monthNumber(const QString& text) { return shell::VoucherDateNumber(monthOf(ParseDateText(text)).first); }

}  // namespace

KJI0080::KJI0080()
    : DepositEntry(DepositsByProjectLayout(), {ProjectCol::Month, true, ProjectCol::Kind, ProjectCol::KindName,
                                               ProjectCol::Amount, ProjectCol::Tax, ProjectCol::Total,
                                               ProjectCol::Received})
{
    setObjectName(QStringLiteral("KJI0080"));
    cnbKojiCD = new widgets::ImNumber(this);
    cnbKojiCD->setObjectName(QStringLiteral("cnbKojiCD"));
    cnbKojiCD->setRange(0, 9999999.99);
    cnbKojiCD->setFormat(QStringLiteral("######0.00"));
    widgets::placeTwips(cnbKojiCD, 240, 300, 1300, 375);
    cfrKojiNM = new widgets::ImFrame3D(this);
    cfrKojiNM->setObjectName(QStringLiteral("cfrKojiNM"));
    widgets::placeTwips(cfrKojiNM, 1600, 300, 5400, 375);
    Label1 = new QLabel(QStringLiteral("工事契約金"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    widgets::placeTwips(Label1, 240, 780, 1300, 375);
    lblKINGAKU = new widgets::ImFrame3D(this);
    lblKINGAKU->setObjectName(QStringLiteral("lblKINGAKU"));
    lblKINGAKU->setCaptionAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widgets::placeTwips(lblKINGAKU, 1600, 780, 2000, 375);
    widgets::placeTwips(chkZeiKbn, 9600, 300, 1800, 375);
    setHeader({cnbKojiCD}, {cnbKojiCD});
    setInputOrder({cnbKojiCD});
    setEnterCheck(cnbKojiCD, [this] { return loadProject(); });
    cnbKojiCD->setFocus();
}

bool KJI0080::loadProject()
{
    const double code = cnbKojiCD->value();
    if (!shell::RequireInput(code > 0, QStringLiteral("工事№")))
        return false;
    const std::optional<ProjectHead> project = ReadProject(code);
    if (!project) {
        shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, QStringLiteral("工事№"));
        return false;
    }
    if (!project->fullName.isNull()) {
        cfrKojiNM->setCaption(db::NzText(project->fullName));
        lblKINGAKU->setCaption(text::Format(project->contract, QStringLiteral("#,##0")));
    }
    project_ = code;
    const std::vector<Deposit> rows = LoadProjectDeposits(code);
    widgets::Grid* g = grid();
    {
        widgets::Grid::Batch batch(g);
        growTo(int(rows.size()));
        for (const Deposit& d : rows) {
            g->setCellText(d.row, ProjectCol::Month, d.monthText);
            fillRow(d.row, d);
        }
    }
    beginEditing(int(rows.size()));
    return true;
}

bool KJI0080::keyRule(int row, bool told)
{
    widgets::Grid* g = grid();
    const QString text = g->cellText(row, ProjectCol::Month);
    if (!ParseDateText(text).isValid()) {
        // Left otherwise, the cell stays as typed for the check at the save.
        if (told)
            shell::RefuseCell(g, QString::fromLatin1(text.trimmed().isEmpty() ? "MSG0010" : "MSG0100"),
                              QStringLiteral("処理日"));
        return false;
    }
    // A row moved to a month of another rate is taxed for its new month.
    retax(row, monthNumber(enteredText()));
    return true;
}

int KJI0080::voucherDate(int row) const { return monthNumber(grid()->cellText(row, ProjectCol::Month)); }

std::optional<CellFault> KJI0080::checkRows(const std::vector<Deposit>& rows) const
{
    return CheckProjectDeposits(rows);
}

void KJI0080::storeLines() { SaveProjectDeposits(project_, gridDeposits()); }

void KJI0080::resetHeader()
{
    cnbKojiCD->setValue(0);
    cnbKojiCD->setFocus();
}

void KJI0080::headerEntered(widgets::ImBox*)
{
    cfrKojiNM->setCaption(QString());
    lblKINGAKU->setCaption(QString());
}

void KJI0080::search()
{
    const int kind = searchKind();
    if (kind == 1) {
        setSuppressKeyUp(true);
        shell::ShowPicker(shell::BoxPickerTarget(cnbKojiCD, cfrKojiNM), shell::FillKojiListByYear(0),
                          QStringLiteral("工事検索"));
    } else if (kind == 2) {
        setSuppressKeyUp(true);
        shell::ShowPicker(shell::GridPickerTarget(grid(), currentRow(), ProjectCol::Kind, ProjectCol::KindName),
                          shell::FillPayMethodChoice(), QStringLiteral("入金区分検索"));
    }
}

}  // namespace entry::deposits

TAKUCHO_REGISTER_SCREEN_WITH(KJI0080, []() -> QWidget* { return new entry::deposits::KJI0080; });
