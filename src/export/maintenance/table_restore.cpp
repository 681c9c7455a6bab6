// The restore run behind the table backup screen.
#include "export/maintenance/table_backup.h"

#include "export/maintenance/backup_record.h"
#include "export/maintenance/row_check.h"
#include "export/maintenance/table_csv.h"
#include "export/maintenance/table_files.h"
#include "export/maintenance/table_rows.h"
#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "platform/text/csv_writer.h"
#include "platform/text/workfile.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/shared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>

namespace maintenance {

namespace {

QString nothingRestored() { return QStringLiteral("どの表も読み込んでいません（すべての表は元のままです）。"); }

// What a refused file asks of the user; a restore that failed while writing
// (a lock, a full disk) had sound files.
QString fixOrUntick()
{
    return nothingRestored()
           + QStringLiteral("\nファイルを直すか、その表のチェックを外してから、もう一度実行してください。");
}

// The refusal of a ticked set that mixes the files of a backup killed among
// its renames with earlier ones. Each side alone is one moment of the data,
// and restores: on the day the database is lost another backup may be
// impossible.
QString mixedSetText(const QString& folder, const MixedSet& set)
{
    const QString either = set.either.isEmpty()
                               ? QString()
                               : QStringLiteral(
                                     "どちらと同じ内容でもあるファイル（どちらと一緒にでも読み込めます）: %1\n")
                                     .arg(set.either.join(QStringLiteral("、")));
    return QStringLiteral(
               "%1 の記録によると、%2 に始めたバックアップは途中で止まっています。\n"
               "そのバックアップで書き出したファイル: %3\n"
               "そのバックアップで書き出す前のままのファイル: %4\n%5"
               "一緒に読み込むと、表どうしが合わなくなります。\n"
               "どちらか一方のファイルだけにチェックを付けて実行すると、そのファイルの表を読み込めます。\n\n%6")
        .arg(QDir::toNativeSeparators(QDir(folder).filePath(kBackupRecordName)),
             set.run.started.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")),
             set.written.join(QStringLiteral("、")), set.notWritten.join(QStringLiteral("、")), either,
             nothingRestored());
}

// A file whose header lacks a key field of its table would refill the
// table with rows no screen reaches (a code of Null): the fields of its
// unique index, or those it is written in the order of.
bool hasKeyFields(db::Database& database, const TableData& t, QString* problem)
{
    std::vector<int> key;
    for (const UniqueKey& k : uniqueKeys(database, *t.info))
        for (int c : k.columns)
            if (std::find(key.begin(), key.end(), c) == key.end())
                key.push_back(c);
    if (key.empty())
        for (const QString& name : t.file.sortFields.split(u',', Qt::SkipEmptyParts))
            if (const int c = t.info->indexOf(name.trimmed()); c >= 0)
                key.push_back(c);
    QStringList missing;
    for (int c : key)
        if (t.slotOfColumn[size_t(c)] < 0)
            missing << t.info->columns[size_t(c)].name;
    if (missing.isEmpty())
        return true;
    *problem = QStringLiteral("ファイル %1 の 1 行目の項目名に、表 %2 のキーの項目 %3 がありません。\n"
                              "その項目のない行は、どの画面からも呼び出せなくなります。")
                   .arg(QDir::toNativeSeparators(t.file.path), t.file.table, missing.join(QStringLiteral("、")));
    return false;
}

// A file saved in another encoding reads as other text, or loses its first
// column to a byte-order mark before its first name.
bool inCodePage932(const TableData& t, QString* problem)
{
    const QString file = QDir::toNativeSeparators(t.file.path);
    using cp932::ForeignEncoding;
    const ForeignEncoding found = cp932::foreignEncoding(t.bytes);
    switch (found) {
    case ForeignEncoding::None: return true;
    case ForeignEncoding::Utf8Mark:
    case ForeignEncoding::Utf16Mark:
        *problem = QStringLiteral("ファイル %1 は、先頭にバイト順マーク（BOM）が付いていて、"
                                  "バックアップが書き出すコードページ 932（シフトJIS）のファイルではありません"
                                  "（UTF-8 や Unicode テキストとして保存されています）。\n"
                                  "表計算ソフトなどで開いた場合は、CSV（コードページ 932、シフトJIS）の形で"
                                  "保存し直してください。")
                       .arg(file);
        return false;
    case ForeignEncoding::Utf8:
    case ForeignEncoding::Utf16:
        *problem = QStringLiteral("ファイル %1 は %2で保存されています。"
                                  "コードページ 932（シフトJIS）で保存し直してください。")
                       .arg(file, found == ForeignEncoding::Utf8 ? QStringLiteral("UTF-8 ")
                                                                 : QStringLiteral("Unicode（UTF-16）"));
        return false;
    }
    return true;
}

// The whole file; false with the system's code when it cannot be read.
bool readWhole(const QString& path, QByteArray* bytes, int* code)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *code = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        *code = EISDIR;
        return false;
    }
    bytes->clear();
    if (st.st_size > 0)
        bytes->reserve(qsizetype(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *code = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes->append(buffer, n);
    }
    ::close(fd);
    // A file read whole is never null, however empty.
    if (bytes->isNull())
        *bytes = QByteArray("");
    return true;
}

// Reads and checks one file; false with *problem when it is refused.
// `bare` gets the first value the backup would have quoted that has none,
// *rows the rows the file holds.
bool checkFile(db::Database& database, TableData& t, QString* problem, BareValue* bare, qint64* rows)
{
    if (!QFileInfo::exists(t.file.path)) {
        *problem = QStringLiteral("ファイル %1 がありません。").arg(QDir::toNativeSeparators(t.file.path));
        return false;
    }
    if (int code = 0; !readWhole(t.file.path, &t.bytes, &code)) {
        t.bytes = QByteArray();
        *problem = QStringLiteral("ファイル %1 を読めません（%2）。")
                       .arg(QDir::toNativeSeparators(t.file.path), text::systemErrorText(code, text::FileUse::Reading));
        return false;
    }
    if (!inCodePage932(t, problem))
        return false;
    t.info = database.Layout(t.file.table);
    CsvRecords records(t.bytes);
    if (!matchHeader(t, records, problem) || !hasKeyFields(database, t, problem))
        return false;
    RowCheck check(database, t);
    const bool sound = check.take(records, problem, bare);
    *rows = check.rows();
    return sound;
}

// Reads the rows of a checked file into its table.
void insertRows(db::Database& database, const TableData& t)
{
    CsvRecords records(t.bytes);
    std::vector<CsvRecords::Field> header;
    CsvFault fault;
    records.next(header, &fault);
    QString problem;
    if (!eachRow(
            t, records, [&](const QVariantList& row, int) { database.Execute(t.insertSql, row); }, &problem))
        throw db::Error(problem);  // the file was checked: only a changed file gets here
}

// What is asked before a restore without the checks of a record it cannot
// read, or of files another program seems to have saved, or that lost rows
// since the backup wrote them.
QString keepGoingQuestion(const QStringList& unreadRecords, const QStringList& shorter, const QStringList& bare)
{
    QString text;
    if (!unreadRecords.isEmpty())
        text += QStringLiteral("次のバックアップの記録を読めません。\n\n%1\n\n"
                               "記録がないと、途中で止まったバックアップのファイルが混ざっていないか、"
                               "書き出したときより行が減っていないかを確かめずに読み込みます。\n\n")
                    .arg(unreadRecords.join(u'\n'));
    if (!shorter.isEmpty())
        text += QStringLiteral("次の表のファイルは、バックアップで書き出したときより行が少なくなっています"
                               "（表計算ソフトで開いて保存すると、シートに入りきらない行がなくなります）。\n\n%1\n\n")
                    .arg(shorter.join(u'\n'));
    if (!bare.isEmpty())
        text += QStringLiteral("次の表のファイルは、表計算ソフトなど別のプログラムで保存されたようです"
                               "（バックアップは文字と日付の値を必ず \" で囲んで書き出します）。\n"
                               "コードの先頭の 0 が消えたり、日付が書き換えられたりしていることがあります。\n\n%1\n\n")
                    .arg(bare.join(u'\n'));
    return text + QStringLiteral("このまま読み込みますか？\n「いいえ」を選ぶと、どの表も元のままです。");
}

}  // namespace

QString restoreClearSql(const QString& table) { return QStringLiteral("DELETE FROM %1").arg(table); }

RestoreResult RestoreTables(const QList<TableFile>& files, const KeepGoing& keepGoing)
{
    RestoreResult result;
    try {
        db::Database database;
        db::Recordset none;
        shell::OpenDataQuery(database, none, QString(), 0);
        std::vector<TableData> tables;
        QMap<QString, QList<TickedFile>> ticked;  // by folder
        for (const TableFile& f : files)
            ticked[QFileInfo(f.path).absolutePath()];
        // What a backup that was killed left there.
        for (auto it = ticked.cbegin(); it != ticked.cend(); ++it)
            workfile::removeLeftovers(it.key());
        QMap<QString, QList<BackupRun>> records;
        QStringList unreadRecords, bare, shorter;
        for (auto it = ticked.cbegin(); it != ticked.cend(); ++it) {
            QString why;
            records[it.key()] = readRecord(it.key(), &why);
            if (!why.isEmpty())
                unreadRecords << QStringLiteral("%1（%2）")
                                     .arg(QDir::toNativeSeparators(QDir(it.key()).filePath(kBackupRecordName)), why);
        }
        for (const TableFile& f : files) {
            TableData t;
            t.file = f;
            QString problem;
            BareValue first;
            qint64 rows = 0;
            const bool sound = checkFile(database, t, &problem, &first, &rows);
            const QString folder = QFileInfo(f.path).absolutePath();
            const TickedFile file{QFileInfo(f.path).fileName(), t.bytes,
                                  t.bytes.isNull() ? QByteArray() : fileSum(t.bytes)};
            ticked[folder].append(file);
            if (!sound) {
                result.refusals.append({f.fileName + QStringLiteral("の内容エラー"),
                                        QStringLiteral("%1\n\n%2").arg(problem, fixOrUntick())});
                continue;
            }
            // invariant B6 (docs/ARCHITECTURE.md)
            if (const qint64 wrote = rowsWritten(records[folder], file, rows); wrote >= 0)
                shorter << QStringLiteral(
                               "%1（%2）: ファイルの行は %3 行ですが、バックアップで書き出したのは %4 行です。")
                               .arg(labelOf(f.table), f.fileName, QLocale(QLocale::Japanese).toString(rows),
                                    QLocale(QLocale::Japanese).toString(wrote));
            if (first.line > 0)
                bare << QStringLiteral("%1（%2）の %3 行目、項目 %4 の値「%5」")
                            .arg(labelOf(f.table), f.fileName)
                            .arg(first.line)
                            .arg(first.field, first.value);
            tables.push_back(std::move(t));
        }
        // invariant B4 (docs/ARCHITECTURE.md)
        for (auto it = ticked.cbegin(); it != ticked.cend(); ++it)
            for (const MixedSet& set : mixedSets(records[it.key()], it.value()))
                result.refusals.append({QStringLiteral("バックアップの内容エラー"), mixedSetText(it.key(), set)});
        if (!result.refusals.isEmpty())
            return result;
        if (!unreadRecords.isEmpty() || !bare.isEmpty() || !shorter.isEmpty()) {
            result.question = keepGoingQuestion(unreadRecords, shorter, bare);
            // No: every table stays as it was.
            if (!keepGoing || !keepGoing(result.question))
                return result;
        }

        shell::ScopedTransaction tx;
        for (const TableData& t : tables) {
            database.Execute(restoreClearSql(t.file.table));
            insertRows(database, t);
        }
        tx.Commit();
        result.ok = true;
    } catch (const std::exception& e) {
        // The rows and the journal of the replaced ones go beside the database.
        result.error = shell::IsDiskFull(e)
                           ? shell::DiskFullText(QStringLiteral("リストア"),
                                                 QFileInfo(shell::DatabasePath()).absolutePath(), -1, nothingRestored())
                           : QStringLiteral("%1\n\n%2").arg(shell::ErrorText(e), nothingRestored());
    }
    return result;
}

}  // namespace maintenance
