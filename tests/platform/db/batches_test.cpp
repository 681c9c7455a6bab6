// A long read in batches: the rows a recordset holds read as the statement
// gave them, a batch never splits its last group, every row is read once
// in the statement's order, and between two batches the file is free for
// another computer's save.
#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "support/child.h"
#include "support/fixture.h"
#include "support/raw_read.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using db::StoredValue;

class BatchesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        db::setBatchHook({});
        db::Workspace::Default().ReleaseSnapshots();
        db::Workspace::Default().ReleaseFile(path());
    }
    QString path() const { return folder.databasePath(); }
    void run(const QByteArray& sql) const { ASSERT_EQ(testing_support::rawExecute(path(), sql), QString()); }
    // Another computer's save of one row, going in without waiting.
    bool saveGoesIn() const
    {
        return testing_support::saveGoesIn(path(), QStringLiteral("UPDATE BUME_MST SET BUNM = BUNM WHERE 0"));
    }
    std::vector<qint64> rowids(const QByteArray& sql) const
    {
        std::vector<qint64> ids;
        for (const QString& id : testing_support::rawValues(path(), sql).split(u'|', Qt::SkipEmptyParts))
            ids.push_back(id.toLongLong());
        return ids;
    }

    testing_support::DataFolder folder;
};

bool same(const StoredValue& a, const StoredValue& b)
{
    return a.kind() == b.kind() && db::compareStored(a, b) == 0 && a.bytes() == b.bytes();
}

struct Row {
    std::vector<QVariant> values;
    std::vector<StoredValue> stored;
};

std::vector<Row> rowsOf(db::Recordset& rs)
{
    std::vector<Row> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        Row r;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            r.values.push_back(rs.value(i));
            r.stored.push_back(rs.stored(i));
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

TEST_F(BatchesTest, HeldRowsReadAsTheStatementGaveThemAndTheFileIsFree)
{
    // Every storage class, a text that is no UTF-8, a date column, and
    // texts longer than a block of held rows.
    run("CREATE TABLE T (v, d DATETIME);"
        "INSERT INTO T VALUES (NULL, NULL), (7, '2024-02-29'), (-3000000000, '2024-02-30'), (2.5, 7),"
        " (0.0, 'x'), ('text', '2024-03-01 10:00'), (CAST(X'82A082A2' AS TEXT), X'00'), (X'0007FF', ''),"
        " ('', 1.5), (hex(randomblob(200000)), hex(randomblob(150000))), ('名前', '2023-12-31'),"
        " (9223372036854775807, -0.0);"
        "INSERT INTO T SELECT hex(randomblob(1000)), v FROM T;");
    const QString sql = QStringLiteral("SELECT v, d, rowid FROM T ORDER BY rowid");
    db::Database d = db::Database::Open(path());
    std::vector<Row> live;
    {
        db::Recordset rs(d, sql, db::ReadOnly);
        live = rowsOf(rs);
        // A statement being stepped holds the file.
        rs.MoveFirst();
        EXPECT_FALSE(saveGoesIn());
    }
    ASSERT_EQ(live.size(), 24u);
    db::Recordset rs(d, sql, db::ReadOnly);
    rs.MoveNext();
    rs.HoldRows();
    db::endBatch();
    EXPECT_TRUE(saveGoesIn());
    const std::vector<Row> held = rowsOf(rs);
    ASSERT_EQ(held.size(), live.size() - 1);
    for (size_t r = 0; r < held.size(); ++r)
        for (size_t i = 0; i < 3; ++i) {
            const QVariant &a = live[r + 1].values[i], &b = held[r].values[i];
            EXPECT_EQ(a.metaType(), b.metaType()) << r << ' ' << i;
            EXPECT_EQ(a, b) << r << ' ' << i;
            EXPECT_TRUE(same(live[r + 1].stored[i], held[r].stored[i])) << r << ' ' << i;
        }
    EXPECT_EQ(rs.RecordCount(), 24);
}

TEST_F(BatchesTest, ABatchEndsOnlyWhereItsGroupChanges)
{
    // 2 and 2.0 are one group, as the engine compares them.
    run("CREATE TABLE G (g);"
        "INSERT INTO G VALUES (1), (1), (1), (2), (2), (2.0), (2.0), (3), (3), (3), (3), (3);");
    db::Database d = db::Database::Open(path());
    db::Recordset rs(d, QStringLiteral("SELECT g FROM G ORDER BY rowid"), db::ReadOnly);
    EXPECT_TRUE(rs.HoldRows(4, 0));
    EXPECT_TRUE(same(rs.LastHeld(0), StoredValue::real(2.0)));
    int rows = 0;
    for (; !rs.Eof(); rs.MoveNext())
        ++rows;
    EXPECT_EQ(rows, 7);
    // A batch that reaches the end says so, and counts every row.
    db::Recordset all(d, QStringLiteral("SELECT g FROM G ORDER BY rowid"), db::ReadOnly);
    EXPECT_FALSE(all.HoldRows(11, 0));
    EXPECT_EQ(all.RecordCount(), 12);
}

TEST_F(BatchesTest, CodeBatchesReadEveryRowOnceAndNeverSplitACode)
{
    // Codes of every kind a column may hold, Null and 0 read as one code;
    // one code with more rows than a batch, and runs of codes over several
    // batches.
    run("CREATE TABLE C (code, n);"
        "CREATE INDEX C_code ON C (code);"
        "WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < 3000)"
        " INSERT INTO C SELECT CASE WHEN x % 300 = 0 THEN NULL WHEN x % 301 = 0 THEN 0.0 WHEN x % 7 = 0 THEN -x % 5"
        " WHEN x % 97 = 0 THEN 'code' || (x % 3) WHEN x % 89 = 0 THEN CAST(x % 2 AS BLOB)"
        " WHEN x < 1300 THEN 5 ELSE x / 37 END, x FROM i;"
        "INSERT INTO C VALUES (2.0, 0), (-2, 0), (0, 0), (NULL, 0), (X'07', 0), ('7a', 0), ('', 0);");
    db::Database d = db::Database::Open(path());
    const std::vector<qint64> expected = rowids("SELECT rowid FROM C ORDER BY ifnull(code, 0), rowid");
    ASSERT_GT(expected.size(), size_t(3 * db::kBatchRows));
    int hooked = 0, free = 0;
    db::setBatchHook([&] {
        ++hooked;
        free += saveGoesIn();
    });
    db::CodeBatches batches(
        {QStringLiteral("code"), QStringLiteral("code"), QStringLiteral("C"), QStringLiteral("code")},
        [this] { return db::Database::Open(path()); },
        [this](db::Database& database, db::Recordset& rs, const db::BatchStart& start) {
            database = db::Database::Open(path());
            rs = db::Recordset(
                database, QStringLiteral("SELECT code, rowid AS id FROM C WHERE %1 ORDER BY code").arg(start.where),
                db::ReadOnly, start.values);
        });
    std::vector<std::vector<std::pair<StoredValue, qint64>>> read;
    db::Recordset rs;
    while (batches.next(rs)) {
        auto& batch = read.emplace_back();
        for (; !rs.Eof(); rs.MoveNext()) {
            const StoredValue code = rs.stored(0);
            batch.emplace_back(code.isNull() ? StoredValue::integer(0) : code, rs.value(1).toLongLong());
        }
        EXPECT_FALSE(batch.empty());
    }
    EXPECT_GT(read.size(), 4u);
    EXPECT_EQ(hooked, int(read.size()));
    EXPECT_EQ(free, hooked);
    // In each batch the rows of its codes; put in the statement's order,
    // the batches one after another give every row once.
    std::vector<qint64> got;
    std::vector<StoredValue> lastOfBatch;
    for (auto& batch : read) {
        std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
            const auto c = db::compareStored(a.first, b.first);
            return c != 0 ? c < 0 : a.second < b.second;
        });
        if (!lastOfBatch.empty()) {
            EXPECT_TRUE(db::compareStored(lastOfBatch.back(), batch.front().first) < 0) << "a code split";
        }
        lastOfBatch.push_back(batch.back().first);
        for (const auto& [code, id] : batch)
            got.push_back(id);
    }
    EXPECT_EQ(got, expected);
    std::set<qint64> once(got.begin(), got.end());
    EXPECT_EQ(once.size(), got.size());
}

TEST_F(BatchesTest, CodeBatchesLookUpAWindowOfCodesAtATimeHoweverFewOfTheirRowsAreInRange)
{
    // Far more codes than a window looks up, one row in 97 in the report's
    // range but for a run of codes without any (windows that hold
    // nothing): codes of ten rows each, one code of 40,000 rows, 2.0 and 2
    // as one code, negative codes, Null and texts.
    run("CREATE TABLE C (code, n);"
        "CREATE INDEX C_code ON C (code);"
        "WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < 150000)"
        " INSERT INTO C SELECT CASE WHEN x % 1009 = 0 THEN NULL WHEN x % 1013 = 0 THEN 'c' || (x % 5)"
        " WHEN x % 1019 = 0 THEN 2.0 WHEN x <= 20000 THEN -(x / 10) WHEN x BETWEEN 60000 AND 100000 THEN 7000"
        " ELSE x / 10 END, x FROM i;");
    const int codes = testing_support::rawValues(path(), "SELECT count(DISTINCT code) FROM C").toInt();
    ASSERT_GT(codes, 8 * db::kBatchCodes);
    const QString inRange = QStringLiteral("n % 97 = 0 AND (n <= 30000 OR n > 110000)");
    const std::vector<qint64> expected = rowids(
        "SELECT rowid FROM C WHERE n % 97 = 0 AND (n <= 30000 OR n > 110000) ORDER BY ifnull(code, 0), rowid");
    int hooked = 0, opened = 0;
    db::setBatchHook([&] { ++hooked; });
    db::Database d = db::Database::Open(path());
    db::CodeBatches batches(
        {QStringLiteral("code"), QStringLiteral("code"), QStringLiteral("C"), QStringLiteral("code")},
        [this] { return db::Database::Open(path()); },
        [&](db::Database& database, db::Recordset& rs, const db::BatchStart& start) {
            ++opened;
            database = db::Database::Open(path());
            // The codes a window's statement looks up: kBatchCodes at most.
            db::Recordset looked(database,
                                 QStringLiteral("SELECT count(DISTINCT code) FROM C WHERE %1").arg(start.where),
                                 db::ReadOnly, start.values);
            EXPECT_LE(looked.value(0).toLongLong(), db::kBatchCodes) << start.where.toStdString();
            rs = db::Recordset(database,
                               QStringLiteral("SELECT code, rowid AS id FROM C WHERE %1 AND %2 ORDER BY code")
                                   .arg(start.where, inRange),
                               db::ReadOnly, start.values);
        });
    std::vector<qint64> got;
    int held = 0;
    db::Recordset rs;
    while (batches.next(rs)) {
        ++held;
        EXPECT_FALSE(rs.Eof()) << "a batch without a row of the range";
        std::vector<std::pair<StoredValue, qint64>> batch;
        for (; !rs.Eof(); rs.MoveNext()) {
            const StoredValue code = rs.stored(0);
            batch.emplace_back(code.isNull() ? StoredValue::integer(0) : code, rs.value(1).toLongLong());
        }
        std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
            const auto c = db::compareStored(a.first, b.first);
            return c != 0 ? c < 0 : a.second < b.second;
        });
        for (const auto& [code, id] : batch)
            got.push_back(id);
    }
    EXPECT_EQ(got, expected);
    // Every window its own statement; the hook told only of those that held rows.
    EXPECT_GE(opened, codes / db::kBatchCodes);
    EXPECT_EQ(hooked, held);
    EXPECT_LT(held, opened);
}

TEST_F(BatchesTest, CodeBatchesReadNoCodeTwiceWhenASaveEmptiesAWindowBeforeItsStatement)
{
    // A window's end found, then (its snapshot past its age) another
    // computer deletes every row of the window's codes before its
    // statement runs: the statement reads nothing past the end, so the
    // next code is read once, by the next window.
    run("CREATE TABLE C (code, n);"
        "CREATE INDEX C_code ON C (code);"
        "WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < 5000)"
        " INSERT INTO C SELECT x, x FROM i;");
    std::vector<qint64> deleted;
    int above = 0;
    db::CodeBatches batches(
        {QStringLiteral("code"), QStringLiteral("code"), QStringLiteral("C"), QStringLiteral("code")},
        [this] { return db::Database::Open(path()); },
        [&](db::Database& database, db::Recordset& rs, const db::BatchStart& start) {
            // The second window above 0: after the first one's end, up to its own.
            const bool isAbove = !start.where.contains(u"< 0") && !start.where.contains(u"IS NULL");
            if (isAbove && ++above == 2) {
                const qint64 last = start.values.at(0).toLongLong(), end = start.values.at(1).toLongLong();
                db::Workspace::Default().ReleaseSnapshots();
                deleted = rowids(
                    QStringLiteral("SELECT rowid FROM C WHERE code > %1 AND code <= %2").arg(last).arg(end).toUtf8());
                run(QStringLiteral("DELETE FROM C WHERE code > %1 AND code <= %2").arg(last).arg(end).toUtf8());
            }
            database = db::Database::Open(path());
            rs = db::Recordset(
                database, QStringLiteral("SELECT code, rowid AS id FROM C WHERE %1 ORDER BY code").arg(start.where),
                db::ReadOnly, start.values);
        });
    std::vector<qint64> got;
    db::Recordset rs;
    while (batches.next(rs))
        for (; !rs.Eof(); rs.MoveNext())
            got.push_back(rs.value(1).toLongLong());
    ASSERT_FALSE(deleted.empty());
    EXPECT_EQ(got, rowids("SELECT rowid FROM C ORDER BY code"));
}

TEST_F(BatchesTest, KeyBatchesContinueAfterAKeyOfNulls)
{
    // More rows with a key of Nulls than a batch holds: the first batch
    // ends on one, the next ones on keys of a value and a Null, and of values.
    run("CREATE TABLE K (a, b);"
        "CREATE INDEX K_ab ON K (a, b);"
        "WITH RECURSIVE i(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM i WHERE x < 4200)"
        " INSERT INTO K SELECT CASE WHEN x <= 1500 THEN NULL WHEN x <= 2800 THEN 0 WHEN x <= 3500 THEN 1 ELSE 'a' END,"
        " CASE WHEN x <= 1500 OR x % 3 = 0 OR x BETWEEN 1900 AND 2300 THEN NULL ELSE x % 4 END FROM i;");
    db::Database d = db::Database::Open(path());
    const std::vector<qint64> expected = rowids("SELECT rowid FROM K ORDER BY a, b, rowid");
    int hooked = 0;
    db::setBatchHook([&] { ++hooked; });
    db::KeyBatches batches(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("rowid")},
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("id")},
        [this](db::Database& database, db::Recordset& rs, const db::BatchStart& start) {
            database = db::Database::Open(path());
            rs = db::Recordset(database,
                               QStringLiteral("SELECT a, b, rowid AS id FROM K WHERE %1 ORDER BY a, b, rowid LIMIT ?")
                                   .arg(start.where),
                               db::ReadOnly, start.values);
        });
    std::vector<qint64> got;
    int batchCount = 0;
    db::Recordset rs;
    while (batches.next(rs)) {
        ++batchCount;
        int rows = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++rows)
            got.push_back(rs.value(2).toLongLong());
        EXPECT_LE(rows, db::kBatchRows);
    }
    EXPECT_EQ(batchCount, 5);
    EXPECT_EQ(hooked, batchCount);
    EXPECT_EQ(got, expected);
}

}  // namespace
