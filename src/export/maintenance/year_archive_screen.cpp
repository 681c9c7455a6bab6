// The old-year deletion screen.
#include "export/maintenance/year_archive_screen.h"

#include "export/maintenance/year_archive.h"
#include "platform/widgets/inputbox.h"
#include "shell/folder_gate.h"
#include "shell/menu.h"
#include "shell/messages.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace maintenance {

namespace {

const exports::ExportScreenSpec kScreen{
    .code = "KJD0010",
    .caption = u"データ削除",
    .status = u"",
    .year = true,
    .month = false,
    .widthTwips = 4800,
    .heightTwips = 3600,
    .yearFrame = {1080, 240, 2520, 795},
    .bar = {240, 1500, 4200, 255},
    .message = {240, 1140, 4200, 300},
    .runButton = {840, 2040, 1350, 735},
    .closeButton = {2400, 2040, 1350, 735},
};

}  // namespace

// endRun() doubles as the opening state here: the bar is hidden at 0, the status line is hidden
// and the cursor stands in the year box.
KJD0010::KJD0010(QWidget* parent) : exports::ExportScreen(kScreen, parent)
{
    cfrNendo->setCaption(QStringLiteral("削除対象年度."));
    CmdF7->setText(QStringLiteral(" 実  行    ( &D ) "));
    CmdF12->setText(QStringLiteral(" 終　了    ( &E )"));
    lblMsg->setAlignment(Qt::AlignCenter);
    cnbNendo->clear();
    endRun();
}

void KJD0010::showProgress(int percent, const QString& status)
{
    pbrCounter->setValue(percent);
    lblMsg->setText(status);
    lblMsg->show();
    pbrCounter->show();
    // Painted at once, without letting other events in: the run holds the
    // database's write lock, and the workspace transaction is the whole
    // program's.
    lblMsg->repaint();
    pbrCounter->repaint();
}

// The constructor and each way out of body() end here, except a declined question, which returns
// before the bar or the status line has been shown.
void KJD0010::endRun()
{
    lblMsg->hide();
    pbrCounter->setValue(0);
    pbrCounter->hide();
    cnbNendo->setFocus();
}

// The order matters: the question, then the claim on the folder, then the run. Stayed means the
// year was not archived and deleted by this run; Written covers both outcomes in which it was.
exports::RunEnd KJD0010::body(exports::ExportRun& run)
{
    if (shell::ShowMessage(QStringLiteral("MSG1010"), shell::MsgYesNo) != shell::AnswerYes)
        return exports::RunEnd::Stayed;
    shell::FolderAlone alone(QStringLiteral("旧データ削除"));
    if (!alone.askOrTell()) {
        endRun();
        return exports::RunEnd::Stayed;
    }
    const ArchiveResult result = ArchiveYear(run.year(), [this](int percent, const QString& status) {
        showProgress(percent, status);
    });
    // Released before any result is shown, so the claim is not held for as long as a message box
    // waits for an answer.
    alone.release();
    switch (result.outcome) {
    case ArchiveOutcome::NoProjects:
        shell::ShowMessage(QStringLiteral("MSG0070"), QString());
        endRun();
        return exports::RunEnd::Stayed;
    case ArchiveOutcome::NoFreeName:
        shell::ShowMessage(QStringLiteral("MSG1020"), QString());
        endRun();
        return exports::RunEnd::Stayed;
    // The year was already archived by a run that was killed, so this run has written no rows. The
    // clerk is told where the archive lies, e.g. for 2015 the text begins 2015年度.
    case ArchiveOutcome::AlreadyArchived:
        shell::MsgBox(QStringLiteral("%1年度のデータは、既に %2 に退避して削除してあります。")
                          .arg(run.year())
                          .arg(QDir::toNativeSeparators(result.archivePath)),
                      shell::MsgOk | shell::MsgInformation, QStringLiteral("メッセージ"));
        endRun();
        return exports::RunEnd::Stayed;
    case ArchiveOutcome::Failed:
        shell::ShowErrorBox(result.error);
        endRun();
        return exports::RunEnd::Stayed;
    // The rows are already archived and deleted by now, so the error is shown but the run still
    // ends as Written, like Done.
    case ArchiveOutcome::NotCompacted: shell::ShowErrorBox(result.error); break;
    case ArchiveOutcome::Done: break;
    }
    endRun();
    return exports::RunEnd::Written;
}

}  // namespace maintenance

TAKUCHO_REGISTER_SCREEN_WITH(KJD0010, []() -> QWidget* { return new maintenance::KJD0010; });
