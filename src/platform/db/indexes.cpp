// Brings an office's database up to the indexes of this version: the
// business tables' indexes are otherwise written only into a fresh database.
// Runs on a connection of its own, before the program's own is opened, one
// index after the other, each in a transaction of its own.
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
// what the file holds (read again as each stretch takes the file), and what
// the step has done so far.
struct IndexRun {
    explicit IndexRun(const QByteArray& file) : h(file) {}

    Handle h;
    Statements wanted;
    QSet<QString> tables, indexes;
    IndexUpgrade r;
    bool held = false;  // the step has held the file: `started` was called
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

// Takes the file alone for the next index; false when another program has it.
bool take(IndexRun& run)
{
    if (!run.h.exec("BEGIN EXCLUSIVE") || !readNames(run)) {
        run.r.why = run.h.why();
        return false;
    }
    if (!run.held && *run.started)
        (*run.started)();
    run.held = true;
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

// One index and its ANALYZE in a stretch of their own. False when the step ends.
bool createIndex(IndexRun& run, const Wanted& w)
{
    IndexUpgrade& r = run.r;
    Handle& h = run.h;
    if (!take(run))
        return false;
    bool kept = false;
    if (toCreate(run, w)) {  // another computer's start may have made it meanwhile
        const qsizetype failedBefore = r.failed.size();
        if (!runStatement(run, w.name, w.sql, &r.created)) {
            r.why = h.why();
            h.exec("ROLLBACK");
            return false;
        }
        kept = r.failed.size() == failedBefore;
    }
    // The planner learns the new index's spread where the file keeps one.
    if (kept && run.tables.contains(QStringLiteral("SQLITE_STAT1"))) {
        const QByteArray analyze = ("ANALYZE " + w.name).toUtf8();
        if (!h.exec(analyze.constData())) {
            r.created.removeLast();
            r.why = h.why();
            h.exec("ROLLBACK");
            return false;
        }
    }
    if (!h.exec(kept ? "COMMIT" : "ROLLBACK")) {
        if (kept)
            r.created.removeLast();
        r.why = h.why();
        h.exec("ROLLBACK");
        return false;
    }
    return true;
}

// The indexes the new ones replaced, dropped in one last stretch.
void dropReplaced(IndexRun& run)
{
    IndexUpgrade& r = run.r;
    Handle& h = run.h;
    bool dropping = false;
    for (const QString& name : run.wanted.drops) {
        if (!run.indexes.contains(name.toUpper()))
            continue;
        if (!dropping && !take(run))
            return;
        dropping = true;
        if (run.indexes.contains(name.toUpper())
            && !runStatement(run, name, QStringLiteral("DROP INDEX IF EXISTS %1").arg(name), &r.dropped)) {
            r.dropped.clear();
            r.why = h.why();
            h.exec("ROLLBACK");
            return;
        }
    }
    if (dropping && !h.exec("COMMIT")) {
        r.dropped.clear();
        r.why = h.why();
        h.exec("ROLLBACK");
    }
}

}  // namespace

IndexUpgrade UpgradeIndexes(const QString& path, const QString& sql, const std::function<void()>& started)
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
    // the next one tries again. Holding the lock, it never waits.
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

    // One index and its ANALYZE a transaction, the replaced indexes dropped
    // in the last, straight through: the step runs while no other program
    // has the folder open. A run killed between two leaves a database with
    // some of the new indexes, which works, and a later start makes the
    // rest. A program that leaves no mark and took the file between two
    // ends the step for this start.
    for (const Wanted& w : run.wanted.creates)
        if (toCreate(run, w) && !createIndex(run, w))
            return outcome(run);
    dropReplaced(run);
    return outcome(run);
}

}  // namespace db
