// Long reads in batches, each a statement and a read snapshot of its own.
#include "platform/db/batches.h"

namespace db {

namespace {

std::function<void()>& batchHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void setBatchHook(std::function<void()> hook) { batchHook() = std::move(hook); }

void endBatch()
{
    Workspace::Default().ReleaseSnapshots();
    if (const std::function<void()>& hook = batchHook())
        hook();
}

namespace {

// invariant L6 (docs/ARCHITECTURE.md)
// The rows of one batch held: the database let go and the snapshot given
// up before anything is made of them, the hook told. A statement that
// found no row gives its snapshot up too, untold.
bool held(Database& database, const Recordset& rs)
{
    database.Close();
    if (rs.Eof()) {
        Workspace::Default().ReleaseSnapshots();
        return false;
    }
    endBatch();
    return true;
}

}  // namespace

CodeBatches::CodeBatches(CodeIndex index, OpenFile file, OpenBatch open)
    : index_(std::move(index)), file_(std::move(file)), open_(std::move(open))
{}

namespace {

// The codes of the index after `after` one by one, each found by one
// search of the index: a recursive statement's rows c, while `more` holds.
QString codesAfter(const QString& table, const QString& column, const QString& after, const QString& more,
                   const QString& select)
{
    return QStringLiteral("WITH RECURSIVE w(c, n) AS (SELECT (SELECT %2 FROM %1 WHERE %3 ORDER BY %2 LIMIT 1), 1"
                          " UNION ALL SELECT (SELECT %2 FROM %1 WHERE %2 > w.c ORDER BY %2 LIMIT 1), n + 1"
                          " FROM w WHERE %4) %5")
        .arg(table, column, after, more, select);
}

}  // namespace

BatchStart CodeBatches::after(const QString& column, Range range, const StoredValue& last)
{
    BatchStart a;
    if (!last.isNull()) {
        a.where = column + QStringLiteral(" > ?");
        a.values << storedBinding(last);
    } else {
        // Null first in the index: the numbers below 0 begin after it.
        a.where = range == Range::Below ? column + QStringLiteral(" IS NOT NULL") : column + QStringLiteral(" > 0");
    }
    return a;
}

BatchStart CodeBatches::windowOf(const QString& table, const QString& column, Range range, const StoredValue& last)
{
    BatchStart w = after(column, range, last);
    w.where = codesAfter(table, column, w.where, QStringLiteral("w.c IS NOT NULL AND n < %1").arg(kBatchCodes),
                         QStringLiteral("SELECT c FROM w WHERE n = %1").arg(kBatchCodes));
    return w;
}

BatchStart CodeBatches::startOf(const QString& code, const QString& table, const QString& column, Range range,
                                const StoredValue& last, const StoredValue& end)
{
    BatchStart start;
    switch (range) {
    case Range::Zero: start.where = QStringLiteral("(%1 = 0 OR %1 IS NULL)").arg(code); return start;
    case Range::Done: return start;
    case Range::Below:
    case Range::Above: break;
    }
    // The window's codes one by one, each searched with the rest of the
    // statement's conditions (a range of months), up to its end: a value,
    // so that nothing past it is read however the file changed since.
    const BatchStart a = after(column, range, last);
    QString more = end.isNull() ? QStringLiteral("w.c IS NOT NULL") : QStringLiteral("w.c < ?");
    if (range == Range::Below)
        more += QStringLiteral(" AND w.c < 0");
    start.where = QStringLiteral("%1 IN (%2)")
                      .arg(code, codesAfter(table, column, a.where, more, QStringLiteral("SELECT c FROM w")));
    start.values = a.values;
    if (!end.isNull())
        start.values << storedBinding(end);
    if (range == Range::Below)
        start.where += QStringLiteral(" AND ") + code + QStringLiteral(" < 0");
    if (!end.isNull()) {
        start.where += QStringLiteral(" AND ") + code + QStringLiteral(" <= ?");
        start.values << storedBinding(end);
    }
    return start;
}

QStringList CodeBatches::conditions(const CodeIndex& index)
{
    QStringList all;
    for (const Range range : {Range::Zero, Range::Below, Range::Above})
        for (const StoredValue& last : {StoredValue(), StoredValue::integer(1)})
            for (const StoredValue& end : {StoredValue(), StoredValue::integer(1)}) {
                const QString where = startOf(index.code, index.table, index.column, range, last, end).where;
                if (!all.contains(where))
                    all << where;
            }
    return all;
}

QString CodeBatches::everyCode(const CodeIndex& index)
{
    return QStringLiteral("%1 IN (%2)")
        .arg(index.code, codesAfter(index.table, index.column, index.column + QStringLiteral(" IS NOT NULL"),
                                    QStringLiteral("w.c IS NOT NULL"), QStringLiteral("SELECT c FROM w")));
}

QStringList CodeBatches::windows(const CodeIndex& index)
{
    QStringList all;
    for (const Range range : {Range::Below, Range::Above})
        for (const StoredValue& last : {StoredValue(), StoredValue::integer(1)}) {
            const QString sql = windowOf(index.table, index.column, range, last).where;
            if (!all.contains(sql))
                all << sql;
        }
    return all;
}

bool CodeBatches::next(Recordset& rs)
{
    while (range_ != Range::Done) {
        // The window's last code, kBatchCodes codes of the index on: a
        // value, so that the next window begins after it whatever the file
        // holds by then. Null when the index ends before.
        StoredValue end;
        if (range_ != Range::Zero) {
            const BatchStart w = windowOf(index_.table, index_.column, range_, last_);
            Database file = file_();
            Recordset at(file, w.where, ReadOnly, w.values);
            if (!at.Eof())
                end = at.stored(0);
        }
        const BatchStart start = startOf(index_.code, index_.table, index_.column, range_, last_, end);
        Database database;
        rs.Close();
        open_(database, rs, start);
        if (range_ == Range::Zero) {
            // The code's rows are never split, however many.
            rs.HoldRows();
            range_ = Range::Above;
            last_ = StoredValue();
        } else {
            const int field = rs.RequireFieldIndex(index_.field);
            if (rs.HoldRows(kBatchRows, field)) {
                last_ = rs.LastHeld(field);
            } else if (end.isNull() || (range_ == Range::Below && compareStored(end, StoredValue::integer(0)) >= 0)) {
                range_ = Range(int(range_) + 1);
                last_ = StoredValue();
            } else {
                last_ = end;
            }
        }
        if (held(database, rs))
            return true;
    }
    return false;
}

KeyBatches::KeyBatches(QStringList keys, QStringList fields, OpenBatch open)
    : keys_(std::move(keys)), fields_(std::move(fields)), open_(std::move(open))
{}

BatchStart KeyBatches::startOf(const QStringList& keys, const std::vector<StoredValue>& last)
{
    BatchStart start;
    if (last.empty()) {
        start.where = QStringLiteral("1");
        return start;
    }
    bool anyNull = false;
    for (const StoredValue& v : last)
        anyNull = anyNull || v.isNull();
    if (!anyNull) {
        // One comparison of rows, which an index of the key serves.
        QString marks;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            start.values << storedBinding(last[size_t(i)]);
        }
        start.where = QStringLiteral("(%1) > (%2)").arg(keys.join(QStringLiteral(", ")), marks);
        return start;
    }
    // Null first, as the engine orders: every value follows a Null key, and
    // only a Null is the same.
    QString where;
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        const bool null = last[size_t(i)].isNull();
        const QString& k = keys[i];
        const QString after = null ? k + QStringLiteral(" IS NOT NULL") : k + QStringLiteral(" > ?");
        if (where.isEmpty()) {
            where = after;
            continue;
        }
        const QString same = null ? k + QStringLiteral(" IS NULL") : k + QStringLiteral(" = ?");
        where = QStringLiteral("%1 OR (%2 AND (%3))").arg(after, same, where);
    }
    start.where = u'(' + where + u')';
    // The values in the order their marks stand: each key's "after", then
    // its "same", from the first key on.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const StoredValue& v = last[size_t(i)];
        if (v.isNull())
            continue;
        start.values << storedBinding(v);
        if (i + 1 < keys.size())
            start.values << storedBinding(v);
    }
    return start;
}

QStringList KeyBatches::conditions(const QStringList& keys)
{
    return {startOf(keys, {}).where,
            startOf(keys, std::vector<StoredValue>(size_t(keys.size()), StoredValue::integer(1))).where,
            startOf(keys, std::vector<StoredValue>(size_t(keys.size()))).where};
}

bool KeyBatches::next(Recordset& rs)
{
    if (done_)
        return false;
    BatchStart start = startOf(keys_, last_);
    start.values << kBatchRows;
    Database database;
    rs.Close();
    open_(database, rs, start);
    rs.HoldRows();
    done_ = true;
    // Every row the statement gave is held, and counted.
    if (!rs.Eof()) {
        if (rs.RecordCount() >= kBatchRows) {
            done_ = false;
            last_.clear();
            for (const QString& f : fields_)
                last_.push_back(rs.LastHeld(rs.RequireFieldIndex(f)));
        }
    }
    return held(database, rs);
}

}  // namespace db
