// The ten master lists as data, and the run every one of them shares.
#include "masters/lists/master_lists.h"

#include "platform/db/db.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/bytetext.h"
#include "platform/text/format.h"
#include "platform/widgets/numberformat.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/report_run.h"

#include <cmath>

namespace masters {

namespace {

const QString CR = QStringLiteral("\r");

QString blanks(int n)
{
    return QString(n, u' ');
}

QStringList vendorRow(const ListRecord& r)
{
    shell::Lookups& names = r.lookups();
    // Under a fixed-pitch font the telephone and fax numbers start 23
    // half-width places in, as "TEL" and "FAX" do in the head.
    const QString post = (r.text("POST") + blanks(8)).left(8);
    const QString addr2 = text::TruncateBytes(r.text("ADDR2") + blanks(20), 20);
    return {
        r.text("GYOSKANA") + CR + r.number("GYOSCD", "0000"),
        r.text("GYOSNM") + CR + r.text("GYOSNAME"),
        post + blanks(15) + r.text("TEL") + CR + r.text("ADDRESS") + CR + addr2 + blanks(3) + r.text("FAX"),
        r.number("HOUHOU", "0") + CR + text::LeftBytes(names.GetSkubName(r.code("HOUHOU")), 6),
        r.number("MITUCD", "0000") + CR + names.GetMituName(r.code("MITUCD")),
        r.number("ZAIMCD", "00") + CR + names.GetZaimName(r.code("ZAIMCD")),
        r.number("SIHAKB", "0") + CR + shell::YesNoText(r.code("SIHAKB")),
        r.text("BANKNM") + CR + r.text("SITENNM"),
        r.number("KAMOKU", "0") + CR + shell::AccountTypeText(r.code("KAMOKU")),
        r.text("KOUZANO") + CR + r.text("KOUZANM"),
        r.number("UKENO", "000"),
    };
}

QStringList employeeRow(const ListRecord& r)
{
    const QVariant birthday = r.value("BIRTHDAY");
    const QDate date = birthday.isNull() ? QDate() : QDate::fromString(db::NzText(birthday).left(10), Qt::ISODate);
    return {r.text("SYAICD"), r.text("SYAIKANA"), r.text("SYAINM"), r.text("POST"), r.text("ADDRESS"),
            r.text("TEL"), text::Format(date, QStringLiteral("gee年mm月dd日"))};
}

QStringList customerRow(const ListRecord& r)
{
    const QString tanto = r.text("TANTOCD");
    return {
        r.text("KKYACD"),
        r.text("KKYAKANA"),
        r.text("KKYANM") + CR + r.text("KKYANM2"),
        r.text("POST"),
        r.text("ADDR1") + CR + r.text("ADDR2"),
        r.text("TEL") + CR + r.text("FAX"),
        r.text("EMAIL"),
        r.number("SIMEBI", "#0"),
        tanto,
        r.lookups().GetSyaiName(db::NzText(r.value("TANTOCD"))),
        r.text("BIKOU"),
    };
}

QStringList workTypeRow(const ListRecord& r)
{
    return {r.number("BUCD", "00"), r.text("BUNM"), r.text("Ryaku"), r.text("SYUCD")};
}

QStringList financialAccountRow(const ListRecord& r)
{
    return {r.number("ZAIMCD", "00"), r.text("ZAIMNM"), r.number("DAICD", "00"), r.text("DAINM"),
            r.plainNumber("KCode"), r.plainNumber("HCode")};
}

QStringList estimateItemRow(const ListRecord& r)
{
    return {r.number("MITUCD", "00"), r.text("MITUNM"), r.number("DAICD", "00"), r.text("DAINM")};
}

QStringList siteRow(const ListRecord& r)
{
    return {r.number("BASYOCD", "00000"), r.text("BASYONM")};
}

QStringList qualificationRow(const ListRecord& r)
{
    return {r.number("SIKAKUCD", "00000"), r.text("SIKAKUNM"), r.number("HOUKB", "00")};
}

QStringList customerClassRow(const ListRecord& r)
{
    return {r.number("BUNCD", "00"), r.text("BUNNM")};
}

QStringList majorAccountRow(const ListRecord& r)
{
    return {r.number("DAICD", "0"), r.text("DAINM")};
}

using print::Landscape;
using print::PaperA4;
using print::PaperB4;
using print::Portrait;

const MasterList kLists[] = {
    {1, "GYOS_MST", "GYOSCD", CodeKind::Number, PaperB4, Landscape, 2, u"Ｂ４用紙",
     u"業者ﾏｽﾀﾘｽﾄ", u"業者マスタリスト", "GYOSKANA, GYOSCD", 3, 45, true,
     u">+1200|<+4050|<+3700|<+800|<+1900|<+1200|<+800|<+2100|>+600|<+2150|<+600;",
     u"カナ\r業者C|業者名(略)\r業者名|〒                     TEL\r住所\r                       FAX"
     u"|支払方法|見積科目|財務科目|支払|銀行名\r支店名|科目|口座番号\r口座名義|備考;",
     vendorRow},
    {2, "SYAI_MST", "SYAICD", CodeKind::Text, PaperA4, Portrait, 1, u"Ａ４用紙",
     u"社員ﾏｽﾀﾘｽﾄ", u"社員マスタリスト", "SYAICD", 1, 50, false, u">+600|<+1150|<+1750|<+950|<+3700|<+1400|<+1500;",
     u"\r№\r|社員カナ|社員名|〒|住所|ＴＥＬ|生年月日;", employeeRow},
    {3, "KKYA_MST", "KKYACD", CodeKind::Text, PaperB4, Landscape, 2, u"Ｂ４用紙",
     u"顧客ﾏｽﾀﾘｽﾄ", u"顧客マスタリスト", "KKYACD", 2, 45, true,
     u">+1000|<+1400|<+2400|<+1000|<+4000|<+1400|<+3200|>+600|>+600|<+1800|<+1400;",
     u"№|顧客カナ|顧客名|郵便番号|住所|ＴＥＬ\rＦＡＸ|Ｅメール|締日|担当|担当者名|備考;", customerRow},
    {4, "BUME_MST", "BUCD", CodeKind::Number, PaperA4, Portrait, 1, u"Ａ４用紙",
     u"工種ﾏｽﾀﾘｽﾄ", u"工種マスタリスト", "BUCD", 1, 50, false, u">+500|<+2000|<+1000|>+1000;",
     u"\r工C\r|工種|略|国CD;", workTypeRow},
    {5, "ZAIM_MST", "ZAIMCD", CodeKind::Number, PaperA4, Portrait, 1, u"Ａ４用紙",
     u"財務科目ﾏｽﾀﾘｽﾄ", u"財務科目マスタリスト", "ZAIMCD", 1, 50, false, u">+800|<+2000|>+800|<+2000|>+1600|>+1600;",
     u"\r財№\r|財務科目名|大№|大科目名|会計王科目|会計王税区分;", financialAccountRow},
    {6, "MITU_MST", "MITUCD", CodeKind::Number, PaperA4, Portrait, 1, u"Ａ４用紙",
     u"見積科目ﾏｽﾀﾘｽﾄ", u"見積科目マスタリスト", "MITUCD", 1, 50, false, u">+800|<+2000|>+800|<+2000;",
     u"\r見№\r|見積科目名|大№|大科目名;", estimateItemRow},
    {8, "BASY_MST", "BASYOCD", CodeKind::Number, PaperA4, Portrait, 1, u"Ａ４用紙",
     u"工事場所ﾏｽﾀﾘｽﾄ", u"工事場所マスタリスト", "BASYOCD", 1, 50, false, u">+800|<+2000;",
     u"\r場所№\r|工事場所;", siteRow},
    {9, "SIKA_MST", "SIKAKUCD", CodeKind::Number, PaperA4, Portrait, 1,
     u"Ａ４用紙", u"技術資格ﾏｽﾀﾘｽﾄ", u"技術資格マスタリスト", "SIKAKUCD", 1, 50, false, u">+800|<+6000|>+800;",
     u"\r資格№\r|技術資格名|法区分;", qualificationRow},
    {10, "KBUN_MST", "BUNCD", CodeKind::Number, PaperA4, Portrait, 1, u"Ａ４用紙",
     u"顧客分類ﾏｽﾀﾘｽﾄ", u"顧客分類マスタリスト", "BUNCD", 1, 50, false, u">+800|<+6000;",
     u"\r分類№\r|顧客分類名;", customerClassRow},
    {11, "ZDAI_MST", "DAICD", CodeKind::Number, PaperA4, Portrait, 1,
     u"Ａ４用紙", u"財務大科目ﾏｽﾀﾘｽﾄ", u"財務大科目マスタリスト", "DAICD", 1, 50, false, u">+500|<+2000;",
     u"\r№\r|科目;", majorAccountRow},
};

QString str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The page head: title, run time and page number, and the table's header row.
void pageHead(print::PageDocument& vp, const MasterList& list, const QString& runTime, int page)
{
    print::drawListHead(vp, {.title = str(list.title), .stamp = runTime, .stampUnderTitle = true}, page);
    vp.setTextAlign(print::AlignCenter);
    vp.AddTable(str(list.format), str(list.header), QString(), 0, 0);
}

}  // namespace

QVariant ListRecord::value(const char* field) const
{
    return rs_.value(QLatin1StringView(field));
}

QString ListRecord::text(const char* field) const
{
    return db::NzText(value(field));
}

QString ListRecord::number(const char* field, const char* pattern) const
{
    return text::Format(db::NzValue(value(field)), QString::fromLatin1(pattern));
}

QString ListRecord::plainNumber(const char* field) const
{
    const QVariant v = db::NzValue(value(field));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return db::NzText(v);
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

int ListRecord::code(const char* field) const
{
    bool ok = false;
    const double d = db::NzValue(value(field)).toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
        return 0;
    return int(std::nearbyint(d));
}

std::span<const MasterList> masterLists()
{
    return kLists;
}

const MasterList* masterListByCode(int code)
{
    for (const MasterList& l : kLists)
        if (l.code == code)
            return &l;
    return nullptr;
}

ListRange masterListRange(const MasterList& list, const QString& startText, const QString& endText)
{
    ListRange range;
    range.endText = endText;
    if (list.codeKind == CodeKind::Number) {
        if (widgets::leadingNumber(endText) < widgets::leadingNumber(startText))
            range.endText = startText;
    } else if (QString::compare(startText, range.endText, Qt::CaseSensitive) > 0) {
        range.endText = startText;
    }
    range.all = startText.isEmpty();
    if (range.all)
        return range;
    if (list.codeKind == CodeKind::Number) {
        range.from = widgets::leadingNumber(startText);
        range.to = widgets::leadingNumber(range.endText);
    } else {
        range.from = startText;
        range.to = range.endText;
    }
    return range;
}

QString masterListSql(const MasterList& list, const ListRange& range)
{
    const QString field = QString::fromLatin1(list.codeField);
    QString sql = QStringLiteral("SELECT * FROM ") + QString::fromLatin1(list.table);
    if (!range.all)
        sql += QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(field);
    return sql + QStringLiteral(" ORDER BY ") + QString::fromLatin1(list.orderBy);
}

QVariantList masterListParams(const ListRange& range)
{
    if (range.all)
        return {};
    return {range.from, range.to};
}

shell::ReportDescription masterListReport(const MasterList& list, const QDateTime& runTime)
{
    const QString time = print::stampText(runTime);
    shell::ReportDescription report;
    report.previewCaption = str(list.previewCaption);
    report.paper = print::Paper(print::paperKindOfSize(list.paperSize), print::OrientationCodes(list.orientation));
    report.tableBorder = 7;
    report.linesPerPage = list.pageLimit;
    report.format = str(list.format);
    report.header = str(list.header);
    report.head = [&list, time](print::PageDocument& vp, int page) { pageHead(vp, list, time, page); };
    report.busyCursor = list.hourglass;
    return report;
}

bool writeMasterList(const MasterList& list, const ListRange& range, shell::ReportPages& pages)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, masterListSql(list, range), db::ReadOnly, masterListParams(range));
    shell::Lookups lookups;
    const ListRecord record(rs, lookups);
    for (; !rs.Eof(); rs.MoveNext())
        pages.addRow(list.row(record), list.linesPerRecord);
    return pages.rows() > 0;
}

}  // namespace masters
