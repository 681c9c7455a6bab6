#include "evaluation/evaluation_build.h"

#include "evaluation/evaluation_table.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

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
}

exports::RunEnd KSW0010::body(exports::ExportRun& run)
{
    if (shell::ShowMessage(QStringLiteral("MSG5000"), shell::MsgYesNo) != shell::AnswerYes)
        return exports::RunEnd::Stayed;
    if (CountProjectsOfYear(run.year()) == 0) {
        shell::ShowMessage(QStringLiteral("MSG0070"));
        cnbNendo->setFocus();
        return exports::RunEnd::Stayed;
    }
    shell::ProgressWindow progress(shell::Progress::BuildingEvaluation);
    BuildEvaluationTable(run.year(), run.exportPath(kKeisinFileName));
    return exports::RunEnd::Written;
}

}  // namespace evaluation

using evaluation::KSW0010;
TAKUCHO_REGISTER_SCREEN(KSW0010);
