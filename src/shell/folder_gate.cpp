#include "shell/folder_gate.h"

#include "shell/about.h"
#include "shell/messages.h"
#include "shell/shared.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

namespace shell {

namespace sys = platform::system;

QString ComputerName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

QString UserName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString OthersOpenText(const QList<sys::OpenProgram>& others)
{
    QStringList names;
    for (const sys::OpenProgram& p : others)
        names << (p.user.isEmpty() ? p.host : QStringLiteral("%1（%2）").arg(p.host, p.user));
    const QString where = names.isEmpty()
                              ? QStringLiteral("ほかのコンピューター")
                              : QStringLiteral("ほかのコンピューター（%1）").arg(names.join(QStringLiteral("、")));
    return where
           + QStringLiteral("で匠帳が開いています。そちらで匠帳を終了してから、もう一度実行してください。"
                            "電源を切ったコンピューターやネットワークから外れたコンピューターは、"
                            "数分のあいだ開いたままに見えることがあります。");
}

QString StepRunningText(const QString& computer, const QString& step)
{
    return QStringLiteral("%1 で「%2」を実行中です。終わるまでお待ちください。").arg(computer, step);
}

bool MarkPresence()
{
    sys::FolderPresence& presence = sys::FolderPresence::process();
    const QString path = DatabasePath();
    if (presence.mark(path, ComputerName(), UserName()) != sys::FolderPresence::Mark::GateHeld)
        return true;
    // The box with the normal pointer, the start's hourglass after it.
    const bool hourglass = QApplication::overrideCursor() != nullptr;
    if (hourglass)
        QApplication::restoreOverrideCursor();
    QMessageBox box(QMessageBox::Information, applicationTitle(),
                    StepRunningText(presence.gateHost(), presence.gateStep()));
    box.setObjectName(QStringLiteral("StepRunning"));
    QPushButton* end = box.addButton(QStringLiteral("終了"), QMessageBox::RejectRole);
    box.setEscapeButton(end);
    bool goOn = false;
    QTimer poll;
    poll.setInterval(500);
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        const sys::FolderPresence::Mark m = presence.mark(path, ComputerName(), UserName());
        if (m == sys::FolderPresence::Mark::GateHeld) {
            box.setText(StepRunningText(presence.gateHost(), presence.gateStep()));
            return;
        }
        goOn = true;
        box.done(0);
    });
    poll.start();
    box.exec();
    poll.stop();
    if (hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    return goOn;
}

FolderAlone::FolderAlone(const QString& step, const QString& databasePath)
    : gate_(std::make_unique<sys::MaintenanceGate>(databasePath.isEmpty() ? DatabasePath() : databasePath, step,
                                                   ComputerName()))
{}

bool FolderAlone::askOrTell() const
{
    if (!refused())
        return true;
    ShowErrorBox(refusalText());
    return false;
}

}  // namespace shell
