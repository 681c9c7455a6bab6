/*
 * Turns a month's invoice lines into journal records in two steps. readJournalLines runs the
 * selection, takes the rows and the account names from one held read and converts row by row;
 * writeJournal then numbers the finished lines and writes them. A bad account code throws during
 * the read, before any line is returned. The voucher numbering relies on the sequence the lines
 * were read in, so both steps need the same JournalOrder.
 */
#include "export/journal/detail_journal.h"

#include "export/journal/held_read.h"
#include "export/journal/journal_codes.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "shell/codes.h"
#include "shell/period.h"

namespace exports::journal {

QString journalSql(JournalOrder order)
{
    const QString select = QStringLiteral(
                               "SELECT s.GYOSCD, g.GYOSNM, s.KOJICD, s.ZAIMCD, k.BUCD, k.KOJINM, s.NAIYO,"
                               " s.KINGAKU, s.Tax, s.KAZEI FROM %1 JOIN SEIK_HYO s"
                               " JOIN GYOS_MST g ON g.GYOSCD = s.GYOSCD JOIN KOJI_MST k ON k.KOJICD = s.KOJICD"
                               " WHERE %2")
                               .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"s.YMD", u"m", u"?1", u"?2"));
    return select
           + (order == JournalOrder::Detail ? QStringLiteral(" ORDER BY s.ZAIMCD, s.rowid")
                                            : QStringLiteral(" ORDER BY s.GYOSCD, s.KOJICD, s.ZAIMCD, s.rowid"));
}

std::vector<JournalLine> readJournalLines(const QDate& month, JournalOrder order, AccountNames& names)
{
    std::vector<JournalLine> lines;
    if (!month.isValid()) {
        // The caller's table is filled even when no line can be selected, as holdOneMoment fills
        // it below.
        names = AccountNames::read();
        return lines;
    }
    HeldStatement held{journalSql(order), {month, shell::MonthBound(month)}, {}};
    holdOneMoment({&held, 1}, &names);
    db::Recordset& rs = held.rows;
    const QString colon = QStringLiteral(":");
    for (; !rs.Eof(); rs.MoveNext()) {
        JournalLine l;
        l.vendor = rs.value(u"GYOSCD").toInt();
        l.vendorName = db::NzText(rs[u"GYOSNM"]);
        l.project = rs.value(u"KOJICD").toDouble();
        // Null becomes 0 before the slot test, because accountSlot refuses Null. Such a line is
        // booked to account 0 and does not stop the run.
        const QVariant account = db::NzValue(rs.value(u"ZAIMCD"));
        l.account = accountSlot(account);
        if (l.account < 0)
            rejectAccount(account, linePlace(rs.value(u"KOJICD"), rs.value(u"GYOSCD")));
        l.debit = names[l.account];
        l.credit = rs.value(u"BUCD").toInt() < shell::codes::OverheadWorkType ? QStringLiteral("工事未払金")
                                                                              : QStringLiteral("未払金");
        l.description = db::NzText(rs[u"KOJINM"]) + colon + db::NzText(rs[u"NAIYO"]);
        l.amount = rs.value(u"KINGAKU").toDouble();
        const QVariant tax = rs.value(u"Tax");
        l.taxNull = tax.isNull();
        l.tax = tax.toDouble();
        l.taxClass = rs.value(u"KAZEI").toInt();
        lines.push_back(std::move(l));
    }
    return lines;
}

void writeJournalLine(text::CsvWriter& out, qint64 number, const QString& dateText, const JournalLine& line)
{
    out.text(lineNumberText(number))
        .text(dateText)
        .text(vendorText(line.vendor))
        .text(line.vendorName)
        .text(projectText(line.project))
        .text(accountText(line.account))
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
            // Compares with the previous line alone, so a vendor's lines must stand together:
            // vendors 5, 5, 8 get vouchers 1, 1, 2, while 5, 8, 5 would get 1, 2, 3.
            ++number;
            vendor = l.vendor;
        }
        writeJournalLine(out, number, date, l);
        // Reported after the line is written, so the last call has done equal to all.
        if (progress)
            progress(++done, all);
    }
}

}  // namespace exports::journal
