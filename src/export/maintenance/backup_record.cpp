// The table backup's record of its runs, and the sets of files it tells
// apart.
#include "export/maintenance/backup_record.h"

#include "platform/text/cp932.h"

#include <QCryptographicHash>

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
        for (const WrittenFile& f : run.files)
            text += QStringLiteral("file %1 %2 %3\r\n").arg(f.size).arg(QString::fromLatin1(f.sum), f.name);
    }
    return cp932::encode(text);
}

QList<BackupRun> parseRecord(const QByteArray& bytes)
{
    QList<BackupRun> runs;
    const QString text = cp932::decode(bytes);
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("run "))) {
            const QStringList parts = line.split(u' ');
            if (parts.size() != 3 || (parts[1] != QLatin1String("finished") && parts[1] != QLatin1String("unfinished")))
                continue;
            runs.append({parts[1] == QLatin1String("finished"), QDateTime::fromString(parts[2], Qt::ISODate), {}});
        } else if (line.startsWith(QLatin1String("file ")) && !runs.isEmpty()) {
            // The name is the rest of the line: it may hold blanks.
            const qsizetype a = line.indexOf(u' ', 5), b = a < 0 ? -1 : line.indexOf(u' ', a + 1);
            bool ok = false;
            const qint64 size = a < 0 ? 0 : line.mid(5, a - 5).toLongLong(&ok);
            if (!ok || b < 0 || b + 1 >= line.size())
                continue;
            runs.last().files.append({line.mid(b + 1), size, line.mid(a + 1, b - a - 1).toLatin1()});
        }
    }
    return runs;
}

QList<BackupRun> withRun(const QList<BackupRun>& earlier, const BackupRun& run)
{
    QList<BackupRun> out;
    for (BackupRun old : earlier) {
        if (old.finished)
            continue;
        old.files.removeIf([&](const WrittenFile& f) {
            for (const WrittenFile& again : run.files)
                if (again.name == f.name)
                    return true;
            return false;
        });
        if (!old.files.isEmpty())
            out.append(old);
    }
    out.append(run);
    return out;
}

QList<MixedSet> mixedSets(const QList<BackupRun>& runs, const QList<TickedFile>& ticked)
{
    QList<MixedSet> out;
    for (const BackupRun& run : runs) {
        if (run.finished)
            continue;
        MixedSet set{run, {}, {}};
        for (const TickedFile& t : ticked)
            for (const WrittenFile& f : run.files) {
                if (f.name != t.name)
                    continue;
                const bool same = !t.bytes.isNull() && t.bytes.size() == f.size && fileSum(t.bytes) == f.sum;
                (same ? set.written : set.notWritten) << t.name;
            }
        if (!set.written.isEmpty() && !set.notWritten.isEmpty())
            out.append(set);
    }
    return out;
}

}  // namespace maintenance
