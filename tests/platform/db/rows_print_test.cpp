// The fingerprint of a set of stored rows: the same rows read whole or by
// key give one print in any order; any change of a row, its kind of value
// or the bytes of a text that is not UTF-8 included, gives another.
#include "platform/db/db.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class RowsPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = db::Database::Open(folder.databasePath());
        database.Execute(QStringLiteral("CREATE TABLE T (A INTEGER, B TEXT(10), C DOUBLE, D DATE, E BLOB)"));
        database.Execute(QStringLiteral("INSERT INTO T VALUES (1, '甲', 1.5, '2024-05-01', x'00ff'),"
                                        " (2, NULL, NULL, '2024-5-1', NULL), (3000000000, '', 0, NULL, x''),"
                                        " (5, CAST(x'8c9a927a' AS TEXT), 1, NULL, NULL)"));
    }
    void TearDown() override
    {
        database.Close();
        db::Workspace::Default().ReleaseFile(folder.databasePath());
    }
    db::RowsPrint query(const char* order = "A") const
    {
        db::RowsPrint print;
        print.addRows(const_cast<db::Database&>(database),
                      QStringLiteral("SELECT * FROM T ORDER BY %1").arg(QLatin1StringView(order)), {});
        return print;
    }
    // The rows read by their A, each key's rows on a print of its own.
    std::map<qint64, db::RowsPrint> byKey(const char* order = "A") const
    {
        std::map<qint64, db::RowsPrint> prints;
        db::RowsPrint::addRowsByKey(
            const_cast<db::Database&>(database),
            QStringLiteral("SELECT * FROM T ORDER BY %1").arg(QLatin1StringView(order)), {}, QStringLiteral("a"),
            [&](const QVariant& key) { return &prints[key.toLongLong()]; });
        return prints;
    }
    db::RowsPrint one(qint64 key) const
    {
        db::RowsPrint print;
        print.addRows(const_cast<db::Database&>(database), QStringLiteral("SELECT * FROM T WHERE A = ?"),
                      {QVariant(key)});
        return print;
    }
    // The rows read by key, each key as read alone.
    void expectKeysAsAlone() const
    {
        for (const auto& [key, print] : byKey()) {
            SCOPED_TRACE(key);
            EXPECT_EQ(print, one(key));
        }
    }

    testing_support::DataFolder folder;
    db::Database database;
};

TEST_F(RowsPrintTest, TheSameRowsGiveOnePrintReadEitherWayAndInAnyOrder)
{
    const db::RowsPrint print = query();
    EXPECT_EQ(print.rows(), 4);
    EXPECT_EQ(query("A DESC"), print);
    EXPECT_EQ(byKey(), byKey("B DESC, A"));
    EXPECT_EQ(byKey().size(), 4u);
    expectKeysAsAlone();
    // A row its key's print leaves out is in no print.
    db::RowsPrint some;
    db::RowsPrint::addRowsByKey(database, QStringLiteral("SELECT * FROM T"), {}, QStringLiteral("A"),
                                [&](const QVariant& key) { return key.toLongLong() == 5 ? &some : nullptr; });
    EXPECT_EQ(some, one(5));
    // The same query as another part is another set.
    db::RowsPrint other;
    other.addRows(database, QStringLiteral("SELECT * FROM T"), {}, 1);
    EXPECT_FALSE(other == print);
}

TEST_F(RowsPrintTest, AnyChangeOfARowGivesAnotherPrint)
{
    const db::RowsPrint before = query();
    const char* changes[] = {
        "UPDATE T SET B = '乙' WHERE A = 1",
        "UPDATE T SET C = 2 WHERE A = 1",        // 1.5 to 2.0
        "UPDATE T SET C = '1.5x' WHERE A = 1",   // a text where the amount was
        "UPDATE T SET B = '' WHERE A = 2",       // Null to the empty text
        "UPDATE T SET D = '2024-05-02' WHERE A = 1",
        "UPDATE T SET E = x'00fe' WHERE A = 1",
        "UPDATE T SET B = CAST(x'8c9a927b' AS TEXT) WHERE A = 5",  // other bytes no UTF-8 reads
        "INSERT INTO T (A) VALUES (4)",
        "DELETE FROM T WHERE A = 2",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        db::Workspace::Default().BeginTrans();
        database.Execute(QString::fromLatin1(change));
        EXPECT_FALSE(query() == before);
        expectKeysAsAlone();
        db::Workspace::Default().Rollback();
        EXPECT_EQ(query(), before);
    }
    // Two rows that swap a value between them are two other rows.
    database.Execute(QStringLiteral("UPDATE T SET B = CASE A WHEN 1 THEN NULL WHEN 2 THEN '甲' ELSE B END"));
    EXPECT_FALSE(query() == before);
}

// Sets that hold a row more than once: each copy counts, so two sets of one
// count whose rows differ only in how often each comes print apart.
TEST_F(RowsPrintTest, SetsOfOneCountThatHoldARowTwiceGiveOtherPrints)
{
    database.Execute(QStringLiteral("CREATE TABLE S (SETNO INTEGER, V TEXT)"));
    database.Execute(QStringLiteral("INSERT INTO S VALUES (1, 'A'), (1, 'A'), (1, 'B'), (2, 'B'), (2, 'C'), (2, 'C'),"
                                    " (3, 'A'), (3, 'B'), (3, 'C'), (4, 'B'), (4, 'A'), (4, 'A')"));
    const auto set = [&](int n) {
        db::RowsPrint print;
        print.addRows(database, QStringLiteral("SELECT V FROM S WHERE SETNO = ?"), {QVariant(n)});
        return print;
    };
    const struct {
        int a, b;
        bool same;
    } cases[] = {
        {1, 2, false},  // {A, A, B} against {B, C, C}
        {1, 3, false},  // {A, A, B} against {A, B, C}
        {1, 4, true},   // {A, A, B} in another order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " against " << c.b);
        ASSERT_EQ(set(c.a).rows(), set(c.b).rows());
        EXPECT_EQ(set(c.a) == set(c.b), c.same);
    }
    // Each value of a column counts as often.
    std::map<QString, db::RowsPrint> byColumn;
    db::RowsPrint::addColumns(database,
                              QStringLiteral("SELECT CASE SETNO WHEN 1 THEN V END AS ONE,"
                                             " CASE SETNO WHEN 2 THEN V END AS TWO FROM S WHERE SETNO <= 2"),
                              {}, [&](const QString& column) { return &byColumn[column]; });
    EXPECT_FALSE(byColumn[QStringLiteral("ONE")] == byColumn[QStringLiteral("TWO")]);
}

}  // namespace
