// The SQLite connection of one file: the handle, the file it was
// opened on, its cache of prepared statements and of table layouts.
// Internal to platform/db: the layers above take db.h and table_layout.h.
#pragma once

#include "platform/db/db.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>
#include <sys/types.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace db {

// Milliseconds of the coarse monotonic clock. Cheap, yet the lookup path
// reads it only at the first open of an event-loop turn and now and then.
qint64 coarseNow();

// The statements Connection::prepare compiled (cache misses), process-wide.
quint64& preparedCount();

// The result columns of a prepared statement, worked out once, with an index
// of their names so that a field asked by name on every row costs one probe.
struct StatementColumns {
    QStringList names;
    std::vector<char> isDate;  // declared DATE: ISO text reads as QDate
    void add(const QString& name, bool date);
    // A name asked again from the same text (a literal at one call site,
    // on every row) is answered from a memo checked against a copy of the
    // text, without hashing or folding it again.
    [[gnu::always_inline]] int indexOf(QAnyStringView name) const
    {
        // The view itself (address, length and encoding) is the key; the
        // copy of the text catches a buffer that now holds another name.
        quint64 key[2];
        std::memcpy(key, &name, sizeof key);
        // Literals sit side by side: the address is mixed, not just masked.
        // A name may sit a few places on from its own (room for four times
        // the fields keeps that short); the place after its own is looked
        // at here too, so one collision costs no call.
        const size_t home = size_t(((key[0] ^ key[1] << 40) * 0x9E3779B97F4A7C15ull) >> memoShift_);
        const Memo& m = memo_[home];
        if (m.key[0] == key[0] && m.key[1] == key[1] && sameBytes(m.text, name.data(), m.bytes)) [[likely]]
            return m.index;
        const Memo& next = memo_[(home + 1) & (memo_.size() - 1)];
        if (next.key[0] == key[0] && next.key[1] == key[1] && sameBytes(next.text, name.data(), next.bytes))
            return next.index;
        return probe(home, name);
    }

private:
    static_assert(sizeof(QAnyStringView) == 2 * sizeof(quint64) && std::is_trivially_copyable_v<QAnyStringView>);
    static constexpr qsizetype kMemoBytes = 40;
    static constexpr size_t kProbes = 4;
    struct Memo {
        quint64 key[2] = {0, 0};  // never a view's: its address is null
        qsizetype bytes = 0;
        int index = -1;
        char text[kMemoBytes];
    };
    // Word by word: names are short, and this runs for every field read. The
    // last word of each size may overlap the one before it.
    static bool sameBytes(const char* a, const void* b, qsizetype n)
    {
        const auto* q = static_cast<const char*>(b);
        const auto same = [&](auto word, qsizetype at) {
            decltype(word) x, y;
            std::memcpy(&x, a + at, sizeof x);
            std::memcpy(&y, q + at, sizeof y);
            return x == y;
        };
        if (n >= 8) {
            for (qsizetype at = 0; at + 8 < n; at += 8)
                if (!same(quint64(), at))
                    return false;
            return same(quint64(), n - 8);
        }
        if (n >= 4)
            return same(quint32(), 0) && same(quint32(), n - 4);
        if (n >= 2)
            return same(quint16(), 0) && same(quint16(), n - 2);
        return n == 0 || *a == *q;
    }
    int lookUp(QAnyStringView name) const;
    int probe(size_t home, QAnyStringView name) const;
    int remember(Memo& m, QAnyStringView name) const;
    void rebuild();
    mutable std::vector<Memo> memo_ = std::vector<Memo>(2);  // sized to the field count
    int memoShift_ = 63;                                     // 64 - log2 of the memo's size
    std::vector<int> slots_;                                 // open addressing over names folded to upper case; -1 free
    std::vector<QByteArray> folded_;                         // an ASCII name in upper case, else empty
    bool nonAscii_ = false;                                  // some name needs Qt's full case folding
};

// The value of db::asStored.
struct AsStoredValue {
    QVariant value;
    QByteArray bytes;  // a stored text that is no UTF-8, written back as these bytes; else null
};
int asStoredType();
QVariant makeAsStored(QVariant value, QByteArray bytes);
// db::asStored of a field read with its stored form: a text whose bytes are
// no UTF-8 (another program's code page) goes back as those bytes, not as
// the text a recordset made of them.
QVariant asStored(const QVariant& read, const StoredValue& stored);
// A text of db::asStored bound as it stands, without the stored form.
int bindTextAsStored(sqlite3_stmt* stmt, int index, const QString& s, std::string& utf8);

// Rows of a statement copied as the file stores each value (its storage
// class and its bytes), so that the statement and its read lock can go
// before anything is made of them: a tag byte and the value, one row after
// another, in blocks that go once the reader has passed them.
class HeldRows {
public:
    // The statement's current row, its first `columns` values.
    void add(sqlite3_stmt* stmt, int columns);
    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    // Makes row r the one read; the blocks before it go. Rows are visited
    // forwards only.
    void seek(size_t r);
    // A value of the row sought, as a recordset reads it from the statement
    // (columnValue), or as stored.
    QVariant value(int column, bool isDate) const;
    StoredValue stored(int column) const;
    // A value of the last row added.
    StoredValue lastStored(int column) const;
    void clear();

private:
    static constexpr size_t kBlock = 256 * 1024;
    const char* rowAt(size_t r) const;
    void offsets(const char* row, std::vector<quint32>& at) const;
    StoredValue storedAt(const char* value) const;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;              // of the last block
    size_t blockSize_ = 0;         // of the last block
    size_t firstBlock_ = 0;        // blocks before it are gone
    std::vector<quint64> starts_;  // block << 32 | offset of each row
    int columns_ = 0;
    const char* row_ = nullptr;  // the row sought
    std::vector<quint32> at_;    // its values' offsets
};

// A value a recordset keeps to bind again (MoveFirst, RecordCount) or to
// write (a field assigned before Update): codes, amounts, texts and dates
// are held as themselves, so keeping and binding them costs no QVariant
// work; anything else is kept as given.
struct KeptValue {
    int type = QMetaType::UnknownType;  // Null
    union {
        int i;
        double d;
        QDate date;
    };
    QString text;
    std::unique_ptr<QVariant> other;

    KeptValue() : i(0) {}
    void keep(const QVariant& v)
    {
        type = typeOf(v);
        switch (type) {
        case QMetaType::UnknownType: break;
        case QMetaType::Int: i = *static_cast<const int*>(v.constData()); break;
        case QMetaType::Double: d = *static_cast<const double*>(v.constData()); break;
        case QMetaType::QDate: date = *static_cast<const QDate*>(v.constData()); break;
        default: keepObject(v); break;
        }
    }
    // A text or any other value, out of line: codes and amounts stay short.
    [[gnu::noinline]] void keepObject(const QVariant& v)
    {
        if (type == QMetaType::QString)
            QString(*static_cast<const QString*>(v.constData())).swap(text);
        else
            other = std::make_unique<QVariant>(v);
    }
    QVariant value() const
    {
        switch (type) {
        case QMetaType::UnknownType: return QVariant();
        case QMetaType::Int: return QVariant(i);
        case QMetaType::Double: return QVariant(d);
        case QMetaType::QDate: return QVariant(date);
        case QMetaType::QString: return QVariant(text);
        default: return *other;
        }
    }
};

// Where the values bound to a write statement go: for "INSERT INTO t (...)
// VALUES (...)", "INSERT ... SELECT" and "UPDATE t SET c = ?, ..." the column
// each plain "?" stands for (empty when it is not simply a column's value).
struct WriteTarget {
    QString table;
    QStringList columns;  // per parameter, in order
};
// tableColumns(table): a table's columns in order, for an INSERT without a
// column list ({} when unknown).
WriteTarget writeTarget(const QString& sql, const std::function<QStringList(const QString&)>& tableColumns);

// A write statement's parameters resolved against the table they go into:
// the column of each (-1 when it is not simply a column's value), worked
// out once and again only after this program has changed a schema.
struct BoundColumns {
    std::shared_ptr<const TableInfo> table;  // null when no parameter has a column
    std::vector<int> columns;                // per parameter
    quint64 generation = 0;                  // schemaGeneration() it was resolved in
};

// CREATE, DROP or ALTER: a statement after which table layouts are read
// again. A text of several statements counts when any of them may be one.
bool changesSchema(const QByteArray& utf8, bool several);

struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    QString sql;
    bool inUse = false;
    bool hasTail = false;  // more statements follow the first
    bool writes = false;   // not read-only
    bool ddl = false;      // changesSchema()
    quint64 lastUse = 0;
    std::shared_ptr<const StatementColumns> columns;
    std::shared_ptr<const WriteTarget> target;  // write statements, worked out on first use
    BoundColumns bound;                         // the same against the table's layout
    std::vector<std::string> text;              // UTF-8 of the bound texts, kept until rebound
};

class Connection;

// A recordset that is stepping a live statement. Before this program writes
// to the file, or rolls back, such readers copy their remaining rows and
// let go of the statement, so that no reader ever blocks a writer of this
// program or sees its later writes.
class Reader {
public:
    virtual void detach() = 0;

protected:
    ~Reader() = default;

private:
    friend class Connection;
    // The connection's readers, linked through themselves: a lookup adds
    // and removes one without touching any list's storage.
    Reader* prevReader_ = nullptr;
    Reader* nextReader_ = nullptr;
};

// A statement taken from the cache; reset and handed back on destruction.
class Statement {
public:
    Statement() = default;
    Statement(Connection* conn, CachedStatement* entry) : conn_(conn), e_(entry) {}
    ~Statement() { release(); }
    Statement(Statement&& o) noexcept : conn_(o.conn_), e_(o.e_) { o.e_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept
    {
        if (this != &o) {
            release();
            conn_ = o.conn_;
            e_ = o.e_;
            o.e_ = nullptr;
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return e_ != nullptr; }
    sqlite3_stmt* get() const { return e_->stmt; }
    const StatementColumns& columns() const { return *e_->columns; }
    std::shared_ptr<const StatementColumns> sharedColumns() const { return e_->columns; }
    bool hasTail() const { return e_->hasTail; }
    bool writes() const { return e_->writes; }
    bool changesSchema() const { return e_->ddl; }
    const QString& sql() const { return e_->sql; }
    const WriteTarget& target();
    inline const BoundColumns& boundColumns();
    void bind(const Params& params) { bind(params.constData(), params.size()); }
    void bind(const QVariant* params, qsizetype count);
    void bind(const std::vector<KeptValue>& params);
    // One value into parameter index (from 1); the caller binds every one.
    void bindAt(int index, const QVariant& v);
    // Where a text bound to parameter index (from 1) is kept until it is bound again.
    std::string& textBuffer(int index) { return e_->text[size_t(index - 1)]; }
    // SQLITE_ROW / SQLITE_DONE, or raises with the engine's error.
    inline int step();
    void reset();
    // Raises the engine's error of the last step, resetting the statement.
    [[noreturn]] void fail();
    void release()
    {
        if (!e_)
            return;
        // Bindings stay: every use binds all of them again (bind() checks the count).
        sqlite3_reset(e_->stmt);
        e_->inUse = false;
        e_ = nullptr;
    }

private:
    void resolveColumns();
    Connection* conn_ = nullptr;
    CachedStatement* e_ = nullptr;
};

class Connection {
public:
    // A new connection and the first handle on it.
    static ConnectionHandle open(const QString& path, bool create);
    ConnectionHandle self() { return ConnectionHandle(this, &handles_); }
    Connection(const QString& path, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return h_; }
    const QString& path() const { return path_; }
    bool sameFile(dev_t dev, ino_t ino) const { return dev_ == dev && ino_ == ino; }
    // When the file was last seen to be the one this connection opened (ms).
    qint64 verifiedAt = 0;

    Statement prepare(const QString& sql)
    {
        // A text seen lately is found by its address in a small table before
        // any map is searched: a text of static storage (one per call site),
        // or the very buffer the cache keeps, which cannot change or go away
        // while it is shared (a statement text kept in a member and run per row).
        const Literal& l = recentFor(sql);
        if (l.text == sql.constData() && l.size == sql.size()) [[likely]]
            return take(*l.slot);
        return prepareText(sql);
    }
    void exec(const char* sql);       // raw statements of this layer
    [[noreturn]] void raise() const;  // the engine's last error
    // The layout of a table, read once (PRAGMA table_info); an unknown table
    // is an error.
    std::shared_ptr<const TableInfo> table(const QString& name);

    // Before every statement: joins the workspace transaction up to its
    // current level, and raises when the engine has dropped the transaction
    // by itself (so no later statement runs outside it unnoticed).
    void checkTransaction()
    {
        if (level == 0 && workspaceLevel() == 0) [[likely]] {  // the common case: no transaction at all
            lockWaitedMs_ = lockWaitStart();                   // the statement is a transaction of its own
            return;
        }
        joinTransaction();
    }
    // Before every write, and before a rollback: readers let go of their
    // statements and the read snapshot is given up.
    void detachReaders();
    // Reads outside a transaction share one read snapshot until the event
    // loop next runs (or for a moment at most), so a run of lookups pays
    // the engine's file locking once instead of per lookup.
    void holdSnapshot()
    {
        if (level > 0)
            return;  // the transaction holds the file already
        if (pins_ > 0 && holding_)
            return;  // a ReadSnapshot keeps this one
        // Within one turn of the event loop the clock is read only now and
        // then: the age limit is for long runs of lookups.
        if (holding_ && watching_ && (++heldReads_ & 63) != 0)
            return;
        const qint64 now = coarseNow();
        if (holding_ && now - heldSince_ <= kSnapshotMs)
            return;
        takeSnapshot(now);
    }
    // A read-only statement ready to be bound and stepped, within the
    // caller's transaction or the shared read snapshot; one that writes is
    // refused.
    Statement prepareRead(const QString& sql)
    {
        checkTransaction();
        holdSnapshot();
        Statement st = prepare(sql);
        if (st.writes()) [[unlikely]]
            refuseWrite(sql);
        return st;
    }
    // Counts the turns of the event loop (0 when it is not watched).
    quint64 loopTurn() const { return turn_; }
    void releaseSnapshot();
    // Workspace::ReleaseSnapshots for this connection.
    void letGo(bool pastAgeOnly);
    // The held snapshot is past its age at the next read (the next read
    // looks at the clock).
    void ageSnapshot()
    {
        heldSince_ = coarseNow() - kSnapshotMs - 1;
        heldReads_ = 63;
    }
    // ReadSnapshot: the snapshot outlasts event-loop turns and its age
    // limit until the last pin goes (or a write ends it).
    void pinSnapshot();
    void unpinSnapshot();
    void addReader(Reader* r)
    {
        r->prevReader_ = nullptr;
        r->nextReader_ = readers_;
        if (readers_)
            readers_->prevReader_ = r;
        readers_ = r;
    }
    void removeReader(Reader* r)
    {
        if (r->prevReader_)
            r->prevReader_->nextReader_ = r->nextReader_;
        else if (readers_ == r)
            readers_ = r->nextReader_;
        if (r->nextReader_)
            r->nextReader_->prevReader_ = r->prevReader_;
        r->prevReader_ = r->nextReader_ = nullptr;
    }

    // Workspace transaction bookkeeping: the nesting level this connection
    // has joined (0 none), and whether the engine lost it.
    int level = 0;
    bool transactionLost = false;

    // The nesting level of the default workspace's transaction.
    static int& workspaceLevel()
    {
        static int level = 0;
        return level;
    }
    // What a transaction's lock wait starts from (db::LockWaitSpent).
    static qint64& lockWaitStart()
    {
        static qint64 ms = 0;
        return ms;
    }

private:
    static constexpr qint64 kSnapshotMs = 200;
    // The engine's busy handler: waits for another computer's lock while the
    // transaction's waits so far stay within busyTimeoutMs().
    static int lockWait(void* connection, int count);
    [[noreturn]] static void refuseWrite(const QString& sql);
    void joinTransaction();
    void takeSnapshot(qint64 now);
    void watchEventLoop();
    Statement prepareText(const QString& sql);
    friend class Statement;
    struct Slot {
        QString sql;
        std::vector<CachedStatement*> statements;
    };
    Statement take(Slot& slot);
    [[gnu::noinline]] Statement compile(Slot& slot);  // a text not yet compiled, or all its copies busy
    void evict();

    sqlite3* h_ = nullptr;
    QString path_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    // Statements by their text; a text of static storage (QStringLiteral,
    // one per call site) is found again by its address, without hashing it.
    struct TextHash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    std::unordered_map<QString, std::unique_ptr<Slot>, TextHash> cache_;
    std::unordered_map<const char16_t*, Slot*> literals_;
    struct Literal {
        const QChar* text = nullptr;
        qsizetype size = 0;
        Slot* slot = nullptr;
    };
    static constexpr size_t kRecent = 64;
    Literal recent_[kRecent];
    Literal& recentFor(const QString& sql)
    {
        return recent_[(reinterpret_cast<quintptr>(sql.constData()) >> 4) % kRecent];
    }
    int cached_ = 0;
    quint64 tick_ = 0;
    QHash<QString, std::shared_ptr<const TableInfo>> tables_;
    quint64 tablesGeneration_ = 0;
    Reader* readers_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    bool holding_ = false;
    int pins_ = 0;
    int handles_ = 0;
    bool watching_ = false;
    quint64 turn_ = 0;
    unsigned heldReads_ = 0;
    QMetaObject::Connection loopHooks_[2];
    qint64 heldSince_ = 0;
    // Milliseconds waited for other computers' locks in the current
    // transaction (or statement, outside one), and whether the wait ran out
    // inside the workspace transaction.
    qint64 lockWaitedMs_ = 0;
    bool lockWaitSpent_ = false;
};

int Statement::step()
{
    // A write never lands inside the read snapshot, where it would wait for
    // the next event loop to reach the file.
    if (e_->writes && conn_->holding_)
        conn_->detachReaders();
    const int rc = sqlite3_step(e_->stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) [[likely]]
        return rc;
    fail();
}

// Incremented whenever this program changes a schema, so table layouts are
// read again.
quint64& schemaGeneration();

const BoundColumns& Statement::boundColumns()
{
    if (e_->bound.generation != schemaGeneration()) [[unlikely]]
        resolveColumns();
    return e_->bound;
}

// Binding and reading of values, shared by Database and Recordset.
// A text binds as UTF-8 from `utf8`, which must stay until the parameter is
// bound again, in its stored form (cp932::storedText).
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v, std::string& utf8);
// A date binds as its ISO text "YYYY-MM-DD" (NULL when invalid), a text as
// UTF-8, each built in `utf8`, which must stay until the parameter is bound
// again.
int bindDate(sqlite3_stmt* stmt, int index, const QDate& d, std::string& utf8);
int bindText(sqlite3_stmt* stmt, int index, const QString& s, std::string& utf8);
// A text or a blob as columnValue gives it.
QVariant columnObject(sqlite3_value* v, bool isDate);
// The same of its bytes: a blob's, or a text's (cp932::storedBytesText).
QVariant textOrBlob(bool blob, const char* p, int n, bool isDate);
inline QVariant columnValue(sqlite3_stmt* stmt, int index, bool isDate)
{
    // One column access, then the value's own accessors: each column_* call
    // looks the column up again. Connections run without SQLite's mutexes,
    // where the value may be read directly. In place: a reader calls it for
    // every field of every row.
    sqlite3_value* v = sqlite3_column_value(stmt, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_value_int64(v);
        return n == qint64(int(n)) ? QVariant(int(n)) : QVariant(qlonglong(n));
    }
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    default: return columnObject(v, isDate);
    }
}

// A connection handed out by the workspace: an absolute file path, or the
// transaction's connection while one is pending.
ConnectionHandle acquireConnection(const QString& path, bool create);
QString absolutePath(const QString& path);

}  // namespace db
