// The default workspace: the one connection per file, the workspace-wide
// transaction, and database objects.
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace db {

Error::Error(const QString& text, int engineCode, const QString& column)
    : std::runtime_error(text.toStdString()), text_(text), code_(engineCode), column_(column)
{}

bool Error::diskFull() const { return (code_ & 0xFF) == SQLITE_FULL; }

bool Error::fileReplaced() const { return code_ == SQLITE_READONLY_DBMOVED; }

Failure failureOf(int engineCode)
{
    // Two extended codes say more than their primary ones.
    switch (engineCode) {
    case 0: return Failure::None;
    case SQLITE_READONLY_DBMOVED: return Failure::FileReplaced;
    case SQLITE_BUSY_SNAPSHOT: return Failure::ChangedSince;
    default: break;
    }
    switch (engineCode & 0xFF) {
    case SQLITE_BUSY: return Failure::Busy;
    case SQLITE_LOCKED: return Failure::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return Failure::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_EMPTY:
    case SQLITE_FORMAT: return Failure::NotADatabase;
    case SQLITE_CORRUPT: return Failure::Corrupt;
    case SQLITE_FULL: return Failure::DiskFull;
    case SQLITE_IOERR: return Failure::Io;
    case SQLITE_CANTOPEN: return Failure::CantOpen;
    case SQLITE_CONSTRAINT: return Failure::Constraint;
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH: return Failure::BadValue;
    case SQLITE_NOMEM: return Failure::NoMemory;
    case SQLITE_RANGE: return Failure::ParamCount;
    case SQLITE_ERROR: return Failure::Statement;
    default: return Failure::Other;
    }
}

bool isWriteFailure(int engineCode)
{
    switch (engineCode) {
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_DELETE: return true;
    default: return false;
    }
}

// One connection per file, kept open for the whole run so its statement
// cache stays warm; every database object on the file shares it. Sharing
// also makes the workspace transaction span every database object, as it
// must, and keeps this program's readers and writers from locking each
// other out.
constexpr qint64 kVerifyAfterMs = 100;

struct CoarseClock {
    qint64 elapsed() const { return coarseNow(); }
};

struct Workspace::State {
    int& level = Connection::workspaceLevel();  // read by every statement's check
    CoarseClock clock;
    QHash<QString, QString> keys;  // paths as callers give them -> absolute
    // The file of the last open, for the run of opens on one file.
    QString lastPath;
    ConnectionHandle lastConn;
    // The turn of the event loop in which it was last seen to be recent,
    // and the opens since.
    quint64 lastTurn = 0;
    unsigned opensThisTurn = 0;
    std::map<QString, ConnectionHandle> open;
    // Connections that have joined the pending transaction.
    std::vector<ConnectionHandle> joined;
};

namespace {

QByteArray savepoint(int level) { return "ws" + QByteArray::number(level); }

void run(Connection& c, const QByteArray& sql) { c.exec(sql.constData()); }

}  // namespace

void Connection::joinTransaction()
{
    Workspace::State& s = Workspace::Default().state();
    if (level > 0 && !transactionLost && sqlite3_get_autocommit(h_))
        transactionLost = true;
    if (transactionLost)
        throw Error(QStringLiteral("トランザクションが中断されました。ロールバックしてください。"));
    // The transaction has waited for another computer's lock as long as it
    // may: it goes no further (the engine may have carried on without the
    // lock, keeping the pages in memory). Invariant L2 (docs/ARCHITECTURE.md).
    if (level > 0 && lockWaitSpent_)
        throw Error(QStringLiteral("database is locked"), SQLITE_BUSY);
    if (level >= s.level)
        return;
    detachReaders();
    if (level == 0) {
        // invariant L1 (docs/ARCHITECTURE.md)
        lockWaitedMs_ = lockWaitStart();
        lockWaitSpent_ = false;
        exec("BEGIN IMMEDIATE");
        s.joined.push_back(self());
        level = 1;
    }
    while (level < s.level) {
        run(*this, "SAVEPOINT " + savepoint(level + 1));
        ++level;
    }
}

Workspace& Workspace::Default()
{
    static Workspace ws;
    return ws;
}

Workspace::Workspace() : state_(std::make_unique<State>()) {}

Workspace::~Workspace() = default;

int Workspace::TransactionLevel() const { return state_->level; }

void Workspace::BeginTrans()
{
    // Connections join when they next run a statement.
    ++state_->level;
}

void Workspace::CommitTrans()
{
    State& s = *state_;
    if (s.level == 0)
        throw Error(QStringLiteral("トランザクションが開始されていないのに確定しようとしました。"));
    for (auto& c : s.joined) {
        if (c->transactionLost || sqlite3_get_autocommit(c->handle())) {
            c->transactionLost = true;
            throw Error(QStringLiteral("トランザクションが中断されました。ロールバックしてください。"));
        }
    }
    if (s.level > 1) {
        for (auto& c : s.joined)
            if (c->level == s.level) {
                run(*c, "RELEASE " + savepoint(s.level));
                --c->level;
            }
        --s.level;
        return;
    }
    // A failed COMMIT leaves the transaction pending; the caller rolls back.
    for (auto& c : s.joined) {
        c->exec("COMMIT");
        c->level = 0;
    }
    s.joined.clear();
    s.level = 0;
}

void Workspace::Rollback()
{
    State& s = *state_;
    if (s.level == 0)
        return;
    if (s.level > 1) {
        for (auto& c : s.joined) {
            if (c->level != s.level)
                continue;
            if (c->transactionLost || sqlite3_get_autocommit(c->handle())) {
                c->transactionLost = true;
                continue;
            }
            c->detachReaders();
            run(*c, "ROLLBACK TO " + savepoint(s.level));
            run(*c, "RELEASE " + savepoint(s.level));
            --c->level;
        }
        --s.level;
        return;
    }
    QString firstError;
    for (auto& c : s.joined) {
        c->detachReaders();
        if (!sqlite3_get_autocommit(c->handle())) {
            try {
                c->exec("ROLLBACK");
            } catch (const Error& e) {
                if (firstError.isEmpty())
                    firstError = e.text();
            }
        }
        c->level = 0;
        c->transactionLost = false;
    }
    s.joined.clear();
    s.level = 0;
    if (!firstError.isEmpty())
        throw Error(firstError);
}

bool Workspace::ReleaseFile(const QString& path)
{
    State& s = *state_;
    auto it = s.open.find(absolutePath(path));
    if (it == s.open.end())
        return true;
    if (it->second == s.lastConn)
        s.lastConn.reset();
    if (it->second.use_count() > 1)
        return false;  // a database object or the transaction holds it
    s.open.erase(it);
    return true;
}

void Workspace::RecheckFiles()
{
    State& s = *state_;
    const qint64 due = s.clock.elapsed() - kVerifyAfterMs;
    for (auto& [key, conn] : s.open)
        conn->verifiedAt = std::min(conn->verifiedAt, due);
    s.lastTurn = ~quint64(0);  // no turn of the event loop has this number
}

void Workspace::AgeSnapshots()
{
    for (auto& [key, conn] : state_->open)
        conn->ageSnapshot();
}

void Workspace::ReleaseSnapshots(bool pastAgeOnly)
{
    for (auto& [key, conn] : state_->open)
        conn->letGo(pastAgeOnly);
}

void Workspace::ReleaseCaches()
{
    for (auto& [key, conn] : state_->open)
        sqlite3_db_release_memory(conn->handle());
}

QString absolutePath(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

[[gnu::hot]] ConnectionHandle acquireConnection(const QString& path, bool create)
{
    Workspace::State& s = Workspace::Default().state();
    // The same path text as last time (the very same string, as the shell
    // hands it on) needs neither cleaning nor a search.
    if (!create && s.lastConn && path.constData() == s.lastPath.constData() && path.size() == s.lastPath.size()) {
        // Within one turn of the event loop the clock is read now and then
        // only; the first open of every turn reads it.
        Connection& c = *s.lastConn;
        if (c.loopTurn() != 0 && c.loopTurn() == s.lastTurn && (++s.opensThisTurn & 255) != 0)
            return s.lastConn;
        if (s.clock.elapsed() - c.verifiedAt < kVerifyAfterMs) {
            s.lastTurn = c.loopTurn();
            return s.lastConn;
        }
    }
    auto known = s.keys.constFind(path);
    const QString key = known != s.keys.cend() ? *known : absolutePath(path);
    if (known == s.keys.cend() && s.keys.size() < 64)
        s.keys.insert(path, key);
    auto it = s.open.find(key);
    if (it != s.open.end()) {
        if (create)
            throw Error(QStringLiteral("データベース ファイル '%1' は既にあります。").arg(key));
        const bool idle = it->second.use_count() - (s.lastConn == it->second ? 1 : 0) == 1;
        // The file is looked at again once it has not been for a moment:
        // a check per lookup would cost more than the lookup.
        const qint64 now = s.clock.elapsed();
        if (now - it->second->verifiedAt < kVerifyAfterMs) {
            s.lastPath = path;
            s.lastConn = it->second;
            return it->second;
        }
        struct stat st {};
        if (::stat(QFile::encodeName(key).constData(), &st) != 0) {
            if (idle) {
                s.lastConn.reset();
                s.open.erase(it);
            }
            throw Error(QStringLiteral("データベース ファイル '%1' が見つかりません。").arg(key));
        }
        // A file replaced meanwhile (a restore, another program's compaction)
        // gets a new connection once nothing holds the old one.
        if (it->second->sameFile(st.st_dev, st.st_ino) || !idle) {
            it->second->verifiedAt = now;
            s.lastPath = path;
            s.lastConn = it->second;
            return it->second;
        }
        s.lastConn.reset();
        s.open.erase(it);
    }
    ConnectionHandle conn = Connection::open(key, create);
    conn->verifiedAt = s.clock.elapsed();
    s.open[key] = conn;
    s.lastPath = path;
    s.lastConn = conn;
    return conn;
}

Database Database::Open(const QString& path) { return Database(acquireConnection(path, false)); }

Database Database::Create(const QString& path) { return Database(acquireConnection(path, true)); }

QString Database::Path() const { return conn_ ? conn_->path() : QString(); }

Connection& Database::connection() const
{
    if (!conn_)
        throw Error(QStringLiteral("データベースは閉じられています。"));
    return *conn_;
}

namespace {

// A write statement's values meet the checks a recordset's Update makes:
// against the column a value goes into where the statement says it, and
// otherwise (a value inside an expression or a condition) at least the
// code-page-932 form of a text and a finite number. The columns are the
// statement's, resolved once: this runs for every row of a fill.
void checkValues(Statement& st, const Params& params)
{
    if (params.isEmpty())
        return;
    const BoundColumns& bound = st.boundColumns();
    if (bound.columns.size() != size_t(params.size()))
        return;  // the binding refuses the count
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (typeOf(v) == QMetaType::Int || typeOf(v) == QMetaType::UnknownType)
            continue;  // nothing to check
        const int column = bound.columns[size_t(i)];
        // A finite amount fits any column but a whole-number one.
        if (typeOf(v) == QMetaType::Double && std::isfinite(*static_cast<const double*>(v.constData()))
            && (column < 0 || bound.table->columns[size_t(column)].kind != ColumnKind::Integer))
            continue;
        if (column >= 0)
            checkStorable(*bound.table, column, v);
        else
            checkStorable(int(i), v);
    }
}

}  // namespace

bool Database::HasRow(const QString& sql, const QVariant& value)
{
    Statement st = connection().prepareRead(sql);
    st.bind(&value, 1);
    return st.step() == SQLITE_ROW;
}

int Database::Execute(const QString& sql, const Params& params)
{
    Connection& c = connection();
    c.checkTransaction();
    Statement st = c.prepare(sql);
    const bool ddl = st.changesSchema();
    if (st.hasTail()) {
        if (!params.isEmpty())
            throw Error(QStringLiteral("値を渡す SQL は一つの文にしてください: %1").arg(sql));
        st.release();
        c.detachReaders();
        // Several statements: all or none.
        c.exec("SAVEPOINT execute_all");
        char* err = nullptr;
        const int before = sqlite3_total_changes(c.handle());
        if (sqlite3_exec(c.handle(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(c.handle()));
            const int code = sqlite3_extended_errcode(c.handle());
            sqlite3_free(err);
            if (!sqlite3_get_autocommit(c.handle()) || c.level > 0) {
                sqlite3_exec(c.handle(), "ROLLBACK TO execute_all", nullptr, nullptr, nullptr);
                sqlite3_exec(c.handle(), "RELEASE execute_all", nullptr, nullptr, nullptr);
            }
            throw Error(msg, code);
        }
        c.exec("RELEASE execute_all");
        const int affected = sqlite3_total_changes(c.handle()) - before;
        if (ddl)
            ++schemaGeneration();
        return affected;
    }
    if (st.writes()) {
        checkValues(st, params);
        c.detachReaders();
    }
    st.bind(params);
    while (st.step() == SQLITE_ROW) {
    }
    const int affected = st.writes() ? sqlite3_changes(c.handle()) : 0;
    if (ddl)
        ++schemaGeneration();
    return affected;
}

QStringList Database::TableNames() const
{
    Connection& c = connection();
    QStringList names;
    Statement st = c.prepare(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                       "ORDER BY name"));
    st.bind(Params{});
    while (st.step() == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

QStringList Database::ColumnNames(const QString& table) const
{
    QStringList names;
    for (const TableColumn& col : connection().table(table)->columns)
        names << col.name;
    return names;
}

quint64& preparedCount()
{
    static quint64 count = 0;
    return count;
}

quint64 statementsPrepared() { return preparedCount(); }

int Database::TextBytes(const QString& table, const QString& column) const
{
    const std::shared_ptr<const TableInfo> info = connection().table(table);
    const int i = info->indexOf(column);
    if (i < 0)
        throw Error(QStringLiteral("%1 に列 %2 がありません。").arg(table, column));
    return info->columns[size_t(i)].maxBytes;
}

std::shared_ptr<const TableInfo> Database::Layout(const QString& table) const { return connection().table(table); }

ReadSnapshot::ReadSnapshot(const Database& database) : conn_(database.connection().self()) { conn_->pinSnapshot(); }

ReadSnapshot::~ReadSnapshot() { conn_->unpinSnapshot(); }

bool Database::TableExists(const QString& table) const
{
    Connection& c = connection();
    Statement st = c.prepare(
        QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"));
    st.bind(Params{table});
    return st.step() == SQLITE_ROW;
}

}  // namespace db
