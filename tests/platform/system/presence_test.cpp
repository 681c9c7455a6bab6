// The presence file as copies of the program meet in it, each a process of
// its own (tests/helpers/instance_child.cpp): each start its own slot, the
// gate byte nobody's, each record in its place; a step that meets the gate
// held for a moment tries again; a folder that takes no mark, or whose file
// cannot be opened or locked; a start killed half-way; a change of folder;
// the descriptor kept from the programs this one starts.
#include "platform/system/presence.h"
#include "support/child.h"
#include "support/file_faults.h"
#include "support/fixture.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace {

namespace sys = platform::system;
using Mark = sys::FolderPresence::Mark;
using Outcome = sys::MaintenanceGate::Outcome;
using testing_support::Child;
using testing_support::FileLocks;

// The owner a root test gives the database: the presence file is to be its.
constexpr uid_t kOwner = 4321;

std::unique_ptr<Child> copy(const QStringList& args)
{
    return std::make_unique<Child>(testing_support::instanceChild(), args);
}

class Presence : public ::testing::Test {
protected:
    testing_support::DataFolder folder;

    void SetUp() override
    {
        ASSERT_EQ(::chmod(QFile::encodeName(db()).constData(), 0666), 0);
        if (::geteuid() == 0)
            ASSERT_EQ(::chown(QFile::encodeName(db()).constData(), kOwner, kOwner), 0);
    }
    void TearDown() override
    {
        FileLocks::disarm();
        testing_support::FileFaults::disarm();
        sys::FolderPresence::process().unmark();
    }
    QString db() const { return folder.databasePath(); }
    QString file() const { return sys::presenceFile(db()); }

    // The process holding each of the lock bytes 0 (the gate) to 64 (0:
    // none), as a third process sees them. Only while this process has no
    // mark on the file: closing the descriptor would drop it.
    std::vector<qint64> holders() const
    {
        std::vector<qint64> out;
        const int fd = ::open(QFile::encodeName(file()).constData(), O_RDONLY | O_CLOEXEC);
        for (off_t byte = 0; byte <= 64 && fd >= 0; ++byte) {
            struct flock l = {};
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            l.l_start = byte;
            l.l_len = 1;
            out.push_back(::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK ? qint64(l.l_pid) : 0);
        }
        ::close(fd);
        return out;
    }
    // The record at the offset, up to its first zero byte.
    QString record(qint64 at) const
    {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly) || !f.seek(at))
            return QStringLiteral("(unread)");
        QByteArray bytes = f.read(256);
        bytes.truncate(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        return QString::fromUtf8(bytes);
    }
};

// The file's layout is what every copy of the program reads: lock byte 0
// the gate, 1 + n slot n's; the gate's record at 1024, slot n's at 4096 +
// 256 n.
TEST_F(Presence, TwoStartsTakeASlotEachAndLeaveTheGateByteAndTheGatesRecordAlone)
{
    {
        sys::MaintenanceGate step(db(), QStringLiteral("旧データ削除"), QStringLiteral("PC-S"));
        ASSERT_EQ(step.outcome(), Outcome::Alone);
    }
    const auto a = copy({QStringLiteral("mark"), db(), QStringLiteral("PC-A"), QStringLiteral("sato")});
    ASSERT_EQ(a->line(), QStringLiteral("made"));
    const auto b = copy({QStringLiteral("mark"), db(), QStringLiteral("PC-B"), QStringLiteral("鈴木")});
    ASSERT_EQ(b->line(), QStringLiteral("made"));

    std::vector<qint64> expected(65, 0);
    expected[1] = a->p.processId();
    expected[2] = b->p.processId();
    EXPECT_EQ(holders(), expected);
    EXPECT_EQ(record(1024), QStringLiteral("PC-S\n旧データ削除\n"));
    EXPECT_EQ(record(4096), QStringLiteral("PC-A\nsato\n"));
    EXPECT_EQ(record(4096 + 256), QStringLiteral("PC-B\n鈴木\n"));
}

// A slot another program holds without a record of its own (a lock on the
// file's bytes, no copy of this program) is one open without a name: its
// record reads empty, whether the file ends before it or a later slot's
// record left its bytes zero.
TEST_F(Presence, ASlotHeldWithoutARecordIsOneOpenWithoutAName)
{
    {
        sys::MaintenanceGate step(db(), QStringLiteral("旧データ削除"), QStringLiteral("PC-S"));
        ASSERT_EQ(step.outcome(), Outcome::Alone);
    }
    const auto below = copy({QStringLiteral("slots"), db(), QStringLiteral("0"), QStringLiteral("10")});
    ASSERT_EQ(below->line(), QStringLiteral("held"));
    const auto named = copy({QStringLiteral("mark"), db(), QStringLiteral("PC-Z2"), QStringLiteral("zz")});
    ASSERT_EQ(named->line(), QStringLiteral("made"));
    const auto above = copy({QStringLiteral("slots"), db(), QStringLiteral("11"), QStringLiteral("53")});
    ASSERT_EQ(above->line(), QStringLiteral("held"));
    ASSERT_EQ(holders()[11], named->p.processId());
    ASSERT_EQ(QFileInfo(file()).size(), 4096 + 11 * 256);  // slot 10's record the last

    sys::MaintenanceGate step(db(), QStringLiteral("旧データ削除"), QStringLiteral("PC-S"));
    EXPECT_EQ(step.outcome(), Outcome::OthersOpen);
    QStringList seen;
    for (const sys::OpenProgram& p : step.others())
        seen << p.host + u'/' + p.user;
    QStringList expected(63, QStringLiteral("/"));
    expected.insert(10, QStringLiteral("PC-Z2/zz"));
    EXPECT_EQ(seen, expected);
}

// invariant G2: a try always follows a failed one until the tries are
// spent, however long the other process took to let go.
TEST_F(Presence, AStepTriesTheGateAgainWhileAnotherHoldsItAndGoesOnOnceItIsLetGo)
{
    enum class Then { Killed, LetGo, Kept };
    const struct {
        const char* name;
        QStringList args;
        const char* ready;
        Then then;
    } cases[] = {
        {"a start at its gate, killed there",
         {QStringLiteral("mark"), db(), QStringLiteral("PC-H"), QStringLiteral("ito"), QStringLiteral("hold")},
         "gated",
         Then::Killed},
        {"another step that lets go",
         {QStringLiteral("gate"), db(), QStringLiteral("データ最適化"), QStringLiteral("PC-H")},
         "alone",
         Then::LetGo},
        {"another step that keeps it",
         {QStringLiteral("gate"), db(), QStringLiteral("データ最適化"), QStringLiteral("PC-H")},
         "alone",
         Then::Kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto holder = copy(c.args);
        ASSERT_EQ(holder->line(), QLatin1String(c.ready));
        FileLocks::arm(file());
        bool told = false;
        FileLocks::onHeld([&](long byte) {
            if (byte != 0 || told || c.then == Then::Kept)
                return;
            told = true;
            if (c.then == Then::Killed) {
                holder->p.kill();
                holder->p.waitForFinished(30000);
            } else {
                holder->tell();
                EXPECT_EQ(holder->line(), QStringLiteral("let go"));
            }
        });
        {
            sys::MaintenanceGate step(db(), QStringLiteral("旧データ削除"), QStringLiteral("PC-S"));
            EXPECT_EQ(step.outcome(), c.then == Then::Kept ? Outcome::OthersOpen : Outcome::Alone);
            EXPECT_EQ(step.mayRun(), c.then != Then::Kept);
        }
        EXPECT_GT(FileLocks::requests(0), 1);
        FileLocks::disarm();
    }
}

// invariant G3: a folder that takes no mark is never waited for; one whose
// file cannot be opened or locked may have programs open that no step can
// see, and refuses the steps.
TEST_F(Presence, AFolderThatTakesNoMarkIsNotWaitedForAndOneThatCannotBeCheckedRefusesTheSteps)
{
    using Call = sys::PresenceFault::Call;
    const struct {
        const char* name;
        int openError, lockError;
        long lockByte;
        bool othersMarked;
        Mark mark;
        Outcome step;
        Call call;
    } cases[] = {
        {"a read-only folder", EROFS, 0, -1, false, Mark::NotMade, Outcome::Unmarked, Call::None},
        {"a file only another user may open", EACCES, 0, -1, true, Mark::Failed, Outcome::Unchecked, Call::Open},
        {"a share without working locks", 0, ENOLCK, -1, true, Mark::Failed, Outcome::Unchecked, Call::Lock},
        {"one slot's lock refused", 0, ENOLCK, 6, true, Mark::Made, Outcome::Unchecked, Call::Lock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto other = c.othersMarked
                               ? copy({QStringLiteral("mark"), db(), QStringLiteral("PC-2"), QStringLiteral("yamada")})
                               : nullptr;
        if (other)
            ASSERT_EQ(other->line(), QStringLiteral("made"));
        FileLocks::arm(file());
        FileLocks::failOpens(c.openError);
        FileLocks::failLocks(c.lockError, c.lockByte);

        sys::FolderPresence& presence = sys::FolderPresence::process();
        EXPECT_EQ(presence.mark(db(), QStringLiteral("PC-1"), QStringLiteral("tanaka")), c.mark);
        EXPECT_LE(FileLocks::requests(0), 1);
        if (c.mark == Mark::Failed) {
            EXPECT_EQ(presence.fault().call, c.call);
            EXPECT_EQ(presence.fault().error, c.openError + c.lockError);
            EXPECT_EQ(presence.fault().file, file());
            EXPECT_EQ(presence.fault().mode, 0666u);
        }
        const int before = FileLocks::requests(0);
        {
            sys::MaintenanceGate step(db(), QStringLiteral("データ最適化"), QStringLiteral("PC-1"));
            EXPECT_EQ(step.outcome(), c.step);
            EXPECT_EQ(step.mayRun(), c.step == Outcome::Unmarked);
            EXPECT_EQ(step.fault().call, c.call);
            EXPECT_EQ(step.others().size(), 0);
        }
        // A lock refused is not tried again.
        EXPECT_LE(FileLocks::requests(0) - before, 1);
        presence.unmark();
        FileLocks::disarm();
    }
}

// The file goes under its name only with the database's mode and owner, so
// the second user's start opens what the first one's made.
TEST_F(Presence, AStartKilledBeforeTheFileHasItsModeLeavesNoFileUnderItsName)
{
    const auto killed = copy({QStringLiteral("mark"), db(), QStringLiteral("PC-K"), QStringLiteral("kato"),
                              QStringLiteral("kill-at-mode")});
    ASSERT_TRUE(killed->p.waitForFinished(30000));
    ASSERT_EQ(killed->p.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFileInfo::exists(file()));

    const auto next = copy({QStringLiteral("mark"), db(), QStringLiteral("PC-N"), QStringLiteral("nakano")});
    ASSERT_EQ(next->line(), QStringLiteral("made"));
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    if (::geteuid() == 0) {
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, gid_t(kOwner));
    }
    // The killed start's work file is gone with the next start.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("DATA.MDB"), QStringLiteral("DATA.MDB.users")}));
    if (::geteuid() != 0)
        return;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    const auto otherUser = copy({QStringLiteral("mark"), db(), QStringLiteral("PC-U"), QStringLiteral("ueda"),
                                 QStringLiteral("as"), QString::number(kOwner + 1)});
    EXPECT_EQ(otherUser->line(), QStringLiteral("made"));
}

TEST_F(Presence, OnAFileSystemWithoutHardLinksTheFileIsMadeUnderItsNameWithTheDatabasesMode)
{
    testing_support::FileFaults::failNext(testing_support::FileCall::Link, folder.path(), EPERM);
    EXPECT_EQ(sys::FolderPresence::process().mark(db(), QStringLiteral("PC-1"), QStringLiteral("tanaka")), Mark::Made);
    EXPECT_TRUE(testing_support::FileFaults::fired());
    EXPECT_EQ(QFileInfo(file()).permissions(), QFileInfo(db()).permissions());
    const auto step = copy({QStringLiteral("gate"), db(), QStringLiteral("データ最適化"), QStringLiteral("PC-2")});
    EXPECT_EQ(step->line(), QStringLiteral("others: PC-1/tanaka"));
}

// A change of folder keeps the old mark until it has the new one: a step
// on the old folder meanwhile is refused, naming this program.
TEST_F(Presence, AChangeOfFolderHoldsTheOldMarkUntilTheNewOneIsMade)
{
    testing_support::DataFolder next;
    const QString nextDb = next.databasePath();
    sys::FolderPresence& presence = sys::FolderPresence::process();
    ASSERT_EQ(presence.mark(db(), QStringLiteral("PC-1"), QStringLiteral("tanaka")), Mark::Made);
    const auto stepThere = copy({QStringLiteral("gate"), nextDb, QStringLiteral("データ最適化"),
                                 QStringLiteral("PC-G")});
    ASSERT_EQ(stepThere->line(), QStringLiteral("alone"));
    const auto stepOn = [](const QString& database) {
        const auto step = copy({QStringLiteral("gate"), database, QStringLiteral("旧データ削除"),
                                QStringLiteral("PC-3")});
        return step->line();
    };

    EXPECT_EQ(presence.mark(nextDb, QStringLiteral("PC-1"), QStringLiteral("tanaka")), Mark::GateHeld);
    EXPECT_EQ(presence.gateHost(), QStringLiteral("PC-G"));
    EXPECT_EQ(presence.gateStep(), QStringLiteral("データ最適化"));
    EXPECT_TRUE(presence.holds(file()));
    EXPECT_FALSE(presence.holds(sys::presenceFile(nextDb)));
    EXPECT_EQ(stepOn(db()), QStringLiteral("others: PC-1/tanaka"));

    stepThere->tell();
    ASSERT_EQ(stepThere->line(), QStringLiteral("let go"));
    EXPECT_EQ(presence.mark(nextDb, QStringLiteral("PC-1"), QStringLiteral("tanaka")), Mark::Made);
    EXPECT_TRUE(presence.holds(sys::presenceFile(nextDb)));
    EXPECT_FALSE(presence.holds(file()));
    EXPECT_EQ(stepOn(db()), QStringLiteral("alone"));
    EXPECT_EQ(stepOn(nextDb), QStringLiteral("others: PC-1/tanaka"));

    // The same folder by another name changes nothing: no lock is asked for
    // (invariant G1: the mark's file told by its device and inode).
    const QString alias = folder.file(QStringLiteral("alias"));
    ASSERT_TRUE(QFile::link(QFileInfo(nextDb).absolutePath(), alias));
    FileLocks::arm(sys::presenceFile(nextDb));
    EXPECT_EQ(presence.mark(QDir(alias).filePath(QStringLiteral("DATA.MDB")), QStringLiteral("PC-1"),
                            QStringLiteral("tanaka")),
              Mark::Made);
    EXPECT_EQ(FileLocks::requests(0), 0);
    EXPECT_EQ(stepOn(nextDb), QStringLiteral("others: PC-1/tanaka"));
    // Nor does a step of this program there: it uses the mark's descriptor
    // (invariant G1), since closing a second one would drop the mark's locks.
    {
        sys::MaintenanceGate own(QDir(alias).filePath(QStringLiteral("DATA.MDB")), QStringLiteral("索引の更新"),
                                 QStringLiteral("PC-1"));
        EXPECT_EQ(own.outcome(), Outcome::Alone);
    }
    EXPECT_EQ(stepOn(nextDb), QStringLiteral("others: PC-1/tanaka"));
}

// Made by this start, and opened as another made it (invariant G1).
TEST_F(Presence, TheMarksDescriptorIsNotInheritedByAProgramThisOneStarts)
{
    sys::FolderPresence& presence = sys::FolderPresence::process();
    for (const char* how : {"made", "opened"}) {
        SCOPED_TRACE(how);
        ASSERT_EQ(presence.mark(db(), QStringLiteral("PC-1"), QStringLiteral("tanaka")), Mark::Made);
        const auto started = copy({QStringLiteral("files")});
        QStringList open;
        for (QString line = started->line(); line != QLatin1String("end") && !line.startsWith(u'(');
             line = started->line())
            open << line;
        ASSERT_FALSE(open.isEmpty());
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
        EXPECT_FALSE(open.contains(QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino))))
            << open.join(u' ').toStdString();
        presence.unmark();
    }
}

}  // namespace
