// The data path change and the file-copy backup and restore.
#include "export/maintenance/path_screens.h"

#include "export/export_frame.h"
#include "export/maintenance/table_backup.h"
#include "platform/db/db.h"
#include "platform/widgets/caption_button.h"
#include "platform/widgets/fixed_window.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/folder_gate.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace maintenance {

// Runs three screens built on one path box: PathScreen makes the form and its keys, and each
// derived screen does its work in runWith(). browse() fills the box from the file dialog; run()
// turns the box's text into a path and hands it to runWith(), whose answer decides whether the
// screen closes. KJD0050 switches the shared database location, while the other two copy files and
// hold a FolderAlone during the copy.
QString chooseDatabaseFile(QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("CDlog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The dialog's own file list matches the pattern without regard to case.
    dialog.setNameFilter(QStringLiteral("実行可能ﾌｧｲﾙ (*.MDB)"));
    dialog.setDirectory(shell::shared().ExportFolder);
    dialog.selectFile(shell::shared().DatabaseFileName);
    widgets::ShowDatesInJapanese(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty text instead of failing should the list be empty.
    return dialog.selectedFiles().value(0);
}

PathScreen::PathScreen(const char* code, const QString& caption, const QString& item, QWidget* parent)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent), item_(item)
{
    cfrPath = exports::captionFrame(this, "cfrPath", item, {240, 240, 6420, 900});
    ctxBackup = new widgets::ImText(cfrPath);
    ctxBackup->setObjectName(QStringLiteral("ctxBackup"));
    widgets::placeTwips(ctxBackup, 180, 420, 6060, 345);
    connect(ctxBackup, &widgets::ImText::lostFocus, this, [this] { widgets::MarkFocus(ctxBackup, 2); });
    connect(ctxBackup, &widgets::ImText::keyDown, this, [this](widgets::KeyArgs* key) {
        // These keys jump straight to the run button. Without the swallow the key's ordinary
        // handling would follow, and Tab would go by the tab order, where F4 comes next after the
        // box.
        if (key->keyCode == widgets::Key::Return || key->keyCode == widgets::Key::Tab
            || key->keyCode == widgets::Key::Down) {
            key->swallow();
            CmdF7->setFocus();
        }
    });

    setFunctionKey(4, QStringLiteral(" 参  照    ( &R ) "), [this] { browse(); });
    setFunctionKey(7, QStringLiteral(" 実  行    ( &D ) "), [this] { run(); });
    setFunctionKey(12, QStringLiteral(" 終　了    ( &E )"), [this] { close(); });
    setKeyMapping(4, widgets::KeyMapping::Always);
    CmdF4 = cmdF(4);
    CmdF7 = cmdF(7);
    CmdF12 = cmdF(12);
    widgets::SetUpFixedWindow(this, {.code = code,
                                     .caption = caption,
                                     .buttons = {{CmdF4, {1300, 1680, 1350, 735}},
                                                 {CmdF7, {2800, 1680, 1350, 735}},
                                                 {CmdF12, {4300, 1680, 1350, 735}}}});
    QWidget::setTabOrder(ctxBackup, CmdF4);
    QWidget::setTabOrder(CmdF4, CmdF7);
    QWidget::setTabOrder(CmdF7, CmdF12);

    widgets::FixWindowSize(this, 7000, 3360);
    // Taken when the screen opens; KJD0030 later passes this folder to the restore.
    shell::shared().DataFolderPath = shell::DataFolder();
    ctxBackup->setFocus();
}

// A cancelled dialog comes back empty and leaves the box's text as it was. The focus returns to
// the box either way.
void PathScreen::browse()
{
    const QString chosen = chooseDatabaseFile(this).trimmed();
    if (!chosen.isEmpty())
        ctxBackup->setText(QDir::toNativeSeparators(chosen));
    ctxBackup->setFocus();
}

// Refuses a box that is empty or holds only blanks. A true from runWith() means the screen is
// finished with, not that the work succeeded: failures already told in a box return true as well.
void PathScreen::run()
{
    const QString text = ctxBackup->text().trimmed();
    if (text.isEmpty()) {
        shell::ShowMessage(QStringLiteral("MSG0010"), item_);
        ctxBackup->setFocus();
        return;
    }
    const QString path = shell::databasePathFromText(text, shell::shared().DatabaseFileName);
    bool done = false;
    // The result is carried out through done, so the screen is unloaded only after runStoring has
    // returned. If the step is not run, done stays false and the screen stays open.
    runStoring([&] {
        done = runWith(path);
        return done;
    });
    if (done)
        unload();
}

KJD0050::KJD0050(QWidget* parent)
    : PathScreen("KJD0050", QStringLiteral("データパス変更"), QStringLiteral("データパス変更先"), parent)
{}

// Asks first, then switches to the new path and tries to mark its folder. A "no" or a refused mark
// returns false, which leaves the screen open with the old path in force.
bool KJD0050::runWith(const QString& path)
{
    if (shell::ShowMessage(QStringLiteral("MSG2040"), shell::MsgYesNo, path) != shell::AnswerYes)
        return false;
    // A copy, not a reference: it must still hold the old values after ChangeDataPath, for the way
    // back below.
    const shell::SharedValues before = shell::shared();
    shell::ChangeDataPath(path);
    // The new folder's mark, the old one's given up only then; given up
    // while a step runs there, the data and the mark stay where they were.
    QString cannotMark;
    if (!shell::MarkPresence(shell::MarkAt::DataPathChange, &cannotMark)) {
        shell::shared() = before;
        return false;
    }
    // A text here with a true result is a warning only: the new path stays in force and the screen
    // closes.
    if (!cannotMark.isEmpty())
        shell::MsgBox(cannotMark, shell::MsgOk | shell::MsgExclamation, shell::kErrorTitle);
    return true;
}

KJD0020::KJD0020(QWidget* parent)
    : PathScreen("KJD0020", QStringLiteral("データ・バックアップ"), QStringLiteral("バックアップ先"), parent)
{}

// Copies the database to the given path. Each outcome returns true, so the screen closes after a
// refusal or a failure as it does after a success.
bool KJD0020::runWith(const QString& path)
{
    // The copy reads the whole file under one read lock, longer than another
    // computer's save waits on a large office.
    shell::FolderAlone alone(QStringLiteral("データ・バックアップ"));
    if (!alone.askOrTell())
        return true;
    shell::ProgressWindow progress(QStringLiteral("バックアップ中....."), QStringLiteral("FileCopy.avi"));
    // Looked up before the copy, since afterwards the file may be there because of the copy
    // itself. The failure text below depends on it.
    const bool earlier = QFileInfo(path).isFile();
    const db::CompactResult r = db::copyDatabase(shell::DatabasePath(), path);
    // Given up before any error box opens, so the folder is not held while the clerk reads.
    alone.release();
    progress.close();
    if (r.ok)
        return true;
    // With replaced set the target is no longer the earlier file, so the texts below, which call
    // it unchanged, must not be reached.
    if (r.replaced) {
        shell::ShowErrorBox(r.error);
        return true;
    }
    // The copy is written beside its target and renamed over it only once whole.
    const QString target = QDir::toNativeSeparators(path);
    const QString unchanged = earlier ? QStringLiteral("バックアップ先の「%1」は前のままです。").arg(target)
                                      : QStringLiteral("バックアップ先に「%1」は作っていません。").arg(target);
    if (shell::IsDiskFull(r.engineCode))
        shell::ShowErrorBox(shell::DiskFullText(QStringLiteral("バックアップ"), QFileInfo(path).absolutePath(),
                                                QFileInfo(shell::DatabasePath()).size(), unchanged));
    else
        shell::ShowErrorBox(QStringLiteral("「%1」にバックアップできませんでした。\n%2\n\n%3")
                                .arg(target, shell::PlainErrorText(r.engineCode, r.error), unchanged));
    return true;
}

KJD0030::KJD0030(QWidget* parent)
    : PathScreen("KJD0030", QStringLiteral("データ・リストア"), QStringLiteral("バックアップ元"), parent)
{}

// Checks that the backup file is there and asks before it takes the folder. Those two exits return
// false, so the clerk can choose another path; every exit after them returns true.
bool KJD0030::runWith(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        shell::ShowMessage(QStringLiteral("MSG2030"), item());
        ctxBackup->setFocus();
        return false;
    }
    if (shell::ShowMessage(QStringLiteral("MSG2020"), shell::MsgYesNo, path) != shell::AnswerYes)
        return false;
    shell::FolderAlone alone(QStringLiteral("データの復元"));
    if (!alone.askOrTell())
        return true;
    shell::ProgressWindow progress(QStringLiteral("リストア中....."), QStringLiteral("FileCopy.avi"));
    const db::CompactResult r = db::restoreDatabase(shell::shared().DataFolderPath, shell::shared().DatabaseFileName,
                                                    path, programTables());
    alone.release();
    progress.close();
    if (r.ok)
        return true;
    // The copy goes beside the database (WORK.Mdb), which stays until it is whole.
    const QString work = db::compactWorkPath(shell::shared().DataFolderPath, shell::shared().DatabaseFileName);
    // Tested first, because both other branches say that the database is as it was, which does not
    // hold once it has been replaced.
    if (r.replaced) {
        shell::ShowErrorBox(r.error);
    } else if (shell::IsDiskFull(r.engineCode)) {
        // The room needed is the size of the backup file, and it is needed in the work copy's
        // folder beside the database, not where the backup lies.
        shell::ShowErrorBox(shell::DiskFullText(QStringLiteral("リストア"), QFileInfo(work).absolutePath(),
                                                QFileInfo(path).size(), QStringLiteral("データベースは元のままです。")));
    } else {
        shell::ShowErrorBox(QStringLiteral("「%1」からリストアできませんでした。\n%2\n\nデータベースは元のままです。")
                                .arg(QDir::toNativeSeparators(path), shell::WorkCopyErrorText(r, work)));
    }
    return true;
}

}  // namespace maintenance

// The registrations stand outside the namespace, hence the full class names. Each function makes a
// new screen without a parent.
TAKUCHO_REGISTER_SCREEN_WITH(KJD0050, []() -> QWidget* { return new maintenance::KJD0050; });
TAKUCHO_REGISTER_SCREEN_WITH(KJD0020, []() -> QWidget* { return new maintenance::KJD0020; });
TAKUCHO_REGISTER_SCREEN_WITH(KJD0030, []() -> QWidget* { return new maintenance::KJD0030; });
