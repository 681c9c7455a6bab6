// A read snapshot holds one state of the file across turns of the event
// loop while another process commits; letting it go shows the new rows. A
// lookup's snapshot, without one, lets a waiting commit through once past
// its age.
#include "platform/db/db.h"
#include "support/child.h"
#include "support/faultsave.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <optional>

namespace {

int rows(db::Database& d)
{
    db::Recordset rs(d, QStringLiteral("SELECT count(*) FROM BUME_MST"), db::ReadOnly);
    return rs.value(0).toInt();
}

TEST(ReadSnapshot, ReadsSeeOneStateOfTheFileUntilItEnds)
{
    testing_support::DataFolder folder;
    db::Database d = db::Database::Open(folder.databasePath());
    d.Execute(QStringLiteral("DELETE FROM BUME_MST"));
    std::optional<db::ReadSnapshot> snapshot(std::in_place, d);
    EXPECT_EQ(rows(d), 0);
    // Another computer saves sixty rows: its commit waits for the snapshot.
    testing_support::Child saver({QStringLiteral("save"), folder.databasePath(), QStringLiteral("tell")});
    ASSERT_TRUE(saver.says("written"));
    ASSERT_TRUE(saver.says("waiting"));
    // Turns of the event loop, and past a lookup snapshot's age: a read that
    // took a new snapshot now would wait for that commit and see its rows.
    QCoreApplication::processEvents();
    db::Workspace::Default().AgeSnapshots();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(d), 0);
    EXPECT_FALSE(db::Workspace::Default().ReleaseFile(folder.databasePath()));
    snapshot.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.p.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(saver.p.exitCode(), 0);
    EXPECT_EQ(rows(d), testing_support::kFaultSaveRows);
    d.Close();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
}

TEST(ReadSnapshot, ALongRunOfLookupsLetsAWaitingCommitThroughPastItsAge)
{
    testing_support::DataFolder folder;
    db::Database d = db::Database::Open(folder.databasePath());
    d.Execute(QStringLiteral("DELETE FROM BUME_MST"));
    EXPECT_EQ(rows(d), 0);
    // No turn of the event loop from here on: only the age ends the lookups'
    // snapshot.
    testing_support::Child saver({QStringLiteral("save"), folder.databasePath(), QStringLiteral("tell")});
    ASSERT_TRUE(saver.says("written"));
    ASSERT_TRUE(saver.says("waiting"));
    EXPECT_EQ(rows(d), 0);
    db::Workspace::Default().AgeSnapshots();
    EXPECT_EQ(rows(d), testing_support::kFaultSaveRows);
    ASSERT_TRUE(saver.p.waitForFinished(20000));
    EXPECT_EQ(saver.p.exitCode(), 0);
    d.Close();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
}

}  // namespace
