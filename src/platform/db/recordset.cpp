// Recordsets in the three modes: read-only rows stepped from the statement,
// editable rows of one base table held with their rowids, and append-only.
#include "platform/db/connection.h"
#include "platform/text/cp932.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

namespace db {

namespace {

struct Row {
    qint64 rowid = 0;
    std::vector<QVariant> values;
    bool deleted = false;
};

enum class EditState { None, Adding, Editing };

StoredValue storedOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return StoredValue();
    case SQLITE_INTEGER: return StoredValue::integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return StoredValue::real(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(v);
        return StoredValue::blob(QByteArrayView(static_cast<const char*>(p), sqlite3_value_bytes(v)));
    }
    default:
        return StoredValue::text(QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                sqlite3_value_bytes(v)));
    }
}

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// "SELECT <list> FROM <table> [alias] [WHERE ...|ORDER BY ...]": the only
// shape whose rows can be written back.
bool parseSingleTableText(const QString& sql, QString* list, QString* table, QString* rest)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+(.+?)\\s+FROM\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)"
                       "(\\s+(?:AS\\s+)?(?!WHERE\\b|ORDER\\b)[A-Za-z_][A-Za-z0-9_]*)?"
                       "(\\s+(?:WHERE|ORDER)\\b.*?)?[\\s;]*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression refused(
        QStringLiteral("\\b(JOIN|GROUP\\s+BY|HAVING|UNION|INTERSECT|EXCEPT|DISTINCT|LIMIT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return false;
    if (m.captured(1).contains(refused) || m.captured(4).contains(refused))
        return false;
    if (m.captured(1).contains(u'('))
        return false;  // computed fields cannot be written back
    *list = m.captured(1);
    QString t = m.captured(2);
    if ((t.startsWith(u'[') && t.endsWith(u']')) || (t.startsWith(u'"') && t.endsWith(u'"')))
        t = t.mid(1, t.size() - 2);
    *table = t;
    *rest = m.captured(3) + m.captured(4);
    return true;
}

// The same, each text parsed once: a save opens its writing recordset on
// the same few texts again and again, and the expression costs more than
// the rest of the opening.
bool parseSingleTable(const QString& sql, QString* list, QString* table, QString* rest)
{
    struct Parsed {
        bool ok;
        QString list, table, rest;
    };
    static QHash<QString, Parsed> parsed;
    auto it = parsed.constFind(sql);
    if (it == parsed.constEnd()) {
        Parsed p;
        p.ok = parseSingleTableText(sql, &p.list, &p.table, &p.rest);
        if (parsed.size() >= 256)
            parsed.clear();
        it = parsed.insert(sql, std::move(p));
    }
    *list = it->list;
    *table = it->table;
    *rest = it->rest;
    return it->ok;
}

QString stripTail(QString sql)
{
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == u';'))
        sql.chop(1);
    return sql;
}

// As an integer column reads back: int when it fits.
QVariant integerValue(qlonglong n)
{
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return int(n);
    return n;
}

bool parseNumber(const QString& text, double* out)
{
    bool ok = false;
    *out = text.trimmed().toDouble(&ok);
    return ok;
}

// The largest magnitudes a double may round to and still be a 64-bit integer.
bool fitsInteger(double x) { return x >= -9223372036854775808.0 && x < 9223372036854775808.0; }

Error columnError(const TableInfo& table, const TableColumn& col, const QString& why)
{
    return Error(QStringLiteral("%1.%2: %3").arg(table.name, col.name, why), 0, col.name);
}

QString noFormText() { return QStringLiteral("シフトJISで表せない文字があります。"); }
QString notFiniteText() { return QStringLiteral("数値でない値（無限大、非数）は入れられません。"); }

void checkText(const TableInfo& table, const TableColumn& col, const QString& s)
{
    const int bytes = cp932::checkedLength(s);
    if (bytes < 0)
        throw columnError(table, col, noFormText());
    if (col.kind == ColumnKind::Text && col.maxBytes >= 0 && bytes > col.maxBytes)
        throw columnError(table, col, QStringLiteral("%1 バイトを超えています。").arg(col.maxBytes));
}

void checkNumber(const TableInfo& table, const TableColumn& col, double x)
{
    if (!std::isfinite(x))
        throw columnError(table, col, notFiniteText());
    if (col.kind == ColumnKind::Integer && !fitsInteger(std::nearbyint(x)))
        throw columnError(table, col, QStringLiteral("整数の範囲を超えています: %1").arg(x));
}

}  // namespace

// invariant K2 (docs/ARCHITECTURE.md)
void checkStorable(const TableInfo& table, int column, const QVariant& v)
{
    const TableColumn& col = table.columns[size_t(column)];
    switch (typeOf(v)) {
    case QMetaType::QString: checkText(table, col, *static_cast<const QString*>(v.constData())); break;
    case QMetaType::Double: checkNumber(table, col, *static_cast<const double*>(v.constData())); break;
    case QMetaType::Float: checkNumber(table, col, v.toDouble()); break;
    case QMetaType::QDate:
        // Bound as its ISO text.
        if (col.kind == ColumnKind::Text && col.maxBytes >= 0 && col.maxBytes < 10
            && static_cast<const QDate*>(v.constData())->isValid())
            throw columnError(table, col, QStringLiteral("%1 バイトを超えています。").arg(col.maxBytes));
        break;
    default: break;
    }
}

void checkStorable(int parameter, const QVariant& v)
{
    // Named only when refused: this runs for every row of a fill.
    const auto what = [parameter] { return QStringLiteral("%1 番目の値").arg(parameter + 1); };
    switch (typeOf(v)) {
    case QMetaType::QString:
        if (cp932::checkedLength(*static_cast<const QString*>(v.constData())) < 0)
            throw Error(QStringLiteral("%1: %2").arg(what(), noFormText()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(v.toDouble()))
            throw Error(QStringLiteral("%1: %2").arg(what(), notFiniteText()));
        break;
    default: break;
    }
}

struct Recordset::Impl final : Reader {
    ConnectionHandle conn;
    int mode = 0;
    QString sql;
    std::vector<KeptValue> params;  // keeps its room while the object is recycled

    // Mode 1: the live statement, whose row is the current row, until the
    // reader is detached: then the rows from the current one on are held in
    // `held`.
    Statement stmt;
    const StatementColumns* readColumns = nullptr;  // the statement's, kept below once it is let go
    std::shared_ptr<const StatementColumns> keptColumns;
    bool eof = true;
    bool empty = true;
    bool streaming = false;  // registered with the connection as a reader
    bool detached = false;
    HeldRows held;
    size_t restPos = 0;
    QString detachError;  // why the detached rows ended early
    int detachCode = 0;
    int stepped = 0;
    int count = -1;

    ~Impl()
    {
        if (streaming)
            conn->removeReader(this);
    }
    // Back to the state of a new read-only recordset; the editable part is
    // never used by one.
    void clearRead()
    {
        stopStreaming();
        stmt.release();
        conn.reset();
        QString().swap(sql);
        params.clear();
        readColumns = nullptr;
        keptColumns.reset();
        eof = empty = true;
        resetRows();
    }
    // The rows a reader held after letting go of its statement.
    void resetRows()
    {
        detached = false;
        if (!held.empty())
            held.clear();
        restPos = 0;
        if (!detachError.isNull())
            QString().swap(detachError);
        detachCode = 0;
        stepped = 0;
        count = -1;
    }
    // Hands the statement back; the field names stay readable.
    void letGo()
    {
        if (stmt && !keptColumns)
            keptColumns = stmt.sharedColumns();
        stmt.release();
    }
    void detach() override { hold(-1, -1); }
    // Holds the rows from the current one on, all of them (limit < 0) or
    // up to the first row after `limit` rows whose field `group` differs
    // from the last held: true when that row and more were left.
    bool hold(int limit, int group);
    void stopStreaming()
    {
        if (streaming)
            conn->removeReader(this);
        streaming = false;
    }

    // Modes 2 and 3.
    QString table;
    std::shared_ptr<const TableInfo> info;
    std::vector<Row> rows;
    int pos = 0;
    StatementColumns columns;  // the fields of the recordset
    std::vector<int> toTable;  // field -> column of the base table, -1 none

    EditState edit = EditState::None;
    std::vector<KeptValue> buffer;  // per table column
    std::vector<QVariant> stored;   // the checked values of Update, per table column
    std::vector<char> assigned;
    std::vector<char> lastSignature;  // the columns of the last INSERT
    QString lastInsert;
    Statement insert;  // kept for the next row of the same columns

    const StatementColumns& fields() const { return mode == 1 ? *readColumns : columns; }
    void stepOnce();
    [[gnu::cold]] void endOfRows(int rc);  // SQLITE_DONE or an error
    void openReadOnly();
    void openEditable();
    QVariant current(int index) const;
    QVariant prepareValue(int column, const QVariant& v) const;
    // A text as its column stores it, or an error that names the column.
    QString storedText(const TableColumn& col, const QString& s) const
    {
        checkText(*info, col, s);
        return s;
    }
    inline int bindChecked(int parameter, int column);
};

[[gnu::hot, gnu::always_inline]] inline void Recordset::Impl::stepOnce()
{
    if (detached) [[unlikely]] {
        ++restPos;
        eof = restPos >= held.size();
        if (!eof)
            held.seek(restPos);
        else if (!detachError.isEmpty())
            throw Error(detachError, detachCode);
        return;
    }
    // A read-only statement: nothing to let go of before it steps.
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) [[unlikely]] {
        endOfRows(rc);
        return;
    }
    ++stepped;
    eof = false;
    if (!streaming) {
        conn->addReader(this);
        streaming = true;
    }
}

void Recordset::Impl::endOfRows(int rc)
{
    eof = true;
    stopStreaming();
    if (rc != SQLITE_DONE) {
        // A failed statement ends the rows; it is never stepped again from its start.
        try {
            stmt.fail();
        } catch (const Error&) {
            letGo();
            throw;
        }
    }
    count = stepped;
    letGo();
}

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void refuseBinding(int rc)
{
    throw Error(QString::fromUtf8(sqlite3_errstr(rc)), rc);
}
[[noreturn, gnu::cold, gnu::noinline]] void refuseWrite(const QString& sql)
{
    throw Error(QStringLiteral("レコードセットは SELECT で開いてください: %1").arg(sql));
}
}  // namespace

// On a new or recycled object, or after resetRows().
[[gnu::hot]] void Recordset::Impl::openReadOnly()
{
    conn->holdSnapshot();
    stmt = conn->prepare(sql);
    if (stmt.writes()) [[unlikely]]
        refuseWrite(sql);
    readColumns = &stmt.columns();
    keptColumns.reset();
    stmt.bind(params);
    stepOnce();
    empty = eof;
}

bool Recordset::Impl::hold(int limit, int group)
{
    stopStreaming();
    if (detached || eof)
        return false;
    const int n = int(readColumns->names.size());
    sqlite3_stmt* s = stmt.get();
    int rc = SQLITE_ROW;
    bool left = false;
    // The group of the row that reached the limit: every row held after it
    // is of that group, so it is read once.
    std::optional<StoredValue> last;
    while (rc == SQLITE_ROW) {
        if (limit >= 0 && int(held.size()) >= limit) {
            if (!last)
                last = held.lastStored(group);
            if (compareStored(storedOf(sqlite3_column_value(s, group)), *last) != 0) {
                left = true;
                break;
            }
        }
        held.add(s, n);
        rc = sqlite3_step(s);
    }
    // A failed step ends the rows early; the error is raised when the reader
    // reaches that point, never passed over as the end of the rows.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        detachError = QString::fromUtf8(sqlite3_errmsg(conn->handle()));
        detachCode = sqlite3_extended_errcode(conn->handle());
    }
    count = left ? -1 : stepped + int(held.size()) - 1;
    letGo();
    detached = true;
    restPos = 0;
    held.seek(0);
    return left;
}

void Recordset::Impl::openEditable()
{
    QString list, rest;
    if (!parseSingleTable(sql, &list, &table, &rest))
        throw Error(QStringLiteral("この SQL の行は書き込めません（一つの表の SELECT に限ります）: %1").arg(sql));
    info = conn->table(table);
    {
        // The caller's SQL must itself be sound, also when no row is fetched.
        Statement check = conn->prepare(sql);
        if (!sqlite3_stmt_readonly(check.get()))
            throw Error(QStringLiteral("レコードセットは SELECT で開いてください: %1").arg(sql));
        columns = check.columns();
        check.bind(params);
    }
    for (const QString& name : columns.names)
        toTable.push_back(info->indexOf(name));
    buffer = std::vector<KeptValue>(info->columns.size());
    stored.assign(info->columns.size(), QVariant());
    assigned.assign(info->columns.size(), 0);
    if (mode == 3) {
        empty = true;
        pos = 0;
        return;
    }
    Statement st = conn->prepare(QStringLiteral("SELECT rowid, %1 FROM %2%3").arg(list, quoted(table), rest));
    st.bind(params);
    const int n = int(columns.names.size());
    std::vector<char> isDate(n, 0);
    for (int i = 0; i < n; ++i)
        isDate[i] = st.columns().isDate[i + 1];
    while (st.step() == SQLITE_ROW) {
        Row r;
        r.rowid = sqlite3_column_int64(st.get(), 0);
        r.values.reserve(n);
        for (int i = 0; i < n; ++i)
            r.values.push_back(columnValue(st.get(), i + 1, isDate[i]));
        rows.push_back(std::move(r));
    }
    empty = rows.empty();
    pos = 0;
}

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void throwNoRow()
{
    throw Error(QStringLiteral("カレント レコードがありません。"));
}
}  // namespace

[[gnu::hot]] QVariant Recordset::Impl::current(int index) const
{
    if (mode == 1) {
        if (eof) [[unlikely]]
            throwNoRow();
        if (detached)
            return held.value(index, readColumns->isDate[size_t(index)]);
        return columnValue(stmt.get(), index, readColumns->isDate[index]);
    }
    if (edit != EditState::None && toTable[index] >= 0 && assigned[toTable[index]])
        return buffer[toTable[index]].value();
    if (edit == EditState::Adding)
        return QVariant();
    if (pos >= int(rows.size()) || rows[pos].deleted)
        throwNoRow();
    return rows[pos].values[index];
}

// The value as it will be stored in the column, or an error that names the
// column; nothing is written until every value of the row has passed.
QVariant Recordset::Impl::prepareValue(int column, const QVariant& v) const
{
    const TableColumn& col = info->columns[column];
    const auto fail = [&](const QString& why) { return columnError(*info, col, why); };
    if (isAsStored(v)) {
        // A text left as it was read goes back as it stands, not measured
        // again, whatever it holds: another tool may have stored a character
        // code page 932 lacks, and refusing it would block every save of its
        // screen though nobody touched it. Anything else as itself.
        // Invariant K1 (docs/ARCHITECTURE.md).
        const QVariant stored = storedValueOf(v);
        if (col.kind != ColumnKind::Text || typeOf(stored) != QMetaType::QString)
            return prepareValue(column, stored);
        return v;
    }
    if (typeOf(v) == QMetaType::UnknownType)
        return QVariant();
    if (typeOf(v) == QMetaType::QDate && !static_cast<const QDate*>(v.constData())->isValid())
        return QVariant();
    switch (col.kind) {
    case ColumnKind::Text: {
        QString s;
        if (typeOf(v) == QMetaType::QString)
            s = *static_cast<const QString*>(v.constData());
        else if (typeOf(v) == QMetaType::QDate)
            s = v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
        else
            s = v.toString();
        // As the row will read back; invariant K2 (docs/ARCHITECTURE.md).
        return cp932::storedText(storedText(col, s));
    }
    case ColumnKind::Date: {
        QDate d;
        switch (typeOf(v)) {
        case QMetaType::QDate: d = v.toDate(); break;
        case QMetaType::QDateTime: d = v.toDateTime().date(); break;
        case QMetaType::QString: {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return QVariant();
            for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy/M/d", "yyyy-M-d"}) {
                d = QDate::fromString(s, QLatin1String(f));
                if (d.isValid())
                    break;
            }
            break;
        }
        default: break;
        }
        if (!d.isValid())
            throw fail(QStringLiteral("日付に変換できません: %1").arg(v.toString()));
        return d;
    }
    case ColumnKind::Integer:
    case ColumnKind::Real: {
        double x = 0;
        switch (typeOf(v)) {
        case QMetaType::Int:
            if (col.kind == ColumnKind::Integer)
                return v;
            return double(*static_cast<const int*>(v.constData()));
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
            if (col.kind == ColumnKind::Integer)
                return integerValue(v.toLongLong());
            return double(v.toLongLong());
        case QMetaType::Bool: return v.toBool() ? 1 : 0;
        case QMetaType::Double: x = *static_cast<const double*>(v.constData()); break;
        case QMetaType::Float: x = v.toDouble(); break;
        default:
            if (!parseNumber(v.toString(), &x))
                throw fail(QStringLiteral("数値に変換できません: %1").arg(v.toString()));
        }
        checkNumber(*info, col, x);
        if (col.kind == ColumnKind::Integer)
            return integerValue(qlonglong(std::nearbyint(x)));  // halves to even
        if (typeOf(v) == QMetaType::Double)
            return v;
        return x;
    }
    case ColumnKind::Other: checkStorable(*info, column, v); return v;
    }
    return v;
}

// A value of the row being added, checked as prepareValue checks it and
// bound to the insert. One already in the form its column stores is bound
// as it stands: this runs for every field of every line.
[[gnu::always_inline]] inline int Recordset::Impl::bindChecked(int parameter, int column)
{
    const KeptValue& v = buffer[size_t(column)];
    const TableColumn& col = info->columns[size_t(column)];
    const bool asStored = v.type == QMetaType::UnknownType
                          || (v.type == QMetaType::Int && col.kind == ColumnKind::Integer)
                          || (v.type == QMetaType::Double && col.kind == ColumnKind::Real)
                          || (v.type == QMetaType::QDate && col.kind == ColumnKind::Date)
                          || (v.type == QMetaType::QString && col.kind == ColumnKind::Text);
    if (!asStored) {
        insert.bindAt(parameter, prepareValue(column, v.value()));
        return SQLITE_OK;
    }
    sqlite3_stmt* s = insert.get();
    switch (v.type) {
    case QMetaType::Int: return sqlite3_bind_int(s, parameter, v.i);
    case QMetaType::Double:
        if (!std::isfinite(v.d)) [[unlikely]]
            checkNumber(*info, col, v.d);
        return sqlite3_bind_double(s, parameter, v.d);
    case QMetaType::QDate: return bindDate(s, parameter, v.date, insert.textBuffer(parameter));  // invalid: NULL
    case QMetaType::QString: return bindText(s, parameter, storedText(col, v.text), insert.textBuffer(parameter));
    default: return sqlite3_bind_null(s, parameter);
    }
}

namespace {
constexpr size_t kSpareLimit = 16;
}  // namespace

// Read-only recordsets given back, ready for the next open. The layer
// serves the user-interface thread only, as its connections do.
struct Recordset::Recycle::Spare {
    std::vector<Impl*> free;
    ~Spare()
    {
        for (Impl* d : free)
            delete d;
    }
};
Recordset::Recycle::Spare Recordset::Recycle::spare_;

std::vector<Recordset::Impl*>& Recordset::Recycle::spare() { return spare_.free; }

[[gnu::hot]] void Recordset::Recycle::operator()(Impl* d) const noexcept
{
    std::vector<Impl*>& free = spare();
    if (d->mode == 1 && free.size() < kSpareLimit) {
        d->clearRead();
        free.push_back(d);
        return;
    }
    delete d;
}

namespace {
[[noreturn, gnu::cold]] void throwClosed() { throw Error(QStringLiteral("レコードセットは閉じられています。")); }
}  // namespace

inline Recordset::Impl& Recordset::live(const Handle& d)
{
    if (!d) [[unlikely]]
        throwClosed();
    return *d;
}

[[gnu::hot]] Recordset::Recordset(Database& database, const QString& sql, int mode, const Params& params)
{
    open(database, sql, mode, params.constData(), params.size());
}

[[gnu::hot]] Recordset::Recordset(Database& database, const QString& sql, int mode,
                                  std::initializer_list<QVariant> params)
{
    open(database, sql, mode, params.begin(), qsizetype(params.size()));
}

namespace {
// Raised out of line: the paths that open a recordset stay short.
[[noreturn, gnu::cold, gnu::noinline]] void refuseOpen(int mode)
{
    if (mode < 1 || mode > 3)
        throw Error(QStringLiteral("レコードセットのモード %1 はありません。").arg(mode));
    throw Error(QStringLiteral("データベースは閉じられています。"));
}
}  // namespace

[[gnu::hot]] void Recordset::open(Database& database, const QString& sql, int mode, const QVariant* params,
                                  qsizetype count)
{
    if (mode < 1 || mode > 3 || !database.conn_) [[unlikely]]
        refuseOpen(mode);
    std::vector<Impl*>& free = Recycle::spare();
    if (mode == 1 && !free.empty()) {
        d_.reset(free.back());
        free.pop_back();
    } else {
        d_.reset(new Impl);
    }
    d_->conn = database.conn_;
    d_->conn->checkTransaction();
    d_->mode = mode;
    QString(sql).swap(d_->sql);  // inline, unlike the assignment
    for (qsizetype i = 0; i < count; ++i)
        d_->params.emplace_back().keep(params[i]);
    if (mode == 1)
        d_->openReadOnly();
    else
        d_->openEditable();
}

[[gnu::hot]] bool Recordset::Eof() const
{
    const Impl& d = live(d_);
    if (d.mode == 1)
        return d.eof;
    return d.pos >= int(d.rows.size());
}

bool Recordset::Bof() const { return live(d_).empty; }

[[gnu::hot]] void Recordset::MoveNext()
{
    Impl& d = live(d_);
    d.edit = EditState::None;
    if (d.mode == 1) {
        if (d.eof) [[unlikely]]
            throwNoRow();
        d.stepOnce();
        return;
    }
    if (d.pos >= int(d.rows.size()))
        throwNoRow();
    do
        ++d.pos;
    while (d.pos < int(d.rows.size()) && d.rows[d.pos].deleted);
}

void Recordset::MoveFirst()
{
    Impl& d = live(d_);
    d.edit = EditState::None;
    if (d.mode == 1) {
        d.stopStreaming();
        d.letGo();
        d.resetRows();
        d.openReadOnly();
        return;
    }
    d.pos = 0;
    while (d.pos < int(d.rows.size()) && d.rows[d.pos].deleted)
        ++d.pos;
}

void Recordset::MoveLast()
{
    Impl& d = live(d_);
    d.edit = EditState::None;
    if (d.mode == 1) {
        if (d.eof) {
            MoveFirst();
            if (d.eof)
                return;
        }
        d.detach();
        d.restPos = d.held.size() - 1;
        d.held.seek(d.restPos);
        return;
    }
    int p = int(d.rows.size()) - 1;
    while (p >= 0 && d.rows[p].deleted)
        --p;
    d.pos = p < 0 ? int(d.rows.size()) : p;
}

int Recordset::RecordCount()
{
    Impl& d = live(d_);
    if (d.mode == 3)
        return 0;
    if (d.mode == 2) {
        int n = 0;
        for (const Row& r : d.rows)
            n += r.deleted ? 0 : 1;
        return n;
    }
    if (d.count >= 0)
        return d.count;
    Statement st = d.conn->prepare(QStringLiteral("SELECT count(*) FROM (%1)").arg(stripTail(d.sql)));
    st.bind(d.params);
    st.step();
    d.count = sqlite3_column_int(st.get(), 0);
    return d.count;
}

int Recordset::FieldCount() const { return int(live(d_).fields().names.size()); }

QString Recordset::FieldName(int index) const
{
    const auto& names = live(d_).fields().names;
    if (index < 0 || index >= names.size())
        throw Error(QStringLiteral("フィールド %1 はありません。").arg(index));
    return names[index];
}

int Recordset::FieldIndex(QAnyStringView name) const { return live(d_).fields().indexOf(name); }

namespace {
[[noreturn, gnu::cold]] void throwNoField(QAnyStringView name)
{
    throw Error(QStringLiteral("フィールド '%1' はありません。").arg(name.toString()));
}
}  // namespace

[[gnu::hot]] Field Recordset::operator[](QAnyStringView name)
{
    const int i = live(d_).fields().indexOf(name);
    if (i < 0) [[unlikely]]
        throwNoField(name);
    return Field(this, i);
}

int Recordset::RequireFieldIndex(QAnyStringView name) const
{
    const int i = FieldIndex(name);
    if (i < 0) [[unlikely]]
        throwNoField(name);
    return i;
}

Field Recordset::operator[](int index)
{
    if (index < 0 || index >= FieldCount())
        throw Error(QStringLiteral("フィールド %1 はありません。").arg(index));
    return Field(this, index);
}

[[gnu::hot]] QVariant Recordset::value(QAnyStringView name) const
{
    const Impl& d = live(d_);
    const int i = d.fields().indexOf(name);
    if (i < 0) [[unlikely]]
        throwNoField(name);
    if (d.mode == 1 && !d.eof && !d.detached) [[likely]]  // a row of the live statement
        return columnValue(d.stmt.get(), i, d.readColumns->isDate[size_t(i)]);
    return d.current(i);
}

QVariant Recordset::value(int index) const
{
    const Impl& d = live(d_);
    if (index < 0 || index >= d.fields().names.size())
        throw Error(QStringLiteral("フィールド %1 はありません。").arg(index));
    return d.current(index);
}

void Recordset::setValue(QAnyStringView name, const QVariant& v) { (*this)[name] = v; }

namespace {
// A row the recordset holds (read before a write let the statement go, or
// of an editable recordset): its values as read, or as they will be written.
StoredValue storedOf(const QVariant& value)
{
    const QVariant v = storedValueOf(value);
    switch (typeOf(v)) {
    case QMetaType::UnknownType: return StoredValue();
    case QMetaType::Double:
    case QMetaType::Float: return StoredValue::real(v.toDouble());
    case QMetaType::QString: return StoredValue::text(static_cast<const QString*>(v.constData())->toUtf8());
    case QMetaType::QDate: return StoredValue::text(v.toDate().toString(Qt::ISODate).toLatin1());
    case QMetaType::QByteArray: return StoredValue::blob(*static_cast<const QByteArray*>(v.constData()));
    default: return StoredValue::integer(v.toLongLong());
    }
}
}  // namespace

StoredValue Recordset::stored(int index) const
{
    const Impl& d = live(d_);
    if (index < 0 || index >= d.fields().names.size()) [[unlikely]]
        throw Error(QStringLiteral("フィールド %1 はありません。").arg(index));
    if (d.mode == 1 && !d.eof && !d.detached) [[likely]]
        return storedOf(sqlite3_column_value(d.stmt.get(), index));
    if (d.mode == 1 && !d.eof)
        return d.held.stored(index);
    return storedOf(d.current(index));
}

QVariant Recordset::asStored(QAnyStringView name) const
{
    const int i = live(d_).fields().indexOf(name);
    if (i < 0) [[unlikely]]
        throwNoField(name);
    return asStored(i);
}

QVariant Recordset::asStored(int index) const
{
    const Impl& d = live(d_);
    if (d.mode == 1 && !d.eof && !d.detached && index >= 0 && index < d.fields().names.size()) [[likely]] {
        // The statement's row: only a text's bytes are looked at.
        sqlite3_value* v = sqlite3_column_value(d.stmt.get(), index);
        QVariant read = value(index);
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            const QByteArrayView bytes(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
            if (!bytes.isValidUtf8())
                return makeAsStored(std::move(read), bytes.toByteArray());
        }
        return makeAsStored(std::move(read), {});
    }
    return db::asStored(value(index), stored(index));
}

void Recordset::HoldRows()
{
    Impl& d = live(d_);
    if (d.mode != 1)
        throw Error(QStringLiteral("読み取り専用のレコードセットだけが行を保持できます。"));
    d.detach();
}

bool Recordset::HoldRows(int rows, int group)
{
    Impl& d = live(d_);
    if (d.mode != 1)
        throw Error(QStringLiteral("読み取り専用のレコードセットだけが行を保持できます。"));
    if (group < 0 || group >= d.fields().names.size())
        throw Error(QStringLiteral("フィールド %1 はありません。").arg(group));
    return d.hold(rows, group);
}

StoredValue Recordset::LastHeld(int index) const
{
    const Impl& d = live(d_);
    if (d.mode != 1 || !d.detached || d.held.empty() || index < 0 || index >= d.fields().names.size())
        throw Error(QStringLiteral("保持した行はありません。"));
    return d.held.lastStored(index);
}

void Recordset::AddNew()
{
    Impl& d = live(d_);
    if (d.mode == 1)
        throw Error(QStringLiteral("読み取り専用のレコードセットには追加できません。"));
    d.edit = EditState::Adding;
    std::fill(d.assigned.begin(), d.assigned.end(), 0);
}

void Recordset::Edit()
{
    Impl& d = live(d_);
    if (d.mode != 2)
        throw Error(QStringLiteral("このレコードセットの行は編集できません。"));
    if (d.pos >= int(d.rows.size()) || d.rows[d.pos].deleted)
        throw Error(QStringLiteral("カレント レコードがありません。"));
    d.edit = EditState::Editing;
    std::fill(d.assigned.begin(), d.assigned.end(), 0);
}

void Recordset::CancelUpdate()
{
    Impl& d = live(d_);
    d.edit = EditState::None;
}

void Recordset::Update()
{
    Impl& d = live(d_);
    if (d.edit == EditState::None)
        throw Error(QStringLiteral("AddNew または Edit をしていない更新です。"));
    d.conn->checkTransaction();
    const int n = int(d.info->columns.size());

    if (d.edit == EditState::Adding) {
        if (d.assigned != d.lastSignature || d.lastInsert.isEmpty()) {
            QString cols, marks;
            for (int c = 0; c < n; ++c)
                if (d.assigned[c]) {
                    if (!cols.isEmpty()) {
                        cols += u',';
                        marks += u',';
                    }
                    cols += quoted(d.info->columns[c].name);
                    marks += u'?';
                }
            d.lastInsert = cols.isEmpty()
                               ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(d.table))
                               : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(d.table), cols, marks);
            d.lastSignature = d.assigned;
            d.insert.release();
        }
        if (!d.insert)
            d.insert = d.conn->prepare(d.lastInsert);
        // Bound one by one: no list of values per row. Every value passes
        // before anything is written.
        int k = 0;
        for (int c = 0; c < n; ++c)
            if (d.assigned[c]) {
                const int rc = d.bindChecked(++k, c);
                if (rc != SQLITE_OK) [[unlikely]]
                    refuseBinding(rc);
            }
        d.conn->detachReaders();
        d.insert.step();
        d.insert.reset();
        d.edit = EditState::None;
        return;
    }

    // Every value passes before anything is bound or written.
    for (int c = 0; c < n; ++c)
        if (d.assigned[c])
            d.stored[c] = d.prepareValue(c, d.buffer[c].value());
    d.conn->detachReaders();

    Row& row = d.rows[d.pos];
    Params values;
    for (int c = 0; c < n; ++c)
        if (d.assigned[c])
            values.push_back(d.stored[c]);
    if (!values.isEmpty()) {
        QString set;
        for (int c = 0; c < n; ++c)
            if (d.assigned[c]) {
                if (!set.isEmpty())
                    set += u',';
                set += quoted(d.info->columns[c].name) + QStringLiteral(" = ?");
            }
        values.push_back(row.rowid);
        Statement st = d.conn->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(d.table), set));
        st.bind(values);
        st.step();
        if (sqlite3_changes(d.conn->handle()) == 0)
            throw Error(QStringLiteral("編集中の行は他で削除されています。"));
        int k = 0;
        for (int c = 0; c < n; ++c)
            if (d.assigned[c]) {
                const QVariant stored = storedValueOf(values[k++]);
                for (size_t f = 0; f < d.toTable.size(); ++f)
                    if (d.toTable[f] == c)
                        row.values[f] = stored;
            }
    }
    d.edit = EditState::None;
}

void Recordset::Delete()
{
    Impl& d = live(d_);
    if (d.mode != 2)
        throw Error(QStringLiteral("このレコードセットの行は削除できません。"));
    if (d.pos >= int(d.rows.size()) || d.rows[d.pos].deleted)
        throw Error(QStringLiteral("カレント レコードがありません。"));
    d.conn->checkTransaction();
    d.conn->detachReaders();
    Statement st = d.conn->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(d.table)));
    st.bind(Params{d.rows[d.pos].rowid});
    st.step();
    d.rows[d.pos].deleted = true;
    d.edit = EditState::None;
}

[[gnu::hot]] QVariant Field::value() const { return Recordset::live(rs_->d_).current(index_); }

QString Field::name() const { return rs_->FieldName(index_); }

namespace {
// Raised out of line: an assignment runs for every field of every line.
[[noreturn, gnu::cold, gnu::noinline]] void refuseAssignment(int mode, const QString& field)
{
    if (mode == 1)
        throw Error(QStringLiteral("読み取り専用のレコードセットです。"));
    if (field.isNull())
        throw Error(QStringLiteral("AddNew または Edit をしてから値を入れてください。"));
    throw Error(QStringLiteral("フィールド '%1' には書き込めません。").arg(field));
}
}  // namespace

[[gnu::hot]] Field& Field::operator=(const QVariant& v)
{
    rs_->setValue(index_, v);
    return *this;
}

[[gnu::hot]] void Recordset::setValue(int index, const QVariant& v)
{
    Impl& d = live(d_);
    if (d.mode == 1 || d.edit == EditState::None) [[unlikely]]
        refuseAssignment(d.mode, QString());
    if (index < 0 || size_t(index) >= d.toTable.size()) [[unlikely]]
        throw Error(QStringLiteral("フィールド %1 はありません。").arg(index));
    const int c = d.toTable[size_t(index)];
    if (c < 0) [[unlikely]]
        refuseAssignment(d.mode, d.columns.names[index]);
    d.buffer[size_t(c)].keep(v);
    d.assigned[size_t(c)] = 1;
}

namespace {

// Read through a view: indexing the string itself would copy it.
QString trimBlanks(const QString& s)
{
    const QStringView view(s);
    qsizetype b = 0, e = view.size();
    while (b < e && view[b] == u' ')
        ++b;
    while (e > b && view[e - 1] == u' ')
        --e;
    return (b == 0 && e == view.size()) ? s : view.sliced(b, e - b).toString();
}

}  // namespace

[[gnu::hot]] QString NzText(const QVariant& v)
{
    switch (typeOf(v)) {
    case QMetaType::UnknownType: return QString();
    case QMetaType::QString: return trimBlanks(*static_cast<const QString*>(v.constData()));
    case QMetaType::QDate: return trimBlanks(v.toDate().toString(QStringLiteral("yyyy/MM/dd")));
    default: return trimBlanks(v.toString());
    }
}

[[gnu::hot]] QString NzText(const Field& f)
{
    const Recordset::Impl& d = Recordset::live(f.rs_->d_);
    if (d.mode == 1 && !d.eof && !d.detached && !d.readColumns->isDate[size_t(f.index_)]) {
        sqlite3_value* v = sqlite3_column_value(d.stmt.get(), f.index_);
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            // U+0020 is the byte 0x20 in UTF-8 and part of no other character.
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            int b = 0, e = sqlite3_value_bytes(v);
            while (b < e && p[b] == ' ')
                ++b;
            while (e > b && p[e - 1] == ' ')
                --e;
            return cp932::storedBytesText(QByteArrayView(p + b, e - b));
        }
    }
    return NzText(f.value());
}

[[gnu::hot]] double numberOf(const Field& f)
{
    const Recordset::Impl& d = Recordset::live(f.rs_->d_);
    if (d.mode == 1 && !d.eof && !d.detached) {
        sqlite3_value* v = sqlite3_column_value(d.stmt.get(), f.index_);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return 0.0;
        case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return sqlite3_value_double(v);
        default: break;
        }
    }
    return numberOf(f.value());
}

[[gnu::hot]] int intOf(const Field& f)
{
    const Recordset::Impl& d = Recordset::live(f.rs_->d_);
    if (d.mode == 1 && !d.eof && !d.detached) {
        sqlite3_value* v = sqlite3_column_value(d.stmt.get(), f.index_);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return 0;
        case SQLITE_INTEGER:
            if (const sqlite3_int64 n = sqlite3_value_int64(v); n == sqlite3_int64(int(n)))
                return int(n);
            break;
        default: break;
        }
    }
    return intOf(f.value());
}

QVariant NzValue(const QVariant& v) { return v.isValid() ? v : QVariant(int(0)); }

}  // namespace db
