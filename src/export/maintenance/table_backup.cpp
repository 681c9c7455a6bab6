// The backup run behind the table backup screen.
#include "export/maintenance/table_backup.h"

#include "export/maintenance/backup_record.h"
#include "export/maintenance/changed_values.h"
#include "export/maintenance/database_snapshot.h"
#include "export/maintenance/part_file.h"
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

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace maintenance {

namespace {

constexpr qsizetype kFlushBytes = 1 << 20;

// The record of a folder, written whole under a name of its own.
void writeRecord(const QString& folder, const QList<BackupRun>& runs)
{
    PartFile record(QDir(folder).filePath(kBackupRecordName));
    record.write(recordText(runs));
    record.finish();
    record.commit();
}

// The folders of the ticked files; refuses a file named as the record.
QStringList backupFolders(const QList<TableFile>& files)
{
    QStringList folders;
    for (const TableFile& f : files) {
        const QString folder = QFileInfo(f.path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
        if (QFileInfo(f.path).fileName().compare(kBackupRecordName, Qt::CaseInsensitive) == 0)
            throw text::FileError(
                f.path, text::FileError::Other,
                QStringLiteral("%1 はバックアップの記録に使う名前です。別のファイル名にしてください。")
                    .arg(kBackupRecordName));
    }
    return folders;
}

// A text another tool stored in code page 932's bytes: those bytes are
// what the file holds, and its restore reads them back as the text they
// spell. Null when the stored text is no such bytes.
QByteArray codePage932Bytes(const db::Recordset& rs, int index, const QVariant& v)
{
    if (db::typeOf(v) != QMetaType::QString)
        return QByteArray();
    const db::StoredValue stored = rs.stored(index);
    if (stored.kind() != db::StoredValue::Kind::Text || !cp932::isCodePage932Text(stored.bytes()))
        return QByteArray();
    return stored.bytes().toByteArray();
}

// A row in the clerk's words, by its key ("GYOSCD 3、YMD 2024/05/01、GYONO
// 1"): in half a million rows the one meant is found by it.
QString rowKeyText(const db::Recordset& rs, const QStringList& keyFields)
{
    QStringList key;
    for (const QString& field : keyFields) {
        const QVariant v = rs.value(field.trimmed());
        key << QStringLiteral("%1 %2").arg(field.trimmed(), v.isNull() ? QStringLiteral("(空)")
                                                            : db::typeOf(v) == QMetaType::QDate
                                                                ? v.toDate().toString(QStringLiteral("yyyy/MM/dd"))
                                                                : v.toString());
    }
    return key.join(QStringLiteral("、"));
}

QString fieldsUnreadText(const QString& table) { return QStringLiteral("%1 の項目を読み取れません。").arg(table); }

QString rowNotWrittenText(const QString& table, const QString& rowKey, qint64 line, const QString& why)
{
    return QStringLiteral("表 %1 の %2 の行（ファイルの %3 行目）を書き出せません。\n%4")
        .arg(table, rowKey)
        .arg(line)
        .arg(why);
}

// A table's file checked as the restore will read it, a block of records
// at a time on its way out: the first fault the restore would refuse the
// file for, "" while there is none.
class WrittenCheck {
public:
    WrittenCheck(db::Database& database, const TableFile& f, std::shared_ptr<const db::TableInfo> info)
        : database_(database)
    {
        t_.file = f;
        t_.info = std::move(info);
    }
    void take(const QByteArray& block)
    {
        if (!problem_.isEmpty())
            return;
        CsvRecords records(block, line_);
        if (!check_) {
            if (!matchHeader(t_, records, &problem_))
                return;
            check_.emplace(database_, t_);
        }
        check_->take(records, &problem_);
        line_ = records.nextLine();
    }
    const QString& problem() const { return problem_; }

private:
    db::Database& database_;
    TableData t_;
    std::optional<RowCheck> check_;  // from the header on
    QString problem_;
    int line_ = 1;
};

// A row's values in their columns' forms; each one written otherwise than
// stored goes into *changed.
void writeRow(CsvLine& csv, const db::Recordset& rs, const TableFile& f, const db::TableInfo& info,
              const std::vector<int>& bits, ChangedValues* changed, const std::function<QString()>& rowKey)
{
    for (int c = 0; c < int(info.columns.size()); ++c) {
        const db::TableColumn& column = info.columns[size_t(c)];
        const QVariant v = rs.value(c);
        if (column.kind == db::ColumnKind::Text) {
            if (const QByteArray bytes = codePage932Bytes(rs, c, v); !bytes.isNull()) {
                csv.storedBytes(column, bytes);
                continue;
            }
        }
        if (const ValueChange change = csv.value(column, v, bits[size_t(c)]); change.kind != ValueChange::None)
            changed->add(f.table, f.fileName, column.name, change, v, rowKey);
    }
}

// Writes one table of the snapshot into its work file, each block of
// records checked on its way as the restore will read it. Returns the first
// fault the restore would refuse the file for, "" when there is none.
QString writeTable(db::Database& database, const TableFile& f, PartFile& part, ChangedValues* changed)
{
    const std::shared_ptr<const db::TableInfo> info = database.Layout(f.table);
    WrittenCheck check(database, f, info);
    QByteArray out = csvHeader(*info);
    db::Recordset rs(database, backupReadSql(f.table, f.sortFields), db::ReadOnly);
    if (rs.FieldCount() != int(info->columns.size()))
        throw db::Error(fieldsUnreadText(f.table));
    const QStringList keyFields = f.sortFields.split(u',', Qt::SkipEmptyParts);
    const std::function<QString()> rowKey = [&] { return rowKeyText(rs, keyFields); };
    std::vector<int> bits;
    for (const db::TableColumn& column : info->columns)
        bits.push_back(wholeBits(f.table, column.name));
    qint64 row = 1;
    for (; !rs.Eof(); rs.MoveNext(), ++row) {
        CsvLine csv(out);
        try {
            writeRow(csv, rs, f, *info, bits, changed, rowKey);
        } catch (const db::Error& e) {
            throw db::Error(rowNotWrittenText(f.table, rowKey(), row + 1, e.text()));
        }
        csv.end();
        if (out.size() >= kFlushBytes) {
            check.take(out);
            part.write(out);
            out.clear();
        }
    }
    check.take(out);
    part.write(out);
    part.setRows(row - 1);
    part.finish();
    return check.problem();
}

// Asked before any earlier file is replaced: the values written otherwise
// than stored, and the tables the restore would refuse.
QString backupQuestion(const QString& changed, const QStringList& refused)
{
    QString text = changed;
    if (!refused.isEmpty())
        text += QStringLiteral("次の表は、このまま書き出すとリストアで読み込めません。\n\n%1\n\n")
                    .arg(refused.join(u'\n'));
    return text
           + QStringLiteral("%1書き出しますか？\n"
                            "「いいえ」を選ぶと、どのファイルも書き出さず、前に書き出したファイルを元のまま残します。")
                 .arg(refused.isEmpty() ? QStringLiteral("このように書き換えて") : QStringLiteral("このまま"));
}

// Why a backup file failed, in the user's words.
QString partReason(const text::FileError& e)
{
    const auto* p = dynamic_cast<const PartFailure*>(&e);
    return p ? text::systemErrorText(p->code()) : e.detail();
}

QString folderNames(const QStringList& folders)
{
    QStringList named;
    for (const QString& f : folders)
        named << QStringLiteral("フォルダ「%1」").arg(QDir::toNativeSeparators(f));
    return named.join(QStringLiteral("と"));
}

// Where a run stopped among its renames left its folders: the files it
// renamed, the later ones an earlier backup wrote (left as they were) and
// those it did not write at all, and the folders that hold two backups'
// files.
struct StoppedRun {
    QStringList replaced, earlier, unwritten, mixedFolders;
};

// A run stopped among its renames: where earlier files remain, the folder
// holds two backups' files, each group a moment of the data of its own; a
// table with no earlier file is simply not written.
QString amongRenamesText(const QString& what, const StoppedRun& run)
{
    QString text = what + QStringLiteral("\n\n");
    if (run.earlier.isEmpty()) {
        text += QStringLiteral("新しいバックアップで書き出したファイル: %1\n").arg(run.replaced.join(QStringLiteral("、")));
    } else {
        text += QStringLiteral("新しいバックアップに置き換えたファイル: %1\n"
                               "前のバックアップのままのファイル: %2\n")
                    .arg(run.replaced.join(QStringLiteral("、")), run.earlier.join(QStringLiteral("、")));
    }
    if (!run.unwritten.isEmpty())
        text += QStringLiteral("書き出せなかったファイル: %1\n").arg(run.unwritten.join(QStringLiteral("、")));
    text += u'\n';
    if (run.earlier.isEmpty())
        text += QStringLiteral("新しいバックアップで書き出したファイルは、一緒にリストアできます。\n");
    else if (run.mixedFolders.isEmpty())
        text += QStringLiteral("前のバックアップのままのファイルは、新しいバックアップと同じ内容です。"
                               "これらのファイルは、すべて一緒にリストアできます。\n");
    else
        text += QStringLiteral("%1には、二つのバックアップのファイルが混ざっています。"
                               "リストアでは、どちらか一方のファイルだけにチェックを付けて実行すると、"
                               "そのファイルの表を読み込めます（両方を一緒には読み込めません）。\n")
                    .arg(folderNames(run.mixedFolders));
    return text + QStringLiteral("原因を取り除いてから、もう一度バックアップしてください。");
}

QString nameNotSyncedText(const QString& target, const QString& reason)
{
    return QStringLiteral("ファイル「%1」は新しいバックアップに置き換えましたが、フォルダ「%2」の書き込みを"
                          "ディスクで確かめられませんでした（%3）。\n"
                          "停電などがあると、このファイルが前のバックアップのものに戻るおそれがあります。")
        .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(QFileInfo(target).absolutePath()), reason);
}

QString notReplacedText(const QString& target, const QString& reason)
{
    return QStringLiteral("ファイル「%1」を新しいバックアップに置き換えられませんでした（%2）。")
        .arg(QDir::toNativeSeparators(target), reason);
}

// The last write of a record failed: every file is whole and named, and the
// restore takes them together by their sums, the record saying they were
// not all renamed.
QString recordNotWrittenText(const QString& folder, bool unsynced, const QString& reason, const QStringList& names)
{
    const QString record = QDir::toNativeSeparators(QDir(folder).filePath(kBackupRecordName));
    const QString what
        = unsynced ? QStringLiteral("バックアップの記録「%1」の書き込みを、ディスクで確かめられませんでした（%2）。")
                         .arg(record, reason)
                   : QStringLiteral("バックアップの記録「%1」を書き込めませんでした（%2）。").arg(record, reason);
    return QStringLiteral("バックアップのファイルはすべて書き出しましたが、%1\n\n"
                          "新しいバックアップのファイル: %2\n\n"
                          "これらのファイルは、一緒にリストアできます。"
                          "原因を取り除いてからもう一度バックアップすると、記録も書き込まれます。")
        .arg(what, names.join(QStringLiteral("、")));
}

using Parts = std::vector<std::unique_ptr<PartFile>>;
using Records = QMap<QString, QList<BackupRun>>;

// The record of each folder takes the run, unfinished, with each file it
// is about to rename; the records as written.
Records recordRun(const Parts& parts)
{
    QMap<QString, BackupRun> runs;
    const QDateTime started = QDateTime::currentDateTimeUtc();
    for (const auto& part : parts) {
        BackupRun& run = runs[QFileInfo(part->target()).absolutePath()];
        run.started = started;
        run.files.append(part->written());
    }
    Records records;
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        records[it.key()] = withRun(readRecord(it.key()), it.value());
        writeRecord(it.key(), records[it.key()]);
    }
    return records;
}

// The run stopped at part `from`; `existed` says which targets an earlier
// backup wrote. A folder's files are judged as the restore judges them: by
// their bytes against the record's sums (an unchanged table's earlier file
// already holds the new backup's bytes).
StoppedRun stoppedAt(const Parts& parts, const QStringList& names, const std::vector<bool>& existed,
                     const Records& records, size_t from)
{
    StoppedRun run;
    run.replaced = names.mid(0, qsizetype(from));
    for (size_t j = from; j < parts.size(); ++j)
        (existed[j] ? run.earlier : run.unwritten) << names[qsizetype(j)];
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        QList<TickedFile> files;
        for (const auto& part : parts) {
            if (QFileInfo(part->target()).absolutePath() != it.key())
                continue;
            QFile f(part->target());
            files.append(
                {QFileInfo(part->target()).fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
        }
        if (!mixedSets(it.value(), files).isEmpty())
            run.mixedFolders << it.key();
    }
    return run;
}

// The record says which files a run writes before the first of them takes
// its name, and that it got to the end after the last. *renamed counts the
// files that took their names. A failure once one has raises
// text::FileError saying which files are the new backup's.
void renameAll(Parts& parts, const QStringList& names, int* renamed)
{
    // invariant B1 (docs/ARCHITECTURE.md)
    const Records records = recordRun(parts);
    // Which targets an earlier backup wrote: a stop among the renames
    // leaves those as they were, and the others not written at all.
    std::vector<bool> existed;
    for (const auto& part : parts)
        existed.push_back(QFileInfo::exists(part->target()));
    const auto stopped = [&](const text::FileError& e, size_t from, const QString& what) {
        return text::FileError(e.path(), e.reason(), e.systemText(),
                               amongRenamesText(what, stoppedAt(parts, names, existed, records, from)));
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        try {
            parts[i]->commit();
        } catch (const NameNotSynced& e) {
            ++*renamed;
            throw stopped(e, i + 1, nameNotSyncedText(parts[i]->target(), partReason(e)));
        } catch (const text::FileError& e) {
            if (*renamed == 0)
                throw;
            throw stopped(e, i, notReplacedText(parts[i]->target(), partReason(e)));
        }
        ++*renamed;
    }
    // invariant B2 (docs/ARCHITECTURE.md)
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        try {
            writeRecord(it.key(), withLastFinished(it.value()));
        } catch (const text::FileError& e) {
            throw text::FileError(e.path(), e.reason(), e.systemText(),
                                  recordNotWrittenText(it.key(), dynamic_cast<const NameNotSynced*>(&e) != nullptr,
                                                       partReason(e), names));
        }
    }
}

}  // namespace

QString backupReadSql(const QString& table, const QString& sortFields)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, sortFields);
}

BackupResult BackupTables(const QList<TableFile>& files, const KeepGoing& keepGoing)
{
    BackupResult result;
    std::vector<std::unique_ptr<PartFile>> parts;
    QString current;
    int renamed = 0;
    try {
        const QStringList folders = backupFolders(files);
        // What an earlier run that was killed left there.
        for (const QString& folder : folders)
            workfile::removeLeftovers(folder);
        QString source;
        {
            db::Database database;
            db::Recordset none;
            shell::OpenDataQuery(database, none, QString(), 0);
            source = database.Path();
        }
        QStringList refused;
        ChangedValues changed;
        {
            // One moment of the whole database: the files agree with each
            // other even while another computer saves.
            DatabaseSnapshot snapshot(source);
            db::Database database = db::Database::Open(snapshot.path());
            db::ReadSnapshot read(database);
            for (const TableFile& f : files) {
                current = f.fileName;
                parts.push_back(std::make_unique<PartFile>(f.path));
                const QString problem = writeTable(database, f, *parts.back(), &changed);
                if (!problem.isEmpty())
                    refused << QStringLiteral("%1（%2）の %3").arg(labelOf(f.table), f.fileName, problem);
            }
        }
        current.clear();
        if (const QString asked = changed.asked(); !asked.isEmpty() || !refused.isEmpty()) {
            result.question = backupQuestion(asked, refused);
            // No: the work files go, every earlier file stays.
            if (!keepGoing || !keepGoing(result.question))
                return result;
        }
        QStringList names;
        for (const TableFile& f : files)
            names << f.fileName;
        renameAll(parts, names, &renamed);
        result.ok = true;
        result.notice = changed.notice();
    } catch (const text::FileError& e) {
        result.error = e.text() + (renamed > 0 ? QString() : QStringLiteral("\n\nどのファイルも書き換えていません。"));
    } catch (const std::exception& e) {
        result.error = current.isEmpty()
                           ? shell::ErrorText(e)
                           : QStringLiteral("%1 を書き出せませんでした。\n%2\n\nどのファイルも書き換えていません。")
                                 .arg(current, shell::ErrorText(e));
    }
    return result;
}

}  // namespace maintenance
