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

// Starts a new line inside a cell. The most lines a list's cells can have by its row builder is
// its linesPerRecord: 3 for vendors, 2 for customers, 1 for the others.
const QString CR = QStringLiteral("\r");

QString blanks(int n) { return QString(n, u' '); }

// Coded fields print the code above its meaning, from a lookup or a fixed text. The eleven cells
// must stay in the order of the vendor list's format and header.
QStringList vendorRow(const ListRecord& r)
{
    shell::Lookups& names = r.lookups();
    // Under a fixed-pitch font the telephone and fax numbers start 23
    // half-width places in, as "TEL" and "FAX" do in the head.
    const QString post = (r.text("POST") + blanks(8)).left(8);
    // 20 bytes and 3 blanks make the same 23 places as the 8 and 15 of the postcode line. The
    // address is measured in bytes because a full-width character takes two places, and it is
    // padded before the cut so that a short or empty one still fills its 20.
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
    // Only the first ten characters are parsed, so "1985-04-01 00:00:00" is read as 1985-04-01 and
    // a time part does no harm. A Null or unreadable birthday leaves the date invalid. The pattern
    // prints the year in the Japanese era.
    const QVariant birthday = r.value("BIRTHDAY");
    const QDate date = birthday.isNull() ? QDate() : QDate::fromString(db::NzText(birthday).left(10), Qt::ISODate);
    return {r.text("SYAICD"),
            r.text("SYAIKANA"),
            r.text("SYAINM"),
            r.text("POST"),
            r.text("ADDRESS"),
            r.text("TEL"),
            text::Format(date, QStringLiteral("gee年mm月dd日"))};
}

QStringList customerRow(const ListRecord& r)
{
    // The staff code is a text code, so it is printed as stored and its name is looked up by text,
    // without the rounding to a whole number that code() does.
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

// The two account codes are padded to two digits, while KCode and HCode print without padding or a
// fixed number of digits.
QStringList financialAccountRow(const ListRecord& r)
{
    return {r.number("ZAIMCD", "00"), r.text("ZAIMNM"),       r.number("DAICD", "00"),
            r.text("DAINM"),          r.plainNumber("KCode"), r.plainNumber("HCode")};
}

QStringList estimateItemRow(const ListRecord& r)
{
    return {r.number("MITUCD", "00"), r.text("MITUNM"), r.number("DAICD", "00"), r.text("DAINM")};
}

QStringList siteRow(const ListRecord& r) { return {r.number("BASYOCD", "00000"), r.text("BASYONM")}; }

QStringList qualificationRow(const ListRecord& r)
{
    return {r.number("SIKAKUCD", "00000"), r.text("SIKAKUNM"), r.number("HOUKB", "00")};
}

QStringList customerClassRow(const ListRecord& r) { return {r.number("BUNCD", "00"), r.text("BUNNM")}; }

QStringList majorAccountRow(const ListRecord& r) { return {r.number("DAICD", "0"), r.text("DAINM")}; }

using print::Landscape;
using print::Paper;
using print::PaperKind;

// Each entry ties one table to its query, paper and layout. The parts of format and header,
// divided by "|", must match the cells of the row builder one for one: the work type list has four
// widths, four headings and four cells. A new column therefore changes all three, and a cell with
// more lines also changes linesPerRecord. The codes are unique and skip 7. The entries live as
// long as the program, which the pointers and references handed out below rely on.
const MasterList kLists[] = {
    {.code = 1,
     .table = "GYOS_MST",
     .codeField = "GYOSCD",
     .codeKind = CodeKind::Number,
     .paper = Paper(PaperKind::B4, Landscape),
     .previewCaption = u"業者ﾏｽﾀﾘｽﾄ",
     .title = u"業者マスタリスト",
     .orderBy = "GYOSKANA, GYOSCD",
     .linesPerRecord = 3,
     .pageLimit = 45,
     .hourglass = true,
     .format = u">+1200|<+4050|<+3700|<+800|<+1900|<+1200|<+800|<+2100|>+600|<+2150|<+600;",
     .header = u"カナ\r業者C|業者名(略)\r業者名|〒                     TEL\r住所\r                       FAX"
               u"|支払方法|見積科目|財務科目|支払|銀行名\r支店名|科目|口座番号\r口座名義|備考;",
     .row = vendorRow},
    {.code = 2,
     .table = "SYAI_MST",
     .codeField = "SYAICD",
     .codeKind = CodeKind::Text,
     .paper = Paper(PaperKind::A4),
     .previewCaption = u"社員ﾏｽﾀﾘｽﾄ",
     .title = u"社員マスタリスト",
     .orderBy = "SYAICD",
     .linesPerRecord = 1,
     .pageLimit = 50,
     .hourglass = false,
     .format = u">+600|<+1150|<+1750|<+950|<+3700|<+1400|<+1500;",
     .header = u"\r№\r|社員カナ|社員名|〒|住所|ＴＥＬ|生年月日;",
     .row = employeeRow},
    {.code = 3,
     .table = "KKYA_MST",
     .codeField = "KKYACD",
     .codeKind = CodeKind::Text,
     .paper = Paper(PaperKind::B4, Landscape),
     .previewCaption = u"顧客ﾏｽﾀﾘｽﾄ",
     .title = u"顧客マスタリスト",
     .orderBy = "KKYACD",
     .linesPerRecord = 2,
     .pageLimit = 45,
     .hourglass = true,
     .format = u">+1000|<+1400|<+2400|<+1000|<+4000|<+1400|<+3200|>+600|>+600|<+1800|<+1400;",
     .header = u"№|顧客カナ|顧客名|郵便番号|住所|ＴＥＬ\rＦＡＸ|Ｅメール|締日|担当|担当者名|備考;",
     .row = customerRow},
    {.code = 4,
     .table = "BUME_MST",
     .codeField = "BUCD",
     .codeKind = CodeKind::Number,
     .paper = Paper(PaperKind::A4),
     .previewCaption = u"工種ﾏｽﾀﾘｽﾄ",
     .title = u"工種マスタリスト",
     .orderBy = "BUCD",
     .linesPerRecord = 1,
     .pageLimit = 50,
     .hourglass = false,
     .format = u">+500|<+2000|<+1000|>+1000;",
     .header = u"\r工C\r|工種|略|国CD;",
     .row = workTypeRow},
    {.code = 5,
     .table = "ZAIM_MST",
     .codeField = "ZAIMCD",
     .codeKind = CodeKind::Number,
     .paper = Paper(PaperKind::A4),
     .previewCaption = u"財務科目ﾏｽﾀﾘｽﾄ",
     .title = u"財務科目マスタリスト",
     .orderBy = "ZAIMCD",
     .linesPerRecord = 1,
     .pageLimit = 50,
     .hourglass = false,
     .format = u">+800|<+2000|>+800|<+2000|>+1600|>+1600;",
     .header = u"\r財№\r|財務科目名|大№|大科目名|会計王科目|会計王税区分;",
     .row = financialAccountRow},
    {.code = 6,
     .table = "MITU_MST",
     .codeField = "MITUCD",
     .codeKind = CodeKind::Number,
     .paper = Paper(PaperKind::A4),
     .previewCaption = u"見積科目ﾏｽﾀﾘｽﾄ",
     .title = u"見積科目マスタリスト",
     .orderBy = "MITUCD",
     .linesPerRecord = 1,
     .pageLimit = 50,
     .hourglass = false,
     .format = u">+800|<+2000|>+800|<+2000;",
     .header = u"\r見№\r|見積科目名|大№|大科目名;",
     .row = estimateItemRow},
    {.code = 8,
     .table = "BASY_MST",
     .codeField = "BASYOCD",
     .codeKind = CodeKind::Number,
     .paper = Paper(PaperKind::A4),
     .previewCaption = u"工事場所ﾏｽﾀﾘｽﾄ",
     .title = u"工事場所マスタリスト",
     .orderBy = "BASYOCD",
     .linesPerRecord = 1,
     .pageLimit = 50,
     .hourglass = false,
     .format = u">+800|<+2000;",
     .header = u"\r場所№\r|工事場所;",
     .row = siteRow},
    {.code = 9,
     .table = "SIKA_MST",
     .codeField = "SIKAKUCD",
     .codeKind = CodeKind::Number,
     .paper = Paper(PaperKind::A4),
     .previewCaption = u"技術資格ﾏｽﾀﾘｽﾄ",
     .title = u"技術資格マスタリスト",
     .orderBy = "SIKAKUCD",
     .linesPerRecord = 1,
     .pageLimit = 50,
     .hourglass = false,
     .format = u">+800|<+6000|>+800;",
     .header = u"\r資格№\r|技術資格名|法区分;",
     .row = qualificationRow},
    {.code = 10,
     .table = "KBUN_MST",
     .codeField = "BUNCD",
     .codeKind = CodeKind::Number,
     .paper = Paper(PaperKind::A4),
     .previewCaption = u"顧客分類ﾏｽﾀﾘｽﾄ",
     .title = u"顧客分類マスタリスト",
     .orderBy = "BUNCD",
     .linesPerRecord = 1,
     .pageLimit = 50,
     .hourglass = false,
     .format = u">+800|<+6000;",
     .header = u"\r分類№\r|顧客分類名;",
     .row = customerClassRow},
    {.code = 11,
     .table = "ZDAI_MST",
     .codeField = "DAICD",
     .codeKind = CodeKind::Number,
     .paper = Paper(PaperKind::A4),
     .previewCaption = u"財務大科目ﾏｽﾀﾘｽﾄ",
     .title = u"財務大科目マスタリスト",
     .orderBy = "DAICD",
     .linesPerRecord = 1,
     .pageLimit = 50,
     .hourglass = false,
     .format = u">+500|<+2000;",
     .header = u"\r№\r|科目;",
     .row = majorAccountRow},
};

QString str(const char16_t* s) { return QString::fromUtf16(s); }

// The page head: title, run time and page number, and the table's header row.
void pageHead(print::PageDocument& vp, const MasterList& list, const QString& runTime, int page)
{
    print::drawListHead(vp, {.title = str(list.title), .stamp = runTime, .stampUnderTitle = true}, page);
    // The heading cells are centred, so the alignment is set before the table is added. The body
    // text is left empty because the records come later, from writeMasterList.
    vp.setTextAlign(print::AlignCenter);
    vp.AddTable(str(list.format), str(list.header), QString(), 0, 0);
}

}  // namespace

// The other readers of this class go through here. It reads whatever record the recordset stands
// on, so one ListRecord serves a whole run while the recordset moves under it.
QVariant ListRecord::value(const char* field) const { return rs_.value(QLatin1StringView(field)); }

QString ListRecord::text(const char* field) const { return db::NzText(value(field)); }

// Null becomes 0 before the formatting, so under "0000" a Null prints as "0000" and not as a
// blank, and 7 prints as "0007".
QString ListRecord::number(const char* field, const char* pattern) const
{
    return text::Format(db::NzValue(value(field)), QString::fromLatin1(pattern));
}

QString ListRecord::plainNumber(const char* field) const
{
    const QVariant v = db::NzValue(value(field));
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that is no number is printed as its text instead of being turned into 0.
    if (!ok)
        return db::NzText(v);
    // Whole numbers print without a decimal part, 12.0 as "12". The finite test comes first
    // because infinity and NaN cannot be cast to an integer, and the bound keeps the cast well
    // inside qint64.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // Fifteen digits keep a fraction such as 12.5 and drop binary noise: a stored 0.1 + 0.2 prints
    // as "0.3".
    return QString::number(d, 'g', 15);
}

int ListRecord::code(const char* field) const
{
    bool ok = false;
    const double d = db::NzValue(value(field)).toDouble(&ok);
    // Text, infinity, NaN and anything beyond the int range become 0, because casting such a
    // double to int is undefined.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
        return 0;
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(d));
}

std::span<const MasterList> masterLists() { return kLists; }

// The result points into kLists, so the caller neither owns nor frees it and it stays valid. A
// code without an entry gives null, which the caller must test.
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
        // Compared as numbers, since as text "9" would come after "10": with start "10" and end
        // "9" the end becomes "10". An empty end reads as 0, so start "10" alone also gives 10 to
        // 10, a single code.
        if (widgets::leadingNumber(endText) < widgets::leadingNumber(startText))
            range.endText = startText;
    } else if (QString::compare(startText, range.endText, Qt::CaseSensitive) > 0) {
        // Here the order is that of the characters, so "10" to "9" is a valid range and stays. An
        // empty end sorts before any start, so again only the start's code is listed.
        range.endText = startText;
    }
    // Decided by the text, not by its number: an empty start lists the whole table even with "20"
    // in the end box, while a typed "0" is a real range from 0.
    range.all = startText.isEmpty();
    if (range.all)
        return range;
    // The bound values take the kind of the code field, so a typed "0010" is compared as the
    // number 10 in a number list but as those four characters in a text list.
    if (list.codeKind == CodeKind::Number) {
        range.from = widgets::leadingNumber(startText);
        range.to = widgets::leadingNumber(range.endText);
    } else {
        range.from = startText;
        range.to = range.endText;
    }
    return range;
}

// Table, field and order come from the list's entry, and typed codes appear only as "?". For work
// types with a start code this gives SELECT * FROM BUME_MST WHERE BUCD >= ? AND BUCD <= ? ORDER BY
// BUCD.
QString masterListSql(const MasterList& list, const ListRange& range)
{
    const QString field = QString::fromLatin1(list.codeField);
    QString sql = QStringLiteral("SELECT * FROM ") + QString::fromLatin1(list.table);
    if (!range.all)
        sql += QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(field);
    return sql + QStringLiteral(" ORDER BY ") + QString::fromLatin1(list.orderBy);
}

// Must stay in step with masterListSql: no values when it writes no WHERE, otherwise two, the
// lower bound first.
QVariantList masterListParams(const ListRange& range)
{
    if (range.all)
        return {};
    return {range.from, range.to};
}

shell::ReportDescription masterListReport(const MasterList& list, const QDateTime& runTime)
{
    // Turned into text once and copied into the head callback, so that every page bears the same
    // time however long the run takes.
    const QString time = print::stampText(runTime);
    shell::ReportDescription report;
    report.previewCaption = str(list.previewCaption);
    report.paper = list.paper;
    report.tableBorder = print::BorderAll;
    report.linesPerPage = list.pageLimit;
    report.format = str(list.format);
    report.header = str(list.header);
    // The callback keeps a reference to the list, not a copy, so the list must outlive the report.
    // An entry of kLists does; a temporary MasterList would not.
    report.head = [&list, time](print::PageDocument& vp, int page) { pageHead(vp, list, time, page); };
    report.busyCursor = list.hourglass;
    return report;
}

bool writeMasterList(const MasterList& list, const ListRange& range, shell::ReportPages& pages)
{
    // Declared before the recordset, so it is destroyed after it.
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, masterListSql(list, range), db::ReadOnly, masterListParams(range));
    shell::Lookups lookups;
    // Made once, before the loop: it refers to the recordset and the lookups, so after each
    // MoveNext it reads the new record.
    const ListRecord record(rs, lookups);
    for (; !rs.Eof(); rs.MoveNext())
        pages.addRow(list.row(record), list.linesPerRecord);
    // With no record in the range the loop body never runs, and false tells the report run that
    // there is nothing to show.
    return pages.rows() > 0;
}

}  // namespace masters
