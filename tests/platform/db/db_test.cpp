// The database binding on a fresh copy of the shipped database.
#include "platform/db/db.h"
#include "support/child.h"
#include "support/fixture.h"
#include "support/raw_read.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sqlite3.h>

using db::Database;
using db::Recordset;

namespace {

// Each test gets a fixture of its own, with its own folder and a BUME_MST cut down to codes 1, 2
// and 3, so literal lists such as "1,2,3" can be compared directly. Tests write through db and
// check through raw(), so a value still pending or cached inside the layer cannot pass for one in
// the file.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Database d = Database::Open(path());
        d.Execute("DELETE FROM BUME_MST");
        // SYUCD is ten times the code, so code 3 becomes (3, 工種3, ab, 30). Later tests rely on
        // these exact values, and "ab" already fills the two bytes of Ryaku.
        for (int code : {1, 2, 3})
            d.Execute("INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (?, ?, ?, ?)",
                      {code, QString("工種%1").arg(code), "ab", code * 10});
    }
    // The default workspace outlives the fixture. A test that stops at a failed ASSERT between
    // BeginTrans and CommitTrans would otherwise hand its pending transaction to the next test.
    // Without a transaction the call does nothing harmful: Rollback does not throw at level 0.
    void TearDown() override { db::Workspace::Default().Rollback(); }

    QString path() const { return folder.databasePath(); }
    // Read back with a connection of its own, outside the layer.
    QString raw(const QByteArray& sql) const { return testing_support::rawValues(path(), sql); }
    // The inner SELECT puts the codes in order before group_concat joins them, so the result does
    // not depend on the order of insertion: 50 added before 4 still reads "1,2,3,4,50".
    QString codes() const
    {
        return raw("SELECT group_concat(BUCD, ',') FROM (SELECT BUCD FROM BUME_MST ORDER BY BUCD)");
    }

    // As a member it outlives TearDown, so the files are still there while the rollback runs.
    testing_support::DataFolder folder;
};

TEST_F(DbTest, ReadOnlyRecordsetSteps)
{
    Database d = Database::Open(path());
    // The bound 2 matches codes 2 and 3, the smallest set with a separate first and last row to
    // step between.
    Recordset rs(d, "SELECT * FROM BUME_MST WHERE BUCD >= ? ORDER BY BUCD", db::ReadOnly, {2});
    EXPECT_FALSE(rs.Bof());
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["bucd"].value(), QVariant(2));  // names match without regard to case
    EXPECT_EQ(rs.value("BUNM").toString(), "工種2");
    EXPECT_EQ(rs[0].name(), "BUCD");
    // An unknown name gives -1 from FieldIndex but an exception from operator[], so code that must
    // cope with an absent column has to ask for the index first.
    EXPECT_EQ(rs.FieldIndex("nope"), -1);
    EXPECT_THROW(rs["nope"], db::Error);
    // Counting leaves the cursor where it was: the MoveNext after it goes from code 2 to code 3.
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveNext();
    EXPECT_EQ(rs["BUCD"].value().toInt(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.value("BUCD"), db::Error);  // no current row
    // Stepping on from the end is an error, not a silent no-op, but it does not spoil the
    // recordset: MoveFirst and MoveLast still work afterwards.
    EXPECT_THROW(rs.MoveNext(), db::Error);
    rs.MoveFirst();
    EXPECT_EQ(rs["BUCD"].value().toInt(), 2);
    rs.MoveLast();
    EXPECT_EQ(rs["BUCD"].value().toInt(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.AddNew(), db::Error);
    EXPECT_THROW(rs["BUNM"] = "x", db::Error);

    // With no rows Bof and Eof are both true at once, while a recordset with rows opens with both
    // false.
    Recordset none(d, "SELECT * FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {99});
    EXPECT_TRUE(none.Eof());
    EXPECT_TRUE(none.Bof());
    EXPECT_EQ(none.RecordCount(), 0);
}

TEST_F(DbTest, DynasetEditsAddsAndDeletesInPlace)
{
    Database d = Database::Open(path());
    {
        Recordset rs(d, "SELECT * FROM BUME_MST ORDER BY BUCD", db::Dynaset);
        EXPECT_EQ(rs.RecordCount(), 3);
        // Edit starts a pending change of the current row, the assignments gather values for it,
        // and Update writes them. The cursor stays on the row, so the MoveNext that follows
        // reaches code 2.
        rs.Edit();
        rs["BUNM"] = "建築";
        rs["SYUCD"] = "7";                                 // a number given as text is stored as a number
        EXPECT_EQ(rs["BUNM"].value().toString(), "建築");  // the edited value reads back before Update
        rs.Update();
        rs.MoveNext();
        // Delete leaves the cursor on the place of the deleted row. Reading there throws, and one
        // MoveNext leads to code 3; a loop that deletes must therefore still step after each
        // Delete.
        rs.Delete();
        EXPECT_THROW(rs.value("BUCD"), db::Error);
        rs.MoveNext();
        rs.Edit();
        rs["BUNM"] = "dropped";
        // Cancelling ends the edit altogether, so the Update after it has nothing to write and
        // throws, and code 3 keeps 工種3.
        rs.CancelUpdate();
        EXPECT_THROW(rs.Update(), db::Error);
        rs.AddNew();
        rs["BUCD"] = 8;
        // An invalid QVariant is stored as Null, which raw() shows as "<null>", distinct from an
        // empty text.
        rs["BUNM"] = QVariant();
        rs.Update();
    }
    EXPECT_EQ(codes(), "1,3,8");
    // The typeof is needed because the text '7' and the integer 7 would look the same once joined
    // into one string.
    EXPECT_EQ(raw("SELECT BUNM || '/' || SYUCD || '/' || typeof(SYUCD) FROM BUME_MST WHERE BUCD = 1"),
              "建築/7/integer");
    EXPECT_EQ(raw("SELECT BUNM FROM BUME_MST WHERE BUCD = 3"), "工種3");
    EXPECT_EQ(raw("SELECT BUNM FROM BUME_MST WHERE BUCD = 8"), "<null>");

    // A join and an aggregate are refused when the recordset opens, before a caller can start an
    // edit on a row that belongs to no single table row.
    EXPECT_THROW(Recordset(d, "SELECT * FROM BUME_MST B JOIN ZAIM_MST Z ON 1", db::Dynaset), db::Error);
    EXPECT_THROW(Recordset(d, "SELECT count(*) FROM BUME_MST", db::Dynaset), db::Error);
    EXPECT_THROW(Recordset(d, "SELECT * FROM BUME_MST", 4), db::Error);
    for (int mode : {1, 2, 3})  // a statement that writes is no recordset
        EXPECT_THROW(Recordset(d, "DELETE FROM BUME_MST", mode), db::Error) << mode;
    // Read again after the refusals: the DELETE given as a recordset must be turned down before it
    // runs, not after.
    EXPECT_EQ(codes(), "1,3,8");
}

TEST_F(DbTest, AppendOnlyShowsNoRowAndTakesAnyCode)
{
    Database d = Database::Open(path());
    {
        // Code 2 exists and matches the WHERE, yet the recordset shows no row and counts 0. The
        // statement here serves to name the table and its columns.
        Recordset rs(d, "SELECT * FROM BUME_MST WHERE BUCD = 2", db::AppendOnly);
        EXPECT_TRUE(rs.Eof());
        EXPECT_EQ(rs.RecordCount(), 0);
        EXPECT_THROW(rs.value("BUCD"), db::Error);
        EXPECT_THROW(rs.Edit(), db::Error);
        // Neither 50 nor 4 satisfies BUCD = 2, and 4 comes after the larger 50: the WHERE does not
        // restrict what may be added, nor does the order of adding matter.
        for (int code : {50, 4}) {
            rs.AddNew();
            rs["BUCD"] = code;
            rs["BUNM"] = QString("新%1").arg(code);
            rs.Update();
        }
        EXPECT_TRUE(rs.Eof());
    }
    EXPECT_EQ(codes(), "1,2,3,4,50");
    EXPECT_EQ(raw("SELECT BUNM FROM BUME_MST WHERE BUCD = 50"), "新50");
}

TEST_F(DbTest, DatesAreIsoTextInTheFileAndQDateInTheProgram)
{
    Database d = Database::Open(path());
    {
        Recordset rs(d, "SELECT * FROM KOJI_MST", db::AppendOnly);
        // A date, a text with slashes and a one-digit month, an invalid date and an empty text.
        // They are stored as 2024-05-01, 2023-04-01, Null and Null, so a missing date has one form
        // in the file whichever way it was given.
        const QVariant dates[] = {QDate(2024, 5, 1), QString("2023/4/1"), QDate(), QString("")};
        for (int i = 0; i < 4; ++i) {
            rs.AddNew();
            // The codes 10.5 to 13.5 keep the rows in the order of the dates array, and their
            // fraction shows that the column holds reals. KINGAKU below is too large for 32 bits,
            // so a narrowing on the way in or out would show.
            rs["KOJICD"] = 10.5 + i;
            rs["KANSEIYM"] = dates[i];
            rs["KINGAKU"] = 12345678901.0;
            rs.Update();
        }
        rs.AddNew();
        // Month 13 is taken by the assignment and refused by Update. The row is not written, since
        // the next query finds four rows and not five.
        rs["KANSEIYM"] = "2024/13/01";
        EXPECT_THROW(rs.Update(), db::Error);
    }
    EXPECT_EQ(raw("SELECT ifnull(KANSEIYM, '<null>') FROM KOJI_MST ORDER BY KOJICD"),
              "2024-05-01|2023-04-01|<null>|<null>");
    // ISO texts sort as their dates do, so a bound QDate can be compared with >= in SQL. From
    // 2024-01-01 on only 2024-05-01 is left: 2023-04-01 is smaller, and a comparison with Null is
    // not true.
    Recordset rs(d, "SELECT KOJICD, KANSEIYM, KINGAKU FROM KOJI_MST WHERE KANSEIYM >= ? ORDER BY KOJICD", db::ReadOnly,
                 {QDate(2024, 1, 1)});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["KANSEIYM"].value(), QVariant(QDate(2024, 5, 1)));
    EXPECT_EQ(rs["KINGAKU"].value().toDouble(), 12345678901.0);
    EXPECT_EQ(rs["KOJICD"].value().typeId(), QMetaType::Double);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());

    // Dates bound in turn, row after row, each as its own text.
    const QDate turns[] = {QDate(2019, 11, 1), QDate(2019, 12, 1), QDate(1999, 2, 28), QDate()};
    // The two columns run through the dates with different periods, four and three. Row 100 gets
    // turns[0] and turns[1], row 103 the invalid date and turns[1]. Each call thus binds other
    // dates than the one before, in both places.
    for (int i = 0; i < 12; ++i)
        d.Execute("INSERT INTO KOJI_MST (KOJICD, KANSEIYM, STARTYM) VALUES (?, ?, ?)",
                  {100 + i, turns[i % 4], turns[(i + 1) % 3]});
    EXPECT_EQ(raw("SELECT group_concat(t, ',') FROM (SELECT ifnull(KANSEIYM, '-') || ' ' || STARTYM AS t FROM KOJI_MST"
                  " WHERE KOJICD >= 100 AND KOJICD < 104 ORDER BY KOJICD)"),
              "2019-11-01 2019-12-01,2019-12-01 1999-02-28,1999-02-28 2019-11-01,- 2019-12-01");
    // Periods of four and three first meet again after 12 rows, so all 12 pairs differ. A date
    // text left over from an earlier row would make two of them alike and lower the count.
    EXPECT_EQ(raw("SELECT count(DISTINCT ifnull(KANSEIYM, '-') || STARTYM) FROM KOJI_MST WHERE KOJICD >= 100"), "12");
}

// invariant K2
TEST_F(DbTest, TextOverItsByteLimitOrOutsideCodePage932IsRefusedAndNothingWritten)
{
    // BUME_MST.Ryaku is TEXT(2): two code-page-932 bytes.
    struct Case {
        // Given to Ryaku as it stands, with no trimming or conversion by the test.
        QString text;
        // Whether Update must accept the text; if not, it must throw an error that names the
        // column.
        bool fits;
    };
    // A kanji takes two bytes and a half-width katakana one, so 建 and ｱｲ just fit, while a建 needs
    // three and 建築 four. Counting characters would wrongly let 建築 through. The last two, an emoji
    // and é, have no code in page 932 and are refused whatever their length.
    const Case cases[] = {
        {"ab", true},
        {"建", true},
        {"ｱｲ", true},
        {"abc", false},
        {"建築", false},
        {"a建", false},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), false},
        {QString::fromUtf8("\xC3\xA9"), false},
    };
    Database d = Database::Open(path());
    int code = 100;
    for (const Case& c : cases) {
        // A new recordset for each case, so the row left pending by a refused Update does not
        // reach the next case.
        Recordset rs(d, "SELECT * FROM BUME_MST", db::AppendOnly);
        rs.AddNew();
        // Counts up for refused cases too, giving codes 101 to 108, so no case can fail on the
        // unique BUCD instead of on its text.
        rs["BUCD"] = ++code;
        rs["Ryaku"] = c.text;
        if (c.fits) {
            EXPECT_NO_THROW(rs.Update()) << c.text.toStdString();
        } else {
            try {
                rs.Update();
                ADD_FAILURE() << "accepted " << c.text.toStdString();
            } catch (const db::Error& e) {
                // The user has to learn which field to shorten, so the error must carry the
                // column's name.
                EXPECT_TRUE(e.text().contains("Ryaku")) << e.what();
            }
        }
    }
    // Codes 101, 102 and 103 are the three that fit; a higher count would mean a refused row was
    // written anyway.
    EXPECT_EQ(raw("SELECT count(*) FROM BUME_MST WHERE BUCD > 100"), "3");

    // One good and one bad value in the same edit: Update refuses the whole row, so BUNM stays 工種1
    // although "ok" would have fitted.
    Recordset rs(d, "SELECT * FROM BUME_MST WHERE BUCD = ?", db::Dynaset, {1});
    rs.Edit();
    rs["BUNM"] = "ok";
    rs["Ryaku"] = "建築";
    EXPECT_THROW(rs.Update(), db::Error);
    EXPECT_EQ(raw("SELECT BUNM || Ryaku FROM BUME_MST WHERE BUCD = 1"), "工種1ab");
}

TEST(Nz, TextAndValue)
{
    struct Case {
        QVariant in;
        QString text;
        QVariant value;
    };
    // An ideographic space in front and an ASCII space behind. NzText trims only the ASCII one,
    // and the wide space stays as part of the text.
    const QString fullWidth = QString::fromUtf8("\u3000工事 ");
    // NzValue replaces Null by the number 0 and passes everything else through: an empty text
    // stays an empty text, and spaces are kept. NzText makes both Null and an empty text "", and
    // writes a date with slashes, unlike the ISO form in the file.
    const Case cases[] = {
        {QVariant(), "", QVariant(0)},
        {QString(""), "", QString("")},
        {fullWidth, QString::fromUtf8("\u3000工事"), fullWidth},
        {QString("  a b  "), "a b", QString("  a b  ")},
        {QString("0123"), "0123", QString("0123")},
        {QVariant(42), "42", QVariant(42)},
        {QVariant(1.5), "1.5", QVariant(1.5)},
        {QVariant(QDate(2024, 5, 1)), "2024/05/01", QVariant(QDate(2024, 5, 1))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db::NzText(c.in), c.text) << c.in.toString().toStdString();
        EXPECT_EQ(db::NzValue(c.in), c.value) << c.in.toString().toStdString();
        // QVariant compares numbers by value, so an int 42 and a double 42.0 count as equal. The
        // type needs a check of its own.
        EXPECT_EQ(db::NzValue(c.in).typeId(), c.value.typeId());
    }
}

TEST_F(DbTest, AFieldReadsAsTextJustAsItsValueDoes)
{
    // NzText straight from the row must say what NzText of the value says.
    Database d = Database::Open(path());
    // ASCII spaces stand before the ideographic one here, so trimming has to stop at the wide
    // space instead of running through to 工事.
    d.Execute("INSERT INTO KOJI_MST (KOJICD, KOJINM, KANSEIYM, KINGAKU) VALUES (1, ?, '2024-05-01', 1.5)",
              {QString::fromUtf8("  \u3000工事 a ")});
    // Only the code is given, so the other columns are Null and must read as "", not as "0".
    d.Execute("INSERT INTO KOJI_MST (KOJICD) VALUES (2)");
    // BLANK comes from an expression and not from a table column, so reading a field as text is
    // also tried without a column behind it. Its three spaces trim to nothing.
    Recordset rs(d, "SELECT KOJINM, KANSEIYM, KINGAKU, KOJICD, '   ' AS BLANK FROM KOJI_MST ORDER BY KOJICD",
                 db::ReadOnly);
    const QStringList first = {QString::fromUtf8("\u3000工事 a"), "2024/05/01", "1.5", "1", ""};
    const QStringList second = {"", "", "", "2", ""};
    for (const QStringList& expected : {first, second}) {
        ASSERT_FALSE(rs.Eof());
        for (int i = 0; i < rs.FieldCount(); ++i) {
            EXPECT_EQ(db::NzText(rs[i]), expected[i]) << i;
            EXPECT_EQ(db::NzText(rs[i]), db::NzText(rs[i].value())) << i;
        }
        rs.MoveNext();
    }
    // The loop has stepped past the second row. A field without a row must throw, since "" would
    // be taken for a Null in the data.
    EXPECT_THROW(db::NzText(rs["KOJINM"]), db::Error);  // no current row
}

TEST_F(DbTest, ARecordsetRunsAgainWithTheValuesItWasGiven)
{
    // MoveFirst and RecordCount bind the values again after the call that
    // gave them has returned.
    Database d = Database::Open(path());
    struct Case {
        QVariant value;
        const char* where;
        int rows;
    };
    // One case for each type a caller may bind. 2.5 leaves only code 3, true matches code 1
    // because it binds as 1, Null is really bound since the IS NULL test holds for all three rows,
    // and a QDate equals its ISO text.
    const Case cases[] = {
        {QString("工種2"), "BUNM = ?", 1},
        {2, "BUCD >= ?", 2},
        {2.5, "BUCD >= ?", 1},
        {qlonglong(3), "BUCD >= ?", 1},
        {true, "BUCD = ?", 1},
        {QVariant(), "? IS NULL", 3},
        {QDate(2024, 5, 1), "? = '2024-05-01'", 3},
    };
    for (const Case& c : cases) {
        const QString sql = QStringLiteral("SELECT BUCD FROM BUME_MST WHERE %1 ORDER BY BUCD").arg(c.where);
        // Reads from the current row to the end and leaves the recordset at Eof, so a second pass
        // needs MoveFirst before it.
        const auto rows = [](Recordset& rs) {
            QStringList codes;
            for (; !rs.Eof(); rs.MoveNext())
                codes << rs["BUCD"].value().toString();
            return codes;
        };
        // The list holding the value is a temporary that is gone once this statement ends.
        // RecordCount then has to work from what the recordset kept for itself.
        Recordset counted(d, sql, db::ReadOnly, {c.value});
        EXPECT_EQ(counted.RecordCount(), c.rows) << c.where;
        Recordset rs(d, sql, db::ReadOnly, {c.value});
        const QStringList first = rows(rs);
        EXPECT_EQ(first.size(), c.rows) << c.where;
        // Runs the statement a second time after a full pass; lost or altered values would give
        // other rows than the first pass did.
        rs.MoveFirst();
        EXPECT_EQ(rows(rs), first) << c.where;
    }
}

TEST_F(DbTest, ARecordsetOpenedAfterAnotherStartsClean)
{
    // Read-only recordsets are recycled: nothing of the last one may show.
    Database d = Database::Open(path());
    {
        Recordset rs(d, "SELECT BUCD, BUNM FROM BUME_MST ORDER BY BUCD", db::ReadOnly);
        rs.MoveNext();
        d.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (4, 'x')");  // the reader copies its rows
        // The table holds four rows by now, but the open recordset still counts the three it was
        // opened on, and its cursor is still on code 2.
        EXPECT_EQ(rs.RecordCount(), 3);
        EXPECT_EQ(rs["BUCD"].value().toInt(), 2);
    }
    // These recordsets differ from the first in column count, names and values, so a leftover
    // would show as two fields, a BUNM that is found, or a wrong count. Codes 3 and 4 match, hence
    // two rows. Each round ends back on its first row, and the next one must not start from that
    // state.
    for (int round = 0; round < 3; ++round) {
        Recordset rs(d, "SELECT SYUCD FROM BUME_MST WHERE BUCD >= ? ORDER BY BUCD", db::ReadOnly, {3});
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.FieldCount(), 1);
        EXPECT_EQ(rs["SYUCD"].value().toInt(), 30);
        EXPECT_EQ(rs.FieldIndex("BUNM"), -1);
        EXPECT_EQ(rs.RecordCount(), 2);
        rs.MoveNext();
        rs.MoveNext();
        EXPECT_TRUE(rs.Eof());
        rs.MoveFirst();
        EXPECT_EQ(rs["SYUCD"].value().toInt(), 30);
    }
    // An empty result directly after one with rows: neither the old row nor the old count may
    // remain.
    Recordset none(d, "SELECT BUCD FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {99});
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(none.RecordCount(), 0);
}

TEST_F(DbTest, TransactionSpansEveryDatabaseOpenedWhilePending)
{
    db::Workspace& ws = db::Workspace::Default();
    ws.BeginTrans();
    {
        Database first = Database::Open(path());
        first.Execute("DELETE FROM BUME_MST WHERE BUCD = ?", {1});
        // Closing the object does not end its part of the transaction. The delete is neither
        // committed nor lost, as the count read through the second object shows.
        first.Close();  // closed before the commit
        Database second = Database::Open(path());
        Recordset rs(second, "SELECT * FROM BUME_MST", db::AppendOnly);
        rs.AddNew();
        rs["BUCD"] = 9;
        rs.Update();
        // Code 1 is deleted and code 9 added, so exactly one of the two is there. Without the
        // delete made through the closed object it would be 2, without the new row 0.
        Recordset seen(second, "SELECT count(*) AS n FROM BUME_MST WHERE BUCD IN (1, 9)", db::ReadOnly);
        EXPECT_EQ(seen["n"].value().toInt(), 1);  // the transaction sees its own work
    }
    EXPECT_EQ(codes(), "1,2,3");  // nothing visible outside before the commit
    ws.Rollback();
    EXPECT_EQ(codes(), "1,2,3");

    ws.BeginTrans();
    // Both objects are temporaries that are gone at the end of their lines, yet the commit must
    // still cover the work done through them.
    Database::Open(path()).Execute("DELETE FROM BUME_MST WHERE BUCD = 1");
    Database::Open(path()).Execute("INSERT INTO BUME_MST (BUCD) VALUES (9)");
    ws.CommitTrans();
    EXPECT_EQ(codes(), "2,3,9");
    EXPECT_EQ(ws.TransactionLevel(), 0);
    // With nothing pending a commit is an error, because the caller believes it is saving
    // something, while a rollback is accepted, so clean-up code may call it without asking first.
    EXPECT_THROW(ws.CommitTrans(), db::Error);
    EXPECT_NO_THROW(ws.Rollback());
}

TEST_F(DbTest, ADatabaseOpenedBeforeBeginTransIsInTheTransaction)
{
    Database early = Database::Open(path());
    db::Workspace::Default().BeginTrans();
    // Opened earlier, the object must still join. On its own it would commit this delete at once,
    // and the rollback would have nothing to undo.
    early.Execute("DELETE FROM BUME_MST");
    db::Workspace::Default().Rollback();
    EXPECT_EQ(codes(), "1,2,3");
}

TEST_F(DbTest, NoStatementRunsOutsideATransactionTheEngineDropped)
{
    db::Workspace& ws = db::Workspace::Default();
    ws.BeginTrans();
    Database d = Database::Open(path());
    d.Execute("DELETE FROM BUME_MST WHERE BUCD = 1");
    // Sent as plain SQL, so the workspace still believes its transaction is open while the engine
    // is back to committing each statement by itself. A delete run now would be permanent.
    d.Execute("ROLLBACK");  // as the engine does by itself on some failures
    EXPECT_THROW(d.Execute("DELETE FROM BUME_MST WHERE BUCD = 2"), db::Error);
    // Part of the work is already gone, so the commit must fail instead of reporting a save that
    // did not happen.
    EXPECT_THROW(ws.CommitTrans(), db::Error);
    // The workspace's own Rollback is what ends the broken state; until then statements and
    // commits are refused.
    ws.Rollback();
    EXPECT_EQ(codes(), "1,2,3");
    d.Execute("DELETE FROM BUME_MST WHERE BUCD = 2");  // usable again after the rollback
    EXPECT_EQ(codes(), "1,3");
}

TEST_F(DbTest, NestedTransactions)
{
    db::Workspace& ws = db::Workspace::Default();
    ws.BeginTrans();
    Database::Open(path()).Execute("DELETE FROM BUME_MST WHERE BUCD = 1");
    // Level 2 of the nesting. What is done from here on can be undone while the delete of code 1
    // stays pending.
    ws.BeginTrans();
    Database::Open(path()).Execute("DELETE FROM BUME_MST WHERE BUCD = 2");
    ws.Rollback();  // undoes the inner part only
    ws.BeginTrans();
    ws.BeginTrans();
    Database::Open(path()).Execute("DELETE FROM BUME_MST WHERE BUCD = 3");  // joins at level 3
    // An inner commit only passes its work to the level outside it. After both, the delete of code
    // 3 is still pending at level 1, and another connection sees the three rows as before.
    ws.CommitTrans();
    ws.CommitTrans();
    EXPECT_EQ(ws.TransactionLevel(), 1);
    EXPECT_EQ(codes(), "1,2,3");
    ws.CommitTrans();
    // Codes 1 and 3 are gone, and code 2 is back through the inner rollback: only the outermost
    // commit writes to the file.
    EXPECT_EQ(codes(), "2");
}

TEST_F(DbTest, FailedStatementRaisesAndChangesNothing)
{
    Database d = Database::Open(path());
    // BUCD is unique: the third row collides after two were already changed.
    EXPECT_THROW(d.Execute("UPDATE BUME_MST SET BUCD = 3 WHERE BUCD >= 1"), db::Error);
    EXPECT_EQ(codes(), "1,2,3");
    // The delete succeeds and the insert then collides with code 2. Code 1 is still there
    // afterwards, so the statements of one Execute stand or fall together.
    EXPECT_THROW(d.Execute("DELETE FROM BUME_MST WHERE BUCD = 1; INSERT INTO BUME_MST (BUCD) VALUES (2)"), db::Error);
    EXPECT_EQ(codes(), "1,2,3");
    EXPECT_THROW(d.Execute("DELETE FROM BUME_MST WHERE BUCD = ?"), db::Error);  // a value missing
    // The result is the number of rows changed. Matching nothing is 0 and not an error, so a
    // caller that needs a hit has to look at it.
    EXPECT_EQ(d.Execute("DELETE FROM BUME_MST WHERE BUCD = ?", {77}), 0);
    EXPECT_EQ(d.Execute("UPDATE BUME_MST SET SYUCD = 0 WHERE BUCD <= ?", {2}), 2);
}

TEST_F(DbTest, MissingFileAndTableAreClearErrors)
{
    const QString missing = folder.file("NONE.MDB");
    try {
        // SQLite can create a file that is not there when it opens it. Here a wrong path must
        // raise an error that names it and leave no empty database behind.
        Database::Open(missing);
        ADD_FAILURE();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.text().contains(missing)) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_THROW(Database::Open(folder.path()), db::Error);  // a folder is no database

    Database d = Database::Open(path());
    // Each open mode has to report the missing table by name, since each may reach the engine in
    // its own way.
    for (int mode : {1, 2, 3}) {
        try {
            Recordset rs(d, "SELECT * FROM NO_SUCH_TBL", mode);
            ADD_FAILURE() << mode;
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.text().contains("NO_SUCH_TBL")) << e.what();
        }
    }
    EXPECT_THROW(d.Execute("DELETE FROM NO_SUCH_TBL"), db::Error);
    EXPECT_THROW(Recordset(d, "SELECT NOCOLUMN FROM BUME_MST", 1), db::Error);
    // Table names, like field names, match without regard to case.
    EXPECT_TRUE(d.TableExists("bume_mst"));
    EXPECT_FALSE(d.TableExists("NO_SUCH_TBL"));
    EXPECT_EQ(d.ColumnNames("BUME_MST"), QStringList({"BUCD", "BUNM", "Ryaku", "SYUCD"}));
}

// What the screens tell the user is chosen by the kind of failure this
// layer names. Two extended codes say more than their primary ones; the
// others of those primaries are the primary's kind.
TEST_F(DbTest, AFailureIsNamedByWhatTheEngineMet)
{
    // An extended code carries its primary one in the low byte. SQLITE_BUSY_TIMEOUT is 773, or 3 *
    // 256 + 5, and 5 is SQLITE_BUSY, so it is Busy. SQLITE_BUSY_SNAPSHOT, 517, has the same low
    // byte but a kind of its own, so it must be looked up before the code is cut down to its
    // primary.
    const struct {
        int code;
        db::Failure failure;
    } codes[] = {
        {0, db::Failure::None},
        {SQLITE_READONLY_DBMOVED, db::Failure::FileReplaced},
        {SQLITE_READONLY_CANTLOCK, db::Failure::ReadOnly},
        {SQLITE_BUSY_SNAPSHOT, db::Failure::ChangedSince},
        {SQLITE_BUSY_TIMEOUT, db::Failure::Busy},
        {SQLITE_LOCKED_SHAREDCACHE, db::Failure::Locked},
        {SQLITE_IOERR_FSYNC, db::Failure::Io},
        {SQLITE_FULL, db::Failure::DiskFull},
        {SQLITE_NOTICE, db::Failure::Other},
    };
    for (const auto& c : codes)
        EXPECT_EQ(db::Error(QStringLiteral("x"), c.code).failure(), c.failure) << c.code;

    // As the engine raises them.
    Database d = Database::Open(path());
    const auto failureOf = [&](const char* sql) {
        try {
            d.Execute(sql);
        } catch (const db::Error& e) {
            return e.failure();
        }
        // Reached when the statement raised nothing. None is returned after the failure is noted,
        // so the comparison at the call fails as well.
        ADD_FAILURE() << sql;
        return db::Failure::None;
    };
    EXPECT_EQ(failureOf("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, 'again')"), db::Failure::Constraint);
    EXPECT_EQ(failureOf("DELETE FROM NO_SUCH_TBL"), db::Failure::Statement);
    folder.writeBytes("TEXT.MDB", QByteArray(4096, 'x'));
    try {
        // SQLite reads a file's header at the first access, not necessarily on opening, so both
        // the open and a first statement stand inside the try.
        Database::Open(folder.file("TEXT.MDB")).Execute("SELECT 1 FROM BUME_MST");
        ADD_FAILURE() << "a text file read as a database";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.failure(), db::Failure::NotADatabase) << e.what();
    }
}

TEST_F(DbTest, ValuesAreBoundNeverSpliced)
{
    Database d = Database::Open(path());
    const QString nasty = "x'\"%_\";DROP TABLE BUME_MST;--";  // within BUNM's 30 bytes
    d.Execute("UPDATE BUME_MST SET BUNM = ? WHERE BUCD = ?", {nasty, 1});
    Recordset rs(d, "SELECT BUCD FROM BUME_MST WHERE BUNM = ?", db::ReadOnly, {nasty});
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["BUCD"].value().toInt(), 1);
    // With ! as the escape the pattern means any text containing the two characters %_ literally.
    // Unescaped they would be wildcards and match the other names too.
    Recordset like(d, "SELECT count(*) AS n FROM BUME_MST WHERE BUNM LIKE ? ESCAPE '!'", db::ReadOnly,
                   {QString("%!%!_%")});
    EXPECT_EQ(like["n"].value().toInt(), 1);
    // The whole text is compared with BUCD as one value and matches no row; spliced into the
    // statement it would match all three.
    Recordset none(d, "SELECT count(*) AS n FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {"1 OR 1=1"});
    EXPECT_EQ(none["n"].value().toInt(), 0);
    EXPECT_EQ(codes(), "1,2,3");
}

TEST_F(DbTest, CreateMakesANewFileOnly)
{
    const QString archive = folder.file("SV2023_1.Mdb");
    {
        Database a = Database::Create(archive);
        a.Execute("CREATE TABLE SV_BUME_MST (BUCD INTEGER, BUNM TEXT(30))");
        a.Execute("INSERT INTO SV_BUME_MST VALUES (1, 'x')");
    }
    EXPECT_TRUE(QFileInfo(archive).isFile());
    // Create refuses a path that exists, whether it is the archive just made or the live database,
    // so it cannot be used to start a file afresh.
    EXPECT_THROW(Database::Create(archive), db::Error);
    EXPECT_THROW(Database::Create(path()), db::Error);
    EXPECT_EQ(Database::Open(archive).TableNames(), QStringList({"SV_BUME_MST"}));
}

// Written while the workspace's transaction holds the database: the file
// commits on its own, and a rollback of the workspace leaves it so.
TEST_F(DbTest, ASeparateDatabaseStaysOutOfTheWorkspacesTransaction)
{
    const QString archive = folder.file("SV2023_0.Mdb");
    db::Workspace::Default().BeginTrans();
    Database d = Database::Open(path());
    d.Execute("DELETE FROM BUME_MST WHERE BUCD = 1");
    {
        // The flag true makes a new file and fails when one exists; false opens one that is there.
        db::SeparateDatabase a(archive, true);
        a.Execute("CREATE TABLE SV_BUME_MST (BUCD INTEGER, BUNM TEXT(30), Ryaku TEXT(2), SYUCD INTEGER)");
        a.PrepareInsert("INSERT INTO SV_BUME_MST VALUES (?, ?, ?, ?)");
        // Read through the workspace's connection, so the pending delete is seen: codes 2 and 3 go
        // into the archive and code 1 does not. Insert takes the named fields of the current row
        // in the order of the statement's placeholders.
        Recordset rs(d, "SELECT * FROM BUME_MST ORDER BY BUCD", db::ReadOnly);
        for (; !rs.Eof(); rs.MoveNext())
            a.Insert(rs, {"BUCD", "BUNM", "Ryaku", "SYUCD"});
        EXPECT_TRUE(a.TableExists("SV_BUME_MST"));
        EXPECT_FALSE(a.TableExists("SV_KOJI_MST"));
    }
    db::Workspace::Default().Rollback();
    EXPECT_EQ(codes(), "1,2,3");
    db::SeparateDatabase again(archive, false);
    // The archive keeps its two rows although the delete it was read under has been undone and
    // BUME_MST has three again.
    EXPECT_EQ(again.Count("SELECT count(*) FROM SV_BUME_MST"), 2);
    EXPECT_EQ(again.Rows("SELECT BUCD, BUNM, SYUCD FROM SV_BUME_MST ORDER BY BUCD"),
              (std::vector<QVariantList>{{2LL, QString("工種2"), 20LL}, {3LL, QString("工種3"), 30LL}}));
    EXPECT_THROW(db::SeparateDatabase(archive, true), db::Error);
    EXPECT_THROW(again.Execute("INSERT INTO nope VALUES (1)"), db::Error);
}

// --- Compaction ------------------------------------------------------------

QByteArray contents(const QString& path)
{
    // Read as raw bytes, so "unchanged" in the tests below means byte for byte. A file that cannot
    // be opened reads as empty.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST_F(DbTest, CompactionReplacesTheFileAndDeletesALeftoverWorkFile)
{
    {
        Database d = Database::Open(path());
        // The table is filled with 3000 texts of 200 characters, about 600 KB, and then dropped.
        // Its pages stay in the file unused, which gives the compaction something to remove.
        d.Execute("CREATE TABLE BIG (X TEXT)");
        d.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  "INSERT INTO BIG SELECT hex(randomblob(100)) FROM n");
        d.Execute("DROP TABLE BIG");
    }
    folder.writeBytes("WORK.Mdb", "left over from a failed run");
    const qint64 before = QFileInfo(path()).size();

    const db::CompactResult r = db::CompactDatabase(folder.path(), "DATA.MDB");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file("WORK.Mdb")));
    EXPECT_LT(QFileInfo(path()).size(), before);
    EXPECT_EQ(codes(), "1,2,3");
    EXPECT_EQ(raw("PRAGMA integrity_check"), "ok");

    // A connection pooled before the compaction must not write to the old file.
    Database::Open(path()).Execute("INSERT INTO BUME_MST (BUCD) VALUES (4)");
    EXPECT_EQ(codes(), "1,2,3,4");
}

// A database another program switched to WAL, written by the program's own
// connections in that mode: the compacted file keeps the rollback journal,
// and no -wal or -shm is left beside it, not even an empty one. The same
// holds for a whole-file restore over such a database.
TEST_F(DbTest, CompactionOfADatabaseInWalModeLeavesNoWalOrShmBesideIt)
{
    // SQLite needs the file to itself for a moment to switch it to WAL, so a connection kept by
    // the workspace has to go first.
    db::Workspace::Default().ReleaseFile(path());
    ASSERT_EQ(testing_support::rawExecute(path(), "PRAGMA journal_mode = WAL"), QString());
    ASSERT_EQ(raw("PRAGMA journal_mode"), "wal");
    Database::Open(path()).Execute("INSERT INTO BUME_MST (BUCD) VALUES (4)");
    const QString wal = path() + "-wal", shm = path() + "-shm";
    // Gives the names and not a bare yes or no, so a failed comparison prints which file was left
    // behind.
    const auto beside = [&] {
        QStringList left;
        for (const QString& file : {wal, shm, folder.file("WORK.Mdb"), folder.file("WORK.Mdb-journal")})
            if (QFileInfo::exists(file))
                left << QFileInfo(file).fileName();
        return left;
    };

    const db::CompactResult r = db::CompactDatabase(folder.path(), "DATA.MDB");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(beside(), QStringList());
    EXPECT_EQ(raw("PRAGMA journal_mode"), "delete");
    EXPECT_EQ(codes(), "1,2,3,4");
    EXPECT_EQ(raw("PRAGMA integrity_check"), "ok");
    Database::Open(path()).Execute("INSERT INTO BUME_MST (BUCD) VALUES (5)");
    EXPECT_EQ(codes(), "1,2,3,4,5");
    EXPECT_EQ(beside(), QStringList());

    // Copied while code 5 is in the table. The delete below then makes the live file differ from
    // the copy, and the 5 in the last check can only come from the restore.
    const QString copy = folder.file("COPY.MDB");
    ASSERT_TRUE(QFile::copy(path(), copy));
    db::Workspace::Default().ReleaseFile(path());
    ASSERT_EQ(testing_support::rawExecute(path(), "PRAGMA journal_mode = WAL"), QString());
    Database::Open(path()).Execute("DELETE FROM BUME_MST WHERE BUCD = 5");
    const db::CompactResult restored = db::restoreDatabase(folder.path(), "DATA.MDB", copy, {"BUME_MST"});
    ASSERT_TRUE(restored.ok) << restored.error.toStdString();
    EXPECT_EQ(beside(), QStringList());
    EXPECT_EQ(raw("PRAGMA journal_mode"), "delete");
    EXPECT_EQ(codes(), "1,2,3,4,5");
}

// Another program switched DATA.MDB to WAL and was killed, its -wal still
// holding frames, written back into the file or not. A whole-file restore
// leaves the chosen file alone, a compaction the database as it stood (the
// frames' rows in it) alone: nothing of the old -wal or -shm stays beside
// it, and no later open reads the old frames into it.
TEST_F(DbTest, ReplacingAFileAKilledWalWriterLeftLeavesTheNewFileAlone)
{
    const QString wal = path() + "-wal", shm = path() + "-shm";
    const QString base = folder.file("BASE.MDB"), chosen = folder.file("CHOSEN.MDB");
    db::Workspace::Default().ReleaseFile(path());
    ASSERT_TRUE(QFile::copy(path(), base));
    // Code 7 goes into the base, the base is copied to the chosen file, and 7 is deleted from the
    // base again. So 7 marks the restored file and 99 the killed writer's row, and the codes at
    // the end tell which content won.
    ASSERT_EQ(testing_support::rawExecute(base, "INSERT INTO BUME_MST (BUCD) VALUES (7)"), QString());
    ASSERT_TRUE(QFile::copy(base, chosen));
    ASSERT_EQ(testing_support::rawExecute(base, "DELETE FROM BUME_MST WHERE BUCD = 7"), QString());

    const struct {
        const char* name;
        bool restore, writtenBack;
        const char* codes;
    } cases[] = {
        {"restore, log not written back", true, false, "1,2,3,7"},
        {"restore, log written back", true, true, "1,2,3,7"},
        {"compaction, log not written back", false, false, "1,2,3,99"},
        {"compaction, log written back", false, true, "1,2,3,99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Workspace::Default().ReleaseFile(path());
        // The log and index of the previous case must go together with the database; beside a
        // fresh copy they would belong to another file.
        for (const QString& file : {path(), wal, shm})
            QFile::remove(file);
        ASSERT_TRUE(QFile::copy(base, path()));
        {
            testing_support::Child writer({"hold", path(), c.writtenBack ? "wal-written" : "wal", "-1",
                                           "INSERT INTO BUME_MST (BUCD) VALUES (99)"});
            ASSERT_TRUE(writer.ready());
            // Killed and not released, because SQLite removes the -wal and -shm when the last
            // connection closes in order.
            writer.p.kill();
            ASSERT_TRUE(writer.p.waitForFinished(30000));
        }
        // Checks the setup itself: with an empty log the case would pass without having tested
        // anything.
        ASSERT_GT(QFileInfo(wal).size(), 0);
        ASSERT_TRUE(QFileInfo::exists(shm));

        const db::CompactResult r = c.restore ? db::restoreDatabase(folder.path(), "DATA.MDB", chosen, {"BUME_MST"})
                                              : db::CompactDatabase(folder.path(), "DATA.MDB");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(wal));
        EXPECT_FALSE(QFileInfo::exists(shm));
        EXPECT_EQ(raw("PRAGMA journal_mode"), "delete");
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(raw("PRAGMA integrity_check"), "ok");
        // The program's own open and save read and write the new file alone.
        Database::Open(path()).Execute("INSERT INTO BUME_MST (BUCD) VALUES (5)");
        db::Workspace::Default().ReleaseFile(path());
        // One of the two replacements applies in each case: "1,2,3,7" becomes "1,2,3,5,7" and
        // "1,2,3,99" becomes "1,2,3,5,99". The old frames would bring 99 into a restored file or
        // drop the 5.
        EXPECT_EQ(codes(), QString(c.codes).replace(",7", ",5,7").replace(",99", ",5,99"));
        EXPECT_FALSE(QFileInfo::exists(wal));
        EXPECT_FALSE(QFileInfo::exists(shm));
    }
}

// A compaction or restore refused because another program reads the file
// changes nothing and keeps no lock of its own: this program's next save and
// the other program's go in.
TEST_F(DbTest, AReplacementRefusedByAReaderKeepsNoLock)
{
    const QString chosen = folder.file("CHOSEN.MDB");
    db::Workspace::Default().ReleaseFile(path());
    ASSERT_TRUE(QFile::copy(path(), chosen));
    // The timeout is a setting of the whole layer, so it is put back right after the call;
    // otherwise later tests would give up after 100 ms.
    const int wait = db::busyTimeoutMs();
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "compaction");
        db::Workspace::Default().ReleaseFile(path());
        const QByteArray original = contents(path());
        {
            testing_support::Child reader({"hold", path(), "read"});
            ASSERT_TRUE(reader.ready());
            db::setBusyTimeoutMs(100);
            const db::CompactResult r = restore ? db::restoreDatabase(folder.path(), "DATA.MDB", chosen, {"BUME_MST"})
                                                : db::CompactDatabase(folder.path(), "DATA.MDB");
            db::setBusyTimeoutMs(wait);
            EXPECT_FALSE(r.ok);
            // The kind of failure must survive in engineCode, since the result is returned and not
            // thrown.
            EXPECT_EQ(db::failureOf(r.engineCode), db::Failure::Busy) << r.error.toStdString();
            EXPECT_EQ(contents(path()), original);
            reader.release();
        }
        EXPECT_TRUE(testing_support::saveGoesIn(path(), "INSERT INTO BUME_MST (BUCD) VALUES (6)"));
        // Takes the other program's row out again, so the second round starts from the same three
        // codes as the first.
        Database::Open(path()).Execute("DELETE FROM BUME_MST WHERE BUCD = 6");
        EXPECT_EQ(codes(), "1,2,3");
        db::Workspace::Default().ReleaseFile(path());
    }
}

TEST_F(DbTest, FailedCompactionLeavesTheDatabaseAsItWas)
{
    const QByteArray original = contents(path());
    ASSERT_TRUE(QDir(folder.path()).mkdir("WORK.Mdb"));  // cannot be deleted as a file
    db::CompactResult r = db::CompactDatabase(folder.path(), "DATA.MDB");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("WORK.Mdb")) << r.error.toStdString();
    EXPECT_EQ(contents(path()), original);
    // Removed so that each refusal below has its own cause and not this folder.
    ASSERT_TRUE(QDir(folder.path()).rmdir("WORK.Mdb"));

    {
        Database held = Database::Open(path());  // still open: refused
        r = db::CompactDatabase(folder.path(), "DATA.MDB");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_EQ(contents(path()), original);

    r = db::CompactDatabase(folder.path(), "NONE.MDB");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFileInfo::exists(folder.file("NONE.MDB")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("WORK.Mdb")));

    // A file that is no database: the engine's error, nothing replaced.
    folder.writeBytes("BAD.MDB", QByteArray(4096, 'x'));
    r = db::CompactDatabase(folder.path(), "BAD.MDB");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(contents(folder.file("BAD.MDB")), QByteArray(4096, 'x'));
}

TEST_F(DbTest, AnOpenReaderNeitherBlocksNorDelaysAWrite)
{
    Database reading = Database::Open(path());
    Recordset rs(reading, "SELECT BUCD FROM BUME_MST ORDER BY BUCD", db::ReadOnly);
    QStringList seen;
    // The new codes 11, 12 and 13 sort after 3. A reader that followed the file would walk into
    // them and add 21 and more, so ending after three rows shows that it reads a fixed set.
    for (; !rs.Eof(); rs.MoveNext()) {
        const int code = rs["BUCD"].value().toInt();
        seen << QString::number(code);
        // Outside a transaction the write is in the file at once.
        Database::Open(path()).Execute("INSERT INTO BUME_MST (BUCD) VALUES (?)", {code + 10});
        EXPECT_EQ(raw(QString("SELECT count(*) FROM BUME_MST WHERE BUCD = %1").arg(code + 10).toUtf8()), "1");
    }
    EXPECT_EQ(seen.join(','), "1,2,3");  // rows as they were when the reader opened

    // A reader opened before a transaction outlives its rollback.
    Recordset before(reading, "SELECT BUCD FROM BUME_MST ORDER BY BUCD", db::ReadOnly);
    db::Workspace::Default().BeginTrans();
    Database::Open(path()).Execute("DELETE FROM BUME_MST");
    db::Workspace::Default().Rollback();
    int n = 0;
    for (; !before.Eof(); before.MoveNext())
        ++n;
    // The three first codes and the three added above, although the table was empty inside the
    // transaction for a while.
    EXPECT_EQ(n, 6);
    EXPECT_EQ(codes(), "1,2,3,11,12,13");
}

TEST_F(DbTest, ReadsLetOtherProgramsWriteOnceTheEventLoopRuns)
{
    {
        Database d = Database::Open(path());
        Recordset rs(d, "SELECT BUNM FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {1});
        ASSERT_FALSE(rs.Eof());
    }
    // The recordset above was left on its first row and not read to the end. One pass of the event
    // loop is what lets go of the file afterwards.
    QCoreApplication::processEvents();
    sqlite3* other = nullptr;
    sqlite3_open_v2(QFile::encodeName(path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(other, 0);  // no waiting: the file must be free now
    EXPECT_EQ(sqlite3_exec(other, "UPDATE BUME_MST SET BUNM = 'other' WHERE BUCD = 1", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    Database d = Database::Open(path());
    Recordset rs(d, "SELECT BUNM FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {1});
    // The read after the other program's save must come from the file, not from pages or rows kept
    // from the earlier lookup.
    EXPECT_EQ(rs["BUNM"].value().toString(), "other");
    rs.Close();

    // The same in a running event loop: the next turn frees the file.
    QEventLoop loop;
    // No SQLite result is -1, so this value in the check below would mean the timer did not run at
    // all.
    int written = -1;
    // Queued before the read below is even opened, and without any waiting for the lock: the save
    // goes in only if that read has let go of the file by the time this runs.
    QTimer::singleShot(0, &loop, [&] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(path()).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(h, 0);
        written = sqlite3_exec(h, "UPDATE BUME_MST SET BUNM = 'loop' WHERE BUCD = 1", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        loop.quit();
    });
    Recordset again(d, "SELECT BUNM FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {1});
    EXPECT_EQ(again["BUNM"].value().toString(), "other");
    again.Close();
    loop.exec();
    EXPECT_EQ(written, SQLITE_OK);
    EXPECT_EQ(raw("SELECT BUNM FROM BUME_MST WHERE BUCD = 1"), "loop");
}

TEST_F(DbTest, AFilesCacheLetsItsPagesGoAndTheNextReadTakesThemFromTheFile)
{
    Database d = Database::Open(path());
    d.Execute("CREATE TABLE WIDE (T TEXT)");
    d.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
              "INSERT INTO WIDE SELECT hex(randomblob(200)) FROM n");
    // Sums over the whole table, which brings all of its pages into memory. The recordset ends
    // with the lambda, so no statement is still using pages when the caches are released.
    const auto length = [&] {
        Recordset rs(d, "SELECT sum(length(T)) FROM WIDE", db::ReadOnly);
        return rs.value(0).toLongLong();
    };
    ASSERT_EQ(length(), 20000 * 400);
    // About 8 MB of pages read are kept.
    const sqlite3_int64 cached = sqlite3_memory_used();
    db::Workspace::Default().ReleaseCaches();
    // The limit of 6 MB lies below the roughly 8 MB of data (20000 rows of 400 characters),
    // leaving room for memory that SQLite keeps for other things.
    EXPECT_LT(sqlite3_memory_used(), cached - 6 * 1024 * 1024);
    EXPECT_EQ(length(), 20000 * 400);
}

TEST_F(DbTest, RepeatedLookupsReuseTheirConnectionAndStatement)
{
    // A warm lookup compiles nothing again, neither leaks nor goes stale when
    // the rows change between calls.
    {
        // Compiles the statement once before the count is taken, so the loop measures warm lookups
        // only.
        Database d = Database::Open(path());
        Recordset rs(d, "SELECT BUNM FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {1});
    }
    const quint64 before = db::statementsPrepared();
    for (int i = 0; i < 2000; ++i) {
        Database d = Database::Open(path());
        Recordset rs(d, "SELECT BUNM FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {1 + i % 3});
        ASSERT_FALSE(rs.Eof());
        // 1000 % 3 is 1, so this lookup is on code 2 itself, and its recordset is open while the
        // row changes. From round 1003 on the lookups of code 2 must show the new name.
        if (i == 1000)
            Database::Open(path()).Execute("UPDATE BUME_MST SET BUNM = 'changed' WHERE BUCD = 2");
        if (i > 1000 && i % 3 == 1)
            ASSERT_EQ(rs["BUNM"].value().toString(), "changed");
    }
    // Two thousand lookups add nothing to the count, and the write in the middle does not make the
    // kept statement be compiled again.
    EXPECT_EQ(db::statementsPrepared() - before, 1u);  // the one UPDATE
}

}  // namespace
