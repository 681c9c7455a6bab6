// The wait for another computer's lock, met with a second process holding
// it: a save waits while the lock is held and goes through once it goes;
// the waits of one transaction together last db::busyTimeoutMs(), not each
// of them. A wait that must end is made under a lock wait no load can
// spend; one that must give up waits only for a lock never let go.
#include "platform/db/db.h"
#include "support/child.h"
#include "support/fixture.h"
#include "support/raw_read.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using testing_support::Child;

class LockWait : public ::testing::Test {
protected:
    void TearDown() override
    {
        db::Workspace::Default().Rollback();
        db::Workspace::Default().ReleaseFile(path());
        db::setBusyTimeoutMs(kept_);
    }
    QString path() const { return folder.databasePath(); }
    QString name(int code) const
    {
        return testing_support::rawValues(path(), "SELECT BUNM FROM BUME_MST WHERE BUCD = " + QByteArray::number(code));
    }

    testing_support::DataFolder folder;

private:
    int kept_ = db::busyTimeoutMs();
};

constexpr int kNoLoadSpendsIt = 120000;

TEST_F(LockWait, ASaveWaitsForAnotherComputersWriteLockAndGoesThroughOnceItIsLetGo)
{
    db::setBusyTimeoutMs(kNoLoadSpendsIt);
    constexpr int held = 500;
    Child other({QStringLiteral("hold"), path(), QStringLiteral("write"), QString::number(held)});
    ASSERT_TRUE(other.ready());
    QElapsedTimer waited;
    waited.start();
    db::Workspace& ws = db::Workspace::Default();
    ASSERT_NO_THROW({
        ws.BeginTrans();
        db::Database d = db::Database::Open(path());
        d.Execute(QStringLiteral("DELETE FROM BUME_MST WHERE BUCD = 1"));
        d.Execute(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, 'saved')"));
        ws.CommitTrans();
    });
    // The lock was held from before "ready" for `held` ms; the reading of
    // that line may come late by a little.
    EXPECT_GE(waited.elapsed(), held - 150);
    EXPECT_EQ(name(1), "saved");
    EXPECT_EQ(name(99), "other");  // the other computer's save is in too
}

// The first wait is made under a budget no load can spend; then the
// budget becomes what that wait took and a little more. The wait that
// follows, for a lock never let go, gives up after the little more: one
// that had a budget of its own would wait as long as the first again.
constexpr int kFirstHeld = 2000;
constexpr int kLeft = 300;

// invariant L1
TEST_F(LockWait, TheWaitsOfOneTransactionTogetherLastTheBusyTimeout)
{
    db::setBusyTimeoutMs(kNoLoadSpendsIt);
    db::Database::Open(path()).Execute(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, 'before')"));
    db::Workspace& ws = db::Workspace::Default();
    // The first wait: another computer's save holds the write lock a while.
    QElapsedTimer clock;
    {
        Child writer({QStringLiteral("hold"), path(), QStringLiteral("write"), QString::number(kFirstHeld)});
        ASSERT_TRUE(writer.ready());
        clock.start();
        ws.BeginTrans();
        db::Database d = db::Database::Open(path());
        ASSERT_NO_THROW(d.Execute(QStringLiteral("UPDATE BUME_MST SET BUNM = 'mine' WHERE BUCD = 1")));
    }
    const qint64 first = clock.elapsed();
    ASSERT_GE(first, kFirstHeld - 150) << "the first statement did not wait for the other computer's save";
    db::setBusyTimeoutMs(int(first) + kLeft);
    // The second: another computer reads and does not let go; the commit
    // waits for what is left of the transaction's time, not for all of it.
    Child reader({QStringLiteral("hold"), path(), QStringLiteral("read")});
    ASSERT_TRUE(reader.ready());
    clock.restart();
    EXPECT_THROW(ws.CommitTrans(), db::Error);
    const qint64 second = clock.elapsed();
    EXPECT_GE(second, kLeft - 50) << "the commit did not wait for the reader";
    EXPECT_LT(second, first) << "first wait " << first << " ms, second " << second;
    ws.Rollback();
    reader.release();
    EXPECT_EQ(name(1), "before");
}

// The budget is the transaction's, not a statement's (invariant L1): a
// statement that waits again, after one that waited already, waits only
// for what is left.
// The second wait is a long write spilling its pages to the file while
// another computer reads (the write needs the file to itself).
TEST_F(LockWait, AStatementAfterOneThatWaitedWaitsOnlyForWhatIsLeftOfTheBudget)
{
    db::setBusyTimeoutMs(kNoLoadSpendsIt);
    db::Workspace& ws = db::Workspace::Default();
    QElapsedTimer clock;
    {
        Child writer({QStringLiteral("hold"), path(), QStringLiteral("write"), QString::number(kFirstHeld)});
        ASSERT_TRUE(writer.ready());
        clock.start();
        ws.BeginTrans();
        db::Database d = db::Database::Open(path());
        // A small page cache, so that the write below spills soon.
        ASSERT_NO_THROW(d.Execute(QStringLiteral("PRAGMA cache_size = 20")));
    }
    const qint64 first = clock.elapsed();
    ASSERT_GE(first, kFirstHeld - 150) << "the first statement did not wait for the other computer's save";
    db::setBusyTimeoutMs(int(first) + kLeft);
    Child reader({QStringLiteral("hold"), path(), QStringLiteral("read")});
    ASSERT_TRUE(reader.ready());
    clock.restart();
    db::Database d = db::Database::Open(path());
    // Some 400 pages of names: far more than the cache holds.
    try {
        d.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                 "INSERT INTO BUME_MST (BUCD, BUNM) SELECT 1000 + i, printf('%.800c', 'x') FROM n"));
    } catch (const db::Error&) {
    }
    const qint64 second = clock.elapsed();
    EXPECT_GE(second, kLeft - 50) << "the second statement did not wait for the reader";
    EXPECT_LT(second, first) << "first wait " << first << " ms, second " << second;
    // With the budget spent, the transaction goes no further (invariant L2).
    EXPECT_THROW(d.Execute(QStringLiteral("DELETE FROM BUME_MST WHERE BUCD = 1")), db::Error);
    ws.Rollback();
    reader.release();
    d.Close();
    EXPECT_EQ(testing_support::rawValues(path(), "SELECT count(*) FROM BUME_MST WHERE BUCD > 1000"), "0");
}

}  // namespace
