// Brings an office's database up to the indexes of this version: the
// business tables' indexes are otherwise written only into a fresh database.
// Runs on a connection of its own, before the program's own is opened, in
// one exclusive transaction.
#include "platform/db/db.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>
#include <sys/stat.h>

#include <optional>

namespace db {

namespace {

struct Wanted {
    QString name, table, sql;
};

struct Statements {
    std::vector<Wanted> creates;
    QStringList drops;
};

Statements parse(const QString& text)
{
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    static const QRegularExpression create(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\s+ON\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression drop(QStringLiteral("^DROP\\s+INDEX\\s+IF\\s+EXISTS\\s+(\\w+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    Statements out;
    QString plain = text;
    plain.remove(comment);
    for (const QString& part : plain.split(QLatin1Char(';'))) {
        const QString sql = part.trimmed();
        if (const auto m = create.match(sql); m.hasMatch())
            out.creates.push_back({m.captured(1), m.captured(2), sql});
        else if (const auto d = drop.match(sql); d.hasMatch())
            out.drops << d.captured(1);
    }
    return out;
}

class Handle {
public:
    explicit Handle(const QByteArray& file)
    {
        if (sqlite3_open_v2(file.constData(), &h_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            why_ = QString::fromUtf8(h_ ? sqlite3_errmsg(h_) : "cannot open");
            sqlite3_close_v2(h_);
            h_ = nullptr;
        }
    }
    ~Handle()
    {
        if (h_ && !sqlite3_get_autocommit(h_))
            sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(h_);
    }
    sqlite3* get() const { return h_; }
    const QString& why() const { return why_; }
    bool exec(const char* sql)
    {
        if (sqlite3_exec(h_, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        why_ = QString::fromUtf8(sqlite3_errmsg(h_));
        return false;
    }
    // Names in sqlite_schema of one type, upper case.
    bool names(const char* type, QSet<QString>* out)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, "SELECT upper(name) FROM sqlite_schema WHERE type = ?", -1, &st, nullptr)
            != SQLITE_OK) {
            why_ = QString::fromUtf8(sqlite3_errmsg(h_));
            return false;
        }
        sqlite3_bind_text(st, 1, type, -1, SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out->insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        if (rc != SQLITE_DONE)
            why_ = QString::fromUtf8(sqlite3_errmsg(h_));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3* h_ = nullptr;
    QString why_;
};

IndexUpgrade leftAsItWas(const QString& why)
{
    IndexUpgrade r;
    r.outcome = IndexUpgrade::LeftAsItWas;
    r.why = why;
    return r;
}

// One start's step over one file: its connection, what the text wants and
// what the file holds (read again once the step holds the file), and what
// the step has done so far.
struct IndexRun {
    explicit IndexRun(const QByteArray& file) : h(file) {}

    Handle h;
    Statements wanted;
    QSet<QString> tables, indexes;
    IndexUpgrade r;
    const std::function<void()>* started = nullptr;
};

// Why the file is left as it is before anything is asked of it: not there,
// marked read-only or not a database; nothing when the step may go on.
std::optional<IndexUpgrade> refusedFile(const QByteArray& file)
{
    struct stat st {};
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return leftAsItWas(QStringLiteral("no file"));
    // As the access layer: a file marked read-only stays so, whoever runs the program.
    if ((st.st_mode & 0222) == 0)
        return leftAsItWas(QStringLiteral("read-only"));
    return std::nullopt;
}

bool readNames(IndexRun& run)
{
    run.tables.clear();
    run.indexes.clear();
    return run.h.names("table", &run.tables) && run.h.names("index", &run.indexes);
}

bool toCreate(const IndexRun& run, const Wanted& w)
{
    return !run.indexes.contains(w.name.toUpper()) && run.tables.contains(w.table.toUpper());
}

int missing(const IndexRun& run)
{
    int n = 0;
    for (const Wanted& w : run.wanted.creates)
        n += toCreate(run, w);
    for (const QString& name : run.wanted.drops)
        n += run.indexes.contains(name.toUpper());
    return n;
}

// Takes the file alone for the whole step; false when another program has it.
bool take(IndexRun& run)
{
    if (!run.h.exec("BEGIN EXCLUSIVE") || !readNames(run)) {
        run.r.why = run.h.why();
        return false;
    }
    if (*run.started)
        (*run.started)();
    return true;
}

IndexUpgrade outcome(IndexRun& run)
{
    IndexUpgrade& r = run.r;
    if (r.created.isEmpty() && r.dropped.isEmpty()) {
        r.outcome = IndexUpgrade::LeftAsItWas;
        if (r.why.isEmpty())
            r.why = r.failed.join(QLatin1Char('\n'));
    } else {
        r.outcome = IndexUpgrade::Upgraded;
    }
    return r;
}

// Runs one statement; a failed one is listed. False when the step ends there.
bool runStatement(IndexRun& run, const QString& name, const QString& statement, QStringList* done)
{
    const QByteArray utf8 = statement.toUtf8();
    if (run.h.exec(utf8.constData())) {
        *done << name;
        return true;
    }
    const int code = sqlite3_extended_errcode(run.h.get());
    run.r.failed << QStringLiteral("%1: %2").arg(name, run.h.why());
    // A lock or the disk is no fault of the one index: the step ends.
    return (code & 0xff) == SQLITE_CONSTRAINT;
}

// One index and its ANALYZE. False when the step ends (rolled back).
bool createIndex(IndexRun& run, const Wanted& w)
{
    IndexUpgrade& r = run.r;
    Handle& h = run.h;
    const qsizetype failedBefore = r.failed.size();
    if (!runStatement(run, w.name, w.sql, &r.created))
        return false;
    // A unique index over repeated codes is left out; its statement alone was undone.
    if (r.failed.size() != failedBefore)
        return true;
    // The planner learns the new index's spread where the file keeps one.
    if (run.tables.contains(QStringLiteral("SQLITE_STAT1"))) {
        const QByteArray analyze = ("ANALYZE " + w.name).toUtf8();
        if (!h.exec(analyze.constData()))
            return false;
    }
    return true;
}

// The indexes the new ones replaced. False when the step ends (rolled back).
bool dropReplaced(IndexRun& run)
{
    for (const QString& name : run.wanted.drops)
        if (run.indexes.contains(name.toUpper())
            && !runStatement(run, name, QStringLiteral("DROP INDEX IF EXISTS %1").arg(name), &run.r.dropped))
            return false;
    return true;
}

// The step's end: committed, or nothing of it stays.
IndexUpgrade finish(IndexRun& run, bool ok)
{
    IndexUpgrade& r = run.r;
    // Nothing kept (a unique index over repeated codes alone): nothing written.
    if (ok && r.created.isEmpty() && r.dropped.isEmpty()) {
        run.h.exec("ROLLBACK");
        return outcome(run);
    }
    if (!ok || !run.h.exec("COMMIT")) {
        r.why = run.h.why();
        run.h.exec("ROLLBACK");
        r.created.clear();
        r.dropped.clear();
    }
    return outcome(run);
}

}  // namespace

IndexUpgrade upgradeIndexes(const QString& path, const QString& sql, const std::function<void()>& started)
{
    const QByteArray file = QFile::encodeName(path);
    if (std::optional<IndexUpgrade> refused = refusedFile(file))
        return *refused;
    IndexRun run(file);
    run.started = &started;
    Handle& h = run.h;
    if (!h.get())
        return leftAsItWas(h.why());
    if (sqlite3_db_readonly(h.get(), "main") == 1)
        return leftAsItWas(QStringLiteral("read-only"));

    // The step takes the file only when it can have it to itself at once:
    // while another computer reads or saves, this start goes without and
    // the next one tries again. Holding the lock, it never waits. Invariant
    // L4 (docs/ARCHITECTURE.md).
    sqlite3_busy_timeout(h.get(), 0);
    // A large table's index sorts on more than one core: the stretch that
    // holds the office is the shorter for it (a larger cache is not: the
    // engine's sort is slower in one large run than in several merged).
    h.exec("PRAGMA threads = 2");
    run.wanted = parse(sql);
    // Looked at first without the write lock, which an office up to date never takes.
    if (!readNames(run))
        return leftAsItWas(h.why());
    if (missing(run) == 0)
        return IndexUpgrade();

    // Every index with its ANALYZE and the replaced indexes dropped in one
    // transaction, straight through: the step runs while no other program
    // has the folder open. A run killed on the way leaves the database as it
    // was, and a later start makes them all.
    if (!take(run))
        return outcome(run);
    bool ok = true;
    for (const Wanted& w : run.wanted.creates)
        if (ok && toCreate(run, w))  // another computer's start may have made it meanwhile
            ok = createIndex(run, w);
    return finish(run, ok && dropReplaced(run));
}

}  // namespace db
