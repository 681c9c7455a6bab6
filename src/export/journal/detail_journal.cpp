#include "export/journal/detail_journal.h"

#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "shell/codes.h"
#include "shell/database.h"

namespace exports::journal {

QString journalSql(JournalOrder order)
{
    const QString select = QStringLiteral(
        "SELECT s.GYOSCD, g.GYOSNM, s.KOJICD, s.ZAIMCD, k.BUCD, k.KOJINM, s.NAIYO, s.KINGAKU, s.Tax, s.KAZEI"
        " FROM SEIK_HYO s JOIN GYOS_MST g ON g.GYOSCD = s.GYOSCD JOIN KOJI_MST k ON k.KOJICD = s.KOJICD"
        " WHERE s.YMD >= ? AND s.YMD < ?");
    return select + (order == JournalOrder::Detail ? QStringLiteral(" ORDER BY s.ZAIMCD, s.rowid")
                                                   : QStringLiteral(" ORDER BY s.GYOSCD, s.KOJICD, s.ZAIMCD, s.rowid"));
}

std::vector<JournalLine> readJournalLines(const QDate& month, JournalOrder order, const AccountNames& names)
{
    std::vector<JournalLine> lines;
    if (!month.isValid())
        return lines;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, journalSql(order), db::ReadOnly, {month, month.addMonths(1)});
    const QString colon = QStringLiteral(":");
    for (; !rs.Eof(); rs.MoveNext()) {
        JournalLine l;
        l.vendor = rs.value(0).toInt();
        l.vendorName = db::NzText(rs[1]);
        l.project = rs.value(2).toDouble();
        const QVariant account = db::NzValue(rs.value(3));
        l.account = accountSlot(account);
        if (l.account < 0)
            rejectAccount(account, linePlace(rs.value(2), rs.value(0)));
        l.debit = names[l.account];
        l.credit = rs.value(4).toInt() < shell::codes::OverheadWorkType ? QStringLiteral("工事未払金")
                                                                        : QStringLiteral("未払金");
        l.description = db::NzText(rs[5]) + colon + db::NzText(rs[6]);
        l.amount = rs.value(7).toDouble();
        const QVariant tax = rs.value(8);
        l.taxNull = tax.isNull();
        l.tax = tax.toDouble();
        l.taxClass = rs.value(9).toInt();
        lines.push_back(std::move(l));
    }
    return lines;
}

void writeJournalLine(text::CsvWriter& out, qint64 number, const QString& dateText, const JournalLine& line)
{
    out.text(text::Format(double(number), QStringLiteral("000000")))
        .text(dateText)
        .text(text::Format(line.vendor, QStringLiteral("0000")))
        .text(line.vendorName)
        .text(text::Format(line.project, QStringLiteral("0000000.00")))
        .text(text::Format(line.account, QStringLiteral("00")))
        .text(line.debit)
        .text(line.credit)
        .text(line.description)
        .number(line.amount)
        .text(line.taxNull ? QString() : text::numberText(line.tax))
        .number(line.taxClass);
    out.endLine();
}

void writeJournal(text::CsvWriter& out, const std::vector<JournalLine>& lines, JournalOrder order, int journalDate,
                  const Progress& progress)
{
    const QString date = text::Format(journalDate, QStringLiteral("00000000"));
    const qint64 all = qint64(lines.size());
    qint64 number = 0;
    int vendor = 0;
    qint64 done = 0;
    for (const JournalLine& l : lines) {
        if (order == JournalOrder::Detail) {
            ++number;
        } else if (l.vendor != vendor) {
            ++number;
            vendor = l.vendor;
        }
        writeJournalLine(out, number, date, l);
        if (progress)
            progress(++done, all);
    }
}

}  // namespace exports::journal
