// Brings an office's database up to the indexes of this version: the
// business tables' indexes are otherwise written only into a fresh database.
// Runs on a connection of its own, before the program's own is opened, in
// stretches of one index each with a pause between them.
#include "platform/db/db.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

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

}  // namespace

IndexUpgrade UpgradeIndexes(const QString& path, const QString& sql, const std::function<void()>& started)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return leftAsItWas(QStringLiteral("no file"));
    // As the access layer: a file marked read-only stays so, whoever runs the program.
    if ((st.st_mode & 0222) == 0)
        return leftAsItWas(QStringLiteral("read-only"));
    Handle h(file);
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
    const Statements wanted = parse(sql);
    QSet<QString> tables, indexes;
    const auto names = [&] {
        tables.clear();
        indexes.clear();
        return h.names("table", &tables) && h.names("index", &indexes);
    };
    const auto toCreate = [&](const Wanted& w) {
        return !indexes.contains(w.name.toUpper()) && tables.contains(w.table.toUpper());
    };
    const auto missing = [&] {
        int n = 0;
        for (const Wanted& w : wanted.creates)
            n += toCreate(w);
        for (const QString& name : wanted.drops)
            n += indexes.contains(name.toUpper());
        return n;
    };
    // Looked at first without the write lock, which an office up to date never takes.
    if (!names())
        return leftAsItWas(h.why());
    if (missing() == 0)
        return IndexUpgrade();

    // One index and its ANALYZE a transaction, the replaced indexes dropped
    // in the last: no stretch holds the office longer than a waiting save
    // waits, and a pause between them lets such saves in. A run killed
    // between two leaves a database with some of the new indexes, which
    // works, and a later start makes the rest. A save that took the file in
    // a pause ends the step for this start.
    IndexUpgrade r;
    bool held = false;
    // Takes the file alone for the next stretch; false when another computer has it.
    const auto take = [&] {
        if (held)
            std::this_thread::sleep_for(std::chrono::milliseconds(MaintenancePauseMs));
        if (!h.exec("BEGIN EXCLUSIVE") || !names()) {
            r.why = h.why();
            return false;
        }
        if (!held && started)
            started();
        held = true;
        return true;
    };
    const auto outcome = [&] {
        if (r.created.isEmpty() && r.dropped.isEmpty()) {
            r.outcome = IndexUpgrade::LeftAsItWas;
            if (r.why.isEmpty())
                r.why = r.failed.join(QLatin1Char('\n'));
        } else {
            r.outcome = IndexUpgrade::Upgraded;
        }
        return r;
    };
    const auto run = [&](const QString& name, const QString& statement, QStringList* done) {
        const QByteArray utf8 = statement.toUtf8();
        if (h.exec(utf8.constData())) {
            *done << name;
            return true;
        }
        const int code = sqlite3_extended_errcode(h.get());
        r.failed << QStringLiteral("%1: %2").arg(name, h.why());
        // A lock or the disk is no fault of the one index: the step ends.
        return (code & 0xff) == SQLITE_CONSTRAINT;
    };
    for (const Wanted& w : wanted.creates) {
        if (!toCreate(w))
            continue;
        if (!take())
            return outcome();
        bool kept = false;
        if (toCreate(w)) {  // another computer's start may have made it meanwhile
            const qsizetype failedBefore = r.failed.size();
            if (!run(w.name, w.sql, &r.created)) {
                r.why = h.why();
                h.exec("ROLLBACK");
                return outcome();
            }
            kept = r.failed.size() == failedBefore;
        }
        // The planner learns the new index's spread where the file keeps one.
        if (kept && tables.contains(QStringLiteral("SQLITE_STAT1"))) {
            const QByteArray analyze = ("ANALYZE " + w.name).toUtf8();
            if (!h.exec(analyze.constData())) {
                r.created.removeLast();
                r.why = h.why();
                h.exec("ROLLBACK");
                return outcome();
            }
        }
        if (!h.exec(kept ? "COMMIT" : "ROLLBACK")) {
            if (kept)
                r.created.removeLast();
            r.why = h.why();
            h.exec("ROLLBACK");
            return outcome();
        }
    }
    bool dropping = false;
    for (const QString& name : wanted.drops) {
        if (!indexes.contains(name.toUpper()))
            continue;
        if (!dropping && !take())
            return outcome();
        dropping = true;
        if (indexes.contains(name.toUpper()) && !run(name, QStringLiteral("DROP INDEX IF EXISTS %1").arg(name), &r.dropped)) {
            r.dropped.clear();
            r.why = h.why();
            h.exec("ROLLBACK");
            return outcome();
        }
    }
    if (dropping && !h.exec("COMMIT")) {
        r.dropped.clear();
        r.why = h.why();
        h.exec("ROLLBACK");
    }
    return outcome();
}

}  // namespace db
