// The maintenance steps that replace tables or the file, and KJD0020's copy
// of the file (one read as long as the file), run only while no other
// program has the data folder open. Other programs are copies of this
// test program, each marking its presence in the folder as the program's
// start does; a step is refused while one has it open (named by computer
// and user, nothing changed), runs once it has closed or was killed, and a
// start that meets a step under way waits until the step has ended.
#include "export/maintenance/path_screens.h"
#include "export/maintenance/table_backup_screen.h"
#include "export/maintenance/year_archive_screen.h"
#include "maintenance_support.h"
#include "platform/system/presence.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/database.h"
#include "shell/folder_gate.h"
#include "shell/indexes.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "support/child.h"
#include "support/file_faults.h"
#include "support/menu_open.h"
#include "support/mouse_click.h"
#include "support/qt_print.h"
#include "support/real_boxes.h"
#include "support/test_folder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

using namespace maintenance_test;
namespace sys = platform::system;

namespace {

void say(const QString& line)
{
    std::printf("child: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

// Another computer's program: marks the folder as PC-2's and keeps it open
// until a line comes.
const RegisterChildWork presentWork("present", [](const QStringList& args) {
    const auto mark = sys::FolderPresence::process().mark(args.value(0), args.value(1), args.value(2));
    say(mark == sys::FolderPresence::Mark::Made ? QStringLiteral("ready") : QStringLiteral("not made"));
    waitForLine();
    return 0;
});

// A start of the program on the folder: tells the box it waits in, then
// whether it went on while the step's work was still under way. With
// "hold" it stops while its mark holds the gate, until a line comes.
const RegisterChildWork startWork("start", [](const QStringList& args) {
    useDatabase(args.value(0));
    const QString running = QDir(args.value(0)).filePath(QStringLiteral("step-running"));
    if (args.value(1) == QLatin1String("hold"))
        sys::FolderPresence::process().setWhileGated([] {
            say(QStringLiteral("gated"));
            waitForLine();
        });
    QTimer watch;
    bool told = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !told) {
                told = true;
                say(QStringLiteral("waiting: ") + box->text());
            }
    });
    watch.start(20);
    const bool went = shell::MarkPresence();
    watch.stop();
    if (!went)
        return 1;
    say(QFileInfo::exists(running) ? QStringLiteral("marked during the step") : QStringLiteral("marked"));
    waitForLine();
    return 0;
});

// ﾃﾞｰﾀ最適化 on another computer: takes the folder, says "ready" and waits
// for a line, then compacts; "step-running" beside the database marks
// the work's length.
const RegisterChildWork stepWork("optimize", [](const QStringList& args) {
    useDatabase(args.value(0));
    const shell::FolderAlone alone(QStringLiteral("データ最適化"));
    if (alone.refused()) {
        say(QStringLiteral("refused: ") + alone.refusalText());
        return 1;
    }
    QFile running(QDir(args.value(0)).filePath(QStringLiteral("step-running")));
    if (!running.open(QIODevice::WriteOnly))
        return 2;
    say(QStringLiteral("ready"));
    waitForLine();
    QString error;
    const bool ok = shell::OptimizeDatabase(shell::DataFolder(), &error);
    running.remove();
    say(ok ? QStringLiteral("done") : error);
    return ok ? 0 : 1;
});

// The child's next line of its own (the test program's lines passed over).
QString nextLine(QProcess& p)
{
    for (;;) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(30000))
                return QStringLiteral("(no line: %1)").arg(p.state() == QProcess::NotRunning ? "ended" : "silent");
        const QString line = QString::fromUtf8(p.readLine()).trimmed();
        if (line.startsWith(QLatin1String("child: ")))
            return line.mid(7);
    }
}

void letGo(QProcess& p)
{
    p.write("\n");
    p.closeWriteChannel();
    p.waitForFinished(60000);
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(missing)";
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result();
}

const QString kIndex = QStringLiteral("GYOS_MST_GYOSCD");

class FolderGate : public MaintenanceWindowTest {
protected:
    void SetUp() override
    {
        MaintenanceWindowTest::SetUp();
        rawExec(folder.databasePath(),
                QStringLiteral("DELETE FROM KOJI_MST; INSERT INTO KOJI_MST (KOJICD, NENDO) VALUES (1.01, 2003),"
                               " (2.01, 2004); DROP INDEX IF EXISTS %1")
                    .arg(kIndex));
        QFile::copy(folder.databasePath(), backup());
        QDir().mkpath(copies());
    }
    QString backup() const { return folder.file(QStringLiteral("backup.mdb")); }
    // Where KJD0020 copies the data file.
    QString copies() const { return folder.file(QStringLiteral("copies")); }
    QString copy() const { return QDir(copies()).filePath(QStringLiteral("BACKUP.MDB")); }

    // A program of another computer with the folder open.
    void openElsewhere(QProcess& p)
    {
        startChild(p, "present", {folder.databasePath(), QStringLiteral("PC-2"), QStringLiteral("yamada")});
        ASSERT_EQ(nextLine(p), QStringLiteral("ready"));
    }

    // What `run` does is refused with `refusal`: the database, the archives
    // and the copies as they were.
    void expectRefusedChangingNothing(const QString& refusal, const std::function<void()>& run)
    {
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        const QByteArray before = fileHash(folder.databasePath());
        boxes.clear();
        run();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.last().text, refusal);
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        EXPECT_EQ(fileHash(folder.databasePath()), before);
        EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("SV*")}).isEmpty());
        EXPECT_EQ(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Each step as the user runs it; what the user was told.
    struct Step {
        const char* name;
        std::function<void(FolderGate&)> run;
    };
    static std::vector<Step> steps()
    {
        return {
            {"旧ﾃﾞｰﾀ削除",
             [](FolderGate& t) {
                 auto* w = testing_support::openFromMenu<maintenance::KJD0010>(*t.main, "mnuZuiji_item(0)", "KJD0010");
                 ASSERT_NE(w, nullptr);
                 const QPointer<QWidget> open(w);
                 w->cnbNendo->setValue(2003);
                 t.boxes.queueAnswer(shell::AnswerYes);
                 testing_support::clickByMouse(w->CmdF7);
                 if (open)
                     open->close();
             }},
            {"ﾃﾞｰﾀ最適化",
             [](FolderGate& t) {
                 t.boxes.queueAnswer(shell::AnswerYes);
                 t.main->menuAction(QStringLiteral("mnuZuiji_item(2)"))->trigger();
             }},
            {"KJD0030",
             [](FolderGate& t) {
                 auto* w = new maintenance::KJD0030;
                 const QPointer<QWidget> open(w);
                 w->show();
                 w->ctxBackup->setText(t.backup());
                 t.boxes.queueAnswer(shell::AnswerYes);
                 testing_support::clickByMouse(w->CmdF7);
                 if (open)
                     open->close();
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             }},
            {"索引の更新",
             [](FolderGate&) {
                 const db::IndexUpgrade r = shell::UpgradeIndexes();
                 if (r.outcome == db::IndexUpgrade::LeftAsItWas)
                     shell::ShowErrorBox(r.why);
             }},
            {"テーブルの読み込み",
             [](FolderGate& t) {
                 t.folder.writeBytes(QStringLiteral("BUME_MST.CSV"), "\"BUCD\",\"BUNM\"\r\n1,\"別\"\r\n");
                 auto* w = testing_support::openFromMenu<maintenance::KJD0040>(*t.main, "mnuZuiji_item(3)", "KJD0040");
                 ASSERT_NE(w, nullptr);
                 tickOnly(*w, 11);
                 t.boxes.queueAnswer(shell::AnswerYes);
                 testing_support::clickByMouse(w->Command2);
                 w->close();
             }},
            {"KJD0020",
             [](FolderGate& t) {
                 auto* w = new maintenance::KJD0020;
                 const QPointer<QWidget> open(w);
                 w->show();
                 w->ctxBackup->setText(t.copy());
                 testing_support::clickByMouse(w->CmdF7);
                 if (open)
                     open->close();
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             }},
        };
    }
    // The error boxes shown (a step's question is not one).
    QStringList errors() const
    {
        QStringList out;
        for (const shell::MessageBoxSpec& b : boxes.boxes())
            if (b.title == shell::kErrorTitle)
                out << b.text;
        return out;
    }
    QStringList indexes() const
    {
        return rawRows(folder.databasePath(), QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'index'"
                                                             " AND name = '%1'")
                                                  .arg(kIndex));
    }
};

TEST_F(FolderGate, EachStepWhileAnotherProgramHasTheFolderOpenChangesNothingAndNamesIt)
{
    QProcess other;
    openElsewhere(other);
    // The mark is made as the database is: the same mode.
    EXPECT_EQ(QFileInfo(sys::presenceFile(folder.databasePath())).permissions(),
              QFileInfo(folder.databasePath()).permissions());
    const QString refusal = shell::OthersOpenText({{QStringLiteral("PC-2"), QStringLiteral("yamada")}});
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("ほかのコンピューター（PC-2（yamada））で匠帳が開いています。")));
    for (const Step& step : steps()) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(expectRefusedChangingNothing(refusal, [&] { step.run(*this); }));
    }
    // Closed there: each runs.
    letGo(other);
    boxes.clear();
    steps()[5].run(*this);
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(rawCount(copy(), QStringLiteral("KOJI_MST")), 2);
    steps()[3].run(*this);
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(indexes(), QStringList{QStringLiteral("t:") + kIndex});
    steps()[0].run(*this);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("SV*")}), QStringList{QStringLiteral("SV2003_0.Mdb")});
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("KOJI_MST")), 1);
}

// Slots another program holds with no record (its locks on the presence
// file's bytes) are counted in the refusal, never listed as empty names.
TEST_F(FolderGate, SlotsHeldWithoutANameAreCountedNeverListedEmpty)
{
    QProcess other;
    openElsewhere(other);
    testing_support::Child locks(testing_support::instanceChild(),
                                 {QStringLiteral("slots"), folder.databasePath(), QStringLiteral("2"),
                                  QStringLiteral("62")});
    ASSERT_EQ(locks.line(), QStringLiteral("held"));
    const QString refusal = QStringLiteral(
        "ほかのコンピューター（PC-2（yamada））で匠帳が開いています。ほかに名前の読めない匠帳が 62 件開いています。"
        "そちらで匠帳を終了してから、もう一度実行してください。"
        "電源を切ったコンピューターやネットワークから外れたコンピューターは、数分のあいだ開いたままに見えることがあります。");
    testing_support::RealBoxes real(QStringLiteral("nameless"));
    real.queueKey(Qt::Key_Return);
    steps()[3].run(*this);
    ASSERT_EQ(real.boxes().size(), 1);
    EXPECT_EQ(real.boxes().front().text, refusal);
    ASSERT_EQ(real.drawn().size(), 1);
    EXPECT_TRUE(real.drawn().front().contains(refusal)) << real.drawn().front().toStdString();
    EXPECT_TRUE(indexes().isEmpty());
    locks.release();
    letGo(other);
}

TEST_F(FolderGate, AProgramKilledThereLeavesItsSlotFreeAndTheStepRuns)
{
    QProcess other;
    openElsewhere(other);
    boxes.clear();
    steps()[3].run(*this);
    EXPECT_TRUE(indexes().isEmpty());
    other.kill();
    other.waitForFinished();
    boxes.clear();
    steps()[2].run(*this);  // the restore of the copy taken before the index
    EXPECT_EQ(errors(), QStringList());
    steps()[3].run(*this);
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(indexes(), QStringList{QStringLiteral("t:") + kIndex});
    steps()[5].run(*this);
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(rawCount(copy(), QStringLiteral("KOJI_MST")), 2);
}

// invariant G2
TEST_F(FolderGate, AStartMeetingAStepUnderWayWaitsUntilTheStepHasEnded)
{
    main.reset();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    QProcess step;
    startChild(step, "optimize", {folder.path()});
    ASSERT_EQ(nextLine(step), QStringLiteral("ready"));
    QProcess start;
    startChild(start, "start", {folder.path()});
    EXPECT_EQ(nextLine(start), QStringLiteral("waiting: ")
                                   + shell::StepRunningText(shell::ComputerName(), QStringLiteral("データ最適化")));
    step.write("\n");
    EXPECT_EQ(nextLine(step), QStringLiteral("done"));
    EXPECT_EQ(nextLine(start), QStringLiteral("marked"));
    step.waitForFinished(60000);
    EXPECT_EQ(step.exitCode(), 0);
    // The start now has the folder open: the next step is refused, naming it.
    QProcess again;
    startChild(again, "optimize", {folder.path()});
    EXPECT_EQ(nextLine(again),
              QStringLiteral("refused: ") + shell::OthersOpenText({{shell::ComputerName(), shell::UserName()}}));
    letGo(start);
    EXPECT_EQ(start.exitCode(), 0);
}

// invariant G2
TEST_F(FolderGate, AStepMeetingAStartThatHoldsTheGateChangesNothingAndNamesIt)
{
    QProcess start;
    startChild(start, "start", {folder.path(), QStringLiteral("hold")});
    ASSERT_EQ(nextLine(start), QStringLiteral("gated"));
    const QByteArray before = fileHash(folder.databasePath());
    boxes.clear();
    steps()[1].run(*this);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.last().text, shell::OthersOpenText({{shell::ComputerName(), shell::UserName()}}));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    EXPECT_EQ(fileHash(folder.databasePath()), before);
    start.write("\n");
    EXPECT_EQ(nextLine(start), QStringLiteral("marked"));
    letGo(start);
}

// The presence file cannot be opened (another user's, mode 0600) or locked
// (a share without working locks): others may have the folder open unseen,
// so every step changes nothing and says why.
TEST_F(FolderGate, EachStepWhereThisProgramCannotOpenOrLockThePresenceFileChangesNothingAndSaysWhy)
{
    using testing_support::FileLocks;
    using Call = sys::PresenceFault::Call;
    QProcess other;
    openElsewhere(other);
    const QString file = sys::presenceFile(folder.databasePath());
    struct stat db = {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.databasePath()).constData(), &db), 0);
    const struct {
        const char* name;
        int openError, lockError;
        long byte;
        Call call;
    } faults[] = {
        {"its file cannot be opened", EACCES, 0, -1, Call::Open},
        {"its locks fail", 0, ENOLCK, -1, Call::Lock},
        {"one slot's lock fails", 0, ENOLCK, long(sys::presence_layout::slotByte(7)), Call::Lock},
    };
    for (const auto& f : faults) {
        const QString refusal = shell::UncheckedText({f.call, f.openError + f.lockError, file, uint(db.st_uid),
                                                      uint(db.st_gid), uint(db.st_mode & 0666)});
        for (const Step& step : steps()) {
            SCOPED_TRACE(std::string(f.name) + ": " + step.name);
            ASSERT_NO_FATAL_FAILURE(expectRefusedChangingNothing(refusal, [&] {
                FileLocks::arm(file);
                FileLocks::failOpens(f.openError);
                FileLocks::failLocks(f.lockError, f.byte);
                step.run(*this);
                FileLocks::disarm();
            }));
        }
    }
}

TEST_F(FolderGate, AnotherCopyOnThisComputerIsNamedAsThisComputers)
{
    QProcess other;
    startChild(other, "present", {folder.databasePath(), shell::ComputerName(), QStringLiteral("yamada")});
    ASSERT_EQ(nextLine(other), QStringLiteral("ready"));
    boxes.clear();
    steps()[1].run(*this);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(
        boxes.last().text.startsWith(QStringLiteral("このコンピューターのほかの匠帳（yamada）が開いています。")))
        << boxes.last().text.toStdString();
}

// ﾃﾞｰﾀﾊﾟｽ変更 takes the new folder's mark before it gives up the old one:
// while it waits at the new folder's gate, a step on the old folder is
// refused naming this program, and 中止 leaves it marked there.
TEST_F(FolderGate, AChangeOfDataFolderKeepsThisProgramMarkedOnTheOldFolderUntilItHasTheNew)
{
    struct Unmark {
        ~Unmark() { sys::FolderPresence::process().unmark(); }
    } unmark;
    ASSERT_TRUE(shell::MarkPresence());
    const QString here = QStringLiteral("refused: ")
                         + shell::OthersOpenText({{shell::ComputerName(), shell::UserName()}});
    // A step tried on another computer: what it says, then ended.
    const auto tryStep = [](const QString& on) {
        QProcess step;
        startChild(step, "optimize", {on});
        const QString said = nextLine(step);
        step.kill();
        step.waitForFinished();
        return said;
    };
    testing_support::DataFolder next;
    QProcess stepThere;
    startChild(stepThere, "optimize", {next.path()});
    ASSERT_EQ(nextLine(stepThere), QStringLiteral("ready"));

    auto* w = testing_support::openFromMenu<maintenance::KJD0050>(*main, "mnuZuiji_item(4)", "KJD0050");
    ASSERT_NE(w, nullptr);
    const QPointer<QWidget> open(w);
    w->ctxBackup->setText(next.databasePath());
    QString waited, tried;
    QStringList buttons;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("StepRunning") || !waited.isEmpty())
            return;
        testing_support::keepShot(box, QStringLiteral("StepRunning-datapath"));
        waited = box->text();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        tried = tryStep(folder.path());
        testing_support::clickByMouse(box->buttons().value(0));
    });
    watch.start(20);
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->CmdF7);
    watch.stop();
    EXPECT_EQ(waited, shell::StepRunningText(shell::ComputerName(), QStringLiteral("データ最適化")));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("中止")});
    EXPECT_EQ(tried, here);
    EXPECT_EQ(shell::DatabasePath(), folder.databasePath());
    ASSERT_TRUE(open);
    EXPECT_EQ(tryStep(folder.path()), here);

    // Once the step there has ended: the new folder's mark, the old one let go.
    letGo(stepThere);
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->CmdF7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull() || !open->isVisible(); }));
    EXPECT_EQ(shell::DatabasePath(), next.databasePath());
    EXPECT_EQ(tryStep(folder.path()), QStringLiteral("ready"));
    EXPECT_EQ(tryStep(next.path()), here);
    db::Workspace::Default().ReleaseFile(next.databasePath());
}

// A step lets the folder go before the box that tells how it ended: a start
// elsewhere goes on while the box waits for its OK.
TEST_F(FolderGate, AStartWhileAStepsResultBoxIsUpGoesOn)
{
    const QString notADatabase = folder.file(QStringLiteral("NOTDB.MDB"));
    folder.writeBytes(QStringLiteral("NOTDB.MDB"), "not a database\r\n");
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"旧ﾃﾞｰﾀ削除 of a year without data",
         [&] {
             auto* w = testing_support::openFromMenu<maintenance::KJD0010>(*main, "mnuZuiji_item(0)", "KJD0010");
             ASSERT_NE(w, nullptr);
             w->cnbNendo->setValue(1999);
             testing_support::clickByMouse(w->CmdF7);
             w->close();
         }},
        {"ﾃﾞｰﾀ最適化 that fails",
         [&] {
             testing_support::FileFaults::failNext(testing_support::FileCall::Rename, folder.path(), EIO);
             main->menuAction(QStringLiteral("mnuZuiji_item(2)"))->trigger();
             testing_support::FileFaults::disarm();
         }},
        {"the table restore of a refused file",
         [&] {
             folder.writeBytes(QStringLiteral("BUME_MST.CSV"), "\xEF\xBB\xBF\"BUCD\",\"BUNM\"\r\n1,\"別\"\r\n");
             auto* w = testing_support::openFromMenu<maintenance::KJD0040>(*main, "mnuZuiji_item(3)", "KJD0040");
             ASSERT_NE(w, nullptr);
             tickOnly(*w, 11);
             testing_support::clickByMouse(w->Command2);
             w->close();
         }},
        {"KJD0020 into a missing folder",
         [&] {
             auto* w = new maintenance::KJD0020;
             const QPointer<QWidget> open(w);
             w->show();
             w->ctxBackup->setText(folder.file(QStringLiteral("missing/BACKUP.MDB")));
             testing_support::clickByMouse(w->CmdF7);
             if (open)
                 open->close();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
        {"KJD0030 of a file that is no database",
         [&] {
             auto* w = new maintenance::KJD0030;
             const QPointer<QWidget> open(w);
             w->show();
             w->ctxBackup->setText(notADatabase);
             testing_support::clickByMouse(w->CmdF7);
             if (open)
                 open->close();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        QStringList told, starts;
        // Questions get Yes; at each box that tells, a start elsewhere.
        const shell::MessagePresenter before = shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
            if (box.buttons() == shell::MsgYesNo)
                return int(shell::AnswerYes);
            told << box.text;
            QProcess start;
            startChild(start, "start", {folder.path()});
            starts << nextLine(start);
            start.kill();
            start.waitForFinished();
            return int(shell::AnswerOk);
        });
        c.run();
        shell::setMessagePresenter(before);
        EXPECT_FALSE(told.isEmpty());
        EXPECT_EQ(starts, QStringList(told.size(), QStringLiteral("marked"))) << told.join(u'\n').toStdString();
    }
}

}  // namespace
