// The year's archive: written under a temporary name through a connection
// of its own from one read snapshot of the main database, committed and
// closed; then the deletion in one transaction, which finds the year's rows
// still as copied (or copies them again under its lock), checks the archive
// and deletes exactly what it holds; the archive takes its name after the
// commit, without replacing any file; then the compaction. The screen runs
// it only while no other program has the folder open (shell::FolderAlone).
//
// A run killed between that commit and the rename leaves the archive under
// its temporary name: the next run finds it and, unless every project in it
// is still in the database (the deletion was rolled back), gives it its name.
#include "export/maintenance/year_archive.h"

#include "platform/db/db.h"
#include "platform/text/csv_writer.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/shared.h"
#include "shell/stored_sets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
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

void removeFile(const QString& path)
{
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path);
}

// Gives the finished archive its name: the chosen one, or the next free
// one of its year should another file have taken that meanwhile. Never
// replaces a file. Returns the name it got, "" when none was free, with
// the system's code of the failure in *code (0: no free name). Invariant
// A1 (docs/ARCHITECTURE.md).
QString nameArchive(const QString& part, const QString& folder, int year, QString first, int* code = nullptr)
{
    const QByteArray from = QFile::encodeName(part);
    int failed = 0;
    const auto fail = [&](int c) {
        if (code)
            *code = c;
        return QString();
    };
    for (QString name = first; !name.isEmpty(); name = freeArchiveName(folder, year)) {
        const QString target = QDir(folder).filePath(name);
        const QByteArray to = QFile::encodeName(target);
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return target;
        failed = errno;
        if (failed == EEXIST)
            continue;
        if (failed != EINVAL && failed != ENOSYS)
            return fail(failed);
#endif
        // A file system without the no-replace rename: a second name, then
        // the temporary one goes.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return target;
        }
        failed = errno;
        if (failed != EEXIST)
            return fail(failed);
    }
    return fail(0);
}

// What became of the leftovers of one year.
struct Recovered {
    QString named;    // an archive that now has its name
    QString unnamed;  // one that holds the year but found no free name
};

// An archive a killed run left under its temporary name: removed when its
// deletion was rolled back (every project in it is still in the database)
// or it holds nothing, named when the deletion went through. One that
// cannot be read is left alone for the user. Invariant A2
// (docs/ARCHITECTURE.md).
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
            db::SeparateDatabase arc(part, false);  // a killed writer's journal is rolled back here
            if (!arc.TableExists(QStringLiteral("SV_KOJI_MST"))
                || arc.Count(QStringLiteral("SELECT count(*) FROM SV_KOJI_MST")) == 0) {
                remove = true;
            } else {
                qint64 present = 0;
                const std::vector<QVariantList> projects = arc.Rows(
                    QStringLiteral("SELECT KOJICD, NENDO FROM SV_KOJI_MST"));
                arc.Close();
                for (const QVariantList& p : projects) {
                    db::Recordset rs(database, QStringLiteral("SELECT 1 FROM KOJI_MST WHERE KOJICD = ? AND NENDO = ?"),
                                     db::ReadOnly, {p[0].toDouble(), p[1].toLongLong()});
                    if (!rs.Eof())
                        ++present;
                }
                remove = !projects.empty() && present == qint64(projects.size());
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

namespace {

// One run from phase to phase: what it has made so far, and the phase it is
// in, which a failure before the deletion is committed names.
struct ArchiveRun {
    int year = 0;
    QString folder;
    QString databasePath;
    const ArchiveProgress* progress = nullptr;
    QString step = QStringLiteral("データベースの準備");
    int percent = 0;
    QString part;                  // the archive under its temporary name, once created
    std::vector<qint64> archived;  // the rows each step took, in the order of kSteps
    std::vector<shell::RowsPrint> copied;  // the same rows' fingerprints, as the copy read them

    void report(int value, const QString& status) const
    {
        if (*progress)
            (*progress)(value, status);
    }
};

// The database's free pages; 0 when they cannot be read (the run then
// meets the fault itself and tells it).
qint64 freePages()
{
    try {
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, QStringLiteral("SELECT freelist_count AS FREE FROM pragma_freelist_count()"),
                             db::ReadOnly);
        return rs.Eof() ? 0 : rs.value(u"FREE").toLongLong();
    } catch (const db::Error&) {
        return 0;
    }
}

// A run killed in its compaction, or before it, left the pages its
// deletion freed in the database; the program's start has removed the
// WORK.Mdb a killed compaction left by then. So a database holding that
// many free pages, or a WORK.Mdb, is compacted first, before the year typed
// now is looked at. False with the outcome in *result when it cannot be.
// Invariant A3 (docs/ARCHITECTURE.md).
bool finishKilledCompaction(ArchiveRun& run, ArchiveResult* result)
{
    const QString work = db::compactWorkPath(run.folder, shell::shared().DatabaseFileName);
    const bool killed = QFileInfo::exists(work) || QFileInfo::exists(work + QStringLiteral("-journal"));
    if (!killed && freePages() <= kCompactFreePages)
        return true;
    run.report(0, QStringLiteral("データベース最適化中....."));
    QString error;
    if (shell::OptimizeDatabase(run.folder, &error))
        return true;
    result->outcome = ArchiveOutcome::Failed;
    result->error = (killed ? QStringLiteral("前に途中で止まったデータベースの最適化を終えられなかったため、やめました。"
                                             "何も削除していません。\n\n%1")
                            : QStringLiteral("削除の前に、データベースを最適化できなかったため、やめました。"
                                             "何も削除していません。\n\n%1"))
                        .arg(error);
    return false;
}

// Settles what a killed run left, then finds the year's projects and a free
// archive name. False with the outcome in *result when the run ends here.
bool prepare(ArchiveRun& run, db::Database& database, db::Recordset& rs, ArchiveResult* result)
{
    // Before the year's projects are counted: a run killed after its
    // deletion left the year in an archive without its name.
    const Recovered recovered = recoverLeftovers(database, QDir(run.folder).absolutePath(), run.year);
    rs = db::Recordset(database, QStringLiteral("SELECT * FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD"), db::Dynaset,
                       {run.year});
    if (rs.Eof()) {
        result->outcome = !recovered.named.isEmpty()     ? ArchiveOutcome::AlreadyArchived
                          : !recovered.unnamed.isEmpty() ? ArchiveOutcome::NoFreeName
                                                         : ArchiveOutcome::NoProjects;
        result->archivePath = !recovered.named.isEmpty() ? recovered.named : recovered.unnamed;
        return false;
    }
    rs.Close();
    const QString name = freeArchiveName(run.folder, run.year);
    if (name.isEmpty()) {
        result->outcome = ArchiveOutcome::NoFreeName;
        return false;
    }
    run.report(0, QString());
    run.part = QDir(run.folder).filePath(name + kPartSuffix);
    return true;
}

// Copies the rows one step takes into a new table of the archive, with the
// source table's columns and types; returns how many, and their fingerprint
// in *copied.
qint64 copyTable(db::SeparateDatabase& arc, db::Database& database, const QString& table, int year,
                 shell::RowsPrint* copied)
{
    QStringList fields, columns, marks;
    {
        db::Recordset info(database, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), db::ReadOnly,
                           {table});
        for (; !info.Eof(); info.MoveNext()) {
            fields << info.value(u"name").toString();
            columns << QStringLiteral("%1 %2").arg(quotedName(fields.back()), info.value(u"type").toString());
            marks << QStringLiteral("?");
        }
    }
    if (columns.isEmpty())
        database.Layout(table);  // raises the binding's error for a table the file lacks
    arc.Execute(QStringLiteral("CREATE TABLE SV_%1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
    arc.PrepareInsert(QStringLiteral("INSERT INTO SV_%1 VALUES (%2)").arg(table, marks.join(u',')));
    // The copy and its fingerprint read the same rows, the print straight
    // from the engine as the deletion's check reads them again.
    const db::ReadSnapshot snapshot(database);
    db::Recordset rows(database, archiveReadSql(table), db::ReadOnly, {year});
    qint64 n = 0;
    for (; !rows.Eof(); rows.MoveNext(), ++n)
        arc.Insert(rows, fields);
    copied->addRows(database, archiveReadSql(table), {year});
    return n;
}

// Whether the rows the deletion takes are still those the copy read: the
// year's rows no other computer changed, added or deleted in between.
bool asCopied(const ArchiveRun& run, db::Database& database)
{
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        shell::RowsPrint now;
        now.addRows(database, archiveReadSql(QString::fromLatin1(kSteps[i].table)), {run.year});
        if (!(now == run.copied[i]))
            return false;
    }
    return true;
}

// Writes every step's rows into the archive, in one transaction of its own,
// committed and closed; the archive then takes the database's owner and mode.
void writeArchive(ArchiveRun& run, db::Database& database)
{
    run.step = QStringLiteral("退避ファイルの作成");
    {
        db::SeparateDatabase arc(run.part, true);
        run.report(run.percent = 20, QString());
        arc.Execute(QStringLiteral("BEGIN"));
        for (const ArchiveStep& s : kSteps) {
            const QString status = QString::fromUtf16(s.status);
            run.step = QString(status).remove(QStringLiteral("削除中.....")).trimmed() + QStringLiteral("の退避");
            run.report(run.percent, status);
            run.copied.emplace_back();
            run.archived.push_back(copyTable(arc, database, QString::fromLatin1(s.table), run.year, &run.copied.back()));
            if (&s != &kSteps[std::size(kSteps) - 1])
                run.report(run.percent += 10, status);
        }
        run.step = QStringLiteral("退避ファイルの書き込み");
        arc.Execute(QStringLiteral("COMMIT"));
        arc.Close();
    }
    db::adoptOwnerAndMode(run.part, run.databasePath);
}

// The archive proven: sound, and holding every row the deletion will take.
void proveArchive(ArchiveRun& run, db::Database& database)
{
    run.step = QStringLiteral("退避ファイルの確認");
    db::checkDatabaseFile(run.part);
    db::SeparateDatabase check(run.part, false);
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        const QString table = QString::fromLatin1(kSteps[i].table);
        db::Recordset count(database, archiveCountSql(table), db::ReadOnly,
                            {run.year});
        const qint64 inArchive = check.Count(QStringLiteral("SELECT count(*) FROM SV_%1").arg(table));
        if (inArchive != run.archived[i] || count.value(u"TAKEN").toLongLong() != run.archived[i])
            throw db::Error(QStringLiteral("SV_%1 の件数 (%2) が削除する件数 (%3) と合いません。")
                                .arg(table)
                                .arg(inArchive)
                                .arg(count.value(u"TAKEN").toLongLong()));
    }
}

// Deletes exactly the rows the archive holds, in the open transaction.
void deleteYear(ArchiveRun& run, db::Database& database)
{
    run.step = QStringLiteral("データの削除");
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        const QString table = QString::fromLatin1(kSteps[i].table);
        const int n = database.Execute(archiveDeleteSql(table), {run.year});
        if (n != run.archived[i])
            throw db::Error(QStringLiteral("%1 の削除件数 (%2) が退避した件数 (%3) と合いません。")
                                .arg(table)
                                .arg(n)
                                .arg(run.archived[i]));
    }
}

// After the deletion's commit: the archive takes its name, then the
// database is compacted.
void nameAndCompact(ArchiveRun& run, ArchiveResult* result)
{
    run.report(run.percent = 90, QString::fromUtf16(kSteps[std::size(kSteps) - 1].status));
    // Deleted: from here on the archive is the only copy of the year.
    int code = 0;
    const QString named
        = nameArchive(run.part, run.folder, run.year, QFileInfo(run.part).completeBaseName(), &code);
    if (named.isEmpty()) {
        result->outcome = ArchiveOutcome::NotCompacted;
        result->archivePath = run.part;
        result->error = QStringLiteral("%1 年度のデータは %2 に退避して削除しましたが、"
                                       "退避ファイルに名前を付けられませんでした（%3）。\n"
                                       "データベースの最適化はしていません。\n"
                                       "次に旧ﾃﾞｰﾀ削除を実行すると、この退避ファイルに名前を付けます。")
                            .arg(run.year)
                            .arg(QDir::toNativeSeparators(run.part),
                                 code != 0 ? QStringLiteral("%1（エラー番号 %2）")
                                                 .arg(text::systemErrorText(code))
                                                 .arg(code)
                                           : QStringLiteral("同じ年度の名前がすべて使われています"));
        return;
    }
    run.part.clear();
    result->archivePath = named;
    run.report(run.percent, QStringLiteral("データベース最適化中....."));
    QString error;
    if (!shell::OptimizeDatabase(run.folder, &error)) {
        result->outcome = ArchiveOutcome::NotCompacted;
        result->error = QStringLiteral("%1 年度のデータは %2 に退避して削除しましたが、"
                                       "データベースを最適化できませんでした。\n"
                                       "退避ファイルは元のままです。データベースの最適化は、ﾃﾞｰﾀ最適化で実行してください。\n\n%3")
                            .arg(run.year)
                            .arg(QDir::toNativeSeparators(named), error);
        return;
    }
    run.report(100, QStringLiteral("データベース最適化中....."));
    result->outcome = ArchiveOutcome::Done;
}

}  // namespace

ArchiveResult ArchiveYear(int year, const ArchiveProgress& progress)
{
    ArchiveRun run;
    run.year = year;
    run.folder = shell::shared().DataFolderPath;
    run.databasePath = shell::DatabasePath();
    run.progress = &progress;
    bool deleted = false;
    ArchiveResult result;
    if (!finishKilledCompaction(run, &result))
        return result;
    try {
        {
            // The copy reads the year as of one moment, before the write
            // lock of the deletion.
            db::Database database;
            db::Recordset rs;
            shell::OpenDataQuery(database, rs, QString(), 0);
            const db::ReadSnapshot snapshot(database);
            if (!prepare(run, database, rs, &result))
                return result;
            writeArchive(run, database);
        }
        // The copy is closed; the deletion is next.
        run.report(run.percent, QString());
        {
            // The write lock from the deletion's first read to its commit:
            // what it deletes is what the archive holds.
            shell::ScopedTransaction tx;
            db::Database database;
            db::Recordset rs;
            shell::OpenDataQuery(database, rs, QString(), 0);
            run.step = QStringLiteral("退避ファイルの確認");
            if (!asCopied(run, database)) {
                // Another computer changed the year meanwhile: the copy is
                // made again, under the lock this time.
                removeFile(run.part);
                run.part.clear();
                run.archived.clear();
                run.copied.clear();
                if (!prepare(run, database, rs, &result))
                    return result;
                writeArchive(run, database);
            }
            proveArchive(run, database);
            deleteYear(run, database);
            database.Close();
            run.step = QStringLiteral("削除の確定");
            tx.Commit();
            deleted = true;
        }
        nameAndCompact(run, &result);
    } catch (const std::exception& e) {
        if (deleted) {
            // After the commit the archive is the year's only copy: it stays
            // (invariant A2, docs/ARCHITECTURE.md).
            result.outcome = ArchiveOutcome::NotCompacted;
            result.error = shell::ErrorText(e);
            return result;
        }
        if (!run.part.isEmpty())
            removeFile(run.part);
        result.outcome = ArchiveOutcome::Failed;
        // The archive and the deletion's journal are both written beside the database.
        result.error = shell::IsDiskFull(e)
                           ? shell::DiskFullText(run.step, run.folder, -1,
                                                 QStringLiteral("何も削除していません。データベースは元のままで、"
                                                                "退避ファイルも残していません。"))
                           : QStringLiteral("%1でエラーが起きたため、やめました。何も削除していません。\n\n%2")
                                 .arg(run.step, shell::ErrorText(e));
    }
    return result;
}

}  // namespace maintenance
