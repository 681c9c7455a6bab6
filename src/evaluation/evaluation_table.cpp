#include "evaluation/evaluation_table.h"

#include "platform/db/db.h"
#include "platform/text/csv_writer.h"
#include "platform/text/workfile.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/shared.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

namespace evaluation {

namespace {

constexpr int kRyaku = 9;

QString fieldList()
{
    QStringList names;
    for (const char* f : keisinFields())
        names << QString::fromLatin1(f);
    return names.join(QStringLiteral(", "));
}

// The row of a query on the field list, each value by its field's name.
void readKeisinRow(const db::Recordset& rs, KeisinValues& values)
{
    const auto& fields = keisinFields();
    for (size_t i = 0; i < fields.size(); ++i)
        values[i] = rs.value(QLatin1StringView(fields[i]));
}

}  // namespace

const std::array<const char*, kKeisinFields>& keisinFields()
{
    static const std::array<const char*, kKeisinFields> fields{
        "KNO",   "NENDO",   "KKYACD",  "BUCD",    "KOJI",  "KOJICD", "KOJINAME", "KOJINM",  "BUNM",    "RYAKU",
        "SYUCD", "KINGAKU", "TAX",     "STARTYM", "ENDYM", "KKYANM", "KKYANM2",  "POST",    "ADDR1",   "ADDR2",
        "TEL",   "KEISKB",  "TANTOCD", "SYAINM",  "PC",    "UKEKB",  "UKENM",    "BASYOCD", "BASYONM",
    };
    return fields;
}

const QStringList& keisinCaptions()
{
    static const QStringList captions{
        u"証明№"_qs,      u"年度"_qs,           u"注文者№"_qs,  u"工種"_qs,     u"工事№"_qs,
        u"工事明細№"_qs,  u"工事名称"_qs,       u"工事略名"_qs, u"工種名称"_qs, u"工種略名称"_qs,
        u"国工種№"_qs,    u"工事契約金"_qs,     u"消費税"_qs,   u"着工年月"_qs, u"完成（予定）年月"_qs,
        u"注文者名称"_qs, u"注文者名（略）"_qs, u"〒"_qs,       u"住所1"_qs,    u"住所2"_qs,
        u"電話"_qs,       u"契区分"_qs,         u"担当者№"_qs,  u"担当者"_qs,   u"PC"_qs,
        u"請CD"_qs,       u"請区分"_qs,         u"場所CD"_qs,   u"工事場所"_qs,
    };
    return captions;
}

void writeKeisinCaptions(text::CsvWriter& out)
{
    for (const QString& caption : keisinCaptions())
        out.text(caption);
    out.endLine();
}

void writeKeisinRow(text::CsvWriter& out, const KeisinValues& values)
{
    for (int i = 0; i < kKeisinFields; ++i) {
        const QVariant& v = values[static_cast<size_t>(i)];
        if (i == kRyaku) {
            out.text(db::NzText(v));
            continue;
        }
        if (v.isNull()) {
            out.null();
            continue;
        }
        // A date column by its type: another tool may have stored a time of day.
        if (i == Field::STARTYM || i == Field::ENDYM) {
            const QDate day = reports::storedDate(v);
            out.text(day.isValid() ? day.toString(QStringLiteral("yyyy/MM/dd")) : v.toString());
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QString: out.text(v.toString()); break;
        default: out.number(v.toDouble()); break;
        }
    }
    out.endLine();
}

QString buildDeleteSql() { return QStringLiteral("DELETE FROM KEIS_HYO"); }

QString buildInsertSql()
{
    // One statement for the copy, the five name fills and the numbering:
    // the masters are keyed by code, so each join finds one row or none.
    // Certificate numbers go by customer code as the column compares it
    // (without case), a Null code counting as the empty one.
    return QStringLiteral("INSERT INTO KEIS_HYO (%1)"
                          " SELECT CASE WHEN k.KEISKB = %2 THEN dense_rank() OVER ("
                          "   PARTITION BY k.KEISKB = %2 ORDER BY ifnull(k.KKYACD, '') COLLATE NOCASE) END,"
                          "  k.NENDO, k.KKYACD, k.BUCD, k.KOJICD, k.KOJICD, k.KOJINAME, k.KOJINM,"
                          "  b.BUNM, b.Ryaku, b.SYUCD, k.KINGAKU, k.Tax, k.Startym, k.Endym,"
                          "  c.KKYANM, c.KKYANM2, c.POST, c.ADDR1, c.ADDR2, c.TEL,"
                          "  k.KEISKB, k.TANTOCD, s.SYAINM, k.PC, k.UKEKB, u.UKENM, k.BASYOCD, p.BASYONM"
                          " FROM KOJI_MST k"
                          " LEFT JOIN BUME_MST b ON b.BUCD = k.BUCD"
                          " LEFT JOIN KKYA_MST c ON c.KKYACD = k.KKYACD"
                          " LEFT JOIN SYAI_MST s ON s.SYAICD = k.TANTOCD"
                          " LEFT JOIN UKKB_MST u ON u.UKEKB = k.UKEKB"
                          " LEFT JOIN BASY_MST p ON p.BASYOCD = k.BASYOCD"
                          " WHERE k.NENDO = ? AND k.BUCD < %3"
                          " ORDER BY k.BUCD, k.KKYACD, k.KINGAKU DESC")
        .arg(fieldList())
        .arg(CertificateClass)
        .arg(OverheadWorkType);
}

QString keisinSelectSql()
{
    return QStringLiteral("SELECT %1 FROM KEIS_HYO ORDER BY BUCD, KKYACD, KOJI").arg(fieldList());
}

int CountProjectsOfYear(int year)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT count(*) AS PROJECTS FROM KOJI_MST WHERE NENDO = ?"),
                         db::ReadOnly, {year});
    return rs.value(u"PROJECTS").toInt();
}

namespace {

// The data file's captions, then the table's rows.
void writeKeisinFile(text::CsvWriter& out)
{
    writeKeisinCaptions(out);
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, keisinSelectSql(), db::ReadOnly);
    KeisinValues values;
    for (; !rs.Eof(); rs.MoveNext()) {
        readKeisinRow(rs, values);
        writeKeisinRow(out, values);
    }
}

// The table's rows as the data file holds them, captions first.
QByteArray keisinBytes()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    text::CsvWriter out(&buffer);
    writeKeisinFile(out);
    out.flush();
    return buffer.data();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

KilledBuild SettleKilledBuild(const QString& path)
{
    const QFileInfo info(path);
    const QStringList left = workfile::leftovers(info.absolutePath(), info.fileName());
    if (left.isEmpty())
        return KilledBuild::None;
    QByteArray table;
    try {
        table = keisinBytes();
    } catch (const db::Error&) {
        return KilledBuild::None;  // settled at an opening that can read the table
    }
    KilledBuild settled = KilledBuild::Removed;
    for (const QString& work : left) {
        if (settled == KilledBuild::Removed && fileBytes(work) == table
            && std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) == 0) {
            settled = KilledBuild::Named;
            const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
            continue;
        }
        QFile::remove(work);
    }
    if (settled == KilledBuild::Removed && fileBytes(path) == table)
        settled = KilledBuild::RemovedAgreeing;
    return settled;
}

namespace {

// The table and the file of one build; BuildEvaluationTable tells a full disk.
int buildInto(int year, text::CsvFile& file)
{
    shell::ScopedTransaction tx;
    shell::ExecuteSql(buildDeleteSql());
    const int rows = shell::ExecuteSql(buildInsertSql(), {year});
    writeKeisinFile(file.writer());
    // The whole file on the disk, closed, before the table is committed:
    // only its rename follows the commit. A build killed in between leaves
    // it whole under its work name, for the screen's next opening.
    file.sync();
    tx.Commit();
    try {
        file.commit();
    } catch (const text::FileError& e) {
        if (file.renamed())
            throw;
        throw text::FileError(
            e.path(), e.reason(), e.systemText(),
            QStringLiteral(
                "経審データ（KEIS_HYO）は新しい内容で作成しましたが、ファイル「%1」を書き換えられませんでした。\n"
                "このファイルは前に作成したときのままのため、経審データの内容と合っていません。\n"
                "原因を取り除いてから、もう一度実行してください。\n\n（詳細: %2）")
                .arg(QDir::toNativeSeparators(e.path()), e.detail()));
    }
    return rows;
}

}  // namespace

int BuildEvaluationTable(int year, const QString& path)
{
    // A file that cannot be made stops the build before the table is touched.
    text::CsvFile file(path);
    file.open();
    try {
        return buildInto(year, file);
    } catch (const db::Error& e) {
        // Failed before the commit, or at it: the work file goes unnamed.
        const QString unchanged = QStringLiteral("経審データ（KEIS_HYO）もファイル「%1」も、前に作成したときのままです。")
                                      .arg(QDir::toNativeSeparators(path));
        // The table's rows and their journal are written beside the database.
        if (shell::IsDiskFull(e))
            throw db::Error(shell::DiskFullText(QStringLiteral("経審データの作成"),
                                                QFileInfo(shell::DatabasePath()).absolutePath(), -1, unchanged));
        if (e.failure() == db::Failure::Io)
            throw db::Error(QStringLiteral("%1\n\n%2").arg(shell::ErrorText(e), unchanged));
        throw;
    }
}

shell::StoredSet StoredEvaluationRows()
{
    db::Database database = shell::OpenDatabase();
    shell::StoredSet set{{}, QStringLiteral("工事経歴書の表")};
    set.print.addRows(database, QStringLiteral("SELECT * FROM KEIS_HYO"), {});
    return set;
}

std::vector<KeisinValues> LoadEvaluationRows(shell::RowsPrint* print, std::vector<KeisinValues>* stored)
{
    db::Database database = shell::OpenDatabase();
    const db::ReadSnapshot snapshot(database);
    if (print)
        *print = StoredEvaluationRows().print;
    db::Recordset rs;
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT %1 FROM KEIS_HYO ORDER BY BUCD, KKYACD, KOJICD, KINGAKU DESC").arg(fieldList()),
        db::ReadOnly);
    std::vector<KeisinValues> rows;
    const auto& fields = keisinFields();
    for (; !rs.Eof(); rs.MoveNext()) {
        readKeisinRow(rs, rows.emplace_back());
        if (!stored)
            continue;
        KeisinValues& as = stored->emplace_back();
        for (size_t i = 0; i < fields.size(); ++i)
            as[i] = rs.asStored(QLatin1StringView(fields[i]));
    }
    return rows;
}

void SaveEvaluationRows(const std::vector<KeisinValues>& rows)
{
    shell::ScopedTransaction tx;
    shell::ExecuteSql(buildDeleteSql());
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT %1 FROM KEIS_HYO").arg(fieldList()), db::AppendOnly);
    for (const KeisinValues& values : rows) {
        rs.AddNew();
        for (int i = 0; i < kKeisinFields; ++i)
            rs[QLatin1StringView(keisinFields()[static_cast<size_t>(i)])] = values[static_cast<size_t>(i)];
        rs.Update();
    }
    rs.Close();
    database.Close();
    tx.Commit();
}

}  // namespace evaluation
