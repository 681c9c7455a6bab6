#include "export/journal/inspection_file.h"

#include "export/journal/held_read.h"
#include "export/journal/journal_codes.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "reports/document/report_values.h"

#include <QHash>

#include <map>
#include <utility>

namespace exports::journal {

QString inspectionSql()
{
    // In no order: the reader puts the lines in theirs, at a fraction of
    // what the engine's sorter takes over every column of a year's lines.
    // The project by its row, the vendor by its code: the names are read
    // once each (inspectionVendorsSql, inspectionProjectsSql), the search of
    // the year's projects keeps to its index, and a line holds no name and
    // costs no search of the vendors.
    return QStringLiteral("SELECT s.ZAIMCD, s.GYOSCD, s.YMD, s.KINGAKU, s.Tax, s.Suryo, s.KAZEI, s.KOJICD, s.NAIYO,"
                          " k.rowid AS PROJECT, s.rowid"
                          " FROM KOJI_MST k JOIN SEIK_HYO s ON s.KOJICD = k.KOJICD"
                          " WHERE k.NENDO = ?");
}

QString inspectionVendorsSql() { return QStringLiteral("SELECT GYOSCD, GYOSNM, ADDRESS FROM GYOS_MST"); }

QString inspectionProjectsSql() { return QStringLiteral("SELECT rowid, KOJINM FROM KOJI_MST WHERE NENDO = ?"); }

std::vector<InspectionLine> readInspectionLines(int year, AccountNames& names)
{
    std::vector<InspectionLine> read;
    db::StoredOrder<3> order;
    // The lines whose account has no slot, by their place among those read,
    // with what names them.
    std::map<quint32, std::pair<QVariant, QString>> rejected;
    {
        HeldStatement held[] = {{inspectionVendorsSql(), {}, {}},
                                {inspectionProjectsSql(), {year}, {}},
                                {inspectionSql(), {year}, {}}};
        holdOneMoment(held, &names);
        struct Vendor {
            QString name, address;
        };
        // By code, as the lines' vendor codes match them (a code is on file
        // once: GYOS_MST_GYOSCD is unique); a Null code is no vendor.
        std::map<db::StoredValue, Vendor, db::StoredLess> vendors;
        for (db::Recordset& rs = held[0].rows; !rs.Eof(); rs.MoveNext())
            if (db::StoredValue code = rs.stored(0); !code.isNull())
                vendors.emplace(std::move(code), Vendor{db::NzText(rs[u"GYOSNM"]), db::NzText(rs[u"ADDRESS"])});
        QHash<qint64, QString> projects;
        for (db::Recordset& rs = held[1].rows; !rs.Eof(); rs.MoveNext())
            projects.insert(rs.stored(0).integerValue(), db::NzText(rs[u"KOJINM"]));

        db::Recordset& rs = held[2].rows;
        const int account = rs.FieldIndex(u"ZAIMCD"), vendor = rs.FieldIndex(u"GYOSCD"), ymd = rs.FieldIndex(u"YMD"),
                  projectRow = rs.FieldIndex(u"PROJECT"), rowid = rs.FieldIndex(u"rowid");
        for (; !rs.Eof(); rs.MoveNext()) {
            // Only the lines whose vendor is on file.
            const auto onFile = vendors.find(rs.stored(vendor));
            if (onFile == vendors.end())
                continue;
            InspectionLine l;
            const QVariant code = db::NzValue(rs.value(account));
            l.account = accountSlot(code);
            if (l.account < 0)
                rejected.emplace(quint32(read.size()),
                                 std::pair(code, linePlace(rs.value(u"KOJICD"), rs.value(vendor))));
            l.vendor = rs.value(vendor).toInt();
            l.ymd = reports::storedDate(rs.value(ymd));
            l.amount = rs.value(u"KINGAKU").toDouble();
            l.tax = rs.value(u"Tax").toDouble();
            l.quantity = rs.value(u"Suryo").toDouble();
            l.taxClass = rs.value(u"KAZEI").toDouble();
            l.project = rs.value(u"KOJICD").toDouble();
            l.text = db::NzText(rs[u"NAIYO"]);
            l.vendorName = onFile->second.name;
            l.address = onFile->second.address;
            l.projectName = projects.value(rs.stored(projectRow).integerValue());
            // By account, vendor and date as stored (a blank-led date by its day),
            // then as the lines were stored.
            order.add({rs.stored(account), rs.stored(vendor), reports::storedDateKey(rs.stored(ymd))},
                      rs.stored(rowid).integerValue());
            read.push_back(std::move(l));
        }
    }
    std::vector<quint32> positions = order.positions();
    // The first such line of the file is the one named.
    for (const quint32 i : positions)
        if (const auto bad = rejected.find(i); bad != rejected.end())
            rejectAccount(bad->second.first, bad->second.second);
    db::arrangeBy(read, std::move(positions));
    return read;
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
