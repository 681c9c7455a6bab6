// The table backup screen: the folder, the ticked tables and their files.
#include "export/maintenance/table_backup_screen.h"

#include "export/maintenance/table_backup.h"
#include "platform/widgets/caption_button.h"
#include "platform/widgets/fixed_window.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/folder_gate.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QPushButton>

namespace maintenance {

namespace {

// Shows the program's backup tables as grid rows with a folder box, and passes the ticked ones to
// BackupTables() or RestoreTables(). The constructor builds the controls and loads the defaults,
// and the key handlers steer Return through the folder box and the grid. Both runs follow one
// path: check that every ticked row has a file name, ask the user, then take the rows from
// tickedFiles() and report the result in boxes. The link between a grid row and its table is the
// row number alone, so the grid's row order must stay that of backupTables().
const QString kFilesItem = QStringLiteral("CSVに記入したファイル");
// What the messages call the file name of a row, the grid's one text column.
const QString kFileName = QStringLiteral("CSVファイル名");

}  // namespace

// The order of the steps matters: the grid and buttons must exist before the signals are connected
// and the tab order is set, since both use the member pointers, which are null until then. The
// buttons get their places in SetUpFixedWindow(), not in AddControls().
KJD0040::KJD0040(QWidget* parent) : QWidget(parent)
{
    setFont(widgets::screenFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    widgets::AddControls(this, {
                                   {.member = &ctxBackup,
                                    .objectName = "ctxBackup",
                                    .twips = {240, 240, 6240, 345},
                                    .name = QStringLiteral("CSVファイルの場所")},
                                   {.member = &cmdPath, .objectName = "cmdPath", .format = QStringLiteral("場所指定")},
                               });
    buildGrid();
    widgets::AddControls(
        this, {
                  {.member = &Command1, .objectName = "Command1", .format = QStringLiteral("書き出し (バックアップ)")},
                  {.member = &Command2,
                   .objectName = "Command2",
                   .format = QStringLiteral("読み込み　　　　　　(リストア）")},
                  {.member = &Command3, .objectName = "Command3", .format = QStringLiteral("終了")},
              });
    // In a dialog Qt lets Return press an auto-default button; on this screen Return has to move
    // between the fields instead.
    for (QPushButton* b : {cmdPath, Command1, Command2, Command3})
        b->setAutoDefault(false);
    widgets::SetUpFixedWindow(this, {.code = "KJD0040",
                                     .caption = QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ/ﾘｽﾄｱ"),
                                     .buttons = {{cmdPath, {6600, 180, 1500, 465}},
                                                 {Command1, {240, 6060, 2640, 855}},
                                                 {Command2, {3000, 6060, 2640, 855}},
                                                 {Command3, {6360, 6060, 1740, 855}}}});
    connect(ctxBackup, &widgets::ImText::keyDown, this, &KJD0040::folderKey);
    connect(cmdPath, &QPushButton::clicked, this, &KJD0040::choosePath);
    connect(Command1, &QPushButton::clicked, this, &KJD0040::backup);
    connect(Command2, &QPushButton::clicked, this, &KJD0040::restore);
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);
    widgets::SetTabOrder({ctxBackup, cmdPath, PfgFile, Command1, Command2, Command3});

    // Load: size, centre, the data folder, the export folder in the box.
    widgets::FixWindowSize(this, 8400, 7380);
    shell::shared().DataFolderPath = shell::DataFolder();
    // The box starts as a copy of the shared export folder. The runs read the box, and a change
    // made in it is not written back here.
    ctxBackup->setText(shell::shared().ExportFolder);
    ctxBackup->setFocus();
}

// Sets up the columns and handlers first and fills the rows last. Row n shows entry n of
// backupTables(), which tickedFiles() relies on when it looks up the table and sort fields by row.
void KJD0040::buildGrid()
{
    PfgFile = new widgets::Grid(this);
    PfgFile->setObjectName(QStringLiteral("PfgFile"));
    widgets::placeTwips(PfgFile, 240, 720, 7860, 5160);
    PfgFile->setCols(3);
    PfgFile->setExitAtMaxLength(true);
    PfgFile->setExitMode(widgets::ExitMode::RowStepAndColumn);
    PfgFile->setColWidth(widgets::Grid::RowHeaderCol, 0);
    const struct {
        int col, width, style;
        const char* caption;
    } columns[] = {{TickCol, 40, widgets::ColStyle::CheckBox, "変換"},
                   {LabelCol, 200, widgets::ColStyle::Label, "DATA"},
                   {FileCol, 235, widgets::ColStyle::Text, "CSV"}};
    for (const auto& c : columns) {
        PfgFile->setColWidth(c.col, c.width);
        PfgFile->setColStyle(c.col, c.style);
        PfgFile->setCellText(widgets::Grid::HeaderRow, c.col, QString::fromUtf8(c.caption));
    }
    shell::ConnectGridError(PfgFile);
    PfgFile->setCellName([](int, int) { return kFileName; });
    connect(PfgFile, &widgets::Grid::keyDown, this, &KJD0040::gridKey);
    // Clears the exit column that gridKey() set for an earlier Return, so that it doesn't steer
    // the next move out of this column. It is left alone while cellErrorHold() is true.
    connect(PfgFile, &widgets::Grid::cellGotFocus, this, [this](int, int col) {
        if (!PfgFile->cellErrorHold())
            PfgFile->setColExitCol(col, -1);
    });

    const auto tables = backupTables();
    // Lives until the end of the method, so it spans both the adding and the filling of the rows.
    widgets::Grid::Batch batch(PfgFile);
    widgets::AddStripedRows(PfgFile, int(tables.size()));
    for (int row = 0; row < int(tables.size()); ++row) {
        PfgFile->setCellText(row, LabelCol, QString::fromUtf16(tables[size_t(row)].label));
        PfgFile->setCellText(row, FileCol, QString::fromLatin1(tables[size_t(row)].fileName));
        // The postal codes are many and rarely change: not ticked.
        PfgFile->setCellChecked(row, TickCol, row != int(tables.size()) - 1);
    }
}

// Return, Tab and Down all finish the folder box: the text is trimmed, given its trailing
// separator, and the focus goes to the grid. Other keys pass through untouched.
void KJD0040::folderKey(widgets::KeyArgs* key)
{
    using namespace widgets::Key;
    if (key->keyCode != Return && key->keyCode != Tab && key->keyCode != Down)
        return;
    key->swallow();
    ctxBackup->setText(shell::withTrailingSeparator(ctxBackup->text().trimmed()));
    PfgFile->setFocus();
}

void KJD0040::choosePath()
{
    const QString folder = widgets::BrowseFolder(this);
    // An empty result means no folder was chosen; the box keeps its text.
    if (folder.isEmpty())
        return;
    ctxBackup->setText(shell::withTrailingSeparator(folder));
}

// Only sets where the cell's exit leads; the grid makes the move itself. Return in row 3's file
// name leads to row 4's DATA column, and Return there to row 4's file name, so repeated Returns
// walk down the file names.
void KJD0040::gridKey(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return)
        return;
    const int col = PfgFile->col();
    if (col == FileCol) {
        // A blank name is refused before the exits are set. Blanks alone count as empty, as in
        // everyTickedFileNamed().
        if (PfgFile->text().trimmed().isEmpty()) {
            shell::RefuseCell(PfgFile, QStringLiteral("MSG0010"), kFileName);
            return;
        }
        PfgFile->setColExitRow(FileCol, 1);
        PfgFile->setColExitCol(FileCol, LabelCol);
    } else {
        // 変換 and DATA go on to the file name of the same row.
        PfgFile->setColExitRow(col, 0);
        PfgFile->setColExitCol(col, FileCol);
    }
}

// Reads the folder box and grid at the time of the call, so edits up to the start of a run count.
// Table and sort fields come from backupTables() by row number, while the file name is the cell's
// text as it stands. With nothing ticked the list is empty.
QList<TableFile> KJD0040::tickedFiles() const
{
    QList<TableFile> files;
    const auto tables = backupTables();
    const QString folder = ctxBackup->text();
    for (int row = 0; row < int(tables.size()); ++row) {
        if (!PfgFile->cellChecked(row, TickCol))
            continue;
        const QString name = PfgFile->cellText(row, FileCol);
        files.append({QString::fromLatin1(tables[size_t(row)].table), shell::fileInFolder(folder, name), name,
                      QString::fromLatin1(tables[size_t(row)].sortFields)});
    }
    return files;
}

// Stops at the first ticked row whose name is empty or blank, selects that cell and returns false.
// Unticked rows may lack a name, since tickedFiles() leaves them out.
bool KJD0040::everyTickedFileNamed()
{
    const int rows = int(backupTables().size());
    for (int row = 0; row < rows; ++row) {
        if (!PfgFile->cellChecked(row, TickCol) || !PfgFile->cellText(row, FileCol).trimmed().isEmpty())
            continue;
        // Read as the folder itself: refused before anything is written.
        PfgFile->setFocus();
        PfgFile->selectCell(row, FileCol);
        shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, kFileName);
        // The message box has taken the focus, so it is given back to the grid for the user to
        // type the name.
        PfgFile->setFocus();
        return false;
    }
    return true;
}

// The names are checked before the confirmation, so the user isn't asked about a run that cannot
// start. BackupTables() calls the function below only when it has something to ask.
void KJD0040::backup()
{
    if (!everyTickedFileNamed())
        return;
    if (shell::ShowMessage(QStringLiteral("MSG4010"), shell::MsgYesNo, kFilesItem) != shell::AnswerYes)
        return;
    shell::ProgressWindow progress(shell::Progress::Writing);
    const BackupResult r = BackupTables(tickedFiles(), [](const QString& question) {
        // The second button, No, is the default: a Return pressed without reading keeps the
        // earlier files.
        return shell::MsgBox(question, shell::MsgYesNo | shell::MsgExclamation | shell::MsgDefaultButton2,
                             QStringLiteral("バックアップ"))
               == shell::AnswerYes;
    });
    // A No to the question is no failure: the earlier files stay, as asked.
    if (!r.ok && !r.error.isEmpty())
        shell::ShowErrorBox(r.error);
    if (r.ok && !r.notice.isEmpty())
        shell::MsgBox(r.notice, shell::MsgOk | shell::MsgInformation, QStringLiteral("バックアップ"));
}

// Runs the same checks as backup(), then also needs the FolderAlone before any file is read. A
// refusal at any of these three steps leaves before RestoreTables() is called.
void KJD0040::restore()
{
    if (!everyTickedFileNamed())
        return;
    if (shell::ShowMessage(QStringLiteral("MSG4020"), shell::MsgYesNo, kFilesItem) != shell::AnswerYes)
        return;
    shell::FolderAlone alone(QStringLiteral("テーブルの読み込み"));
    if (!alone.askOrTell())
        return;
    shell::ProgressWindow progress(shell::Progress::Reading);
    const RestoreResult r = RestoreTables(tickedFiles(), [](const QString& question) {
        return shell::MsgBox(question, shell::MsgYesNo | shell::MsgExclamation | shell::MsgDefaultButton2,
                             QStringLiteral("リストア"))
               == shell::AnswerYes;
    });
    // Released as soon as the run is over, because the boxes below wait for the user and nothing
    // should stay held meanwhile.
    alone.release();
    // Each refused file gets a box of its own. After a success, or a No to the question, there is
    // no refusal to list.
    for (const Refusal& refusal : r.refusals)
        shell::MsgBox(refusal.text, shell::MsgOk | shell::MsgInformation, refusal.title);
    if (!r.error.isEmpty())
        shell::ShowErrorBox(r.error);
}

}  // namespace maintenance

// Each call makes a new screen, so it opens with the default ticks, file names and export folder
// again.
TAKUCHO_REGISTER_SCREEN_WITH(KJD0040, []() -> QWidget* { return new maintenance::KJD0040; });
