#include "export/journal/inspection_file.h"

#include "export/journal/journal_codes.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "shell/database.h"

namespace exports::journal {

QString inspectionSql()
{
    return QStringLiteral(
        "SELECT s.ZAIMCD, s.GYOSCD, s.YMD, s.KINGAKU, s.Tax, s.Suryo, s.KAZEI, s.KOJICD, s.NAIYO,"
        " g.GYOSNM, g.ADDRESS, k.KOJINM"
        " FROM SEIK_HYO s JOIN KOJI_MST k ON k.KOJICD = s.KOJICD JOIN GYOS_MST g ON g.GYOSCD = s.GYOSCD"
        " WHERE k.NENDO = ?"
        " ORDER BY s.ZAIMCD, s.GYOSCD, s.YMD, s.rowid");
}

std::vector<InspectionLine> readInspectionLines(int year)
{
    std::vector<InspectionLine> lines;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, inspectionSql(), db::ReadOnly, {year});
    for (; !rs.Eof(); rs.MoveNext()) {
        InspectionLine l;
        const QVariant account = db::NzValue(rs.value(u"ZAIMCD"));
        l.account = accountSlot(account);
        if (l.account < 0)
            rejectAccount(account, linePlace(rs.value(u"KOJICD"), rs.value(u"GYOSCD")));
        l.vendor = rs.value(u"GYOSCD").toInt();
        l.ymd = rs.value(u"YMD").toDate();
        l.amount = rs.value(u"KINGAKU").toDouble();
        l.tax = rs.value(u"Tax").toDouble();
        l.quantity = rs.value(u"Suryo").toDouble();
        l.taxClass = rs.value(u"KAZEI").toDouble();
        l.project = rs.value(u"KOJICD").toDouble();
        l.text = db::NzText(rs[u"NAIYO"]);
        l.vendorName = db::NzText(rs[u"GYOSNM"]);
        l.address = db::NzText(rs[u"ADDRESS"]);
        l.projectName = db::NzText(rs[u"KOJINM"]);
        lines.push_back(std::move(l));
    }
    return lines;
}

void writeInspectionHeading(text::CsvWriter& out)
{
    for (const char16_t* caption :
         {u"連番", u"科目CD", u"科目名", u"支払先CD", u"支払先", u"支払先所在地", u"年月日", u"金額", u"消費税",
          u"支払額", u"数量", u"課税区分", u"工事CD", u"工事名", u"支払内容"})
        out.text(QString::fromUtf16(caption));
    out.endLine();
}

void writeInspectionLine(text::CsvWriter& out, qint64 number, const InspectionLine& line, const AccountNames& names)
{
    static const text::Pattern day(u"yyyymmdd");
    out.text(lineNumberText(number))
        .text(accountText(line.account))
        .text(names[line.account])
        .text(vendorText(line.vendor))
        .text(line.vendorName)
        .text(line.address)
        .text(day(line.ymd))
        .number(line.amount)
        .number(line.tax)
        .number(line.amount + line.tax)
        .number(line.quantity)
        .number(line.taxClass)
        .text(projectText(line.project))
        .text(line.projectName)
        .text(line.text);
    out.endLine();
}

}  // namespace exports::journal
