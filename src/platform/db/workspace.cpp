// The default workspace: the connection pool per file, the workspace-wide
// transaction, and database objects.
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include <map>

namespace db {

Error::Error(const QString& text, int engineCode)
    : std::runtime_error(text.toStdString()), text_(text), code_(engineCode)
{
}

namespace {

constexpr size_t kIdlePerFile = 4;
bool g_workspaceAlive = false;

}  // namespace

struct Workspace::State {
    int level = 0;
    // The transaction's connection per file while one is pending.
    std::map<QString, std::shared_ptr<Connection>> transaction;
    std::map<QString, std::vector<std::unique_ptr<Connection>>> idle;
    std::map<QString, int> handedOut;

    void recycle(Connection* c);
    void attach(Connection& c);
};

void Workspace::State::recycle(Connection* c)
{
    std::unique_ptr<Connection> owned(c);
    auto out = handedOut.find(c->path());
    if (out != handedOut.end() && --out->second == 0) handedOut.erase(out);
    if (c->inWorkspaceTransaction || !sqlite3_get_autocommit(c->handle())) return;  // never reuse a dirty one
    auto& list = idle[c->path()];
    if (list.size() < kIdlePerFile) list.push_back(std::move(owned));
}

void Workspace::State::attach(Connection& c)
{
    c.exec("BEGIN IMMEDIATE");
    c.inWorkspaceTransaction = true;
    c.transactionLost = false;
    c.savepoints = 0;
    for (int l = 2; l <= level; ++l) {
        c.exec(QStringLiteral("SAVEPOINT ws%1").arg(l).toLatin1().constData());
        ++c.savepoints;
    }
}

Workspace& Workspace::Default()
{
    static Workspace ws;
    return ws;
}

Workspace::Workspace() : state_(std::make_unique<State>()) { g_workspaceAlive = true; }

Workspace::~Workspace()
{
    g_workspaceAlive = false;
    state_->transaction.clear();
}

int Workspace::TransactionLevel() const { return state_->level; }

void Workspace::BeginTrans()
{
    State& s = *state_;
    const int level = s.level + 1;
    for (auto& [path, c] : s.transaction) {
        c->checkTransaction();
        c->exec(QStringLiteral("SAVEPOINT ws%1").arg(level).toLatin1().constData());
        ++c->savepoints;
    }
    s.level = level;
}

void Workspace::CommitTrans()
{
    State& s = *state_;
    if (s.level == 0)
        throw Error(QStringLiteral("トランザクションが開始されていないのに確定しようとしました。"));
    for (auto& [path, c] : s.transaction) c->checkTransaction();
    if (s.level > 1) {
        for (auto& [path, c] : s.transaction) {
            c->exec(QStringLiteral("RELEASE ws%1").arg(s.level).toLatin1().constData());
            --c->savepoints;
        }
        --s.level;
        return;
    }
    // A failed COMMIT leaves the transaction pending; the caller rolls back.
    for (auto& [path, c] : s.transaction) {
        c->exec("COMMIT");
        c->inWorkspaceTransaction = false;
    }
    s.transaction.clear();
    s.level = 0;
}

void Workspace::Rollback()
{
    State& s = *state_;
    if (s.level == 0) return;
    if (s.level > 1) {
        for (auto& [path, c] : s.transaction) {
            if (c->transactionLost || sqlite3_get_autocommit(c->handle())) {
                c->transactionLost = true;
                continue;
            }
            const QByteArray n = QByteArray::number(s.level);
            c->exec(("ROLLBACK TO ws" + n).constData());
            c->exec(("RELEASE ws" + n).constData());
            --c->savepoints;
        }
        --s.level;
        return;
    }
    QString firstError;
    for (auto& [path, c] : s.transaction) {
        if (!sqlite3_get_autocommit(c->handle())) {
            try {
                c->exec("ROLLBACK");
            } catch (const Error& e) {
                if (firstError.isEmpty()) firstError = e.text();
            }
        }
        c->inWorkspaceTransaction = false;
        c->transactionLost = false;
    }
    s.transaction.clear();
    s.level = 0;
    if (!firstError.isEmpty()) throw Error(firstError);
}

bool Workspace::ReleaseFile(const QString& path)
{
    State& s = *state_;
    const QString key = absolutePath(path);
    s.idle.erase(key);
    return s.transaction.find(key) == s.transaction.end() && s.handedOut.find(key) == s.handedOut.end();
}

QString absolutePath(const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

std::shared_ptr<Connection> acquireConnection(const QString& path, bool create)
{
    Workspace::State& s = Workspace::Default().state();
    const QString key = absolutePath(path);
    if (s.level > 0 && !create) {
        if (auto it = s.transaction.find(key); it != s.transaction.end()) return it->second;
    }

    std::unique_ptr<Connection> conn;
    if (!create) {
        auto it = s.idle.find(key);
        if (it != s.idle.end() && !it->second.empty()) {
            // A pooled connection serves only while the file is still the one
            // it opened (not replaced by a restore or compaction meanwhile).
            struct stat st {};
            if (::stat(QFile::encodeName(key).constData(), &st) != 0) {
                s.idle.erase(it);
                throw Error(QStringLiteral("データベース ファイル '%1' が見つかりません。").arg(key));
            }
            if (it->second.back()->sameFile(st.st_dev, st.st_ino)) {
                conn = std::move(it->second.back());
                it->second.pop_back();
            } else {
                s.idle.erase(it);
            }
        }
    }
    if (!conn) conn = std::make_unique<Connection>(key, create);

    if (s.level > 0) s.attach(*conn);
    ++s.handedOut[key];
    std::shared_ptr<Connection> shared(conn.release(), [](Connection* c) {
        if (g_workspaceAlive)
            Workspace::Default().state().recycle(c);
        else
            delete c;
    });
    if (s.level > 0) s.transaction[key] = shared;
    return shared;
}

Database::~Database() { Close(); }

Database::Database(Database&& o) noexcept : conn_(std::move(o.conn_)), affected_(o.affected_) {}

Database& Database::operator=(Database&& o) noexcept
{
    if (this != &o) {
        conn_ = std::move(o.conn_);
        affected_ = o.affected_;
    }
    return *this;
}

Database Database::Open(const QString& path) { return Database(acquireConnection(path, false)); }

Database Database::Create(const QString& path) { return Database(acquireConnection(path, true)); }

QString Database::Path() const { return conn_ ? conn_->path() : QString(); }

void Database::Close() { conn_.reset(); }

Connection& Database::connection() const
{
    if (!conn_) throw Error(QStringLiteral("データベースは閉じられています。"));
    return *conn_;
}

int Database::Execute(const QString& sql, const Params& params)
{
    Connection& c = connection();
    c.checkTransaction();
    affected_ = 0;
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|DROP|ALTER)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    Statement st = c.prepare(sql);
    if (st.hasTail()) {
        if (!params.isEmpty())
            throw Error(QStringLiteral("値を渡す SQL は一つの文にしてください: %1").arg(sql));
        st.release();
        // Several statements: all or none.
        c.exec("SAVEPOINT execute_all");
        char* err = nullptr;
        const int before = sqlite3_total_changes(c.handle());
        if (sqlite3_exec(c.handle(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(c.handle()));
            const int code = sqlite3_extended_errcode(c.handle());
            sqlite3_free(err);
            if (!sqlite3_get_autocommit(c.handle()) || c.inWorkspaceTransaction) {
                sqlite3_exec(c.handle(), "ROLLBACK TO execute_all", nullptr, nullptr, nullptr);
                sqlite3_exec(c.handle(), "RELEASE execute_all", nullptr, nullptr, nullptr);
            }
            throw Error(msg, code);
        }
        c.exec("RELEASE execute_all");
        affected_ = sqlite3_total_changes(c.handle()) - before;
        if (ddl.match(sql).hasMatch()) ++schemaGeneration();
        return affected_;
    }
    st.bind(params);
    while (st.step() == SQLITE_ROW) {
    }
    affected_ = sqlite3_stmt_readonly(st.get()) ? 0 : sqlite3_changes(c.handle());
    if (ddl.match(sql).hasMatch()) ++schemaGeneration();
    return affected_;
}

QStringList Database::TableNames() const
{
    Connection& c = connection();
    QStringList names;
    Statement st = c.prepare(QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name"));
    st.bind({});
    while (st.step() == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

QStringList Database::ColumnNames(const QString& table) const
{
    QStringList names;
    for (const TableColumn& col : connection().table(table)->columns) names << col.name;
    return names;
}

bool Database::TableExists(const QString& table) const
{
    Connection& c = connection();
    Statement st = c.prepare(
        QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"));
    st.bind({table});
    return st.step() == SQLITE_ROW;
}

}  // namespace db
