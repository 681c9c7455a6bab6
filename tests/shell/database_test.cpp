// The shared database procedures over the program's database file.
#include "shell/database.h"
#include "shell/shared.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class DatabaseProcedures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path must be set before the first statement, since the ExecuteSql calls below name
        // no file and go to the shared path.
        shell::shared().DataFolderPath = folder.path();
        shell::shared().DatabaseFileName = "DATA.MDB";
        // The table is emptied first, so every test starts from exactly the codes 1, 2 and 3.
        shell::ExecuteSql("DELETE FROM BUME_MST");
        for (int code : {1, 2, 3})
            shell::ExecuteSql("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)", {code, QString("工種%1").arg(code)});
    }
    // Drops a transaction that a test stopped halfway may have left pending, so that it cannot
    // reach the next test. It also runs when none is pending.
    void TearDown() override { shell::Rollback(); }

    QString codes()
    {
        // Reads through a database object of its own, not the one under test. The inner query
        // sorts the codes so that the joined text can be compared as a whole, such as "1,2,3".
        db::Database d;
        db::Recordset rs;
        shell::OpenDataQuery(d, rs,
                             "SELECT group_concat(BUCD, ',') AS c FROM (SELECT BUCD FROM BUME_MST ORDER BY BUCD)", 1);
        return db::NzText(rs["c"]);
    }

    // The writer convention: delete, append every row in mode 3, commit; on
    // an error roll back.
    bool save(const QList<std::pair<int, QString>>& rows, QString* error)
    {
        try {
            // The transaction starts before the delete, so the old rows can come back if a later
            // row is refused.
            shell::BeginTrans();
            db::Database d;
            shell::ExecuteSql(d, "DELETE FROM BUME_MST");
            db::Recordset rs;
            // The table has just been emptied, so the condition matches no row: the recordset
            // serves only to append.
            shell::OpenDataQuery(d, rs, "SELECT * FROM BUME_MST WHERE BUCD = 1", 3);
            for (const auto& [code, name] : rows) {
                rs.AddNew();
                rs["BUCD"] = code;
                rs["BUNM"] = name;
                rs.Update();
            }
            rs.Close();
            d.Close();
            shell::CommitTrans();
            return true;
        } catch (const db::Error& e) {
            *error = e.text();
            // The recordset and the database object are already destroyed here, as they belong to
            // the try block. Rolling back brings back the deleted rows and drops those appended
            // before the error.
            shell::Rollback();
            return false;
        }
    }

    testing_support::DataFolder folder;
};

TEST_F(DatabaseProcedures, OpenDataQueryModes)
{
    // These modes open the database but no recordset, and the database object can still be used
    // afterwards.
    for (int mode : {0, 4, -1}) {
        db::Database d;
        db::Recordset rs;
        shell::OpenDataQuery(d, rs, "SELECT * FROM BUME_MST", mode);
        EXPECT_TRUE(d.IsOpen()) << mode;
        EXPECT_FALSE(rs.IsOpen()) << mode;
        EXPECT_TRUE(d.TableExists("BUME_MST"));
    }
    db::Database d;
    db::Recordset rs;
    shell::OpenDataQuery(d, rs, "SELECT * FROM BUME_MST WHERE BUCD = ?", 1, {2});
    shell::OpenDataQuery(d, rs, "SELECT * FROM BUME_MST", 0);  // other modes leave the recordset as it was
    ASSERT_TRUE(rs.IsOpen());
    EXPECT_EQ(db::NzText(rs["BUNM"]), "工種2");

    // The row with code 2 exists, yet the recordset starts at its end: mode 3 opens for appending
    // and does not offer the matching rows.
    shell::OpenDataQuery(d, rs, "SELECT * FROM BUME_MST WHERE BUCD = 2", 3);
    EXPECT_TRUE(rs.Eof());
    rs.AddNew();
    rs["BUCD"] = 7;
    rs.Update();
    // No transaction was begun, so Update alone must make the row visible to the separate database
    // object in codes().
    EXPECT_EQ(codes(), "1,2,3,7");
}

TEST_F(DatabaseProcedures, FailuresRaiseAndLeaveNothingOpen)
{
    // The database is opened beforehand to show that a failing query closes even an object that
    // was open when it was passed in.
    db::Database d = db::Database::Open(shell::DatabasePath());
    db::Recordset rs;
    EXPECT_THROW(shell::OpenDataQuery(d, rs, "SELECT * FROM NO_SUCH_TBL", 1), db::Error);
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_FALSE(d.IsOpen());

    db::Database e;
    EXPECT_THROW(shell::ExecuteSql(e, "UPDATE BUME_MST SET BUCD = 1"), db::Error);  // the unique code refuses two rows
    EXPECT_FALSE(e.IsOpen());
    EXPECT_EQ(codes(), "1,2,3");
    // The result is the number of rows changed, here the single row with code 3. The database
    // object is closed after success too.
    EXPECT_EQ(shell::ExecuteSql(e, "DELETE FROM BUME_MST WHERE BUCD = ?", {3}), 1);
    EXPECT_FALSE(e.IsOpen());

    // Points the shared path at a folder that does not exist. SetUp sets it again for the next
    // test.
    shell::shared().DataFolderPath = folder.file("missing") + QDir::separator();
    try {
        shell::ExecuteSql("DELETE FROM BUME_MST");
        ADD_FAILURE();
    } catch (const db::Error& err) {
        EXPECT_TRUE(err.text().contains(shell::DatabasePath())) << err.what();
    }
    EXPECT_FALSE(QFileInfo::exists(shell::DatabasePath()));
}

TEST_F(DatabaseProcedures, ASaveFailingOnItsFifthRowLeavesTheTableAsItWas)
{
    QString error;
    // Fifth row: a name over BUNM's 30 bytes; then a code repeated on the fifth row.
    EXPECT_FALSE(save({{11, "a"}, {12, "b"}, {13, "c"}, {14, "d"}, {15, QString(16, QChar(0x5DE5))}}, &error));
    // Sixteen characters would pass a limit of 30 characters. The name is refused because bytes
    // are counted: 32 in Shift-JIS, at two for each character.
    EXPECT_TRUE(error.contains("BUNM")) << error.toStdString();
    EXPECT_EQ(codes(), "1,2,3");
    EXPECT_FALSE(save({{11, "a"}, {12, "b"}, {13, "c"}, {14, "d"}, {11, "again"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(codes(), "1,2,3");

    // A good save straight after two failed ones shows that neither left a transaction or a lock
    // behind.
    ASSERT_TRUE(save({{11, "a"}, {12, "b"}}, &error)) << error.toStdString();
    EXPECT_EQ(codes(), "11,12");
}

TEST_F(DatabaseProcedures, OptimizeDatabase)
{
    // A work file left by an earlier run must not stop the next one, and must be gone afterwards.
    folder.writeBytes("WORK.Mdb", "leftover");
    QString error;
    EXPECT_TRUE(shell::OptimizeDatabase(folder.path(), &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file("WORK.Mdb")));
    EXPECT_EQ(codes(), "1,2,3");

    // A folder under the work file's name cannot be opened or overwritten as a file, which forces
    // the failure path. The data must come through unchanged.
    QDir(folder.path()).mkdir("WORK.Mdb");
    EXPECT_FALSE(shell::OptimizeDatabase(folder.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(codes(), "1,2,3");
}

}  // namespace
