// The fixed list of tables, their labels and the record of a folder.
#include "export/maintenance/table_files.h"

#include "export/maintenance/table_backup.h"
#include "platform/text/csv_writer.h"

#include <QDir>
#include <QFile>

namespace maintenance {

namespace {

// One row per table: its label, its name, its file's name and a comma-separated list of field
// names. The label is UTF-16 and the rest are plain char strings; programTables() reads the table
// name as Latin-1, so it has to stay within that set. labelOf() stops at the first row whose table
// name matches, so a second row for the same table would never give its label.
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

// The fields' captions, as the screens show them: a table's own first,
// then those of a field of the same name and meaning in several tables,
// captioned once.
constexpr struct {
    const char* table;
    const char* field;
    const char16_t* caption;
} kOwnCaptions[] = {
    {"GYOS_MST", "GYOSCD", u"業者№"},
    {"GYOS_MST", "SIHAKB", u"支払明細書"},
    {"GYOS_MST", "KAMOKU", u"預金種目"},
    {"GYOS_MST", "UKENO", u"備考"},
    {"GYOS_MST", "HARAIBI", u"支払日"},
    {"SYAI_MST", "KKIN", u"購入価格"},
    {"KKYA_MST", "SIMEBI", u"締日"},
    {"KOJI_MST", "KANKOJICD", u"完成工事№"},
    {"KOJI_MST", "MENSEKI", u"面積"},
    {"KOJI_MST", "KINGAKU", u"契約金額"},
    {"KOJI_MST", "ZIKKOKIN", u"実行予算"},
    {"BUME_MST", "BUCD", u"工種№"},
    {"BUME_MST", "SYUCD", u"国工種№"},
    {"ZAIM_MST", "ZAIMCD", u"科目№"},
    {"ZAIM_MST", "GCODE", u"作表№"},
    {"ZAIM_MST", "KCODE", u"会計ソフトの科目コード"},
    {"ZAIM_MST", "HCODE", u"会計ソフトの税区分"},
    {"MITU_MST", "MITUCD", u"見積科目№"},
    {"SKUB_MST", "SITAKB", u"支払区分"},
    {"KBUN_MST", "BUNCD", u"顧客分類№"},
    {"BASY_MST", "BASYOCD", u"工事場所№"},
    {"SIKA_MST", "SIKAKUCD", u"技術資格№"},
    {"SIKA_MST", "HOUKB", u"法区分"},
    {"UKKB_MST", "UKEKB", u"請区分"},
    {"KKUB_MST", "KEIKB", u"経審区分"},
    {"SEIK_HYO", "KINGAKU", u"金額"},
    {"SIHA_HYO", "TATEKAE", u"立替金"},
    {"MITU_HYO", "KINGAKU", u"見積金額"},
    {"MITU_HYO", "SYUUSEI", u"値引対応額"},
    {"CYUM_HYO", "KINGAKU", u"注文金額"},
    {"NYUK_HYO", "KINGAKU", u"入金額"},
    {"KEIS_HYO", "KNO", u"証明№"},
    {"KEIS_HYO", "KOJI", u"工事№"},
    {"KEIS_HYO", "KOJICD", u"工事明細№"},
    {"KEIS_HYO", "SYUCD", u"国工種№"},
    {"KEIS_HYO", "KINGAKU", u"工事契約金"},
    {"GYOS_MST", "GYOSKANA", u"業者名カナ"},
    {"GYOS_MST", "GYOSNM", u"業者名(略)"},
    {"GYOS_MST", "GYOSNAME", u"業者名"},
    {"GYOS_MST", "BANKNM", u"銀行名"},
    {"GYOS_MST", "SITENNM", u"支店名"},
    {"GYOS_MST", "KOUZANO", u"口座番号"},
    {"GYOS_MST", "KOUZANM", u"口座名義"},
    {"SYAI_MST", "SYAICD", u"社員№"},
    {"SYAI_MST", "SYAIKANA", u"社員カナ"},
    {"SYAI_MST", "BIRTHDAY", u"誕生日"},
    {"KKYA_MST", "KKYACD", u"顧客№"},
    {"KKYA_MST", "KKYAKANA", u"顧客名カナ"},
    {"KKYA_MST", "FAX", u"ＦＡＸ番号"},
    {"KKYA_MST", "EMAIL", u"Ｅメール"},
    {"KKYA_MST", "BIKOU", u"備考"},
    {"KOJI_MST", "KANSEIYM", u"完成月"},
    {"KOJI_MST", "KOUKI", u"工期"},
    {"KOJI_MST", "TANTOCD", u"工事担当者"},
    {"ZAIM_MST", "ZAIMNM", u"財務科目名"},
    {"MITU_MST", "MITUNM", u"見積科目名"},
    {"SKUB_MST", "SITANM", u"支払区分名"},
    {"KBUN_MST", "BUNNM", u"顧客分類"},
    {"SIKA_MST", "SIKAKUNM", u"技術資格名"},
    {"KKUB_MST", "KEINM", u"経審区分名"},
    {"ZIP_MST", "ZIPCODE", u"郵便番号"},
    {"ZIP_MST", "KEN", u"都道府県"},
    {"ZIP_MST", "SICYOU", u"市区町村"},
    {"ZIP_MST", "BANTI", u"町域"},
    {"SEIK_HYO", "NAIYO", u"支払内容"},
    {"SIHA_HYO", "YMD", u"処理月"},
    {"SIHA_HYO", "KESSAIBI", u"手形決済日"},
    {"CYUM_HYO", "CYUMNO", u"注文№"},
    {"CYUM_HYO", "NAIYO", u"注文内容"},
    {"NYUK_HYO", "NYUYMD", u"入金日"},
    {"KEIS_HYO", "SYAINM", u"担当者名"},
};

// Searched only after kOwnCaptions has no entry for the table and field, so a caption here holds
// for any table without one of its own. KOJICD, for example, reads 工事№ everywhere except in
// KEIS_HYO, whose own entry makes it 工事明細№. A field that means something else in one table needs
// an entry above, not a change here.
constexpr struct {
    const char* field;
    const char16_t* caption;
} kSharedCaptions[] = {
    {"GYOSCD", u"業者"},
    {"MITUCD", u"見積科目"},
    {"ZAIMCD", u"財務科目"},
    {"HOUHOU", u"支払方法"},
    {"HARAIBI", u"支払日"},
    {"SIKAKUCD", u"技術資格"},
    {"BUNCD", u"顧客分類"},
    {"KOJICD", u"工事№"},
    {"NENDO", u"年度"},
    {"BUCD", u"工種"},
    {"BASYOCD", u"工事場所"},
    {"KEISKB", u"経審区分"},
    {"UKEKB", u"請区分"},
    {"KINGAKU", u"金額"},
    {"TAX", u"消費税"},
    {"PC", u"ＰＣ"},
    {"DAICD", u"大科目"},
    {"GYONO", u"行番号"},
    {"SURYO", u"数量"},
    {"TANKA", u"単価"},
    {"YOSANCD", u"予算区分"},
    {"KAZEI", u"課税区分"},
    {"TATEKAE", u"立替"},
    {"TEGATA", u"手形"},
    {"ANZEN", u"安全協力会費"},
    {"KAIHI2", u"会費２"},
    {"ZIKKOKIN", u"実行予算"},
    {"TEGAWARI", u"手形割合"},
    {"NYUKB", u"入金区分"},
    {"RITU", u"比率"},
    {"KKYACD", u"顧客"},
    {"TANTOCD", u"担当者"},
    {"EIGYOCD", u"営業担当者"},
    {"SYAINM", u"社員名"},
    {"KKYANM", u"顧客名"},
    {"KKYANM2", u"顧客名２"},
    {"KOJINM", u"工事名（略）"},
    {"KOJINAME", u"工事名"},
    {"BUNM", u"工種"},
    {"RYAKU", u"略名"},
    {"DAINM", u"大科目名"},
    {"BASYONM", u"工事場所名"},
    {"UKENM", u"請区分名"},
    {"POST", u"〒"},
    {"ADDRESS", u"住所"},
    {"ADDR1", u"住所"},
    {"ADDR2", u"住所2"},
    {"TEL", u"電話番号"},
    {"FAX", u"ＦＡＸ"},
    {"TANI", u"単位"},
    {"YMD", u"日付"},
    {"STARTYM", u"着工年月日"},
    {"ENDYM", u"完成予定年月"},
};

}  // namespace

// The span points into the constant array, which lives as long as the program, so callers may keep
// it and own nothing.
std::span<const BackupTable> backupTables() { return kTables; }

// Two linear searches, the table's own captions and then the shared ones; the first match wins.
// The table itself need not be in kTables: an unknown one can still get a shared caption.
QString fieldCaption(const QString& table, const QString& field)
{
    // The name in the full-width brackets is the caller's spelling of the field, not the list's.
    // Both placeholders are filled in one arg() call, so a "%" sequence in the caption is not
    // taken for a placeholder.
    const auto named = [&](const char16_t* caption) {
        return QStringLiteral("%1（%2）").arg(QString::fromUtf16(caption), field);
    };
    // Letter case is ignored, so "simebi" finds the entry SIMEBI.
    const auto is = [](const QString& name, const char* own) {
        return name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0;
    };
    // This search must come first: YMD in SIHA_HYO is 処理月, but the shared list would call it 日付.
    for (const auto& c : kOwnCaptions)
        if (is(table, c.table) && is(field, c.field))
            return named(c.caption);
    for (const auto& c : kSharedCaptions)
        if (is(field, c.field))
            return named(c.caption);
    return field;
}

// The tables of kTables in their order, with one more name at the end.
QStringList programTables()
{
    QStringList names;
    for (const BackupTable& t : kTables)
        names << QString::fromLatin1(t.table);
    // CONS_MST has no row in kTables, so backupTables() does not offer it and labelOf() returns
    // its bare name.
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

// An empty `why` stands for success throughout. *unreadable is written only on failure and never
// cleared, so the caller must pass in an empty string, as RestoreTables does with a fresh one for
// each folder.
QList<BackupRun> readRecord(const QString& folder, QString* unreadable)
{
    QFile f(QDir(folder).filePath(kBackupRecordName));
    // A folder without a record is a normal case and gives no reason; if it fell through to
    // open(), the restore would ask the user about an unreadable record.
    if (!f.exists())
        return {};
    QString why;
    QList<BackupRun> runs;
    if (!f.open(QIODevice::ReadOnly)) {
        why = text::systemErrorDetail(f.errorString());
    } else {
        const QByteArray bytes = f.readAll();
        // Starts false, so the parsed runs count only when parseRecord() itself reports the record
        // as whole.
        bool whole = false;
        // readAll() returns whatever it got and does not signal a failure, so the file's error
        // state is checked before the bytes are parsed. Otherwise a read that broke off would be
        // reported as a malformed record instead of with the system's reason.
        if (f.error() != QFileDevice::NoError)
            why = text::systemErrorDetail(f.errorString());
        else if (runs = parseRecord(bytes, &whole); !whole)
            why = QStringLiteral("バックアップが書き込む記録の形になっていません");
    }
    if (why.isEmpty())
        return runs;
    if (unreadable)
        *unreadable = why;
    // Runs parsed from a damaged record are dropped here. RestoreTables compares row counts and
    // looks for mixed sets by this list, so it gets either the full history or none, together with
    // the reason it shows in its question.
    return {};
}

}  // namespace maintenance
