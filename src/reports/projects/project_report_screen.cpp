/*
 * Shows a small grid of project codes, checks them as they are typed and again before output, then
 * hands them to runProjectReport. Typing goes through gridKey, which looks up the name and holds
 * the cell on an unknown or repeated code. cellFocus records the row that search later fills from
 * the picker. These paths share suppressKeyUp_: while raised it makes the keyUp handler swallow
 * one key-up, and inside gridKey it also marks a failed check.
 */
#include "reports/projects/project_report_screen.h"

#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/shared.h"
#include "shell/settings.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace reports::projects {

namespace {

constexpr int kRows = 10;

// The short name of a project on file; none when it is not.
std::optional<QString> projectShortName(double code)
{
    // Only an empty result means an unknown project. A row whose KOJINM is null still returns a
    // value, so callers test the optional and not the text.
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT KOJINM FROM KOJI_MST WHERE KOJICD = ?"), db::ReadOnly,
                         {code});
    if (rs.Eof())
        return std::nullopt;
    return db::NzText(rs.value(0));
}

}  // namespace

// The report is kept by reference and must outlive the screen. The KJP classes pass function-local
// statics, which do.
ProjectReportScreen::ProjectReportScreen(const ProjectReport& report, QWidget* parent)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent), report_(report)
{
    setObjectName(QString::fromLatin1(report.code));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(report.caption);
    const QFont mincho = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25);

    lblMessage = new QLabel(QStringLiteral("出力対象工事を指定してください。  （最大１０件まで）"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setFont(mincho);
    widgets::placeTwips(lblMessage, 360, 240, 6000, 375);

    pfgKoji = new widgets::Grid(this);
    pfgKoji->setObjectName(QStringLiteral("pfgKoji"));
    widgets::placeTwips(pfgKoji, 360, 720, 6200, 3360);
    pfgKoji->setCols(2);
    pfgKoji->setExitMode(2);
    pfgKoji->setExitAtMaxLength(true);
    pfgKoji->setColWidth(widgets::Grid::RowHeaderCol, 20);
    pfgKoji->setCellText(widgets::Grid::HeaderRow, 0, QStringLiteral("工事№"));
    pfgKoji->setColWidth(0, 100);
    pfgKoji->setColStyle(0, widgets::ColStyle::Text);
    pfgKoji->setColFormatString(0, QStringLiteral("######0.00"));
    pfgKoji->setColMaxLength(0, 10);
    pfgKoji->setColIMEMode(0, widgets::ImeMode::Off);
    pfgKoji->setCellText(widgets::Grid::HeaderRow, 1, QStringLiteral("工事名"));
    pfgKoji->setColWidth(1, 270);
    pfgKoji->setColStyle(1, widgets::ColStyle::Label);
    shell::ConnectGridError(pfgKoji, shell::GridErrorParam::Source);
    connect(pfgKoji, &widgets::Grid::cellGotFocus, this, &ProjectReportScreen::cellFocus);
    connect(pfgKoji, &widgets::Grid::cellClick, this, &ProjectReportScreen::cellFocus);
    connect(pfgKoji, &widgets::Grid::cellLostFocus, this,
            [this](int, int col) { pfgKoji->setColIMEMode(col, widgets::ImeMode::Off); });
    connect(pfgKoji, &widgets::Grid::keyDown, this, &ProjectReportScreen::gridKey);
    // Swallows a single key-up and lowers the flag, so the one after it passes again.
    connect(pfgKoji, &widgets::Grid::keyUp, this, [this](widgets::KeyArgs* key) {
        if (suppressKeyUp_) {
            key->swallow();
            suppressKeyUp_ = false;
        }
    });

    CmdPrev = new QPushButton(widgets::wrappedCaption(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ    ( &V ) ")), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    CmdPrev->setAutoDefault(false);
    connect(CmdPrev, &QPushButton::clicked, this, [this] { OutputReport(true); });
    setFunctionKey(7, QStringLiteral("  印刷     ( &P ) "), [this] { OutputReport(false); });
    setFunctionKey(9, QStringLiteral("  検索     ( &S ) "), [this] { search(); });
    setFunctionKey(12, QStringLiteral("  終了     ( &E )"), [this] { close(); });
    CmdF7 = cmdF(7);
    CmdF9 = cmdF(9);
    CmdF12 = cmdF(12);
    functionKeyBar()->hide();
    // The lefts step by 1560 twips, a 1440 wide button and a gap of 120: 360 + 1560 = 1920.
    const struct {
        QPushButton* button;
        int left;
    } buttons[] = {{CmdPrev, 360}, {CmdF7, 1920}, {CmdF9, 3480}, {CmdF12, 5040}};
    for (const auto& b : buttons) {
        b.button->setParent(this);
        b.button->setFont(mincho);
        b.button->setEnabled(true);
        b.button->setText(widgets::wrappedCaption(b.button->text()));
        widgets::placeTwips(b.button, b.left, 4320, 1440, 735);
        // setParent hides a widget even if it was visible before, so each button has to be shown
        // again after the move.
        b.button->show();
    }

    setSizeTwips(7000, 5700);
    setFixedSize(size());
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    resetSelection();
    // Set after resetSelection, whose setFocus can run cellFocus and lower the flag.
    suppressKeyUp_ = true;
}

void ProjectReportScreen::resetSelection()
{
    {
        // The inner block ends the batch before the grid takes the focus. Rows count from 0 but
        // are labelled from 1, so row 9 shows 10.
        widgets::Grid::Batch batch(pfgKoji);
        widgets::ClearGrid(pfgKoji);
        widgets::AddStripedRows(pfgKoji, kRows);
        for (int r = 0; r < kRows; ++r)
            pfgKoji->setCellText(r, widgets::Grid::RowHeaderCol, QString::number(r + 1));
    }
    pfgKoji->setFocus();
}

std::vector<double> ProjectReportScreen::selectedCodes() const
{
    // Blank rows stay in the list, so an index is also a grid row; ValidateProjects relies on this
    // when it calls focusCell. Codes 12, blank and 7 in the first rows give 12, 0, 7 and seven
    // more zeros.
    std::vector<double> codes;
    for (int r = 0; r < pfgKoji->items(); ++r)
        codes.push_back(pfgKoji->cellValue(r, 0));
    return codes;
}

void ProjectReportScreen::cellFocus(int row, int col)
{
    currentRow_ = row;
    currentCol_ = col;
    suppressKeyUp_ = false;
    // Takes back the exit column that gridKey sets after an accepted Enter.
    pfgKoji->setColExitCol(col, -1);
    if (col == 0) {
        pfgKoji->setColIMEMode(0, widgets::ImeMode::Off);
        CmdF9->setEnabled(true);
        // Stays 1 once the code column has been entered; until then search returns without opening
        // the picker.
        searchKind_ = 1;
    }
}

// Checks a code when Enter or Tab is pressed in its cell; other keys and the name column pass
// untouched. A failed check holds the cell, a good one moves to the next row.
void ProjectReportScreen::gridKey(widgets::KeyArgs* key)
{
    const bool tab = key->keyCode == widgets::Key::Tab;
    if ((key->keyCode != widgets::Key::Return && !tab) || pfgKoji->col() != 0)
        return;
    const int row = pfgKoji->row();
    suppressKeyUp_ = false;   // this Enter's checks decide afresh
    // The trimmed text has to be in the cell before cellValue reads the code from it.
    pfgKoji->setCellText(row, 0, pfgKoji->text().trimmed());
    const double code = pfgKoji->cellValue(row, 0);
    // A blank or zero code is accepted and clears the name as well, which is how a row is emptied.
    if (code == 0) {
        pfgKoji->setCellText(row, 0, QString());
        pfgKoji->setCellText(row, 1, QString());
    } else {
        if (const std::optional<QString> name = projectShortName(code)) {
            pfgKoji->setCellText(row, 1, *name);
            suppressKeyUp_ = false;
        } else {
            pfgKoji->raiseError(QStringLiteral("MSG0060"), QStringLiteral("工事№"));
            suppressKeyUp_ = true;
        }
        // Runs after a failed lookup too, so an unknown code entered twice raises both errors. The
        // row itself is left out, or every code would match itself.
        for (int r = 0; r < pfgKoji->items(); ++r)
            if (r != row && pfgKoji->cellValue(r, 0) == code) {
                pfgKoji->raiseError(QStringLiteral("MSG0130"), QStringLiteral("工事№"));
                suppressKeyUp_ = true;
            }
    }
    // Tab is swallowed here so that it cannot carry the focus out of the held cell.
    if (suppressKeyUp_) {
        if (tab)
            key->swallow();
        pfgKoji->holdCell();
        return;
    }
    if (tab) {
        // Tab goes on as Enter does: to the code cell of the next row.
        key->swallow();
        // On the last row Tab goes nowhere: 9 + 1 is not below 10.
        if (row + 1 < pfgKoji->items())
            pfgKoji->selectCell(row + 1, 0);
        return;
    }
    // Enter is not swallowed; these settings let the grid make the move itself.
    pfgKoji->setColExitRow(0, 1);
    pfgKoji->setColExitCol(0, 0);
}

void ProjectReportScreen::focusCell(int row)
{
    pfgKoji->setFocus();
    pfgKoji->selectCell(row, 0);
    pfgKoji->visibleCell(row, 0);
    // Raised last, since selecting the cell can run cellFocus, which lowers it.
    suppressKeyUp_ = true;
}

// Repeats gridKey's checks at output time, because a cell left with the mouse has not been through
// them. An unknown code ends the check at once, while a duplicate lets it go on: codes 5, 8, 5
// report rows 0 and 2 and leave the focus on row 2. Rows at 0 or less are skipped, so an empty
// grid passes.
bool ProjectReportScreen::ValidateProjects()
{
    const std::vector<double> codes = selectedCodes();
    bool duplicate = false;
    for (int r = 0; r < int(codes.size()); ++r) {
        if (!(codes[size_t(r)] > 0))
            continue;
        if (!projectShortName(codes[size_t(r)])) {
            shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, QStringLiteral("工事№"));
            focusCell(r);
            return false;
        }
        for (int o = 0; o < int(codes.size()); ++o)
            if (o != r && codes[size_t(o)] == codes[size_t(r)]) {
                shell::ShowMessage(QStringLiteral("MSG0130"), shell::MsgOk, QStringLiteral("工事№"));
                focusCell(r);
                duplicate = true;
                break;
            }
    }
    return !duplicate;
}

void ProjectReportScreen::OutputReport(bool preview)
{
    if (!ValidateProjects())
        return;
    const shell::ReportOutcome outcome = runProjectReport(report_, selectedCodes(), preview);
    // These two outcomes keep the codes; the others empty the grid for the next run.
    if (outcome == shell::ReportOutcome::Declined || outcome == shell::ReportOutcome::Failed) {
        // The selection stays for another try.
        pfgKoji->setFocus();
        return;
    }
    resetSelection();
}

void ProjectReportScreen::search()
{
    if (searchKind_ != 1)
        return;
    // Raised before the picker opens, so that the first key-up to reach the grid afterwards is
    // swallowed unless cellFocus has lowered the flag by then.
    suppressKeyUp_ = true;
    shell::ShowPicker(shell::GridPickerTarget(pfgKoji, currentRow_, 0, 1), shell::FillKojiListByYear(0),
                      QStringLiteral("工事検索"));
}

}  // namespace reports::projects

// Each factory returns a new screen without a parent; WA_DeleteOnClose frees it when it is closed.
TAKUCHO_REGISTER_SCREEN_WITH(KJP0100, []() -> QWidget* { return new reports::projects::KJP0100; });
TAKUCHO_REGISTER_SCREEN_WITH(KJP0110, []() -> QWidget* { return new reports::projects::KJP0110; });
TAKUCHO_REGISTER_SCREEN_WITH(KJP0240, []() -> QWidget* { return new reports::projects::KJP0240; });
