// The year's archive: written under a temporary name through a connection
// of its own while the main database's write lock is held, committed,
// closed and checked; then the deletion, in one transaction; the archive
// takes its name after the commit, without replacing any file.
//
// A run killed between that commit and the rename leaves the archive under
// its temporary name: the next run finds it and, unless every project in it
// is still in the database (the deletion was rolled back), gives it its name.
#include "export/maintenance/year_archive.h"

#include "platform/db/db.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/shared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace maintenance {

namespace {

constexpr ArchiveStep kSteps[] = {
    {"SEIK_HYO", u"請求伝票 削除中....."},       {"NYUK_HYO", u"入金伝票 削除中....."},
    {"CYUM_HYO", u"注文伝票 削除中....."},       {"MITU_HYO", u"見積書 削除中....."},
    {"TANT_HYO", u"工事担当比率表 削除中....."}, {"EIGY_HYO", u"営業担当比率表 削除中....."},
    {"KOJI_MST", u"工事マスタ 削除中....."},
};

const QString kPartSuffix = QStringLiteral(".part");

QString archiveName(int year, int n) { return QStringLiteral("SV%1_%2.Mdb").arg(year, 4, 10, QLatin1Char('0')).arg(n); }

// The rows a step takes: every row booked to a project of the year, and
// the year's projects themselves.
QString takenRows(const QString& table)
{
    if (table == QLatin1String("KOJI_MST"))
        return QStringLiteral("FROM KOJI_MST WHERE NENDO = ?");
    return QStringLiteral("FROM %1 WHERE KOJICD IN (SELECT KOJICD FROM KOJI_MST WHERE NENDO = ?)").arg(table);
}

}  // namespace

QString archiveReadSql(const QString& table) { return QStringLiteral("SELECT * ") + takenRows(table); }
QString archiveCountSql(const QString& table) { return QStringLiteral("SELECT count(*) AS TAKEN ") + takenRows(table); }
QString archiveDeleteSql(const QString& table) { return QStringLiteral("DELETE ") + takenRows(table); }

namespace {

QString quotedName(const QString& name)
{
    return QStringLiteral("\"%1\"").arg(QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")));
}

// The archive database on a connection of its own (the workspace would
// join it to the main database's transaction).
class ArchiveFile {
public:
    ArchiveFile(const QString& path, bool create)
    {
        const int flags = create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
        if (create && QFileInfo::exists(path))
            throw db::Error(QStringLiteral("'%1' は既にあります。").arg(QDir::toNativeSeparators(path)));
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, flags, nullptr) != SQLITE_OK)
            fail();
        sqlite3_extended_result_codes(h_, 1);
        sqlite3_busy_timeout(h_, db::BusyTimeoutMs());
    }
    ~ArchiveFile() { close(); }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    void close()
    {
        sqlite3_finalize(insert_);
        insert_ = nullptr;
        if (h_ && sqlite3_close(h_) != SQLITE_OK)
            sqlite3_close_v2(h_);
        h_ = nullptr;
    }
    void exec(const QString& sql)
    {
        if (sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    qint64 count(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            fail();
        const int rc = sqlite3_step(st);
        const qint64 n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            fail();
        return n;
    }
    bool hasTable(const QString& name)
    {
        return count(
                   QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = '%1'").arg(name))
               > 0;
    }
    void prepareInsert(const QString& sql)
    {
        sqlite3_finalize(insert_);
        insert_ = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &insert_, nullptr) != SQLITE_OK)
            fail();
    }
    // The row's fields by name, bound in the order of the archive table's.
    void insert(const db::Recordset& rs, const QStringList& fields)
    {
        const int columns = int(fields.size());
        std::vector<QByteArray> texts(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const QVariant v = rs.value(fields[i]);
            int rc = SQLITE_OK;
            switch (db::typeOf(v)) {
            case QMetaType::UnknownType: rc = sqlite3_bind_null(insert_, i + 1); break;
            case QMetaType::Int:
            case QMetaType::LongLong: rc = sqlite3_bind_int64(insert_, i + 1, v.toLongLong()); break;
            case QMetaType::Double: rc = sqlite3_bind_double(insert_, i + 1, v.toDouble()); break;
            case QMetaType::QByteArray:
                texts[size_t(i)] = v.toByteArray();
                rc = sqlite3_bind_blob(insert_, i + 1, texts[size_t(i)].constData(), int(texts[size_t(i)].size()),
                                       SQLITE_STATIC);
                break;
            case QMetaType::QDate:
                texts[size_t(i)] = v.toDate().toString(Qt::ISODate).toLatin1();
                rc = sqlite3_bind_text(insert_, i + 1, texts[size_t(i)].constData(), int(texts[size_t(i)].size()),
                                       SQLITE_STATIC);
                break;
            default:
                texts[size_t(i)] = v.toString().toUtf8();
                rc = sqlite3_bind_text(insert_, i + 1, texts[size_t(i)].constData(), int(texts[size_t(i)].size()),
                                       SQLITE_STATIC);
                break;
            }
            if (rc != SQLITE_OK)
                fail();
        }
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        if (rc != SQLITE_DONE)
            fail();
    }

private:
    [[noreturn]] void fail()
    {
        throw db::Error(QString::fromUtf8(h_ ? sqlite3_errmsg(h_) : "out of memory"),
                        h_ ? sqlite3_extended_errcode(h_) : 0);
    }
    sqlite3* h_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

void removeFile(const QString& path)
{
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path);
}

// Gives the finished archive its name: the chosen one, or the next free
// one of its year should another file have taken that meanwhile. Never
// replaces a file. Returns the name it got, "" when none was free.
QString nameArchive(const QString& part, const QString& folder, int year, QString first)
{
    const QByteArray from = QFile::encodeName(part);
    for (QString name = first; !name.isEmpty(); name = freeArchiveName(folder, year)) {
        const QString target = QDir(folder).filePath(name);
        const QByteArray to = QFile::encodeName(target);
#ifdef SYS_renameat2
        if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 1 /* RENAME_NOREPLACE */)
            == 0)
            return target;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return QString();
#endif
        // A file system without the no-replace rename: a second name, then
        // the temporary one goes.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return target;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

// What became of the leftovers of one year.
struct Recovered {
    QString named;    // an archive that now has its name
    QString unnamed;  // one that holds the year but found no free name
};

// An archive a killed run left under its temporary name: removed when its
// deletion was rolled back (every project in it is still in the database)
// or it holds nothing, named when the deletion went through. One that
// cannot be read is left alone for the user.
Recovered recoverLeftovers(db::Database& database, const QString& folder, int year)
{
    Recovered recovered;
    static const QRegularExpression pattern(QStringLiteral("^SV(\\d{4})_\\d\\.Mdb\\.part$"));
    const QStringList names = QDir(folder).entryList({QStringLiteral("SV*_*.Mdb.part")}, QDir::Files);
    for (const QString& name : names) {
        const auto m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const QString part = QDir(folder).filePath(name);
        bool remove = false, keep = false;
        try {
            ArchiveFile arc(part, false);  // a killed writer's journal is rolled back here
            if (!arc.hasTable(QStringLiteral("SV_KOJI_MST"))
                || arc.count(QStringLiteral("SELECT count(*) FROM SV_KOJI_MST")) == 0) {
                remove = true;
            } else {
                qint64 archived = 0, present = 0;
                sqlite3* h = nullptr;
                arc.close();
                if (sqlite3_open_v2(QFile::encodeName(part).constData(), &h, SQLITE_OPEN_READONLY, nullptr)
                    != SQLITE_OK) {
                    sqlite3_close_v2(h);
                    continue;
                }
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(h, "SELECT KOJICD, NENDO FROM SV_KOJI_MST", -1, &st, nullptr) == SQLITE_OK) {
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        ++archived;
                        db::Recordset rs(database,
                                         QStringLiteral("SELECT 1 FROM KOJI_MST WHERE KOJICD = ? AND NENDO = ?"),
                                         db::ReadOnly, {sqlite3_column_double(st, 0), sqlite3_column_int64(st, 1)});
                        if (!rs.Eof())
                            ++present;
                    }
                }
                sqlite3_finalize(st);
                sqlite3_close_v2(h);
                remove = archived > 0 && present == archived;
                keep = !remove;
            }
        } catch (const db::Error&) {
            continue;
        }
        if (remove) {
            removeFile(part);
            continue;
        }
        if (!keep)
            continue;
        const int of = m.captured(1).toInt();
        const QString named = nameArchive(part, folder, of, QFileInfo(part).completeBaseName());
        if (of != year)
            continue;
        if (named.isEmpty())
            recovered.unnamed = part;
        else
            recovered.named = named;
    }
    return recovered;
}

}  // namespace

std::span<const ArchiveStep> archiveSteps() { return kSteps; }

QString freeArchiveName(const QString& folder, int year)
{
    const QDir dir(folder);
    for (int n = 0; n <= 9; ++n) {
        const QString name = archiveName(year, n);
        if (!QFileInfo::exists(dir.filePath(name)) && !QFileInfo::exists(dir.filePath(name + kPartSuffix)))
            return name;
    }
    return QString();
}

ArchiveResult ArchiveYear(int year, const ArchiveProgress& progress)
{
    const auto report = [&](int percent, const QString& status) {
        if (progress)
            progress(percent, status);
    };
    ArchiveResult result;
    const QString folder = shell::shared().DataFolderPath;
    const QString databasePath = shell::DatabasePath();
    QString part;
    bool deleted = false;
    QString step = QStringLiteral("データベースの準備");
    int percent = 0;
    try {
        {
            // The write lock from the first read to the commit: no other
            // computer changes the year in between.
            shell::ScopedTransaction tx;
            db::Database database;
            db::Recordset rs;
            shell::OpenDataQuery(database, rs, QString(), 0);
            // Before the year's projects are counted: a run killed after its
            // deletion left the year in an archive without its name.
            const Recovered recovered = recoverLeftovers(database, QDir(folder).absolutePath(), year);
            rs = db::Recordset(database, QStringLiteral("SELECT * FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD"),
                               db::Dynaset, {year});
            if (rs.Eof()) {
                result.outcome = !recovered.named.isEmpty()     ? ArchiveOutcome::AlreadyArchived
                                 : !recovered.unnamed.isEmpty() ? ArchiveOutcome::NoFreeName
                                                                : ArchiveOutcome::NoProjects;
                result.archivePath = !recovered.named.isEmpty() ? recovered.named : recovered.unnamed;
                return result;
            }
            rs.Close();
            const QString name = freeArchiveName(folder, year);
            if (name.isEmpty()) {
                result.outcome = ArchiveOutcome::NoFreeName;
                return result;
            }
            report(0, QString());

            step = QStringLiteral("退避ファイルの作成");
            part = QDir(folder).filePath(name + kPartSuffix);
            std::vector<qint64> archived;
            {
                ArchiveFile arc(part, true);
                report(percent = 20, QString());
                arc.exec(QStringLiteral("BEGIN"));
                for (const ArchiveStep& s : kSteps) {
                    const QString table = QString::fromLatin1(s.table);
                    step = QString::fromUtf16(s.status).remove(QStringLiteral("削除中.....")).trimmed()
                           + QStringLiteral("の退避");
                    report(percent, QString::fromUtf16(s.status));
                    QStringList fields, columns, marks;
                    {
                        db::Recordset info(database, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"),
                                           db::ReadOnly, {table});
                        for (; !info.Eof(); info.MoveNext()) {
                            fields << info.value(u"name").toString();
                            columns << QStringLiteral("%1 %2").arg(quotedName(fields.back()),
                                                                   info.value(u"type").toString());
                            marks << QStringLiteral("?");
                        }
                    }
                    if (columns.isEmpty())
                        throw db::Error(QStringLiteral("no such table: %1").arg(table), SQLITE_ERROR);
                    arc.exec(QStringLiteral("CREATE TABLE SV_%1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
                    arc.prepareInsert(QStringLiteral("INSERT INTO SV_%1 VALUES (%2)").arg(table, marks.join(u',')));
                    db::Recordset rows(database, archiveReadSql(table), db::ReadOnly, {year});
                    qint64 n = 0;
                    for (; !rows.Eof(); rows.MoveNext(), ++n)
                        arc.insert(rows, fields);
                    archived.push_back(n);
                    if (&s != &kSteps[std::size(kSteps) - 1])
                        report(percent += 10, QString::fromUtf16(s.status));
                }
                step = QStringLiteral("退避ファイルの書き込み");
                arc.exec(QStringLiteral("COMMIT"));
                arc.close();
            }
            db::AdoptOwnerAndMode(part, databasePath);

            // The archive proven: sound, and holding every row the deletion
            // will take.
            step = QStringLiteral("退避ファイルの確認");
            db::CheckDatabaseFile(part);
            {
                ArchiveFile check(part, false);
                for (size_t i = 0; i < std::size(kSteps); ++i) {
                    const QString table = QString::fromLatin1(kSteps[i].table);
                    db::Recordset count(database, archiveCountSql(table), db::ReadOnly, {year});
                    const qint64 inArchive = check.count(QStringLiteral("SELECT count(*) FROM SV_%1").arg(table));
                    if (inArchive != archived[i] || count.value(u"TAKEN").toLongLong() != archived[i])
                        throw db::Error(QStringLiteral("SV_%1 の件数 (%2) が削除する件数 (%3) と合いません。")
                                            .arg(table)
                                            .arg(inArchive)
                                            .arg(count.value(u"TAKEN").toLongLong()));
                }
            }

            step = QStringLiteral("データの削除");
            for (size_t i = 0; i < std::size(kSteps); ++i) {
                const QString table = QString::fromLatin1(kSteps[i].table);
                const int n = database.Execute(archiveDeleteSql(table), {year});
                if (n != archived[i])
                    throw db::Error(QStringLiteral("%1 の削除件数 (%2) が退避した件数 (%3) と合いません。")
                                        .arg(table)
                                        .arg(n)
                                        .arg(archived[i]));
            }
            database.Close();
            step = QStringLiteral("削除の確定");
            tx.Commit();
            deleted = true;
        }
        report(percent = 90, QString::fromUtf16(kSteps[std::size(kSteps) - 1].status));
        // Deleted: from here on the archive is the only copy of the year.
        const QString named = nameArchive(part, folder, year, QFileInfo(part).completeBaseName());
        if (named.isEmpty()) {
            result.outcome = ArchiveOutcome::NotCompacted;
            result.archivePath = part;
            result.error
                = QStringLiteral(
                      "年度のデータは %1 に退避して削除しましたが、退避ファイルに名前を付けられませんでした（%2）。\n"
                      "データベースの最適化はしていません。")
                      .arg(QDir::toNativeSeparators(part), QString::fromLocal8Bit(std::strerror(errno)));
            return result;
        }
        part.clear();
        result.archivePath = named;
        report(percent, QStringLiteral("データベース最適化中....."));
        QString error;
        if (!shell::OptimizeDatabase(folder, &error)) {
            result.outcome = ArchiveOutcome::NotCompacted;
            result.error
                = QStringLiteral(
                      "年度のデータは %1 に退避して削除しましたが、データベースを最適化できませんでした。\n\n%2")
                      .arg(QDir::toNativeSeparators(named), error);
            return result;
        }
        report(100, QStringLiteral("データベース最適化中....."));
        result.outcome = ArchiveOutcome::Done;
    } catch (const std::exception& e) {
        if (deleted) {
            // After the commit the archive is the year's only copy: it stays.
            result.outcome = ArchiveOutcome::NotCompacted;
            result.error = shell::ErrorText(e);
            return result;
        }
        if (!part.isEmpty())
            removeFile(part);
        result.outcome = ArchiveOutcome::Failed;
        result.error = QStringLiteral("%1でエラーが起きたため、やめました。何も削除していません。\n\n%2")
                           .arg(step, shell::ErrorText(e));
    }
    return result;
}

}  // namespace maintenance
