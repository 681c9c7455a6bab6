// A failure the engine reports as damage, told apart by the file's check: a
// read that failed through the file layer, a file really damaged, and a
// check whose own reads fail.
#include "platform/db/db.h"
#include "support/faultvfs.h"
#include "support/fixture.h"
#include "support/raw_read.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

using db::Database;
using db::Failure;
using db::Recordset;
using testing_support::FaultAction;
using testing_support::FaultKind;
using testing_support::FaultVfs;

namespace {

class FileCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FaultVfs::install(); }
    void TearDown() override
    {
        FaultVfs::disarm();
        db::Workspace::Default().ReleaseFile(path_);
    }

    // A data file of one table, small enough to fail each of its check's
    // reads in turn, opened through the file layer; damaged when asked.
    void fresh(bool damaged)
    {
        db::Workspace::Default().ReleaseFile(path_);
        QFile::remove(path_);
        {
            Database d = Database::Create(path_);
            d.Execute("CREATE TABLE BUME_MST (BUCD INTEGER PRIMARY KEY, BUNM TEXT)");
            d.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '工種1'), (2, '工種2')");
            d.Execute("CREATE TABLE KBUN_MST (KBUNCD INTEGER PRIMARY KEY, BUNNM TEXT)");
        }
        db::Workspace::Default().ReleaseFile(path_);
        if (damaged)
            ASSERT_TRUE(testing_support::damageTable(path_, "BUME_MST"));
        // Open, its schema read: the reads to come are the rows'.
        Database::Open(path_).Execute("SELECT count(*) FROM KBUN_MST");
        db::Workspace::Default().ReleaseSnapshots();
    }
    QString names()
    {
        Database d = Database::Open(path_);
        Recordset rs(d, "SELECT group_concat(BUNM, ',') FROM BUME_MST", db::ReadOnly);
        return rs.value(0).toString();
    }

    testing_support::DataFolder folder;
    QString path_ = folder.file("SMALL.MDB");
};

TEST_F(FileCheckTest, DamageTheEngineReportsIsToldAsTheCheckFindsIt)
{
    enum class Reads { Sound, FailOnce, KeepFailing };
    const struct {
        const char* name;
        bool damaged;
        Reads reads;
        Failure checked;  // checkedFailure
        Failure check;    // what checkDatabaseFile raises (None: it passes)
    } cases[] = {
        {"one failed read of a sound file", false, Reads::FailOnce, Failure::ReadFailed, Failure::None},
        {"a damaged file", true, Reads::Sound, Failure::Corrupt, Failure::Corrupt},
        {"a sound file whose reads keep failing, the check's too", false, Reads::KeepFailing, Failure::Io, Failure::Io},
        {"a damaged file whose reads keep failing", true, Reads::KeepFailing, Failure::Io, Failure::Io},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.damaged);
        if (c.reads != Reads::Sound)
            FaultVfs::arm(FaultKind::Read, 1, FaultAction::Fail, c.reads == Reads::KeepFailing);
        try {
            names();
            ADD_FAILURE() << "read without an error";
        } catch (const db::Error& e) {
            // The engine's report, as the box told it before the check.
            EXPECT_EQ(e.engineCode(), SQLITE_CORRUPT) << e.text().toStdString();
            EXPECT_EQ(db::checkedFailure(e.engineCode(), path_), c.checked);
        }
        Failure check = Failure::None;
        try {
            db::checkDatabaseFile(path_);
        } catch (const db::Error& e) {
            check = e.failure();
        }
        EXPECT_EQ(check, c.check);
        FaultVfs::disarm();
        if (!c.damaged) {
            // Nothing was changed: the next run reads the file as it was.
            EXPECT_EQ(names(), "工種1,工種2");
            EXPECT_EQ(testing_support::rawValues(path_, "PRAGMA integrity_check"), "ok");
        }
    }
}

// Whichever of the check's reads fails, the check says the read failed,
// never that the file is damaged; with no read failing it says what it found.
TEST_F(FileCheckTest, ACheckWhoseReadFailsNeverCallsTheFileDamaged)
{
    for (const bool damaged : {false, true}) {
        fresh(damaged);
        int n = 1;
        for (;; ++n) {
            SCOPED_TRACE(testing::Message() << (damaged ? "damaged" : "sound") << ", read " << n);
            FaultVfs::arm(FaultKind::Read, n);
            const Failure checked = db::checkedFailure(SQLITE_CORRUPT, path_);
            if (!FaultVfs::fired()) {
                EXPECT_EQ(checked, damaged ? Failure::Corrupt : Failure::ReadFailed);
                break;
            }
            EXPECT_EQ(checked, Failure::Io);
        }
        FaultVfs::disarm();
        EXPECT_GT(n, 2);
    }
}

// A backup to restore from that cannot be read is told so, never as a file
// that is no database of the program's, and the data file stays as it was.
TEST_F(FileCheckTest, ARestoreFromAFileThatCannotBeReadSaysSoAndChangesNothing)
{
    fresh(false);
    const QString chosen = folder.file("CHOSEN.MDB");
    ASSERT_TRUE(QFile::copy(path_, chosen));
    const auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(path_);
    FaultVfs::arm(FaultKind::Read, 1, FaultAction::Fail, true);
    const db::CompactResult r = db::restoreDatabase(folder.path(), "SMALL.MDB", chosen, {"BUME_MST"});
    FaultVfs::disarm();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("'%1' を読み取れませんでした（ディスクかネットワークの不調）。"
                                      "何も変えていません。もう一度実行してください。")
                           .arg(chosen));
    EXPECT_EQ(bytes(path_), before);
}

}  // namespace
