// The old-year deletion screen.
#include "export/maintenance/year_archive_screen.h"

#include "export/maintenance/year_archive.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace maintenance {

KJD0010::KJD0010(QWidget* parent) : widgets::FunctionKeyForm(widgets::KeyRegime::Report, parent)
{
    setObjectName(QStringLiteral("KJD0010"));
    setWindowTitle(QStringLiteral("データ削除"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    const QFont mincho = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25);

    cfrNendo = new widgets::ImFrame3D(this);
    cfrNendo->setObjectName(QStringLiteral("cfrNendo"));
    cfrNendo->setCaption(QStringLiteral("削除対象年度."));
    cfrNendo->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
    widgets::placeTwips(cfrNendo, 1080, 240, 2520, 795);
    cnbNendo = new widgets::ImNumber(cfrNendo);
    cnbNendo->setObjectName(QStringLiteral("cnbNendo"));
    cnbNendo->setRange(0, 9999);
    cnbNendo->setFormat(QStringLiteral("###0"));
    widgets::placeTwips(cnbNendo, 1320, 360, 1000, 345);
    connect(cnbNendo, &widgets::ImNumber::lostFocus, this, [this] { widgets::MarkFocus(cnbNendo, 2); });
    connect(cnbNendo, &widgets::ImNumber::keyDown, this, [this](widgets::KeyArgs* key) {
        if (key->keyCode == widgets::Key::Return || key->keyCode == widgets::Key::Tab || key->keyCode == widgets::Key::Down) {
            key->swallow();
            CmdF7->setFocus();
        }
    });

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setFont(mincho);
    lblMsg->setAlignment(Qt::AlignCenter);
    widgets::placeTwips(lblMsg, 240, 1140, 4200, 300);
    lblMsg->hide();
    pbrCounter = new QProgressBar(this);
    pbrCounter->setObjectName(QStringLiteral("pbrCounter"));
    pbrCounter->setRange(0, 100);
    pbrCounter->setValue(0);
    pbrCounter->setTextVisible(false);
    widgets::placeTwips(pbrCounter, 240, 1500, 4200, 255);
    pbrCounter->hide();

    setFunctionKey(7, QStringLiteral(" 実  行    ( &D ) "), [this] { run(); });
    setFunctionKey(12, QStringLiteral(" 終　了    ( &E )"), [this] { close(); });
    CmdF7 = cmdF(7);
    CmdF12 = cmdF(12);
    functionKeyBar()->hide();
    int left = 840;
    for (QPushButton* b : {CmdF7, CmdF12}) {
        b->setParent(this);
        b->setFont(mincho);
        widgets::placeTwips(b, left, 2040, 1350, 735);
        b->show();
        left += 1560;
    }
    QWidget::setTabOrder(cnbNendo, CmdF7);
    QWidget::setTabOrder(CmdF7, CmdF12);

    setSizeTwips(4800, 3600);
    setFixedSize(size());
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();
    cnbNendo->setFocus();
}

void KJD0010::showProgress(int percent, const QString& status)
{
    pbrCounter->setValue(percent);
    lblMsg->setText(status);
    lblMsg->show();
    pbrCounter->show();
    // Painted now: the run lets no other event in while it holds the lock.
    lblMsg->repaint();
    pbrCounter->repaint();
}

void KJD0010::endRun()
{
    lblMsg->hide();
    pbrCounter->setValue(0);
    pbrCounter->hide();
    cnbNendo->setFocus();
}

void KJD0010::run()
{
    const int year = int(cnbNendo->value());
    if (year == 0) {
        shell::ShowMessage(QStringLiteral("MSG0010"), QString());
        cnbNendo->setFocus();
        return;
    }
    if (shell::ShowMessage(QStringLiteral("MSG1010"), shell::MsgYesNo) != shell::AnswerYes) return;
    ArchiveResult result;
    runStoring([&] {
        result = ArchiveYear(year, [this](int percent, const QString& status) { showProgress(percent, status); });
        return result.outcome == ArchiveOutcome::Done;
    });
    switch (result.outcome) {
    case ArchiveOutcome::NoProjects:
        shell::ShowMessage(QStringLiteral("MSG0070"), QString());
        endRun();
        return;
    case ArchiveOutcome::NoFreeName:
        shell::ShowMessage(QStringLiteral("MSG1020"), QString());
        endRun();
        return;
    case ArchiveOutcome::Failed:
        shell::ShowErrorBox(result.error);
        endRun();
        return;
    case ArchiveOutcome::NotCompacted:
        shell::ShowErrorBox(result.error);
        break;
    case ArchiveOutcome::Done:
        break;
    }
    endRun();
    unload();
}

}  // namespace maintenance

TAKUCHO_REGISTER_SCREEN_WITH(KJD0010, []() -> QWidget* { return new maintenance::KJD0010; });
