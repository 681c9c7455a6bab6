/*
 * Runs the build of the evaluation table and its text file on top of the export frame. Opening the
 * screen first settles a build that was broken off earlier, so that table and file are dealt with
 * before a new run can start. A run then asks for consent, makes sure the chosen year has
 * projects, and only after that builds. The value it returns tells the frame whether anything was
 * written or the screen stays open.
 */
#include "evaluation/evaluation_build.h"

#include "evaluation/evaluation_table.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/shared.h"

#include <QLabel>
#include <QProgressBar>
#include <QDir>
#include <QPushButton>
#include <QTimer>

namespace evaluation {

namespace {

const exports::ExportScreenSpec kBuildScreen{
    .code = "KSW0010",
    .caption = u"経審データ作成",
    .status = u"",
    .month = false,
    .widthTwips = 4800,
    .heightTwips = 3600,
    .yearFrame = {600, 300, 3480, 900},
    .runButton = {600, 1680, 1440, 735},
    .closeButton = {2640, 1680, 1440, 735},
};

// Tells how the broken build was settled. Only the Removed text asks the user to build again,
// since there the file and the table disagree. None shares that text just to complete the switch:
// the constructor does not call this for None.
void tellKilledBuild(KilledBuild settled, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    QString text = QStringLiteral("前回の経審データ作成は、途中で止まっていました。\n");
    switch (settled) {
    case KilledBuild::Named:
        text += QStringLiteral("経審データ（KEIS_HYO）はできあがっていたため、ファイル「%1」をその内容に書き換えました。")
                    .arg(file);
        break;
    case KilledBuild::RemovedAgreeing:
        text += QStringLiteral("書きかけのファイルを削除しました。経審データ（KEIS_HYO）とファイル「%1」は、"
                               "前に作成したときのままで、内容は合っています。")
                    .arg(file);
        break;
    case KilledBuild::Removed:
    case KilledBuild::None:
        text += QStringLiteral("書きかけのファイルを削除しました。ファイル「%1」は経審データ（KEIS_HYO）の内容と"
                               "合っていません。経審データ作成をもう一度実行してください。")
                    .arg(file);
        break;
    }
    shell::MsgBox(text, shell::MsgOk | shell::MsgInformation, QStringLiteral("メッセージ"));
}

}  // namespace

KSW0010::KSW0010(QWidget* parent) : ExportScreen(kBuildScreen, parent)
{
    cfrNendo->setCaption(QStringLiteral("作成対象年度."));
    widgets::placeTwips(cnbNendo, 1200, 390, 1155, 345);
    CmdF7->setText(QStringLiteral(" 実  行    ( &D ) "));
    CmdF12->setText(QStringLiteral(" 終　了    ( &E )"));
    // The progress window tells of the build; the frame's bar and line stay out of sight.
    pbrCounter->hide();
    lblMsg->hide();
    // A build killed between its table's commit and its file's rename is put
    // right here, and told once, over the screen.
    const QString path = shell::shared().ExportFolder + kKeisinFileName;
    const KilledBuild settled = SettleKilledBuild(path);
    // The message waits for the event loop, so the constructor can finish first. The path and the
    // outcome are captured by value because these locals are gone by then, and with this as
    // context the call is dropped if the screen is destroyed before it.
    if (settled != KilledBuild::None)
        QTimer::singleShot(0, this, [settled, path] { tellKilledBuild(settled, path); });
}

exports::RunEnd KSW0010::body(exports::ExportRun& run)
{
    if (shell::ShowMessage(QStringLiteral("MSG5000"), shell::MsgYesNo) != shell::AnswerYes)
        return exports::RunEnd::Stayed;
    // Counted before the build begins, so a year without projects leaves the present table and
    // file as they are and puts the user back in the year box.
    if (CountProjectsOfYear(run.year()) == 0) {
        shell::ShowMessage(QStringLiteral("MSG0070"));
        cnbNendo->setFocus();
        return exports::RunEnd::Stayed;
    }
    // A local, so the progress window also goes away when the build throws.
    shell::ProgressWindow progress(shell::Progress::BuildingEvaluation);
    BuildEvaluationTable(run.year(), run.exportPath(kKeisinFileName));
    return exports::RunEnd::Written;
}

}  // namespace evaluation

using evaluation::KSW0010;
TAKUCHO_REGISTER_SCREEN(KSW0010);
