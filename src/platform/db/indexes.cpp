// Brings an office's database up to the indexes of this version: the
// business tables' indexes are otherwise written only into a fresh database.
// Runs on a connection of its own, before the program's own is opened.
#include "platform/db/db.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>
#include <sys/stat.h>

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
    const Statements wanted = parse(sql);
    QSet<QString> tables, indexes;
    const auto missing = [&] {
        int n = 0;
        for (const Wanted& w : wanted.creates)
            n += !indexes.contains(w.name.toUpper()) && tables.contains(w.table.toUpper());
        for (const QString& name : wanted.drops)
            n += indexes.contains(name.toUpper());
        return n;
    };
    // Looked at first without the write lock, which an office up to date never takes.
    if (!h.names("table", &tables) || !h.names("index", &indexes))
        return leftAsItWas(h.why());
    if (missing() == 0)
        return IndexUpgrade();
    tables.clear();
    indexes.clear();
    if (!h.exec("BEGIN EXCLUSIVE") || !h.names("table", &tables) || !h.names("index", &indexes))
        return leftAsItWas(h.why());
    if (missing() == 0)
        return IndexUpgrade();
    if (started)
        started();
    IndexUpgrade r;
    const auto run = [&](const QString& name, const QString& statement, QStringList* done) {
        const QByteArray utf8 = statement.toUtf8();
        if (!h.exec("SAVEPOINT upgrade_index"))
            return false;
        if (h.exec(utf8.constData())) {
            *done << name;
            return h.exec("RELEASE upgrade_index");
        }
        const int code = sqlite3_extended_errcode(h.get());
        r.failed << QStringLiteral("%1: %2").arg(name, h.why());
        if (!h.exec("ROLLBACK TO upgrade_index") || !h.exec("RELEASE upgrade_index"))
            return false;
        // A lock or the disk is no fault of the one index: then nothing is kept.
        return (code & 0xff) == SQLITE_CONSTRAINT;
    };
    for (const Wanted& w : wanted.creates) {
        if (indexes.contains(w.name.toUpper()) || !tables.contains(w.table.toUpper()))
            continue;
        if (!run(w.name, w.sql, &r.created))
            return leftAsItWas(h.why());
    }
    for (const QString& name : wanted.drops) {
        if (!indexes.contains(name.toUpper()))
            continue;
        if (!run(name, QStringLiteral("DROP INDEX IF EXISTS %1").arg(name), &r.dropped))
            return leftAsItWas(h.why());
    }
    if (r.created.isEmpty() && r.dropped.isEmpty()) {
        r.outcome = IndexUpgrade::LeftAsItWas;
        r.why = r.failed.join(QLatin1Char('\n'));
        return r;
    }
    // The planner learns the new indexes' spread where the file keeps one.
    if (tables.contains(QStringLiteral("SQLITE_STAT1"))) {
        for (const QString& name : r.created) {
            const QByteArray analyze = ("ANALYZE " + name).toUtf8();
            if (!h.exec(analyze.constData()))
                return leftAsItWas(h.why());
        }
    }
    if (!h.exec("COMMIT"))
        return leftAsItWas(h.why());
    r.outcome = IndexUpgrade::Upgraded;
    return r;
}

}  // namespace db
