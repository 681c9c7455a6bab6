// The maintenance steps on the generated office of four times the usual
// size while another computer saves every half second through the
// program's own save: no save is refused. Each step holds the office in
// stretches a waiting save can wait out, with a pause between them; the
// longest wait of a save is printed, the longest hold the office saw.
#include "export/maintenance/year_archive.h"
#include "maintenance_support.h"
#include "platform/db/db.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/indexes.h"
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

constexpr int kSaveEveryMs = 500;

// Another computer saving every half second as a screen saves (its lock
// wait and its run once more on a replaced file), until the stop file
// appears; a line per save: "saved <ms>" or "refused <ms> <what it was told>".
// The program's own lock wait, not the tests' shorter one.
constexpr int kLockWaitMs = 5000;

const RegisterChildWork saverWork("saver", [](const QStringList& args) {
    useDatabase(args.value(0));
    db::SetBusyTimeoutMs(kLockWaitMs);
    const QString stop = args.value(1);
    for (int i = 0; !QFileInfo::exists(stop); ++i) {
        QElapsedTimer clock;
        clock.start();
        try {
            shell::RunOnCurrentFile([&] {
                shell::ScopedTransaction tx;
                shell::ExecuteSql(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)"),
                                  {9000 + i, QStringLiteral("保存%1").arg(i)});
                tx.Commit();
            });
            std::printf("saved %lld\n", static_cast<long long>(clock.elapsed()));
        } catch (const std::exception& e) {
            std::printf("refused %lld %s\n", static_cast<long long>(clock.elapsed()),
                        qPrintable(shell::ErrorText(e).section(u'\n', 0, 0)));
        }
        std::fflush(stdout);
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, kSaveEveryMs - clock.elapsed())));
    }
    return 0;
});

class LargeOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testing_support::testFolder() + QStringLiteral("/office/");
        QDir().mkpath(folder);
        useDatabase(folder);
        wait_ = db::BusyTimeoutMs();
        db::SetBusyTimeoutMs(kLockWaitMs);
    }
    void TearDown() override
    {
        db::SetBusyTimeoutMs(wait_);
        db::Workspace::Default().ReleaseFile(database());
    }
    QString database() const { return folder + QStringLiteral("DATA.MDB"); }

    void copyOffice(const QString& office)
    {
        ASSERT_TRUE(QFile::copy(office, database()));
        QFile::setPermissions(database(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // Runs the step while the other computer saves; every save went in.
    void whileAnotherComputerSaves(const char* what, const std::function<void()>& step)
    {
        const QString stop = folder + QStringLiteral("stop");
        QProcess saver;
        startChild(saver, "saver", {folder, stop});
        // Saving before the step begins.
        QStringList lines;
        const auto readLines = [&] {
            while (saver.canReadLine()) {
                const QString line = QString::fromUtf8(saver.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("saved ")) || line.startsWith(QStringLiteral("refused ")))
                    lines << line;
            }
        };
        while (lines.isEmpty() && saver.waitForReadyRead(20000))
            readLines();
        ASSERT_FALSE(lines.isEmpty());
        QElapsedTimer clock;
        clock.start();
        step();
        const qint64 took = clock.elapsed();
        QThread::msleep(2 * kSaveEveryMs);
        QFile(stop).open(QIODevice::WriteOnly);
        ASSERT_TRUE(saver.waitForFinished(20000));
        EXPECT_EQ(saver.exitCode(), 0);
        readLines();
        qint64 longest = 0;
        int saved = 0;
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("saved "))) << what << ": " << line.toStdString();
            longest = std::max(longest, line.section(u' ', 1, 1).toLongLong());
            saved += line.startsWith(QStringLiteral("saved "));
        }
        // Saves went in while the step ran, not only after it.
        EXPECT_GE(saved, 2 + int(took / 5000));
        EXPECT_EQ(rawCount(database(), QStringLiteral("BUME_MST WHERE BUCD >= 9000")), saved);
        std::printf("%s: %lld ms, %d saves, the longest waited %lld ms\n", what, static_cast<long long>(took), saved,
                    static_cast<long long>(longest));
        RecordProperty("longest_save_ms", QString::number(longest).toStdString());
        RecordProperty("step_ms", QString::number(took).toStdString());
    }

    QString folder;
    int wait_ = 0;
};

TEST_F(LargeOffice, TheOldYearsArchiveLetsASaveEveryHalfSecondIn)
{
    copyOffice(bench_support::scaledOffice("maintenance_office_load_test", 4));
    const qint64 lines = rawCount(database(), QStringLiteral("SEIK_HYO"));
    whileAnotherComputerSaves("the archive of 2014", [&] {
        // The copy and the deletion end where the compaction's status comes up.
        QElapsedTimer clock;
        clock.start();
        qint64 deleted = -1;
        const ArchiveResult r = ArchiveYear(2014, [&](int, const QString& status) {
            if (deleted < 0 && status.startsWith(QStringLiteral("データベース最適化中")))
                deleted = clock.elapsed();
        });
        EXPECT_EQ(r.outcome, ArchiveOutcome::Done) << r.error.toStdString();
        std::printf("the archive: copy, pause and deletion %lld ms, then the pause and the compaction %lld ms\n",
                    static_cast<long long>(deleted), static_cast<long long>(clock.elapsed() - deleted));
    });
    EXPECT_LT(rawCount(database(), QStringLiteral("SEIK_HYO")), lines);
    EXPECT_EQ(rawCount(database(), QStringLiteral("KOJI_MST WHERE NENDO = 2014")), 0);
}

TEST_F(LargeOffice, TheIndexStepAtStartLetsASaveEveryHalfSecondIn)
{
    copyOffice(bench_support::withEarlierIndexes("maintenance_office_load_test", 4));
    // Started again and again until the step is done: a save that takes the
    // file at the step's start, or in a pause, leaves the rest to the next.
    int starts = 0;
    whileAnotherComputerSaves("the index step", [&] {
        for (; starts < 30; ++starts) {
            QElapsedTimer clock;
            clock.start();
            const db::IndexUpgrade r = shell::UpgradeIndexes();
            std::printf("start %d: %s in %lld ms, made %s, dropped %s%s\n", starts + 1,
                        r.outcome == db::IndexUpgrade::UpToDate   ? "up to date"
                        : r.outcome == db::IndexUpgrade::Upgraded ? "upgraded"
                                                                  : "left as it was",
                        static_cast<long long>(clock.elapsed()), qPrintable(r.created.join(u' ')),
                        qPrintable(r.dropped.join(u' ')), qPrintable(r.why.isEmpty() ? QString() : u"; "_qs + r.why));
            if (r.outcome == db::IndexUpgrade::UpToDate)
                break;
            // Starts come a moment apart, not all within one save's hold
            // (a loaded machine stretches a save).
            if (r.outcome == db::IndexUpgrade::LeftAsItWas)
                QThread::msleep(kSaveEveryMs / 3);
        }
    });
    EXPECT_LT(starts, 30);
    EXPECT_EQ(shell::UpgradeIndexes().outcome, db::IndexUpgrade::UpToDate);
}

}  // namespace
