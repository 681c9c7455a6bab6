// The fixed list of tables, their labels and the record of a folder.
#include "export/maintenance/table_files.h"

#include "export/maintenance/table_backup.h"

#include <QDir>
#include <QFile>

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

QString labelOf(const QString& table)
{
    for (const BackupTable& t : kTables)
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(t.label);
    return table;
}

QList<BackupRun> readRecord(const QString& folder)
{
    QFile f(QDir(folder).filePath(kBackupRecordName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseRecord(f.readAll());
}

}  // namespace maintenance
