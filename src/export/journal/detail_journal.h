// The detail journal of a month: every invoice line whose vendor and
// project are on file, booked to its financial account against accounts
// payable. The files ZAIM_M.TXT (by account, numbered line by line) and
// ZAIM_F.TXT (by vendor, project and account, one voucher number per
// vendor), the detail list and the transfer vouchers all read it.
#pragma once

#include "export/journal/account_names.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace text {
class CsvWriter;
}

namespace exports::journal {

enum class JournalOrder {
    Detail,   // by account
    Voucher,  // by vendor, project, account
};

// What a journal line shows of one invoice line.
struct JournalLine {
    int vendor = 0;       // GYOSCD
    QString vendorName;   // GYOSNM, trimmed
    double project = 0;   // KOJICD
    int account = 0;      // ZAIMCD, Null as 0
    QString debit;        // the account's name, "" without a row
    QString credit;       // "工事未払金", or "未払金" for general administration
    QString description;  // KOJINM ":" NAIYO, each trimmed
    double amount = 0;    // KINGAKU, Null as 0
    bool taxNull = true;  // Tax is Null
    double tax = 0;       // Tax, Null as 0
    int taxClass = 0;     // KAZEI, Null as 0
};

// The selection, bound to the month's first day and the next month's:
// GYOSCD, GYOSNM, KOJICD, ZAIMCD, BUCD, KOJINM, NAIYO, KINGAKU, Tax, KAZEI.
// Ties in the order keep the order the lines were stored.
QString journalSql(JournalOrder order);

// The lines of the month beginning `month` (a first day; an invalid date
// selects nothing), each debit named by `names`, read with the lines: one
// moment of the file, held before any line is converted (holdOneMoment).
// Raises db::Error, or over an account code outside 0 to 99 on a line.
std::vector<JournalLine> readJournalLines(const QDate& month, JournalOrder order, AccountNames& names);

// The 12-field record line; `number` is the line or the voucher number.
void writeJournalLine(text::CsvWriter& out, qint64 number, const QString& dateText, const JournalLine& line);

using Progress = std::function<void(qint64 done, qint64 total)>;

// The file's lines in the selection's order: numbered 1, 2, 3 ... in the
// detail order, by voucher in the voucher order (a new number whenever the
// vendor changes; a vendor 0 first keeps voucher 0).
void writeJournal(text::CsvWriter& out, const std::vector<JournalLine>& lines, JournalOrder order, int journalDate,
                  const Progress& progress = {});

}  // namespace exports::journal
