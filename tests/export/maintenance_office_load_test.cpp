// The maintenance steps on the generated office of four times the usual
// size while another computer whose program leaves no mark in the folder
// (an earlier version) saves every half second through the program's own
// save: the step runs straight through, every save goes in after it, none
// is lost, and the step is done. The saves wait as long as a lock is held, so that only a lock that
// is never let go refuses one; how long they wait, and how long the step
// takes, the maintenance benchmark measures.
#include "export/maintenance/year_archive.h"
#include "maintenance_support.h"
#include "platform/db/db.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/indexes.h"
#include "support/office_saver.h"
#include "support/test_folder.h"

#include "../../bench/support/scaled_office.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

using namespace maintenance;
using namespace maintenance_test;

namespace {

using testing_support::kSaveEveryMs;

// Another computer saving every half second as a screen saves, until the
// stop file appears; a line per save: "saved" or "refused <what it was told>".
// A lock wait far longer than any stretch of a step, however loaded the
// machine.
constexpr int kLockWaitMs = 120000;

const RegisterChildWork saverWork("saver", [](const QStringList& args) {
    useDatabase(args.value(0));
    db::setBusyTimeoutMs(kLockWaitMs);
    testing_support::saveEveryHalfSecond(args.value(1), [](qint64, const std::exception* refused) {
        if (refused)
            std::printf("refused %s\n", qPrintable(shell::ErrorText(*refused).section(u'\n', 0, 0)));
        else
            std::printf("saved\n");
        std::fflush(stdout);
    });
    return 0;
});

class LargeOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testing_support::testFolder() + QStringLiteral("/office/");
        QDir().mkpath(folder);
        useDatabase(folder);
        wait_ = db::busyTimeoutMs();
        db::setBusyTimeoutMs(kLockWaitMs);
    }
    void TearDown() override
    {
        db::setBusyTimeoutMs(wait_);
        db::Workspace::Default().ReleaseFile(database());
    }
    QString database() const { return folder + QStringLiteral("DATA.MDB"); }

    void copyOffice(const QString& office)
    {
        ASSERT_TRUE(QFile::copy(office, database()));
        QFile::setPermissions(database(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // Runs the step while the other computer saves, from its first save
    // until one more after the step: every save went in.
    void whileAnotherComputerSaves(const char* what, const std::function<void()>& step)
    {
        const QString stop = folder + QStringLiteral("stop");
        QProcess saver;
        startChild(saver, "saver", {folder, stop});
        QStringList lines;
        const auto readLines = [&] {
            while (saver.canReadLine()) {
                const QString line = QString::fromUtf8(saver.readLine()).trimmed();
                if (line == QStringLiteral("saved") || line.startsWith(QStringLiteral("refused ")))
                    lines << line;
            }
        };
        // The lines' count once one more has come (a save takes as long as it waits).
        const auto oneMore = [&] {
            const qsizetype before = lines.size();
            while (lines.size() == before && saver.waitForReadyRead(kLockWaitMs + 60000))
                readLines();
            return lines.size() > before;
        };
        ASSERT_TRUE(oneMore()) << "the other computer did not save";
        step();
        saver.waitForReadyRead(0);
        readLines();
        ASSERT_TRUE(oneMore()) << "the other computer did not save after the step";
        QFile(stop).open(QIODevice::WriteOnly);
        ASSERT_TRUE(saver.waitForFinished(kLockWaitMs + 60000));
        EXPECT_EQ(saver.exitCode(), 0);
        readLines();
        for (const QString& line : lines)
            EXPECT_EQ(line, QStringLiteral("saved")) << what;
        EXPECT_EQ(rawCount(database(), QStringLiteral("BUME_MST WHERE BUCD >= 9000")), lines.count(u"saved"_qs));
    }

    QString folder;
    int wait_ = 0;
};

TEST_F(LargeOffice, TheOldYearsArchiveLosesNoSaveMadeMeanwhile)
{
    copyOffice(bench_support::scaledOffice("maintenance_office_load_test", 4));
    const qint64 lines = rawCount(database(), QStringLiteral("SEIK_HYO"));
    whileAnotherComputerSaves("the archive of 2014", [&] {
        const ArchiveResult r = ArchiveYear(2014);
        EXPECT_EQ(r.outcome, ArchiveOutcome::Done) << r.error.toStdString();
    });
    EXPECT_LT(rawCount(database(), QStringLiteral("SEIK_HYO")), lines);
    EXPECT_EQ(rawCount(database(), QStringLiteral("KOJI_MST WHERE NENDO = 2014")), 0);
}

TEST_F(LargeOffice, TheIndexStepAtStartLosesNoSaveMadeMeanwhile)
{
    copyOffice(bench_support::withEarlierIndexes("maintenance_office_load_test", 4));
    // Started again and again until the step is done: a save that takes the
    // file at the step's start leaves the step to the next.
    // A start the saves refuse is over at once: a
    // bound on the starts that only a step that never ends can reach.
    constexpr int kMostStarts = 200;
    int starts = 0;
    whileAnotherComputerSaves("the index step", [&] {
        for (; starts < kMostStarts; ++starts) {
            const db::IndexUpgrade r = shell::UpgradeIndexes();
            if (r.outcome == db::IndexUpgrade::UpToDate)
                break;
            // Starts come a moment apart, not all within one save's hold
            // (a loaded machine stretches a save).
            if (r.outcome == db::IndexUpgrade::LeftAsItWas)
                QThread::msleep(kSaveEveryMs / 3);
        }
    });
    EXPECT_LT(starts, kMostStarts);
    EXPECT_EQ(shell::UpgradeIndexes().outcome, db::IndexUpgrade::UpToDate);
}

}  // namespace
