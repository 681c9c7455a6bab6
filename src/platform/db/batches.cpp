// Long reads in batches, each a statement and a read snapshot of its own.
#include "platform/db/db.h"

namespace db {

namespace {

// The rows of one batch held: the database let go and the snapshot given
// up before anything is made of them. A statement that found no row leaves
// its snapshot to the next one (CodeBatches' next range).
bool held(Database& database, const Recordset& rs)
{
    if (rs.Eof())
        return false;
    database.Close();
    EndBatch();
    return true;
}

}  // namespace

CodeBatches::CodeBatches(QString code, QString field, OpenBatch open)
    : code_(std::move(code)), field_(std::move(field)), open_(std::move(open))
{}

BatchStart CodeBatches::startOf(const QString& code, Range range, const StoredValue& last)
{
    BatchStart start;
    switch (range) {
    case Range::Below:
        start.where = code + QStringLiteral(" < 0");
        if (!last.isNull()) {
            start.where += QStringLiteral(" AND ") + code + QStringLiteral(" > ?");
            start.values << StoredBinding(last);
        }
        break;
    case Range::Zero: start.where = QStringLiteral("(%1 = 0 OR %1 IS NULL)").arg(code); break;
    case Range::Above:
        start.where = code + QStringLiteral(" > ?");
        start.values << (last.isNull() ? QVariant(0) : StoredBinding(last));
        break;
    case Range::Done: break;
    }
    return start;
}

QStringList CodeBatches::conditions(const QString& code)
{
    return {startOf(code, Range::Below, StoredValue()).where,
            startOf(code, Range::Below, StoredValue::integer(-1)).where, startOf(code, Range::Zero, {}).where,
            startOf(code, Range::Above, StoredValue()).where};
}

bool CodeBatches::next(Recordset& rs)
{
    bool read = false;
    while (range_ != Range::Done) {
        const BatchStart start = startOf(code_, range_, last_);
        Database database;
        rs.Close();
        open_(database, rs, start);
        read = true;
        bool left = false;
        if (range_ == Range::Zero) {
            // The code's rows are never split, however many.
            rs.HoldRows();
        } else {
            const int field = rs.FieldIndex(field_);
            if (field < 0)
                throw Error(QStringLiteral("フィールド '%1' はありません。").arg(field_));
            left = rs.HoldRows(kBatchRows, field);
            if (left)
                last_ = rs.LastHeld(field);
        }
        if (!left) {
            range_ = Range(int(range_) + 1);
            last_ = StoredValue();
        }
        if (held(database, rs))
            return true;
    }
    if (read)
        EndBatch();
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
            start.values << StoredBinding(last[size_t(i)]);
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
        start.values << StoredBinding(v);
        if (i + 1 < keys.size())
            start.values << StoredBinding(v);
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
            for (const QString& f : fields_) {
                const int i = rs.FieldIndex(f);
                if (i < 0)
                    throw Error(QStringLiteral("フィールド '%1' はありません。").arg(f));
                last_.push_back(rs.LastHeld(i));
            }
        }
    }
    if (held(database, rs))
        return true;
    EndBatch();
    return false;
}

}  // namespace db
