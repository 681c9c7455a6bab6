// The table backup's record of its runs, and the sets of files it tells
// apart.
#include "export/maintenance/backup_record.h"

#include "platform/text/cp932.h"

#include <QCryptographicHash>

#include <algorithm>

namespace maintenance {

const QString kBackupRecordName = QStringLiteral("TAKUCHO_BACKUP.TXT");

QByteArray fileSum(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray recordText(const QList<BackupRun>& runs)
{
    QString text;
    for (const BackupRun& run : runs) {
        text += QStringLiteral("run %1 %2\r\n")
                    .arg(run.finished ? QStringLiteral("finished") : QStringLiteral("unfinished"),
                         run.started.toString(Qt::ISODate));
        for (const WrittenFile& f : run.files) {
            text += QStringLiteral("file %1 %2 %3\r\n").arg(f.size).arg(QString::fromLatin1(f.sum), f.name);
            if (f.rows >= 0)
                text += QStringLiteral("rows %1\r\n").arg(f.rows);
        }
    }
    return cp932::encode(text);
}

QList<BackupRun> parseRecord(const QByteArray& bytes, bool* whole)
{
    QList<BackupRun> runs;
    // Saved again by an editor: any line end, UTF-8 or UTF-16 with its mark.
    QList<int> badLines;
    const QStringList lines = cp932::decodeFileLines(bytes, &badLines);
    bool read = badLines.isEmpty();
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("run "))) {
            const QStringList parts = line.split(u' ');
            const QDateTime started = parts.size() == 3 ? QDateTime::fromString(parts[2], Qt::ISODate) : QDateTime();
            if (!started.isValid()
                || (parts[1] != QLatin1String("finished") && parts[1] != QLatin1String("unfinished"))) {
                read = false;
                continue;
            }
            runs.append({parts[1] == QLatin1String("finished"), started, {}});
        } else if (line.startsWith(QLatin1String("file ")) && !runs.isEmpty()) {
            // The name is the rest of the line: it may hold blanks.
            const qsizetype a = line.indexOf(u' ', 5), b = a < 0 ? -1 : line.indexOf(u' ', a + 1);
            bool ok = false;
            const qint64 size = a < 0 ? 0 : line.mid(5, a - 5).toLongLong(&ok);
            if (!ok || b < 0 || b + 1 >= line.size()) {
                read = false;
                continue;
            }
            runs.last().files.append({line.mid(b + 1), size, line.mid(a + 1, b - a - 1).toLatin1()});
        } else if (line.startsWith(QLatin1String("rows ")) && !runs.isEmpty() && !runs.last().files.isEmpty()) {
            bool ok = false;
            const qint64 rows = line.mid(5).toLongLong(&ok);
            if (ok && rows >= 0)
                runs.last().files.last().rows = rows;
            else
                read = false;
        } else {
            read = false;
        }
    }
    if (whole)
        *whole = read && !runs.isEmpty();
    return runs;
}

// invariant B1 (docs/ARCHITECTURE.md)
QList<BackupRun> withRun(const QList<BackupRun>& earlier, const BackupRun& run)
{
    QList<BackupRun> out = earlier;
    out.append(run);
    return out;
}

// invariants B2 and B3 (docs/ARCHITECTURE.md)
QList<BackupRun> withLastFinished(const QList<BackupRun>& runs)
{
    if (runs.isEmpty())
        return runs;
    BackupRun last = runs.last();
    last.finished = true;
    QList<BackupRun> out;
    for (qsizetype i = 0; i + 1 < runs.size(); ++i) {
        BackupRun earlier = runs[i];
        earlier.files.removeIf([&](const WrittenFile& f) {
            for (const WrittenFile& again : last.files)
                if (again.name == f.name)
                    return true;
            return false;
        });
        if (!earlier.files.isEmpty())
            out.append(earlier);
    }
    out.append(last);
    return out;
}

// invariants B3, B4 and B5 (docs/ARCHITECTURE.md)
QList<MixedSet> mixedSets(const QList<BackupRun>& runs, const QList<TickedFile>& ticked)
{
    // Each ticked file's sum once: a table's file may be large.
    QList<QByteArray> sums;
    for (const TickedFile& t : ticked)
        sums << (t.bytes.isNull() ? QByteArray() : !t.sum.isEmpty() ? t.sum : fileSum(t.bytes));
    const auto entry = [&](const BackupRun& run, qsizetype i) -> const WrittenFile* {
        for (const WrittenFile& f : run.files)
            if (f.name == ticked[i].name)
                return &f;
        return nullptr;
    };
    const auto holds = [&](const BackupRun& run, qsizetype i) {
        const WrittenFile* f = entry(run, i);
        return f && !ticked[i].bytes.isNull() && ticked[i].bytes.size() == f->size && sums[i] == f->sum;
    };
    // A stopped run whose every ticked file holds its bytes is one moment
    // whole: it renamed them all, or its files are the same bytes as
    // before (an unchanged table's).
    std::vector<char> whole(size_t(runs.size()), 0);
    for (qsizetype r = 0; r < runs.size(); ++r) {
        if (runs[r].finished)
            continue;
        bool all = true;
        for (qsizetype i = 0; i < ticked.size() && all; ++i)
            all = !entry(runs[r], i) || holds(runs[r], i);
        whole[size_t(r)] = all;
    }
    // A file belongs to a moment the set may hold when its bytes are a
    // finished run's or a whole stopped run's; one that only a stopped run
    // not whole in the set wrote is that run's (the latest such), and the
    // set mixes it with files the run did not get to.
    std::vector<char> sound(size_t(ticked.size()), 1);
    std::vector<qsizetype> blamed(size_t(ticked.size()), -1);
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        bool explained = false;
        for (qsizetype r = 0; r < runs.size(); ++r) {
            if (!holds(runs[r], i))
                continue;
            if (runs[r].finished || whole[size_t(r)])
                explained = true;
            else
                blamed[size_t(i)] = r;
        }
        if (explained)
            blamed[size_t(i)] = -1;
        sound[size_t(i)] = explained;
    }
    QList<MixedSet> out;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        if (std::find(blamed.cbegin(), blamed.cend(), r) == blamed.cend())
            continue;
        MixedSet set{runs[r], {}, {}, {}};
        for (qsizetype i = 0; i < ticked.size(); ++i) {
            if (!entry(runs[r], i))
                continue;
            if (!holds(runs[r], i))
                set.notWritten << ticked[i].name;
            else
                (sound[size_t(i)] ? set.either : set.written) << ticked[i].name;
        }
        out.append(set);
    }
    return out;
}

// invariant B6 (docs/ARCHITECTURE.md)
qint64 rowsWritten(const QList<BackupRun>& runs, const TickedFile& file, qint64 rowsNow)
{
    if (file.bytes.isNull())
        return -1;
    const QByteArray sum = file.sum.isEmpty() ? fileSum(file.bytes) : file.sum;
    const WrittenFile* latest = nullptr;
    for (const BackupRun& run : runs)
        for (const WrittenFile& f : run.files) {
            if (f.name != file.name)
                continue;
            if (f.size == file.bytes.size() && f.sum == sum)
                return -1;
            latest = &f;
        }
    return latest && latest->rows > rowsNow ? latest->rows : -1;
}

}  // namespace maintenance
