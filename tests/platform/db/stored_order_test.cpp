// Stored values ordered as the engine orders them: every pair of a table
// across the storage classes against the program's comparison and against
// the engine's own ORDER BY of the same two values; a field read from a
// recordset as the file holds it; rows of a table put in the order the
// engine's ORDER BY gives them, ties by rowid.
#include "platform/db/db.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QByteArray>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using db::StoredValue;

namespace {

constexpr qint64 kTwo53 = qint64(1) << 53;
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

StoredValue null() { return StoredValue(); }
StoredValue integer(qint64 v) { return StoredValue::integer(v); }
StoredValue real(double v) { return StoredValue::real(v); }
StoredValue text(const QByteArray& utf8) { return StoredValue::text(utf8); }
StoredValue blob(const QByteArray& bytes) { return StoredValue::blob(bytes); }

std::string shown(const StoredValue& v)
{
    switch (v.kind()) {
    case StoredValue::Kind::Null: return "NULL";
    case StoredValue::Kind::Integer: return std::to_string(v.integerValue());
    case StoredValue::Kind::Real: return QByteArray::number(v.realValue(), 'g', 17).toStdString() + " (real)";
    case StoredValue::Kind::Text: return "'" + v.bytes().toByteArray().toPercentEncoding(" :-").toStdString() + "'";
    case StoredValue::Kind::Blob: return "x'" + v.bytes().toByteArray().toHex().toStdString() + "'";
    }
    return "?";
}

int sign(std::weak_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

// The engine's ORDER BY of the two values, without affinity: -1 when a
// comes first, 1 when b does, 0 when they tie.
class Engine {
public:
    Engine()
    {
        sqlite3_open(":memory:", &h_);
        for (const char* direction : {"", " DESC"}) {
            const QByteArray sql = QByteArray(
                                       "SELECT n FROM (SELECT ?1 AS v, 1 AS n UNION ALL SELECT ?2, 2) ORDER BY v")
                                   + direction + ", n";
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h_, sql.constData(), -1, &st, nullptr);
            statements_.push_back(st);
        }
    }
    ~Engine()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_finalize(st);
        sqlite3_close(h_);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    int order(const StoredValue& a, const StoredValue& b)
    {
        int first[2] = {};
        for (size_t i = 0; i < 2; ++i) {
            sqlite3_stmt* st = statements_[i];
            bind(st, 1, a);
            bind(st, 2, b);
            first[i] = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
            sqlite3_reset(st);
        }
        if (first[0] == 1 && first[1] == 1)
            return 0;
        return first[0] == 1 ? -1 : 1;
    }

private:
    static void bind(sqlite3_stmt* st, int i, const StoredValue& v)
    {
        switch (v.kind()) {
        case StoredValue::Kind::Null: sqlite3_bind_null(st, i); break;
        case StoredValue::Kind::Integer: sqlite3_bind_int64(st, i, v.integerValue()); break;
        case StoredValue::Kind::Real: sqlite3_bind_double(st, i, v.realValue()); break;
        case StoredValue::Kind::Text:
            sqlite3_bind_text(st, i, v.bytes().data(), int(v.bytes().size()), SQLITE_TRANSIENT);
            break;
        case StoredValue::Kind::Blob:
            sqlite3_bind_blob(st, i, v.bytes().data(), int(v.bytes().size()), SQLITE_TRANSIENT);
            break;
        }
    }
    sqlite3* h_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

TEST(StoredOrder, PairsAcrossTheStorageClassesAsTheEngineOrdersThem)
{
    const struct {
        StoredValue a, b;
        int order;  // -1: a first, 0: a tie, 1: b first
    } pairs[] = {
        {null(), null(), 0},
        {null(), integer(kMin), -1},
        {null(), real(-1e300), -1},
        {null(), text(""), -1},
        {null(), blob(""), -1},
        // Integers and reals together, by value.
        {integer(2), real(2.0), 0},
        {integer(0), real(-0.0), 0},
        {real(0.0), real(-0.0), 0},
        {integer(-3), real(-2.5), -1},
        {integer(-2), real(-2.5), 1},
        {real(1.5), integer(1), 1},
        {integer(-10), integer(9), -1},
        {real(-1e-300), integer(0), -1},
        // Beyond the 2^53 a double holds of every integer.
        {integer(kTwo53 + 1), real(double(kTwo53)), 1},
        {integer(kTwo53 - 1), real(double(kTwo53)), -1},
        {integer(kTwo53), real(double(kTwo53)), 0},
        {integer(kMax), real(9223372036854775808.0), -1},
        {integer(kMin), real(-9223372036854775808.0), 0},
        {integer(kMin + 1), real(-9223372036854775808.0), 1},
        {integer(kMin), real(-1e19), 1},
        {real(1e300), integer(kMax), 1},
        {integer(kMax), integer(kMax - 1), 1},
        // Every number before every text, every text before every blob.
        {integer(kMax), text(""), -1},
        {real(1e300), text("0"), -1},
        {text("~"), blob(""), -1},
        // Texts by their bytes: a shorter one first, capitals before small
        // letters, and by UTF-8, not by UTF-16 (U+FF71 before U+2000B).
        {text(""), text("a"), -1},
        {text("a"), text("a"), 0},
        {text("a"), text("B"), 1},
        {text("2026-02-28"), text("2026-02-28 "), -1},
        {text("2026-02-28 "), text("2026-02-28 23:59:00"), -1},
        {text("2026-02-28 23:59:00"), text("2026-02-28T10:00"), -1},
        {text("2026-02-28T10:00"), text("2026-03-01"), -1},
        {text("ｱ"), text("𠀋"), -1},
        {text("\xff"), text("z"), 1},
        {text("a long text, kept outside the value"), text("a long text, kept outside the value!"), -1},
        // Blobs by their bytes.
        {blob(""), blob(QByteArray(1, '\0')), -1},
        {blob("\x01\x02"), blob("\x01"), 1},
        {blob("\x80"), blob("\x7f\xff"), 1},
    };
    Engine engine;
    for (const auto& p : pairs) {
        SCOPED_TRACE(shown(p.a) + " against " + shown(p.b));
        EXPECT_EQ(engine.order(p.a, p.b), p.order) << "the table itself";
        EXPECT_EQ(sign(db::compareStored(p.a, p.b)), p.order);
        EXPECT_EQ(sign(db::compareStored(p.b, p.a)), -p.order);
    }
}

TEST(StoredOrder, AValueKeepsItsBytesWhenCopiedMovedAndAssigned)
{
    for (const QByteArray& bytes : {QByteArray("2026-02-28"), QByteArray("a text longer than the value holds")}) {
        SCOPED_TRACE(bytes.toStdString());
        StoredValue a = text(bytes);
        StoredValue copy = a;
        StoredValue moved = std::move(copy);
        StoredValue assigned = integer(1);
        assigned = moved;
        moved = blob("x");
        EXPECT_EQ(a.bytes(), bytes);
        EXPECT_EQ(assigned.kind(), StoredValue::Kind::Text);
        EXPECT_EQ(assigned.bytes(), bytes);
        EXPECT_EQ(moved.bytes(), QByteArray("x"));
    }
    EXPECT_TRUE(real(std::nan("")).isNull());
}

class StoredFieldTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    db::Database database = db::Database::Open(folder.databasePath());
};

// What the reader gives as a date, a number or a converted text, the
// field gives as the file holds it.
TEST_F(StoredFieldTest, AFieldReadsAsTheFileHoldsIt)
{
    database.Execute(
        QStringLiteral("CREATE TABLE T (D DATE, N);"
                       "INSERT INTO T VALUES ('2026-02-28', NULL), ('2026-02-28T10:00', 2.5), (NULL, 9007199254740993),"
                       " (CAST(x'ff41' AS TEXT), x'00ff'), ('2026-02-28 23:59:00 and more', '12')"));
    const struct {
        StoredValue d, n;
    } expected[] = {
        {text("2026-02-28"), null()},
        {text("2026-02-28T10:00"), real(2.5)},
        {null(), integer(kTwo53 + 1)},
        {text("\xff"
              "A"),
         blob(QByteArray("\x00\xff", 2))},
        {text("2026-02-28 23:59:00 and more"), text("12")},
    };
    // Read from the statement, then held by the recordset once a write of
    // this program let the statement go: there a text is the UTF-8 of the
    // text read, so the row that is not UTF-8 is left out.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "streamed");
        db::Recordset rs(database, QStringLiteral("SELECT D, N FROM T ORDER BY rowid"), db::ReadOnly);
        ASSERT_EQ(rs.value(0).typeId(), QMetaType::QDate) << "the first field reads as a date";
        if (held)
            database.Execute(QStringLiteral("UPDATE T SET N = N WHERE 0"));
        for (const auto& e : expected) {
            ASSERT_FALSE(rs.Eof());
            for (int i = 0; i < 2 && !(held && &e == &expected[3]); ++i) {
                const StoredValue got = rs.stored(i);
                const StoredValue& want = i == 0 ? e.d : e.n;
                EXPECT_EQ(got.kind(), want.kind()) << shown(want);
                EXPECT_EQ(sign(db::compareStored(got, want)), 0) << shown(got) << " for " << shown(want);
            }
            rs.MoveNext();
        }
    }
    EXPECT_THROW(db::Recordset(database, QStringLiteral("SELECT D FROM T"), db::ReadOnly).stored(1), db::Error);
}

// Rows read in any other order come out in the order the engine's ORDER
// BY of the same keys gives, ties in their rowid's order.
TEST_F(StoredFieldTest, RowsInTheEngineOrderOfTheirKeysThenTheirRowids)
{
    database.Execute(QStringLiteral(
        "CREATE TABLE L (K REAL, D DATE);"
        "INSERT INTO L VALUES (2, '2026-02-28 '), (NULL, '2026-03-01'), (-1.5, '2026-02-28'), (2, '2026-02-28'),"
        " ('K1', '2026-02-28'), (2.0, '2026-02-28 '), (1e300, NULL), (0, '2026-02-28T10:00'),"
        " (2, '2026-02-28 23:59:00'), (x'00', '2026-02-28'), (NULL, '2026-02-28'), (2, '2026-02-28');"
        // Stored in another order than the rowids.
        "UPDATE L SET rowid = 100 - rowid"));
    std::vector<qint64> expected;
    {
        db::Recordset rs(database, QStringLiteral("SELECT rowid FROM L ORDER BY ifnull(K, 0), D, rowid"), db::ReadOnly);
        for (; !rs.Eof(); rs.MoveNext())
            expected.push_back(rs.value(0).toLongLong());
    }
    db::StoredOrder<2> order, arranged;
    std::vector<qint64> rowids;
    // Rows that can only be moved, arranged where they are.
    std::deque<std::unique_ptr<qint64>> rows;
    // Read against the rowids, which the order must still follow.
    db::Recordset rs(database, QStringLiteral("SELECT K, D, rowid FROM L ORDER BY rowid DESC"), db::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        const StoredValue k = rs.stored(0);
        order.add({k.isNull() ? integer(0) : k, rs.stored(1)}, rs.stored(2).integerValue());
        arranged.add({k.isNull() ? integer(0) : k, rs.stored(1)}, rs.stored(2).integerValue());
        rowids.push_back(rs.value(2).toLongLong());
        rows.push_back(std::make_unique<qint64>(rowids.back()));
    }
    std::vector<qint64> got;
    for (const quint32 i : order.positions())
        got.push_back(rowids[i]);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(order.size(), 0u);  // the keys let go
    arranged.arrange(rows);
    got.clear();
    for (const std::unique_ptr<qint64>& row : rows)
        got.push_back(row ? *row : -1);
    EXPECT_EQ(got, expected);
}

}  // namespace
