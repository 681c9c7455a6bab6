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
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QPushButton>

namespace maintenance {

namespace {

const QString kFilesItem = QStringLiteral("CSVに記入したファイル");

}  // namespace

KJD0040::KJD0040(QWidget* parent) : QWidget(parent)
{
    setFont(widgets::screenFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    ctxBackup = new widgets::ImText(this);
    ctxBackup->setObjectName(QStringLiteral("ctxBackup"));
    widgets::placeTwips(ctxBackup, 240, 240, 6240, 345);
    connect(ctxBackup, &widgets::ImText::keyDown, this, &KJD0040::folderKey);

    cmdPath = new widgets::CaptionButton(QStringLiteral("場所指定"), this);
    cmdPath->setObjectName(QStringLiteral("cmdPath"));
    cmdPath->setAutoDefault(false);
    connect(cmdPath, &QPushButton::clicked, this, &KJD0040::choosePath);

    PfgFile = new widgets::Grid(this);
    PfgFile->setObjectName(QStringLiteral("PfgFile"));
    widgets::placeTwips(PfgFile, 240, 720, 7860, 5160);
    PfgFile->setCols(3);
    PfgFile->setExitAtMaxLength(true);
    PfgFile->setExitMode(widgets::ExitMode::RowStepAndColumn);
    PfgFile->setColWidth(widgets::Grid::RowHeaderCol, 0);
    PfgFile->setColWidth(TickCol, 40);
    PfgFile->setColStyle(TickCol, widgets::ColStyle::CheckBox);
    PfgFile->setCellText(widgets::Grid::HeaderRow, TickCol, QStringLiteral("変換"));
    PfgFile->setColWidth(LabelCol, 200);
    PfgFile->setColStyle(LabelCol, widgets::ColStyle::Label);
    PfgFile->setCellText(widgets::Grid::HeaderRow, LabelCol, QStringLiteral("DATA"));
    PfgFile->setColWidth(FileCol, 235);
    PfgFile->setColStyle(FileCol, widgets::ColStyle::Text);
    PfgFile->setCellText(widgets::Grid::HeaderRow, FileCol, QStringLiteral("CSV"));
    shell::ConnectGridError(PfgFile);
    connect(PfgFile, &widgets::Grid::keyDown, this, &KJD0040::gridKey);
    connect(PfgFile, &widgets::Grid::cellGotFocus, this, [this](int, int col) {
        if (!PfgFile->cellErrorHold()) PfgFile->setColExitCol(col, -1);
    });

    const auto tables = backupTables();
    {
        widgets::Grid::Batch batch(PfgFile);
        widgets::AddStripedRows(PfgFile, int(tables.size()));
        for (int row = 0; row < int(tables.size()); ++row) {
            PfgFile->setCellText(row, LabelCol, QString::fromUtf16(tables[size_t(row)].label));
            PfgFile->setCellText(row, FileCol, QString::fromLatin1(tables[size_t(row)].fileName));
            // The postal codes are many and rarely change: not ticked.
            PfgFile->setCellChecked(row, TickCol, row != int(tables.size()) - 1);
        }
    }

    Command1 = new widgets::CaptionButton(QStringLiteral("書き出し (バックアップ)"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new widgets::CaptionButton(QStringLiteral("読み込み　　　　　　(リストア）"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new widgets::CaptionButton(QStringLiteral("終了"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    for (QPushButton* b : {Command1, Command2, Command3})
        b->setAutoDefault(false);
    widgets::SetUpFixedWindow(this, {.code = "KJD0040",
                                     .caption = QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ/ﾘｽﾄｱ"),
                                     .buttons = {{cmdPath, {6600, 180, 1500, 465}},
                                                 {Command1, {240, 6060, 2640, 855}},
                                                 {Command2, {3000, 6060, 2640, 855}},
                                                 {Command3, {6360, 6060, 1740, 855}}}});
    connect(Command1, &QPushButton::clicked, this, &KJD0040::backup);
    connect(Command2, &QPushButton::clicked, this, &KJD0040::restore);
    connect(Command3, &QPushButton::clicked, this, &QWidget::close);
    QWidget::setTabOrder(ctxBackup, cmdPath);
    QWidget::setTabOrder(cmdPath, PfgFile);
    QWidget::setTabOrder(PfgFile, Command1);
    QWidget::setTabOrder(Command1, Command2);
    QWidget::setTabOrder(Command2, Command3);

    // Load: size, centre, the data folder, the export folder in the box.
    widgets::FixWindowSize(this, 8400, 7380);
    shell::shared().DataFolderPath = shell::DataFolder();
    ctxBackup->setText(shell::shared().ExportFolder);
    ctxBackup->setFocus();
}

void KJD0040::folderKey(widgets::KeyArgs* key)
{
    using namespace widgets::Key;
    if (key->keyCode != Return && key->keyCode != Tab && key->keyCode != Down) return;
    key->swallow();
    ctxBackup->setText(shell::withTrailingSeparator(ctxBackup->text().trimmed()));
    PfgFile->setFocus();
}

void KJD0040::choosePath()
{
    const QString folder = widgets::BrowseFolder(this);
    if (folder.isEmpty()) return;
    ctxBackup->setText(shell::withTrailingSeparator(folder));
}

void KJD0040::gridKey(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return) return;
    const int col = PfgFile->col();
    if (col == FileCol) {
        if (PfgFile->text().trimmed().isEmpty()) {
            shell::RefuseCell(PfgFile, QStringLiteral("MSG0010"), QStringLiteral("CSVファイル名"));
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

QList<TableFile> KJD0040::tickedFiles() const
{
    QList<TableFile> files;
    const auto tables = backupTables();
    const QString folder = ctxBackup->text();
    for (int row = 0; row < int(tables.size()); ++row) {
        if (!PfgFile->cellChecked(row, TickCol)) continue;
        const QString name = PfgFile->cellText(row, FileCol);
        files.append({QString::fromLatin1(tables[size_t(row)].table), shell::fileInFolder(folder, name), name,
                      QString::fromLatin1(tables[size_t(row)].sortFields)});
    }
    return files;
}

void KJD0040::backup()
{
    if (shell::ShowMessage(QStringLiteral("MSG4010"), shell::MsgYesNo, kFilesItem) != shell::AnswerYes) return;
    shell::ProgressWindow progress(shell::Progress::Writing);
    const BackupResult r = BackupTables(tickedFiles());
    if (!r.ok) shell::ShowErrorBox(r.error);
}

void KJD0040::restore()
{
    if (shell::ShowMessage(QStringLiteral("MSG4020"), shell::MsgYesNo, kFilesItem) != shell::AnswerYes) return;
    shell::ProgressWindow progress(shell::Progress::Reading);
    const RestoreResult r = RestoreTables(tickedFiles());
    for (const Refusal& refusal : r.refusals) shell::MsgBox(refusal.text, shell::MsgOk | shell::MsgInformation, refusal.title);
    if (!r.error.isEmpty()) shell::ShowErrorBox(r.error);
}

}  // namespace maintenance

TAKUCHO_REGISTER_SCREEN_WITH(KJD0040, []() -> QWidget* { return new maintenance::KJD0040; });
