// The backup and restore runs behind the table backup screen.
#include "export/maintenance/table_backup.h"

#include "export/maintenance/backup_record.h"
#include "export/maintenance/table_csv.h"
#include "platform/db/db.h"
#include "platform/text/csv_writer.h"
#include "platform/text/workfile.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/shared.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace maintenance {

namespace {

constexpr BackupTable kTables[] = {
    {u"請求伝票", "SEIK_HYO", "SEIK_HYO.CSV", "GYOSCD,YMD,GYONO"},
    {u"入金伝票", "NYUK_HYO", "NYUK_HYO.CSV", "YMD,GYONO"},
    {u"支払内訳伝票", "SIHA_HYO", "SIHA_HYO.CSV", "YMD,GYOSCD"},
    {u"注文伝票", "CYUM_HYO", "CYUM_HYO.CSV", "KOJICD,GYONO"},
    {u"見積書", "MITU_HYO", "MITU_HYO.CSV", "KOJICD,MITUCD"},
    {u"工事担当比率表", "TANT_HYO", "TANT_HYO.CSV", "KOJICD,TANTOCD"},
    {u"工事営業比率表", "EIGY_HYO", "EIGY_HYO.CSV", "KOJICD,EIGYOCD"},
    {u"工事マスター", "KOJI_MST", "KOJI_MST.CSV", "KOJICD"},
    {u"業者マスター", "GYOS_MST", "GYOS_MST.CSV", "GYOSCD"},
    {u"社員マスター", "SYAI_MST", "SYAI_MST.CSV", "SYAICD"},
    {u"顧客マスター", "KKYA_MST", "KKYA_MST.CSV", "KKYACD"},
    {u"建築工種マスター", "BUME_MST", "BUME_MST.CSV", "BUCD"},
    {u"財務科目マスター", "ZAIM_MST", "ZAIM_MST.CSV", "ZAIMCD"},
    {u"見積科目マスター", "MITU_MST", "MITU_MST.CSV", "MITUCD"},
    {u"支払区分マスター", "SKUB_MST", "SKUB_MST.CSV", "SITAKB"},
    {u"経審データ", "KEIS_HYO", "KEIS_HYO.CSV", "KKYACD,KOJICD"},
    {u"工事場所マスター", "BASY_MST", "BASY_MST.CSV", "BASYOCD"},
    {u"請区分マスター", "UKKB_MST", "UKKB_MST.CSV", "UKEKB"},
    {u"技術資格マスター", "SIKA_MST", "SIKA_MST.CSV", "SIKAKUCD"},
    {u"経審区分マスター", "KKUB_MST", "KKUB_MST.CSV", "KEIKB"},
    {u"顧客分類マスター", "KBUN_MST", "KBUN_MST.CSV", "BUNCD"},
    {u"郵便番号マスター", "ZIP_MST", "ZIP_MST.CSV", "ZIPCODE"},
};

// The whole-number fields held in 16 bits (-32768 to 32767); every other
// INTEGER field of these tables holds 32. The database declares both
// INTEGER, so the width is the program's own.
constexpr struct {
    const char* table;
    const char* fields;
} kShortFields[] = {
    {"GYOS_MST", "GYOSCD,MITUCD,ZAIMCD,HOUHOU,SIHAKB,KAMOKU,UKENO,HARAIBI"},
    {"KKYA_MST", "SIMEBI,BUNCD"},
    {"KOJI_MST", "NENDO,BUCD,KEISKB,UKEKB"},
    {"BUME_MST", "BUCD"},
    {"ZAIM_MST", "ZAIMCD,DAICD,GCODE,KCODE,HCODE"},
    {"MITU_MST", "MITUCD,DAICD"},
    {"SKUB_MST", "SITAKB"},
    {"KBUN_MST", "BUNCD"},
    {"SIKA_MST", "HOUKB"},
    {"UKKB_MST", "UKEKB"},
    {"KKUB_MST", "KEIKB"},
    {"SEIK_HYO", "GYOSCD,HARAIBI,GYONO,ZAIMCD,MITUCD,YOSANCD,KAZEI"},
    {"SIHA_HYO", "GYOSCD,HARAIBI,HOUHOU"},
    {"MITU_HYO", "MITUCD"},
    {"CYUM_HYO", "GYONO,GYOSCD,MITUCD,TEGAWARI"},
    {"NYUK_HYO", "GYONO,NYUKB"},
    {"KEIS_HYO", "KNO,NENDO,BUCD,KEISKB,UKEKB"},
};

// The bits a whole-number field of the table holds.
int wholeBits(const QString& table, const QString& field)
{
    for (const auto& t : kShortFields)
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            for (const QString& f : QString::fromLatin1(t.fields).split(u','))
                if (field.compare(f, Qt::CaseInsensitive) == 0)
                    return 16;
    return 32;
}

QString wholeRangeText(int bits)
{
    return bits == 16 ? QStringLiteral("整数の項目（-32768 ～ 32767）に入らない値です。")
                      : QStringLiteral("長整数の項目（-2147483648 ～ 2147483647）に入らない値です。");
}

// A header of more names than this is refused.
constexpr int kMaxHeaderNames = 51;
constexpr qsizetype kFlushBytes = 1 << 20;

// The failure of a file the backup writes, told as every written file's
// is; the system's code kept for the boxes that word it themselves.
class PartFailure : public text::FileError {
public:
    PartFailure(const QString& path, int code)
        : FileError(path, reasonOf(qt_error_string(code)), qt_error_string(code)), code_(code)
    {}
    int code() const { return code_; }

private:
    int code_;
};

// A file that took its name in a folder whose new entry the disk did not
// confirm.
class NameNotSynced : public PartFailure {
public:
    using PartFailure::PartFailure;
};

[[noreturn]] void fileFailed(const QString& path)
{
    const int code = errno;
    throw PartFailure(path, code);
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A table file written under a name of its own beside its target
// (workfile), renamed over the target only when told. It keeps the size and
// checksum of what it wrote, for the backup's record.
class PartFile {
public:
    explicit PartFile(const QString& target) : target_(target)
    {
        const QFileInfo info(target);
        const QString folder = info.absolutePath();
        if (!QFileInfo(folder).isDir())
            throw text::FileError(target, text::FileError::FolderMissing, QString());
        if (info.isDir())
            throw text::FileError(target, text::FileError::Other, qt_error_string(EISDIR));
        struct stat st {};
        const mode_t mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 07777)
                                                                                    : newFileMode();
        fd_ = workfile::create(target, int(mode), &part_);
        if (fd_ < 0)
            fileFailed(target);
    }
    ~PartFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!part_.isEmpty())
            QFile::remove(part_);
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void write(const QByteArray& bytes)
    {
        sum_.addData(bytes);
        size_ += bytes.size();
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fileFailed(target_);
            p += n;
            left -= n;
        }
    }
    // On disk, closed, waiting for the rename.
    void finish()
    {
        const bool ok = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!ok || !closed)
            fileFailed(target_);
    }
    // The file takes its name, and the folder's new entry goes to disk: a
    // name the disk did not confirm may be gone after a power cut, and is
    // told as a failed sync is (NameNotSynced).
    void commit()
    {
        if (std::rename(QFile::encodeName(part_).constData(), QFile::encodeName(target_).constData()) != 0)
            fileFailed(target_);
        part_.clear();
        const int folder = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            const bool synced = ::fsync(folder) == 0;
            const int code = errno;
            ::close(folder);
            if (!synced)
                throw NameNotSynced(target_, code);
        }
    }
    const QString& target() const { return target_; }
    WrittenFile written() { return {QFileInfo(target_).fileName(), size_, sum_.result().toHex()}; }

private:
    QString target_;
    QString part_;
    int fd_ = -1;
    qint64 size_ = 0;
    QCryptographicHash sum_{QCryptographicHash::Sha1};
};

// The database as of one moment, copied into the temporary folder and read
// from there: another computer's save waits only while the pages are
// copied, not while the files are written.
class DatabaseSnapshot {
public:
    explicit DatabaseSnapshot(const QString& source)
    {
        const QString folder = QDir::tempPath();
        workfile::removeLeftovers(folder);
        const int fd = workfile::create(QDir(folder).filePath(QFileInfo(source).fileName()), 0600, &path_);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOSPC || error == EDQUOT)
                throw db::Error(tempFolderFull(source, qt_error_string(error)));
            fileFailed(QDir(folder).filePath(QFileInfo(source).fileName()));
        }
        ::close(fd);
        try {
            db::SnapshotCopy(source, path_);
        } catch (const db::Error& e) {
            remove();
            if (e.diskFull())
                throw db::Error(tempFolderFull(source, e.text()));
            throw;
        } catch (...) {
            remove();
            throw;
        }
    }
    ~DatabaseSnapshot() { remove(); }
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;
    const QString& path() const { return path_; }

private:
    // The copy needs as much room as the database takes: the box names the
    // folder and the size, since the backup folder itself may have room.
    static QString tempFolderFull(const QString& source, const QString& detail)
    {
        return QStringLiteral("一時フォルダ %1 の空きが足りないため、バックアップできませんでした。\n"
                              "バックアップは、データベースの写しを一時フォルダに作ってから書き出します。"
                              "一時フォルダのディスクに、データベースの大きさ（%2）の空きを作ってから、"
                              "もう一度実行してください。\n\n"
                              "どのファイルも書き換えていません。\n\n（詳細: %3）")
            .arg(QDir::toNativeSeparators(QDir::tempPath()),
                 QLocale(QLocale::Japanese)
                     .formattedDataSize(QFileInfo(source).size(), 1, QLocale::DataSizeTraditionalFormat),
                 detail);
    }
    void remove()
    {
        db::Workspace::Default().ReleaseFile(path_);
        QFile::remove(path_);
        QFile::remove(path_ + QStringLiteral("-journal"));
    }
    QString path_;
};

// The record of a folder, written whole under a name of its own.
void writeRecord(const QString& folder, const QList<BackupRun>& runs)
{
    PartFile record(QDir(folder).filePath(kBackupRecordName));
    record.write(recordText(runs));
    record.finish();
    record.commit();
}

QList<BackupRun> readRecord(const QString& folder)
{
    QFile f(QDir(folder).filePath(kBackupRecordName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseRecord(f.readAll());
}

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
                               : QStringLiteral("どちらと同じ内容でもあるファイル（どちらと一緒にでも読み込めます）: %1\n")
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

// A unique index of the table: the columns it keys, and whether texts
// compare without regard to case.
struct UniqueKey {
    QString name;
    std::vector<int> columns;
    std::vector<char> noCase;
};

std::vector<UniqueKey> uniqueKeys(db::Database& database, const db::TableInfo& table)
{
    std::vector<UniqueKey> keys;
    QStringList names;
    {
        db::Recordset rs(database, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1"),
                         db::ReadOnly, {table.name});
        for (; !rs.Eof(); rs.MoveNext())
            names << rs.value(u"name").toString();
    }
    for (const QString& name : names) {
        UniqueKey key;
        key.name = name;
        bool usable = true;
        db::Recordset rs(database,
                         QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
                         db::ReadOnly, {name});
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant field = rs.value(u"name");
            const int column = field.isNull() ? -1 : table.indexOf(field.toString());
            if (column < 0)
                usable = false;  // an expression: not compared here
            key.columns.push_back(column);
            key.noCase.push_back(rs.value(u"coll").toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive)
                                 == 0);
        }
        if (usable && !key.columns.empty())
            keys.push_back(std::move(key));
    }
    return keys;
}

// A key's value as the index compares it; false when a part is Null (never
// equal to anything, so never a duplicate).
bool keyText(const UniqueKey& key, const std::vector<int>& slotOf, const QVariantList& row, QString* out)
{
    out->clear();
    for (size_t i = 0; i < key.columns.size(); ++i) {
        const int slot = slotOf[size_t(key.columns[i])];
        if (slot < 0)
            return false;
        const QVariant& v = row[slot];
        switch (db::typeOf(v)) {
        case QMetaType::UnknownType: return false;
        case QMetaType::Int:
        case QMetaType::LongLong: *out += QStringLiteral("i%1").arg(v.toLongLong()); break;
        case QMetaType::Double: {
            const double x = v.toDouble();
            if (x == std::trunc(x) && std::fabs(x) < 9.0e15)
                *out += QStringLiteral("i%1").arg(qint64(x));
            else
                *out += QStringLiteral("d") + QString::number(x, 'g', 17);
            break;
        }
        case QMetaType::QDate: *out += QStringLiteral("t") + v.toDate().toString(Qt::ISODate); break;
        default: {
            QString s = v.toString();
            if (key.noCase[i])
                for (QChar& c : s)
                    if (c >= u'a' && c <= u'z')
                        c = QChar(c.unicode() - 32);
            *out += QStringLiteral("t") + s;
        }
        }
        *out += QChar(0x1F);
    }
    return true;
}

QString keyValues(const UniqueKey& key, const std::vector<int>& slotOf, const QVariantList& row)
{
    QStringList parts;
    for (int column : key.columns) {
        const QVariant& v = row[slotOf[size_t(column)]];
        parts << (db::typeOf(v) == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy/MM/dd")) : v.toString());
    }
    return parts.join(QStringLiteral(", "));
}

// One ticked file, read and matched to its table.
struct TableData {
    TableFile file;
    QByteArray bytes;
    std::shared_ptr<const db::TableInfo> info;
    std::vector<int> insertColumns;  // table columns the file fills, in header order
    std::vector<int> slotOfField;    // per header field: its place in a row, -1 skipped
    std::vector<int> slotOfColumn;   // per table column: its place in a row, -1 not in the file
    std::vector<int> bitsOfSlot;     // per slot: the bits of a whole-number field, 0 for any other
    int payDay = -1;                 // the slot of HARAIBI where 0 is stored as 99
    QString insertSql;
};

// Where the header's names go. False with *problem when the file has no
// header or too many names.
bool matchHeader(TableData& t, CsvRecords& records, QString* problem)
{
    std::vector<CsvRecords::Field> header;
    CsvFault fault;
    if (!records.next(header, &fault)) {
        *problem = fault.reason.isEmpty() ? QStringLiteral("ファイルが空です（1 行目の項目名がありません）。")
                                          : QStringLiteral("1 行目: %1").arg(fault.reason);
        return false;
    }
    if (int(header.size()) > kMaxHeaderNames) {
        *problem = QStringLiteral("1 行目の項目名が %1 個あります（%2 個までです）。")
                       .arg(header.size())
                       .arg(kMaxHeaderNames);
        return false;
    }
    const auto& columns = t.info->columns;
    t.slotOfColumn.assign(columns.size(), -1);
    for (const CsvRecords::Field& f : header) {
        QString name = shownValue(f);
        name.remove(u'"');
        // Names compare without regard to case, as the database's do.
        const int column = t.info->indexOf(name);
        if (column < 0) {
            t.slotOfField.push_back(-1);
            continue;
        }
        if (t.slotOfColumn[size_t(column)] < 0) {
            t.slotOfColumn[size_t(column)] = int(t.insertColumns.size());
            t.insertColumns.push_back(column);
        }
        t.slotOfField.push_back(t.slotOfColumn[size_t(column)]);
    }
    // Read as it stands, such a file would refill the table with rows of
    // nothing but defaults.
    if (t.insertColumns.empty()) {
        *problem = QStringLiteral("ファイル %2 の 1 行目の項目名に、表 %1 の項目が一つもありません。")
                       .arg(t.file.table, QDir::toNativeSeparators(t.file.path));
        return false;
    }
    const QString table = t.file.table.toUpper();
    if (table == QLatin1String("SEIK_HYO") || table == QLatin1String("SIHA_HYO")) {
        const int c = t.info->indexOf(u"HARAIBI");
        if (c >= 0)
            t.payDay = t.slotOfColumn[size_t(c)];
    }
    QStringList names, marks;
    t.bitsOfSlot.clear();
    for (int c : t.insertColumns) {
        names << columns[size_t(c)].name;
        marks << QStringLiteral("?");
        t.bitsOfSlot.push_back(columns[size_t(c)].kind == db::ColumnKind::Integer
                                   ? wholeBits(t.file.table, columns[size_t(c)].name)
                                   : 0);
    }
    t.insertSql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.file.table, names.join(u','), marks.join(u','));
    return true;
}

QString fieldFault(int line, const QString& field, const QString& value, const QString& reason)
{
    return QStringLiteral("%1 行目、項目 %2 の値「%3」: %4").arg(line).arg(field, value, reason);
}

// The first value of a text of a given length or a date that stands
// without quotes: the backup quotes every one, another program (a
// spreadsheet's save) does not.
struct BareValue {
    int line = 0;  // 0: none
    QString field;
    QString value;
};

bool quotedWhenWritten(const db::TableColumn& column)
{
    return column.kind == db::ColumnKind::Date || (column.kind == db::ColumnKind::Text && column.maxBytes >= 0);
}

// Reads every record left in `records` (the header read before) into a row
// of values (one per insert column) and hands it on. False with *problem at
// the first fault. `bare`, when given, gets the first value the backup
// would have quoted that stands without quotes.
bool eachRow(const TableData& t, CsvRecords& records, const std::function<void(const QVariantList&, int)>& take,
             QString* problem, BareValue* bare = nullptr)
{
    std::vector<CsvRecords::Field> fields;
    CsvFault fault;
    QVariantList row;
    const auto& columns = t.info->columns;
    while (records.next(fields, &fault)) {
        const int line = records.line();
        if (fields.size() != t.slotOfField.size()) {
            *problem = QStringLiteral("%1 行目: 値が %2 個あります（1 行目の項目名は %3 個です）。")
                           .arg(line)
                           .arg(fields.size())
                           .arg(t.slotOfField.size());
            return false;
        }
        // Every slot is some field's of the header, and so of every record.
        row.resize(qsizetype(t.insertColumns.size()));
        for (size_t i = 0; i < fields.size(); ++i) {
            const int slot = t.slotOfField[i];
            if (slot < 0)
                continue;
            const db::TableColumn& column = columns[size_t(t.insertColumns[size_t(slot)])];
            QString reason;
            QVariant v;
            if (!readValue(column, fields[i], &v, &reason)) {
                *problem = fieldFault(line, column.name, shownValue(fields[i]), reason);
                return false;
            }
            // The width the program holds the field in: a wider value would
            // be stored as it stands and read back as another.
            if (const int bits = t.bitsOfSlot[size_t(slot)]; bits > 0) {
                const qint64 n = v.toLongLong();
                const qint64 top = bits == 16 ? 32767 : 2147483647;
                if (n > top || n < -top - 1) {
                    *problem = fieldFault(line, column.name, shownValue(fields[i]), wholeRangeText(bits));
                    return false;
                }
            }
            if (bare && bare->line == 0 && !fields[i].quoted && quotedWhenWritten(column))
                *bare = {line, column.name, shownValue(fields[i])};
            if (slot == t.payDay && db::typeOf(v) == QMetaType::Int)
                v = shell::codes::PayDayKey(*static_cast<const int*>(v.constData()));
            try {
                db::checkStorable(*t.info, t.insertColumns[size_t(slot)], v);
            } catch (const db::Error& e) {
                QString why = e.text();
                const QString prefix = QStringLiteral("%1.%2: ").arg(t.info->name, column.name);
                if (why.startsWith(prefix))
                    why = why.mid(prefix.size());
                *problem = fieldFault(line, column.name, shownValue(fields[i]), why);
                return false;
            }
            row[slot] = std::move(v);
        }
        take(row, line);
    }
    if (!fault.reason.isEmpty()) {
        *problem
            = fault.field >= 0
                  ? QStringLiteral("%1 行目、%2 番目の値: %3").arg(fault.line).arg(fault.field + 1).arg(fault.reason)
                  : QStringLiteral("%1 行目: %2").arg(fault.line).arg(fault.reason);
        return false;
    }
    return true;
}

// The restore's check of a file's rows, fed in order: every value as its
// column takes it, and the keys that may not repeat. The backup feeds it
// the records it writes, so that a set its restore would refuse is told
// before the earlier files are replaced.
class RowCheck {
public:
    RowCheck(db::Database& database, const TableData& t) : t_(t)
    {
        for (UniqueKey& k : uniqueKeys(database, *t.info))
            seen_.push_back({std::move(k), {}});
    }
    // The records left in `records`; false with *problem at the first fault.
    bool take(CsvRecords& records, QString* problem, BareValue* bare = nullptr)
    {
        const bool read = eachRow(
            t_, records,
            [&](const QVariantList& row, int line) {
                if (duplicate_.isEmpty())
                    remember(row, line);
            },
            problem, bare);
        if (!read)
            return false;
        if (!duplicate_.isEmpty()) {
            *problem = duplicate_;
            return false;
        }
        return true;
    }

private:
    struct Seen {
        UniqueKey key;
        QHash<QString, int> lines;
    };
    void remember(const QVariantList& row, int line)
    {
        for (Seen& s : seen_) {
            if (!keyText(s.key, t_.slotOfColumn, row, &key_))
                continue;
            const auto it = s.lines.constFind(key_);
            if (it == s.lines.cend()) {
                s.lines.insert(key_, line);
                continue;
            }
            QStringList names;
            for (int c : s.key.columns)
                names << t_.info->columns[size_t(c)].name;
            duplicate_ = QStringLiteral("%1 行目と %2 行目: 重ねて登録できない項目 (%3) の値が同じです: %4")
                             .arg(it.value())
                             .arg(line)
                             .arg(names.join(QStringLiteral(", ")), keyValues(s.key, t_.slotOfColumn, row));
            return;
        }
    }
    const TableData& t_;
    std::vector<Seen> seen_;
    QString key_, duplicate_;
};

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
    switch (foreignEncoding(t.bytes)) {
    case ForeignEncoding::None: return true;
    case ForeignEncoding::ByteOrderMark:
        *problem = QStringLiteral("ファイル %1 は、先頭にバイト順マーク（BOM）が付いていて、"
                                  "バックアップが書き出すコードページ 932（シフトJIS）のファイルではありません"
                                  "（UTF-8 や Unicode テキストとして保存されています）。\n"
                                  "表計算ソフトなどで開いた場合は、CSV（コードページ 932、シフトJIS）の形で"
                                  "保存し直してください。")
                       .arg(file);
        return false;
    case ForeignEncoding::Utf8:
        *problem = QStringLiteral("ファイル %1 は UTF-8 で保存されています。"
                                  "コードページ 932（シフトJIS）で保存し直してください。")
                       .arg(file);
        return false;
    }
    return true;
}

// Reads and checks one file; false with *problem when it is refused.
// `bare` gets the first value the backup would have quoted that has none.
bool checkFile(db::Database& database, TableData& t, QString* problem, BareValue* bare)
{
    QFile file(t.file.path);
    if (!file.exists()) {
        *problem = QStringLiteral("ファイル %1 がありません。").arg(QDir::toNativeSeparators(t.file.path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("ファイル %1 を読めません: %2")
                       .arg(QDir::toNativeSeparators(t.file.path), file.errorString());
        return false;
    }
    t.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *problem = QStringLiteral("ファイル %1 を読めません: %2")
                       .arg(QDir::toNativeSeparators(t.file.path), file.errorString());
        return false;
    }
    if (!inCodePage932(t, problem))
        return false;
    t.info = database.Layout(t.file.table);
    CsvRecords records(t.bytes);
    if (!matchHeader(t, records, problem) || !hasKeyFields(database, t, problem))
        return false;
    return RowCheck(database, t).take(records, problem, bare);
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

QString labelOf(const QString& table)
{
    for (const BackupTable& t : kTables)
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(t.label);
    return table;
}

// Writes one table of the snapshot into its work file, each block of
// records checked on its way as the restore will read it. Returns the first
// fault the restore would refuse the file for, "" when there is none.
QString writeTable(db::Database& database, const TableFile& f, PartFile& part)
{
    TableData t;
    t.file = f;
    t.info = database.Layout(f.table);
    QByteArray out = csvHeader(*t.info);
    std::optional<RowCheck> check;
    QString problem;
    int line = 1;
    const auto checkOut = [&] {
        if (!problem.isEmpty())
            return;
        CsvRecords records(out, line);
        if (!check) {
            if (!matchHeader(t, records, &problem))
                return;
            check.emplace(database, t);
        }
        check->take(records, &problem);
        line = records.nextLine();
    };
    db::Recordset rs(database, backupReadSql(f.table, f.sortFields), db::ReadOnly);
    if (rs.FieldCount() != int(t.info->columns.size()))
        throw db::Error(QStringLiteral("%1 の項目を読み取れません。").arg(f.table));
    const QStringList keyFields = f.sortFields.split(u',', Qt::SkipEmptyParts);
    for (qint64 row = 1; !rs.Eof(); rs.MoveNext(), ++row) {
        CsvLine csv(out);
        try {
            for (const db::TableColumn& column : t.info->columns)
                csv.value(column, rs.value(column.name));
        } catch (const db::Error& e) {
            // In half a million rows the one at fault is found by its key.
            QStringList key;
            for (const QString& field : keyFields) {
                const QVariant v = rs.value(field.trimmed());
                key << QStringLiteral("%1 %2").arg(field.trimmed(),
                                                   v.isNull()                               ? QStringLiteral("(空)")
                                                   : db::typeOf(v) == QMetaType::QDate ? v.toDate().toString(
                                                                                             QStringLiteral("yyyy/MM/dd"))
                                                                                       : v.toString());
            }
            throw db::Error(QStringLiteral("表 %1 の %2 の行（ファイルの %3 行目）を書き出せません。\n%4")
                                .arg(f.table, key.join(QStringLiteral("、")))
                                .arg(row + 1)
                                .arg(e.text()));
        }
        csv.end();
        if (out.size() >= kFlushBytes) {
            checkOut();
            part.write(out);
            out.clear();
        }
    }
    checkOut();
    part.write(out);
    part.finish();
    return problem;
}

// Asked before a restore of files another program seems to have saved.
QString otherProgramQuestion(const QStringList& bare)
{
    return QStringLiteral("次の表のファイルは、表計算ソフトなど別のプログラムで保存されたようです"
                          "（バックアップは文字と日付の値を必ず \" で囲んで書き出します）。\n"
                          "コードの先頭の 0 が消えたり、日付が書き換えられたりしていることがあります。\n\n%1\n\n"
                          "このまま読み込みますか？\n"
                          "「いいえ」を選ぶと、どの表も元のままです。")
        .arg(bare.join(u'\n'));
}

QString refusedQuestion(const QStringList& refused)
{
    return QStringLiteral("次の表は、このまま書き出すとリストアで読み込めません。\n\n%1\n\n"
                          "このまま書き出しますか？\n"
                          "「いいえ」を選ぶと、前に書き出したファイルを元のまま残します。")
        .arg(refused.join(u'\n'));
}

// Why a backup file failed, in the user's words.
QString partReason(const text::FileError& e)
{
    const auto* p = dynamic_cast<const PartFailure*>(&e);
    return p ? text::systemErrorText(p->code()) : e.systemText();
}

QString folderNames(const QStringList& folders)
{
    QStringList named;
    for (const QString& f : folders)
        named << QStringLiteral("フォルダ「%1」").arg(QDir::toNativeSeparators(f));
    return named.join(QStringLiteral("と"));
}

// A run stopped among its renames: the folder holds two backups' files,
// each group a moment of the data of its own.
QString amongRenamesText(const QString& what, const QStringList& replaced, const QStringList& earlier,
                         const QStringList& folders)
{
    return QStringLiteral("%1\n\n"
                          "新しいバックアップに置き換えたファイル: %2\n"
                          "前のバックアップのままのファイル: %3\n\n"
                          "%4には、二つのバックアップのファイルが混ざっています。"
                          "リストアでは、どちらか一方のファイルだけにチェックを付けて実行すると、"
                          "そのファイルの表を読み込めます（両方を一緒には読み込めません）。\n"
                          "原因を取り除いてから、もう一度バックアップしてください。")
        .arg(what, replaced.join(QStringLiteral("、")), earlier.join(QStringLiteral("、")), folderNames(folders));
}

// The record says which files a run writes before the first of them takes
// its name, and that it got to the end after the last. *renamed counts the
// files that took their names. A failure once one has raises
// text::FileError saying which files are the new backup's.
void renameAll(std::vector<std::unique_ptr<PartFile>>& parts, const QStringList& names, int* renamed)
{
    QMap<QString, QList<BackupRun>> records;
    QMap<QString, BackupRun> runs;
    const QDateTime started = QDateTime::currentDateTimeUtc();
    for (auto& part : parts) {
        BackupRun& run = runs[QFileInfo(part->target()).absolutePath()];
        run.started = started;
        run.files.append(part->written());
    }
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        records[it.key()] = withRun(readRecord(it.key()), it.value());
        writeRecord(it.key(), records[it.key()]);
    }
    const QStringList folders = records.keys();
    for (size_t i = 0; i < parts.size(); ++i) {
        try {
            parts[i]->commit();
        } catch (const NameNotSynced& e) {
            ++*renamed;
            const QString what
                = QStringLiteral("ファイル「%1」は新しいバックアップに置き換えましたが、フォルダ「%2」の書き込みを"
                                 "ディスクで確かめられませんでした（%3）。\n"
                                 "停電などがあると、このファイルが前のバックアップのものに戻るおそれがあります。")
                      .arg(QDir::toNativeSeparators(parts[i]->target()),
                           QDir::toNativeSeparators(QFileInfo(parts[i]->target()).absolutePath()), partReason(e));
            throw text::FileError(e.path(), e.reason(), e.systemText(),
                                  amongRenamesText(what, names.mid(0, qsizetype(i) + 1), names.mid(qsizetype(i) + 1),
                                                   folders));
        } catch (const text::FileError& e) {
            if (*renamed == 0)
                throw;
            const QString what = QStringLiteral("ファイル「%1」を新しいバックアップに置き換えられませんでした（%2）。")
                                     .arg(QDir::toNativeSeparators(parts[i]->target()), partReason(e));
            throw text::FileError(
                e.path(), e.reason(), e.systemText(),
                amongRenamesText(what, names.mid(0, qsizetype(i)), names.mid(qsizetype(i)), folders));
        }
        ++*renamed;
    }
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        try {
            writeRecord(it.key(), withLastFinished(it.value()));
        } catch (const text::FileError& e) {
            // Every file is whole and named: the restore takes them together
            // by their sums, the record saying they were not all renamed.
            const QString record = QDir::toNativeSeparators(QDir(it.key()).filePath(kBackupRecordName));
            const QString what
                = dynamic_cast<const NameNotSynced*>(&e)
                      ? QStringLiteral("バックアップの記録「%1」の書き込みを、ディスクで確かめられませんでした（%2）。")
                            .arg(record, partReason(e))
                      : QStringLiteral("バックアップの記録「%1」を書き込めませんでした（%2）。").arg(record, partReason(e));
            throw text::FileError(
                e.path(), e.reason(), e.systemText(),
                QStringLiteral("バックアップのファイルはすべて書き出しましたが、%1\n\n"
                               "新しいバックアップのファイル: %2\n\n"
                               "これらのファイルは、一緒にリストアできます。"
                               "原因を取り除いてからもう一度バックアップすると、記録も書き込まれます。")
                    .arg(what, names.join(QStringLiteral("、"))));
        }
    }
}

}  // namespace

std::span<const BackupTable> backupTables() { return kTables; }

QStringList programTables()
{
    QStringList names;
    for (const BackupTable& t : kTables)
        names << QString::fromLatin1(t.table);
    names << QStringLiteral("CONS_MST");
    return names;
}

QString backupReadSql(const QString& table, const QString& sortFields)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, sortFields);
}

QString restoreClearSql(const QString& table) { return QStringLiteral("DELETE FROM %1").arg(table); }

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
        {
            // One moment of the whole database: the files agree with each
            // other even while another computer saves.
            DatabaseSnapshot snapshot(source);
            db::Database database = db::Database::Open(snapshot.path());
            db::ReadSnapshot read(database);
            for (const TableFile& f : files) {
                current = f.fileName;
                parts.push_back(std::make_unique<PartFile>(f.path));
                const QString problem = writeTable(database, f, *parts.back());
                if (!problem.isEmpty())
                    refused << QStringLiteral("%1（%2）の %3").arg(labelOf(f.table), f.fileName, problem);
            }
        }
        current.clear();
        if (!refused.isEmpty()) {
            result.question = refusedQuestion(refused);
            // No: the work files go, every earlier file stays.
            if (!keepGoing || !keepGoing(result.question))
                return result;
        }
        QStringList names;
        for (const TableFile& f : files)
            names << f.fileName;
        renameAll(parts, names, &renamed);
        result.ok = true;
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
        QStringList bare;
        for (const TableFile& f : files) {
            TableData t;
            t.file = f;
            QString problem;
            BareValue first;
            const bool sound = checkFile(database, t, &problem, &first);
            ticked[QFileInfo(f.path).absolutePath()].append({QFileInfo(f.path).fileName(), t.bytes});
            if (!sound) {
                result.refusals.append({f.fileName + QStringLiteral("の内容エラー"),
                                        QStringLiteral("%1\n\n%2").arg(problem, fixOrUntick())});
                continue;
            }
            if (first.line > 0)
                bare << QStringLiteral("%1（%2）の %3 行目、項目 %4 の値「%5」")
                            .arg(labelOf(f.table), f.fileName)
                            .arg(first.line)
                            .arg(first.field, first.value);
            tables.push_back(std::move(t));
        }
        for (auto it = ticked.cbegin(); it != ticked.cend(); ++it)
            for (const MixedSet& set : mixedSets(readRecord(it.key()), it.value()))
                result.refusals.append({QStringLiteral("バックアップの内容エラー"), mixedSetText(it.key(), set)});
        if (!result.refusals.isEmpty())
            return result;
        if (!bare.isEmpty()) {
            result.question = otherProgramQuestion(bare);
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
