/*
 * Takes in and changes all deposits of one project, each row carrying its own processing month.
 * Entering the project number runs loadProject, which shows the project's name and contract
 * amount, fills the grid and hands the frame a print of the stored rows. A save replaces the
 * project's whole set of rows, so storedSet tells the frame what is stored for the project now,
 * where the month screen compares deposit by deposit. The check, the save and storedSet follow
 * loaded_ or the grid, not the number box.
 */
#include "entry/deposits/deposits_by_project.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
#include "platform/db/db.h"
#include "platform/text/format.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/tax.h"

#include <QCheckBox>
#include <QLabel>

namespace entry::deposits {

// The month is the only column written here; AddDepositColumns appends the others, so ProjectCol
// has to follow that order. The field names in faultColumns are those CheckProjectDeposits can
// refuse.
EntryLayout DepositsByProjectLayout()
{
    EntryLayout layout{
        .caption = QStringLiteral("入金伝票(工事別)入力"),
        .columns = {
            // A row moved to a month of another rate is taxed for it, however the cell is left.
            // A date typed whole reaches the rule, which refuses a day the month lacks
            // rather than taking the month of its first seven characters.
            {.caption = QStringLiteral("処理月   "), .width = 80, .bytes = 10, .rule = Rule::OnLeave,
             .next = ProjectCol::Kind},
        },
        .totalsLabelCol = ProjectCol::KindName,
        .totalsLabel = QStringLiteral("【 計 】"),
        .faultFields = kProjectDepositFaults.all(),
        .faultColumns = {{QStringLiteral("YMD"), ProjectCol::Month},
                         {QStringLiteral("NYUKB"), ProjectCol::Kind},
                         {QStringLiteral("KINGAKU"), ProjectCol::Amount},
                         {QStringLiteral("Tax"), ProjectCol::Tax},
                         {QStringLiteral("NYUYMD"), ProjectCol::Received}},
        .heightTwips = 8145,
        .gridTwips = {120, 1300, 11700, 5500},
        .barTopTwips = 7100,
    };
    AddDepositColumns(layout.columns, {.kind = 60, .kindFormat = QStringLiteral("#"), .kindName = 80, .tax = 95});
    return layout;
}

namespace {

// The first day stands for the month: 2024/05 becomes 20240501, the form voucherDate and retax
// work in.
int monthNumber(const QString& text) { return shell::VoucherDateNumber(monthOf(ParseMonthText(text)).first); }

}  // namespace

KJI0080::KJI0080()
    : DepositEntry(DepositsByProjectLayout(),
                   {ProjectCol::Month, true, ProjectCol::Kind, ProjectCol::KindName, ProjectCol::Amount,
                    ProjectCol::Tax, ProjectCol::Total, ProjectCol::Received})
{
    setObjectName(QStringLiteral("KJI0080"));
    widgets::AddControls(this,
                         {
                             {.member = &project_,
                              .objectName = "cnbKojiCD",
                              .format = QStringLiteral("######0.00"),
                              .twips = {240, 300, 1300, 375},
                              .max = 9999999.99,
                              .name = QStringLiteral("工事№")},
                             {.member = &projectName_, .objectName = "cfrKojiNM", .twips = {1600, 300, 5400, 375}},
                             {.member = &contractLabel_,
                              .objectName = "Label1",
                              .format = QStringLiteral("工事契約金"),
                              .twips = {240, 780, 1300, 375}},
                             {.member = &contract_, .objectName = "lblKINGAKU", .twips = {1600, 780, 2000, 375}},
                         });
    contract_->setCaptionAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widgets::placeTwips(taxIncluded_, 9600, 300, 1800, 375);
    setHeader({project_}, {{project_, projectName_, codes::ProjectList()}});
    setInputOrder({project_});
    setEnterCheck(project_, [this] { return loadProject(); });
    project_->setFocus();
}

bool KJI0080::loadProject()
{
    const double code = project_->value();
    if (!shell::RequireInput(code > 0, QStringLiteral("工事№")))
        return false;
    // A number that is not in the project master ends here, before loaded_ or the grid is touched.
    const std::optional<ProjectHead> project = ReadProject(code);
    if (!project) {
        shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, QStringLiteral("工事№"));
        return false;
    }
    // Both captions hang on the name: with a null name the contract amount is not written either.
    if (!project->fullName.isNull()) {
        projectName_->setCaption(db::NzText(project->fullName));
        contract_->setCaption(text::Format(project->contract, QStringLiteral("#,##0")));
    }
    // Set only once the project is found, so a refused number leaves the save on the project whose
    // rows are in the grid.
    loaded_ = code;
    shell::RowsPrint print;
    // The print is taken in the same snapshot as the rows, so it stands for exactly what the grid
    // shows.
    const std::vector<Deposit> rows = LoadProjectDeposits(code, &print);
    setLoadedPrint(print);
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
    const QString text = grid()->cellText(row, ProjectCol::Month);
    // Left otherwise, the cell stays as typed for the check at the save.
    const QDate month = ParseMonthText(text);
    // A blank cell and a text that is no month get different messages; both leave the cell as it
    // was typed.
    if (!month.isValid())
        return refuse(told, QString::fromLatin1(text.trimmed().isEmpty() ? "MSG0010" : "MSG0100"),
                      QStringLiteral("処理日"));
    // The cell is rewritten before retax runs because voucherDate reads the month out of the cell.
    // enteredText still gives the month the row had before, whose rate the old figures were taxed
    // at.
    grid()->setCellText(row, ProjectCol::Month, month.toString(QStringLiteral("yyyy/MM")));
    // A row moved to a month of another rate is taxed for its new month.
    retax(row, monthNumber(enteredText()));
    return true;
}

int KJI0080::voucherDate(int row) const { return monthNumber(grid()->cellText(row, ProjectCol::Month)); }

std::optional<CellFault> KJI0080::checkLines() { return CheckProjectDeposits(gridDeposits()); }

// The whole set is written from the grid, so a row cleared in the grid is a deposit deleted from
// the file.
void KJI0080::storeLines() { SaveProjectDeposits(loaded_, gridDeposits()); }

// Printed by the same condition the save deletes by, so it covers the very rows a save would
// replace.
std::optional<shell::StoredSet> KJI0080::storedSet() { return StoredProjectDeposits(loaded_); }

void KJI0080::resetHeader()
{
    // Zero is a number loadProject refuses, so nothing is loaded until a new one is typed.
    project_->setValue(0);
    project_->setFocus();
}

void KJI0080::headerEntered(widgets::ImBox*)
{
    // loadProject writes these again only for a project it finds; left alone, the last project's
    // name and amount would stand beside another number.
    projectName_->setCaption(QString());
    contract_->setCaption(QString());
}

}  // namespace entry::deposits

TAKUCHO_REGISTER_SCREEN_WITH(KJI0080, []() -> QWidget* { return new entry::deposits::KJI0080; });
