/*
 * Builds the version dialog and tries to start a system information program from it. The free
 * functions supply the title, version and notice texts, which the constructor puts into fixed
 * labels. OK closes the dialog through accept; the other button runs StartSysInfo, which reports
 * in a message box when no program is found or it does not start.
 */
#include "shell/about.h"

#include "platform/system/sysinfo.h"
#include "platform/widgets/units.h"
#include "shell/messages.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace shell {

// The numbers come from ProgramVersion's own defaults, so a new version is set there and not here.
ProgramVersion programVersion() { return {}; }

QString applicationTitle() { return QStringLiteral("匠帳"); }

QString versionText(const ProgramVersion& v)
{
    return QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

QString versionComments()
{
    return QStringLiteral("このプログラムの画面および帳票の様式は、使用許諾を受けた事業所の業務にのみ"
                          "使用できます。無断で複製・転用することを禁じます。");
}

// Lays the dialog out at fixed places given in twips. At 96 dpi 15 twips make a pixel, so 5730 by
// 3555 becomes 382 by 237. The child widgets are owned by the dialog through their parent.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setModal(false);
    setFixedSize(widgets::twipsToPixels(5730, this), widgets::twipsToPixels(3555, this));
    // An explicit move also keeps QDialog from placing itself over its parent when shown.
    move(widgets::twipsToPixels(2340, this), widgets::twipsToPixels(1935, this));

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    // Without an application icon the style's computer icon fills the place, so the label is not
    // left blank.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    const int side = widgets::twipsToPixels(540, this);
    picIcon->setPixmap(icon.pixmap(side, side));
    widgets::placeTwips(picIcon, 240, 240, 540, 540);

    lblTitle_ = new QLabel(applicationTitle(), this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle_->setFont(titleFont);
    lblTitle_->setStyleSheet(QStringLiteral("color: black"));
    widgets::placeTwips(lblTitle_, 1050, 240, 3885, 480);

    lblVersion_ = new QLabel(versionText(programVersion()), this);
    lblVersion_->setObjectName(QStringLiteral("lblVersion"));
    widgets::placeTwips(lblVersion_, 1050, 780, 3885, 225);

    // Two rules one pixel apart: an etched separator.
    auto* grey = new QFrame(this);
    grey->setObjectName(QStringLiteral("Line1_1"));
    grey->setStyleSheet(QStringLiteral("background: #808080"));
    grey->setGeometry(widgets::twipsToPixels(90, this), widgets::twipsToPixels(2445, this),
                      widgets::twipsToPixels(5654 - 90, this), 1);
    auto* white = new QFrame(this);
    white->setObjectName(QStringLiteral("Line1_0"));
    white->setStyleSheet(QStringLiteral("background: #ffffff"));
    // Placed from the grey line's pixel position, so grey must have its geometry first. Converting
    // a second twips value could round to a gap or an overlap.
    white->setGeometry(widgets::twipsToPixels(105, this), grey->y() + 1, widgets::twipsToPixels(5654 - 105, this), 2);

    lblDisclaimer_ = new QLabel(versionComments(), this);
    lblDisclaimer_->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer_->setWordWrap(true);
    lblDisclaimer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDisclaimer_->setStyleSheet(QStringLiteral("color: black"));
    widgets::placeTwips(lblDisclaimer_, 255, 2625, 3870, 825);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    widgets::placeTwips(cmdOK_, 4245, 2625, 1380, 345);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    cmdSysInfo_ = new QPushButton(QStringLiteral("ｼｽﾃﾑ情報(&S)..."), this);
    cmdSysInfo_->setObjectName(QStringLiteral("cmdSysInfo"));
    // An auto-default button takes over Enter when it has the focus; with this off, Enter still
    // goes to OK.
    cmdSysInfo_->setAutoDefault(false);
    widgets::placeTwips(cmdSysInfo_, 4260, 3075, 1380, 345);
    connect(cmdSysInfo_, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

void frmAbout::StartSysInfo()
{
    const QString program = platform::system::findSystemInfoProgram(searchPaths_);
    // Returns without a message only when a program was found and also started; both kinds of
    // failure go on to the text below.
    if (!program.isEmpty() && platform::system::startProgram(program))
        return;
    // No registry names one here: say what was looked for and where.
    QString text = kNoSystemInfoText;
    // Both values go into one arg call, so a percent sign in a path is not taken for a place
    // marker. An empty search list is shown as PATH.
    text += QStringLiteral("\n\nシステム情報のプログラム（%1）が%2に見つかりません。")
                .arg(platform::system::systemInfoCandidates().join(QStringLiteral("、")),
                     searchPaths_.isEmpty() ? QStringLiteral("PATH") : searchPaths_.join(QStringLiteral("、")));
    // A program that was found but did not start replaces the text above, which would otherwise
    // say it is missing.
    if (!program.isEmpty())
        text = kNoSystemInfoText + QStringLiteral("\n\n%1 を起動できません。").arg(program);
    MsgBox(text, MsgOk, applicationTitle());
}

}  // namespace shell
