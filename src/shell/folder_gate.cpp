/*
 * Marks this program as open in the data folder and words the messages for when other open copies
 * or a running maintenance step stand in the way. MarkPresence sets the mark through the
 * process-wide FolderPresence and, while a gate is held, waits in a box that polls until the mark
 * is settled. FolderAlone is the other side: it holds a MaintenanceGate for a step and turns a
 * refusal into text. Both pass ComputerName, and OthersOpenText compares recorded hosts with that
 * same name to tell this computer from others.
 */
#include "shell/folder_gate.h"

#include "platform/text/csv_writer.h"
#include "shell/about.h"
#include "shell/messages.h"
#include "shell/shared.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>

namespace shell {

namespace sys = platform::system;

QString ComputerName()
{
    // The name must not be empty: OthersOpenText counts a record with a blank host as nameless.
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

QString UserName()
{
    // The effective user is looked up first; without an account entry the USER variable is used,
    // which may be empty. OthersOpenText then shows the host alone.
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString OthersOpenText(const QList<sys::OpenProgram>& others)
{
    // Another login on this computer is no other computer. A slot held with
    // no computer in its record (another program's lock on the file, a
    // record never written) is counted, never named.
    const QString here = ComputerName();
    // Each record falls into one of three groups: nameless, this computer, or elsewhere. With one
    // record from PC2, one from here and one blank, the text names PC2, adds this computer's other
    // copy, then counts 1 nameless.
    QStringList elsewhere, users;
    bool sameComputer = false;
    int nameless = 0;
    for (const sys::OpenProgram& p : others) {
        if (p.host.trimmed().isEmpty()) {
            ++nameless;
        } else if (p.host == here) {
            sameComputer = true;
            if (!p.user.isEmpty())
                users << p.user;
        } else {
            elsewhere << (p.user.isEmpty() ? p.host : QStringLiteral("%1（%2）").arg(p.host, p.user));
        }
    }
    const QString thisOne = users.isEmpty()
                                ? QStringLiteral("このコンピューターのほかの匠帳")
                                : QStringLiteral("このコンピューターのほかの匠帳（%1）").arg(users.join(u'、'));
    // Another computer has it open, or one this program cannot tell.
    const bool otherComputers = !elsewhere.isEmpty() || !sameComputer || nameless > 0;
    QString text;
    // The second half covers an empty list: with nothing to name, the text still says that another
    // computer has the program open.
    if (!elsewhere.isEmpty() || (!sameComputer && nameless == 0)) {
        text = elsewhere.isEmpty()
                   ? QStringLiteral("ほかのコンピューター")
                   : QStringLiteral("ほかのコンピューター（%1）").arg(elsewhere.join(QStringLiteral("、")));
        text += QStringLiteral("で匠帳が開いています。");
        if (sameComputer)
            text += thisOne + QStringLiteral("も開いています。");
    } else if (sameComputer) {
        text = thisOne + QStringLiteral("が開いています。");
    }
    if (nameless > 0)
        text += QStringLiteral("%1名前の読めない匠帳が %2 件開いています。")
                    .arg(text.isEmpty() ? QString() : QStringLiteral("ほかに"))
                    .arg(nameless);
    text += QStringLiteral("そちらで匠帳を終了してから、もう一度実行してください。");
    // The delay after a power cut or a lost network is mentioned unless every record is from this
    // computer.
    if (otherComputers)
        text += QStringLiteral("電源を切ったコンピューターやネットワークから外れたコンピューターは、"
                               "数分のあいだ開いたままに見えることがあります。");
    return text;
}

QString StepRunningText(const QString& computer, const QString& step)
{
    return QStringLiteral("%1 で「%2」を実行中です。終わるまでお待ちください。").arg(computer, step);
}

namespace {

QString ownerName(uint uid)
{
    // getpwuid returns storage that a later call may overwrite, so the name is copied at once. An
    // id without an account, say 1001, is shown as the number itself.
    if (const passwd* pw = ::getpwuid(uid_t(uid)))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

QString groupName(uint gid)
{
    if (const group* gr = ::getgrgid(gid_t(gid)))
        return QString::fromLocal8Bit(gr->gr_name);
    return QString::number(gid);
}

// What failed, and what makes it work.
QString faultCause(const sys::PresenceFault& f)
{
    const QString file = QDir::toNativeSeparators(f.file);
    switch (f.call) {
    case sys::PresenceFault::Call::Lock:
        // Lock failures return here with advice about the mount; the other kinds leave the switch
        // for the advice on owner, group and mode below.
        return QStringLiteral("「%1」にファイル ロックをかけられません（%2）。\n"
                              "データ フォルダの共有を、ファイル ロック（バイト範囲ロック）が使えるようにマウントして"
                              "ください（nobrl を付けずに）。")
            .arg(file, f.error == ENOLCK
                           ? QStringLiteral("この共有ではロックが使えません（エラー番号 %1）").arg(f.error)
                           : text::systemErrorText(f.error));
    case sys::PresenceFault::Call::Write:
    case sys::PresenceFault::Call::Open:
    case sys::PresenceFault::Call::None: break;
    }
    const QString what = f.call == sys::PresenceFault::Call::Write ? QStringLiteral("「%1」に書き込めません（%2）。")
                                                                   : QStringLiteral("「%1」を開けません（%2）。");
    // The mode is printed in octal as chmod takes it: a value of 432 becomes 0660.
    return what.arg(file, text::systemErrorText(f.error)) + u'\n'
           + QStringLiteral("このファイルを、データ ファイルと同じ持ち主 %1、グループ %2、権限 %3 にしてください。")
                 .arg(ownerName(f.owner), groupName(f.group), QString::asprintf("%04o", f.mode));
}

}  // namespace

QString CannotMarkText(const sys::PresenceFault& fault)
{
    return QStringLiteral("このコンピューターの匠帳が開いていることを、データ フォルダに記せません。\n")
           + faultCause(fault)
           + QStringLiteral("\n\nほかのコンピューターからは、この匠帳が開いていることが見えません。"
                            "このコンピューターでは、データ最適化、旧データ削除、リストアなどの処理は実行できません。");
}

QString UncheckedText(const sys::PresenceFault& fault)
{
    return QStringLiteral("ほかのコンピューターで匠帳が開いているかどうかを確かめられないため、実行しませんでした"
                          "（何も変更していません）。\n")
           + faultCause(fault);
}

// Returns true once no gate stands in the way, even if the mark could not be written; a caller
// that cares must read cannotMark. False means the user left the waiting box.
bool MarkPresence(MarkAt at, QString* cannotMark)
{
    sys::FolderPresence& presence = sys::FolderPresence::process();
    const QString path = DatabasePath();
    // Failed counts as settled because waiting would not cure it; GateHeld alone keeps the caller
    // waiting. The fault is read right after the attempt it belongs to.
    const auto settled = [&](sys::FolderPresence::Mark m) {
        if (m == sys::FolderPresence::Mark::Failed && cannotMark)
            *cannotMark = CannotMarkText(presence.fault());
        return m != sys::FolderPresence::Mark::GateHeld;
    };
    if (cannotMark)
        cannotMark->clear();
    if (settled(presence.mark(path, ComputerName(), UserName())))
        return true;
    // The box with the normal pointer, the start's hourglass after it.
    const bool hourglass = QApplication::overrideCursor() != nullptr;
    if (hourglass)
        QApplication::restoreOverrideCursor();
    QMessageBox box(QMessageBox::Information, applicationTitle(),
                    StepRunningText(presence.gateHost(), presence.gateStep()));
    box.setObjectName(QStringLiteral("StepRunning"));
    QPushButton* end = box.addButton(at == MarkAt::Start ? QStringLiteral("待たずに終了") : QStringLiteral("中止"),
                                     QMessageBox::RejectRole);
    // Enter, the habit for a box that only tells, must not end the start.
    end->setAutoDefault(false);
    end->setDefault(false);
    // Esc and closing the window count as this button, so they end the wait with goOn still false.
    box.setEscapeButton(end);
    bool goOn = false;
    QTimer poll;
    poll.setInterval(500);
    // The timer fires inside the event loop of box.exec, so the locals captured by reference are
    // still alive. Each tick tries the mark again, and the text is refreshed because another
    // computer or step may hold the gate by then.
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (!settled(presence.mark(path, ComputerName(), UserName()))) {
            box.setText(StepRunningText(presence.gateHost(), presence.gateStep()));
            return;
        }
        // Set before the box closes: goOn, not the result of exec, tells a settled mark from a
        // cancelled wait.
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

// An empty databasePath means the program's own database; another path lets a step ask for a
// different file's folder.
FolderAlone::FolderAlone(const QString& step, const QString& databasePath)
    : gate_(std::make_unique<sys::MaintenanceGate>(databasePath.isEmpty() ? DatabasePath() : databasePath, step,
                                                   ComputerName()))
{}

QString FolderAlone::refusalText() const
{
    // Meaningful after a refusal only. Unchecked means the check itself failed, so the fault is
    // explained; otherwise the programs found open are listed.
    return gate_->outcome() == sys::MaintenanceGate::Outcome::Unchecked ? UncheckedText(gate_->fault())
                                                                        : OthersOpenText(gate_->others());
}

// True lets the step go ahead without a word; on false the user has already been told why, so the
// caller just stops.
bool FolderAlone::askOrTell() const
{
    if (!refused())
        return true;
    ShowErrorBox(refusalText());
    return false;
}

}  // namespace shell
