// The selection-grid report screens: the grid's code entry, the search, the
// checks before a run and the reset after it.
#include "reports/payments/selection_screen.h"

#include "masters/search/search_dialogs.h"
#include "platform/db/db.h"
#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/messages.h"
#include "shell/period.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/today.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>

namespace reports::payments {

namespace {

// Runs the selection screen as a form: it builds the controls, checks codes as they are typed,
// opens the search and starts the report. The mode buttons enable or disable the grid; cellFocus
// records the current cell, which codeEntry and search then work on. RunReport checks the boxes
// and, in individual mode, the grid, takes a SelectionRun from the controls and passes it to the
// report body, and reset prepares the grid for the next run. Two pieces of state link these steps:
// holdCell_ keeps the cursor in a refused cell, and generation_ makes picks for replaced rows
// void.
QString codeCaption(SelectionKind kind)
{
    return kind == SelectionKind::Project ? QStringLiteral("工事№") : QStringLiteral("業者№");
}

}  // namespace

// An empty optional means the code is not on file, while a code on file with no name gives an
// empty string, so callers test the optional and not the text. Database errors are thrown to the
// caller, and both codeEntry and RunReport catch them.
std::optional<QString> lookUpSelectionCode(SelectionKind kind, double code)
{
    db::Database database;
    db::Recordset rs;
    if (kind == SelectionKind::Project)
        shell::OpenDataQuery(database, rs, QStringLiteral("SELECT KOJINM FROM KOJI_MST WHERE KOJICD = ?"),
                             db::ReadOnly, {code});
    else
        shell::OpenDataQuery(database, rs, QStringLiteral("SELECT GYOSNAME FROM GYOS_MST WHERE GYOSCD = ?"),
                             db::ReadOnly, {code});
    if (rs.Eof())
        return std::nullopt;
    return db::NzText(rs.value(0));
}

SelectionReport a4Report(const QString& previewCaption, int orientation, SelectionBody body,
                         std::function<QString(const SelectionRun& run)> runCaption)
{
    SelectionReport report;
    report.description.previewCaption = previewCaption;
    report.description.paperCode = 1;
    report.description.paperName = QStringLiteral("Ａ４用紙");
    report.description.paperSize = 9;
    report.description.orientation = orientation;
    report.description.tableBorder = 1;
    report.body = std::move(body);
    report.previewCaption = std::move(runCaption);
    return report;
}

// The picker's hand-off into this screen's grid. A pick counts only while
// the grid is enabled and still holds the rows it was asked for.
class SelectionScreen::PickTarget : public shell::PickerTarget {
public:
    // Remembers the row and the grid's generation at the time of the search, because the picker
    // can still be open after the rows have been replaced.
    PickTarget(SelectionScreen* screen, int row)
        : shell::PickerTarget(screen->grid, true, row, 0, 1), screen_(screen), generation_(screen->generation_)
    {
    }
    // screen_ is tested first since the QPointer turns null once the screen is destroyed. The
    // generation catches a run finished in the meantime: a pick asked for at generation 1 is
    // refused after reset has refilled the rows and made it 2.
    bool isAlive() const override
    {
        return screen_ && screen_->grid->isEnabled() && screen_->individualMode()
               && screen_->generation_ == generation_;
    }
    // Fills both cells directly without passing through codeEntry. A duplicate is therefore
    // noticed only at Enter or Tab in the code cell, or by CheckGridCodes at a run.
    void write(const QString& code, const QString& name) override
    {
        screen_->grid->setCellText(row(), codeCol(), code);
        screen_->grid->setCellText(row(), nameCol(), name);
        refocus();
    }
    void refocus() override
    {
        shell::FocusControl(screen_->grid);
        screen_->grid->selectCell(row(), codeCol());
        screen_->grid->visibleCell(row(), codeCol());
    }

private:
    QPointer<SelectionScreen> screen_;
    int generation_;
};

SelectionScreen::SelectionScreen(const SelectionScreenSpec& spec, QWidget* parent)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent), spec_(spec)
{
    setObjectName(QString::fromLatin1(spec.code));
    setWindowTitle(QString::fromUtf16(spec.caption));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The form deletes itself when closed, so a pointer kept elsewhere has to be guarded, as
    // PickTarget's is.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool project = isProjectScreen();
    const QFont mincho = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25);

    auto frame = [&](const char* name, const QString& caption, int left) {
        auto* f = new widgets::ImFrame3D(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setCaption(caption);
        f->setCaptionAlignment(Qt::AlignTop | Qt::AlignLeft);
        widgets::placeTwips(f, left, 240, 2220, 795);
        return f;
    };
    if (project) {
        cfrNendo = frame("cfrNendo", QStringLiteral("出力対象年度."), 575);
        cnbNendo = new widgets::ImNumber(cfrNendo);
        cnbNendo->setObjectName(QStringLiteral("cnbNendo"));
        cnbNendo->setFormat(QStringLiteral("###0"), QStringLiteral("0000"));
        cnbNendo->setRange(0, 9999);
        widgets::placeTwips(cnbNendo, 900, 360, 1155, 345);
        connect(cnbNendo, &widgets::ImBox::lostFocus, this, [this] { widgets::MarkFocus(cnbNendo, 2); });
    }
    cfrYM = frame("cfrYM", QStringLiteral("出力対象年月."), project ? 2835 : 575);
    cdtYM = new widgets::ImDate(cfrYM);
    cdtYM->setObjectName(QStringLiteral("cdtYM"));
    cdtYM->setFormat(QStringLiteral("yyyy/mm"));
    widgets::placeTwips(cdtYM, 900, 360, 1155, 345);
    connect(cdtYM, &widgets::ImBox::lostFocus, this, [this] { widgets::MarkFocus(cdtYM, 2); });

    optSelect0 = new QRadioButton(QStringLiteral("一括出力"), this);
    optSelect0->setObjectName(QStringLiteral("optSelect(0)"));
    optSelect1 = new QRadioButton(QStringLiteral("個別出力（最大１０件まで選択可能）"), this);
    optSelect1->setObjectName(QStringLiteral("optSelect(1)"));
    for (QRadioButton* o : {optSelect0, optSelect1})
        o->setFont(mincho);
    widgets::placeTwips(optSelect0, 575, 1215, 5000, 330);
    widgets::placeTwips(optSelect1, 575, 1620, 5000, 330);
    // clicked, unlike toggled, is not emitted by setChecked, so the setChecked calls in chooseMode
    // do not lead back into it.
    connect(optSelect0, &QRadioButton::clicked, this, [this] { chooseMode(0); });
    connect(optSelect1, &QRadioButton::clicked, this, [this] { chooseMode(1); });

    grid = new widgets::Grid(this);
    grid->setObjectName(project ? QStringLiteral("pfgKoji") : QStringLiteral("pfgGyos"));
    widgets::placeTwips(grid, 570, 2100, 5850, 3330);
    grid->setCols(2);
    grid->setColWidth(widgets::Grid::RowHeaderCol, project ? 20 : 30);
    grid->setColWidth(0, project ? 100 : 60);
    grid->setColWidth(1, project ? 270 : 300);
    grid->setColStyle(0, widgets::ColStyle::Text);
    grid->setColStyle(1, widgets::ColStyle::Label);
    grid->setColFormatString(0, project ? QStringLiteral("######0.00") : QStringLiteral("###0"));
    grid->setColMaxLength(0, project ? 10 : 4);
    grid->setColAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    grid->setCellText(widgets::Grid::HeaderRow, 0, codeCaption(spec.kind));
    grid->setCellText(widgets::Grid::HeaderRow, 1, project ? QStringLiteral("工事名") : QStringLiteral("業者名"));
    grid->setExitAtMaxLength(true);
    grid->setExitMode(2);
    fillRows();
    connect(grid, &widgets::Grid::cellGotFocus, this, &SelectionScreen::cellFocus);
    connect(grid, &widgets::Grid::cellClick, this, &SelectionScreen::cellFocus);
    connect(grid, &widgets::Grid::cellLostFocus, this, [this](int, int col) { grid->setColIMEMode(col, 2); });
    connect(grid, &widgets::Grid::keyDown, this, &SelectionScreen::gridKeyDown);
    // The grid's own errors are texts, not catalogue identifiers.
    connect(grid, &widgets::Grid::error, this, [](int, const QString& description, const QString&) {
        shell::ShowMessage(QString(), shell::MsgOk, description);
    });

    CmdPrev = new QPushButton(widgets::wrappedCaption(QStringLiteral(" ﾌﾟﾚﾋﾞｭｰ    ( &V ) ")), this);
    CmdPrev->setObjectName(QStringLiteral("CmdPrev"));
    CmdPrev->setAutoDefault(false);
    connect(CmdPrev, &QPushButton::clicked, this, [this] { RunReport(true); });
    setFunctionKey(7, QStringLiteral("  印刷     ( &P ) "), [this] { RunReport(false); });
    setFunctionKey(9, QStringLiteral("  検索     ( &S ) "), [this] { search(); });
    setFunctionKey(12, QStringLiteral("  終了     ( &E )"), [this] { close(); });
    // The vendor search is the button or Alt+S only.
    if (!project)
        setKeyMapping(9, widgets::KeyMapping::PassOn);
    CmdF7 = cmdF(7);
    CmdF9 = cmdF(9);
    CmdF12 = cmdF(12);
    functionKeyBar()->hide();
    const struct {
        QPushButton* button;
        int left, width;
    } buttons[] = {{CmdPrev, 2115, 1200}, {CmdF7, 3375, 1095}, {CmdF9, 4515, 1095}, {CmdF12, 5655, 1095}};
    for (const auto& b : buttons) {
        // The function-key buttons move from their bar to the form. Qt hides a widget that gets a
        // new parent, hence the show() at the end, and the position is set after the move because
        // it is relative to the parent.
        b.button->setParent(this);
        b.button->setFont(mincho);
        b.button->setText(widgets::wrappedCaption(b.button->text()));
        widgets::placeTwips(b.button, b.left, 5655, b.width, 735);
        b.button->show();
    }

    // The boxes: Enter, Tab and Down check and move on; the focus stays
    // in a box whose check failed.
    if (project) {
        setInputOrder({cnbNendo, cdtYM});
        // The check answers true when the focus may move on, so the result of yearMissing is
        // negated.
        setEnterCheck(cnbNendo, [this] { return !yearMissing(QString()); });
        setPreviousInput(cnbNendo, nullptr);
    } else {
        setInputOrder({cdtYM});
        setPreviousInput(cdtYM, nullptr);
    }
    setEnterCheck(cdtYM, [this] { return !monthMissing(QString()); });
    setNextInput(cdtYM, CmdF7);
    if (spec.checksBeforeQuestion) {
        connect(cnbNendo, &widgets::ImBox::gotFocus, this, [this] { CmdF9->setEnabled(false); });
        connect(cdtYM, &widgets::ImBox::gotFocus, this, [this] { CmdF9->setEnabled(false); });
    }
    QList<QWidget*> tabs;
    if (project)
        tabs << cnbNendo;
    tabs << cdtYM << optSelect0 << optSelect1 << grid << CmdF7;
    if (spec.checksBeforeQuestion)
        tabs << CmdF12 << CmdF9;
    else
        tabs << CmdF9 << CmdF12;
    tabs << CmdPrev;
    // Qt links tab order one pair at a time, and the pairs must be given from front to back for
    // the chain to hold.
    for (qsizetype i = 1; i < tabs.size(); ++i)
        QWidget::setTabOrder(tabs[i - 1], tabs[i]);

    // Load steps: size, centre, the data folder, the remembered year and
    // month, batch mode.
    setSizeTwips(7000, 7000);
    setFixedSize(size());
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    // The year is read first, so if that fails the saved month is not read either. In both cases
    // the month falls back to the current one, such as 2024/05, and the form still opens.
    try {
        if (cnbNendo)
            cnbNendo->setValue(shell::GetSavedYear());
        cdtYM->setText(shell::GetSavedDate());
    } catch (const db::Error&) {
        cdtYM->setText(shell::Today().toString(QStringLiteral("yyyy/MM")));
    }
    optSelect0->setChecked(true);
    grid->setEnabled(false);
    CmdF9->setEnabled(false);
    holdCell_ = true;
    homeInput()->setFocus();
}

// Needed besides closeEvent because a form can be deleted without being closed. It has to happen
// here, while the grid that the picker's target refers to still exists.
SelectionScreen::~SelectionScreen()
{
    closeOwnPicker();
}

void SelectionScreen::closeEvent(QCloseEvent* event)
{
    closeOwnPicker();
    widgets::FunctionKeyForm::closeEvent(event);
}

// cnbNendo exists only on project screens, so a null pointer here stands for a vendor screen. The
// cast gives both branches of the conditional one type.
QWidget* SelectionScreen::homeInput() const
{
    return cnbNendo ? static_cast<QWidget*>(cnbNendo) : cdtYM;
}

bool SelectionScreen::individualMode() const
{
    return optSelect1->isChecked();
}

// Adds rows to whatever the grid holds, so reset clears it first. Raising the generation makes
// every pick asked for earlier count as dead, even if its row number exists again.
void SelectionScreen::fillRows()
{
    widgets::Grid::Batch batch(grid);
    widgets::AddStripedRows(grid, kRows);
    for (int r = 0; r < kRows; ++r)
        grid->setCellText(r, widgets::Grid::RowHeaderCol, QString::number(r + 1));
    ++generation_;
}

// openPicker gives whichever picker is open, possibly one that another form asked for. Comparing
// the target's parent with this grid keeps that one open.
void SelectionScreen::closeOwnPicker()
{
    shell::SRC0000* picker = shell::SRC0000::openPicker();
    if (picker && picker->target() && picker->target()->parent() == grid)
        picker->close();
}

// Sets both buttons itself because reset calls it without a click. Disabling the grid for a batch
// also voids a pick still under way, since PickTarget::isAlive asks for an enabled grid and
// individual mode.
void SelectionScreen::chooseMode(int index)
{
    if (index == 0) {
        optSelect1->setChecked(false);
        optSelect0->setChecked(true);
        grid->setEnabled(false);
        if (isProjectScreen())
            CmdF9->setEnabled(false);
    } else {
        optSelect0->setChecked(false);
        optSelect1->setChecked(true);
        grid->setEnabled(true);
    }
}

// Keeps the position for codeEntry and search, and drops a hold left from another cell. Only a
// code cell turns the search on, so curRow_ is set before the first search can use it.
void SelectionScreen::cellFocus(int row, int col)
{
    curCol_ = col;
    curRow_ = row;
    holdCell_ = false;
    grid->setColExitCol(col, -1);
    if (col == 0) {
        grid->setColIMEMode(0, 2);
        CmdF9->setEnabled(true);
        searchReady_ = true;
    }
}

// codeEntry has to run before the Tab test, because it decides whether the cell is held. Up in the
// first row leaves the grid for the month box on project screens only.
void SelectionScreen::gridKeyDown(widgets::KeyArgs* key)
{
    if (key->keyCode == widgets::Key::Return || key->keyCode == widgets::Key::Tab) {
        codeEntry();
        // A refused code keeps the cursor in its cell, Tab too.
        if (grid->cellErrorHold() && key->keyCode == widgets::Key::Tab)
            key->swallow();
    } else if (key->keyCode == widgets::Key::Up && isProjectScreen() && curRow_ == 0) {
        key->swallow();
        cdtYM->setFocus();
    }
}

// Checks the code cell when Enter or Tab is pressed and decides whether the cursor may leave. For
// example, with 15 in row 0 and 15 typed in row 2, the name is found and filled in, then the
// comparison meets row 0, shows MSG0130 and holds the cursor in row 2.
void SelectionScreen::codeEntry()
{
    if (curCol_ == 0) {
        QString text = grid->text();
        if (isProjectScreen())
            text = text.trimmed();
        grid->setCellText(curRow_, 0, text);
        const double v = widgets::leadingNumber(text);
        // A project code may be negative and is looked up when it is anything but 0; a vendor code
        // must be above 0. Other input, such as -3 on a vendor screen, clears the code and its
        // name without a message.
        if (isProjectScreen() ? v != 0 : v > 0) {
            std::optional<QString> name;
            try {
                name = lookUpSelectionCode(spec_.kind, v);
            } catch (const std::exception& e) {
                // The failed lookup says nothing about the code, so the cell keeps its text and
                // the cursor for another try.
                shell::ShowErrorBox(shell::ErrorText(e));
                grid->holdCell();
                return;
            }
            if (!name) {
                shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, codeCaption(spec_.kind));
                // The name of the code typed over is no longer this row's.
                grid->setCellText(curRow_, 1, QString());
                holdCell_ = true;
            } else {
                grid->setCellText(curRow_, 1, *name);
                holdCell_ = false;
            }
            // Also runs for a code that was not found, so an unknown code entered twice brings
            // both messages. There is no break: each further row with the same code shows the
            // message again.
            for (int i = 0; i < grid->items(); ++i) {
                if (i != curRow_ && grid->cellValue(i, 0) == v) {
                    shell::ShowMessage(QStringLiteral("MSG0130"), shell::MsgOk, codeCaption(spec_.kind));
                    holdCell_ = true;
                }
            }
        } else {
            grid->setCellText(curRow_, 0, QString());
            grid->setCellText(curRow_, 1, QString());
        }
    }
    // The hold serves once and is then cleared. The branch for empty input leaves the flag alone,
    // so a flag set by search and not yet cleared by a cell focus also holds an empty code cell
    // once.
    if (holdCell_) {
        grid->holdCell();   // the grid drops the key release itself
        holdCell_ = false;
    } else if (curCol_ == 0) {
        grid->setColExitRow(0, 1);
        grid->setColExitCol(0, 0);
    }
}

// Shows the message itself and returns true when the value is missing. Without a year box it
// returns false, so vendor screens pass.
bool SelectionScreen::yearMissing(const QString& param)
{
    if (!cnbNendo || cnbNendo->value() != 0)
        return false;
    shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, param);
    return true;
}

bool SelectionScreen::monthMissing(const QString& param)
{
    if (cdtYM->number() != 0)
        return false;
    shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, param);
    return true;
}

// Does nothing until a code cell has had the focus. The target is made first because both pickers
// need it, and is deleted here only if filling the list or opening the picker throws. The year box
// is limited to 0 to 9999, so the cast to qint16 loses nothing.
void SelectionScreen::search()
{
    if (!searchReady_)
        return;
    holdCell_ = true;
    auto* target = new PickTarget(this, curRow_);
    try {
        if (isProjectScreen())
            shell::ShowPicker(target, shell::FillKojiListByYear(qint16(cnbNendo->value())),
                              QStringLiteral("工事検索"));
        else
            masters::KJM0025::open(target);
    } catch (const std::exception& e) {
        delete target;
        shell::ShowErrorBox(shell::ErrorText(e));
    }
}

// Checks the grid again before a run, since cells can be filled by a pick or left without Enter.
// An unknown code ends the check at once, but a duplicate lets it go on: with 15 in rows 0 and 3
// the message comes twice and the cursor ends in row 3. Database errors pass to RunReport.
bool SelectionScreen::CheckGridCodes()
{
    const QString param = codeCaption(spec_.kind);
    auto putCursor = [this](int r) {
        grid->setFocus();
        grid->selectCell(r, 0);
        grid->visibleCell(r, 0);
        grid->holdCell();
    };
    bool passed = true;
    for (int r = 0; r < grid->items(); ++r) {
        const double c = grid->cellValue(r, 0);
        if (!(c > 0))
            continue;
        if (!lookUpSelectionCode(spec_.kind, c)) {
            shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, param);
            putCursor(r);
            return false;
        }
        for (int i = 0; i < grid->items(); ++i) {
            if (i != r && grid->cellValue(i, 0) == c) {
                shell::ShowMessage(QStringLiteral("MSG0130"), shell::MsgOk, param);
                putCursor(r);
                passed = false;
                break;
            }
        }
    }
    return passed;
}

// Copies the selection out of the controls. The year stays 0 without a year box, and the codes
// stay empty for a batch even if the disabled grid still holds some.
SelectionRun SelectionScreen::currentRun() const
{
    SelectionRun run;
    if (cnbNendo)
        run.year = int(cnbNendo->value());
    run.month = monthly::monthOf(cdtYM->number());
    run.batch = !individualMode();
    if (!run.batch) {
        for (int r = 0; r < kRows && r < grid->items(); ++r) {
            const double v = grid->cellValue(r, 0);
            if (v != 0)
                run.codes << v;
        }
    }
    return run;
}

// Year and month are checked first in both variants. With checksBeforeQuestion the grid follows
// and then the print question; otherwise the question comes first and the grid is checked only
// after a Yes. A preview skips the question but not the checks.
void SelectionScreen::RunReport(bool preview)
{
    const bool early = spec_.checksBeforeQuestion;
    if (cnbNendo && yearMissing(early ? QStringLiteral("年度") : QString())) {
        cnbNendo->setFocus();
        return;
    }
    if (monthMissing(early ? QStringLiteral("指定年月") : QString())) {
        cdtYM->setFocus();
        return;
    }
    try {
        // Codes left in the disabled grid of a batch run are no concern of it.
        if (early && individualMode() && !CheckGridCodes())
            return;
        const shell::ReportDescription& description = spec_.report.description;
        shell::previewValues().PaperCode = qint16(description.paperCode);
        // Only an explicit Yes prints: a box that could not be shown answers 0.
        if (!preview
            && shell::ShowMessage(QStringLiteral("MSG0200"), shell::MsgYesNo, description.paperName)
                   != shell::AnswerYes) {
            homeInput()->setFocus();
            return;
        }
        // Lets pending work such as repainting happen once the message box is gone. User input is
        // held back, so a waiting key or click cannot start another run at this point.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!early && individualMode() && !CheckGridCodes())
            return;
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
        return;
    }
    // Taken after the checks have passed and before the report starts, so the body works on fixed
    // values and not on the controls.
    const SelectionRun run = currentRun();
    // Works on a copy, so the caption and the paperAsked mark of this run do not stay in the
    // screen's spec.
    shell::ReportDescription description = spec_.report.description;
    description.paperAsked = true;
    if (spec_.report.previewCaption)
        description.previewCaption = spec_.report.previewCaption(run);
    const shell::ReportOutcome outcome = shell::RunReport(
        description, preview ? shell::ReportOutput::Preview : shell::ReportOutput::Print,
        [&](shell::ReportPages& pages) { return spec_.report.body(run, pages.document()); });
    // Only a failed run keeps the grid as it is; every other outcome goes on to reset and empties
    // it.
    if (outcome == shell::ReportOutcome::Failed) {
        // The codes stay for another try.
        homeInput()->setFocus();
        return;
    }
    reset();
}

// The picker is closed before the rows it would write to are cleared, and fillRows then voids any
// pick still outstanding. Screens with checksBeforeQuestion keep the chosen mode, so individual
// output stays selected there with an empty grid; the others return to batch.
void SelectionScreen::reset()
{
    closeOwnPicker();
    widgets::ClearGrid(grid);
    fillRows();
    if (!spec_.checksBeforeQuestion)
        chooseMode(0);
    CmdF9->setEnabled(false);
    homeInput()->setFocus();
}

}  // namespace reports::payments
