// Bringing a database's indexes up to a text of index statements.
#include "platform/db/db.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

namespace {

QByteArray bytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void exec(const QString& path, const char* sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

bool hasIndex(const QString& path, const char* name)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return found;
}

const QString kText = QStringLiteral("-- the masters\n"
                                     "CREATE INDEX T_NAME ON BUME_MST (BUNM);\n"
                                     "CREATE UNIQUE INDEX T_SHORT ON BUME_MST (Ryaku);\n"
                                     "CREATE INDEX T_ELSEWHERE ON NO_SUCH_TABLE (A);\n"
                                     "-- replaced by T_NAME\n"
                                     "DROP INDEX IF EXISTS T_OLD;\n");

TEST(UpgradeIndexes, MakesWhatIsMissingDropsWhatWasReplacedAndLeavesOutAUniqueOneOverRepeatedValues)
{
    testing_support::DataFolder folder;
    const QString path = folder.databasePath();
    exec(path, "DELETE FROM BUME_MST; CREATE INDEX T_OLD ON BUME_MST (BUNM, BUCD);"
               "INSERT INTO BUME_MST (BUCD, BUNM, Ryaku) VALUES (1, '建築', 'x'), (2, '土木', 'x');");

    db::IndexUpgrade r = db::UpgradeIndexes(path, kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::Upgraded) << r.why.toStdString();
    EXPECT_EQ(r.created, QStringList{QStringLiteral("T_NAME")});
    EXPECT_EQ(r.dropped, QStringList{QStringLiteral("T_OLD")});
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_TRUE(r.failed[0].startsWith(QStringLiteral("T_SHORT: UNIQUE"))) << r.failed[0].toStdString();
    EXPECT_TRUE(hasIndex(path, "T_NAME"));
    EXPECT_FALSE(hasIndex(path, "T_OLD"));
    EXPECT_FALSE(hasIndex(path, "T_SHORT"));

    // Tried again while the codes repeat: nothing is written.
    const QByteArray before = bytes(path);
    r = db::UpgradeIndexes(path, kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::LeftAsItWas);
    EXPECT_EQ(bytes(path), before);

    exec(path, "UPDATE BUME_MST SET Ryaku = 'y' WHERE BUCD = 2");
    r = db::UpgradeIndexes(path, kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::Upgraded) << r.why.toStdString();
    EXPECT_EQ(r.created, QStringList{QStringLiteral("T_SHORT")});

    // Up to date: the file is not even locked for writing.
    const QByteArray done = bytes(path);
    r = db::UpgradeIndexes(path, kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::UpToDate);
    EXPECT_EQ(bytes(path), done);
}

TEST(UpgradeIndexes, AFileThatIsNotADatabaseIsLeftAsItIs)
{
    testing_support::DataFolder folder;
    const QByteArray text = QByteArray("not a database\n").repeated(400);
    folder.writeBytes(QStringLiteral("TEXT.MDB"), text);
    const db::IndexUpgrade r = db::UpgradeIndexes(folder.file(QStringLiteral("TEXT.MDB")), kText);
    EXPECT_EQ(r.outcome, db::IndexUpgrade::LeftAsItWas);
    EXPECT_EQ(bytes(folder.file(QStringLiteral("TEXT.MDB"))), text);
    EXPECT_EQ(db::UpgradeIndexes(folder.file(QStringLiteral("NONE.MDB")), kText).outcome,
              db::IndexUpgrade::LeftAsItWas);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("NONE.MDB"))));
}

}  // namespace
