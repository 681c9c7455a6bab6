// The tax-office inspection list ZAIM_Z.CSV: every invoice line of one
// business year's projects whose vendor and project are on file, with its
// account, vendor, project and amounts, under a heading line.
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

struct InspectionLine {
    int account = 0;      // ZAIMCD, Null as 0
    int vendor = 0;       // GYOSCD
    QDate ymd;            // YMD, invalid for Null
    double amount = 0;    // KINGAKU, Null as 0
    double tax = 0;       // Tax, Null as 0
    double quantity = 0;  // Suryo, Null as 0
    double taxClass = 0;  // KAZEI, Null as 0
    double project = 0;   // KOJICD
    QString text;         // NAIYO, trimmed
    QString vendorName;   // GYOSNM, trimmed
    QString address;      // GYOS_MST.ADDRESS, trimmed
    QString projectName;  // KOJINM, trimmed
};

// The year's lines, bound to the year: ZAIMCD, GYOSCD, YMD, KINGAKU, Tax,
// Suryo, KAZEI, KOJICD, NAIYO, the rowid of the project's row (PROJECT) and
// the line's, in no order; the reader leaves out those whose vendor is not
// on file.
QString inspectionSql();
// The names: every vendor's GYOSCD, GYOSNM and ADDRESS; the year's
// projects' rowid and KOJINM, bound to the year.
QString inspectionVendorsSql();
QString inspectionProjectsSql();

// The selection's lines by their stored account, vendor and date, as the
// engine orders stored values (db::StoredOrder), a date stored with blanks
// before it by its day (reports::storedDateKey), ties in the order the
// lines were stored. Raises db::Error, or over an account code outside 0
// to 99 on a line (the first such line in that order). The lines, the
// vendors, the projects and the account names, read into `names`, are one
// moment of the file, held before any is converted (holdOneMoment).
std::vector<InspectionLine> readInspectionLines(int year, AccountNames& names);

// The heading line of 15 captions.
void writeInspectionHeading(text::CsvWriter& out);
// One data line, `number` from 1.
void writeInspectionLine(text::CsvWriter& out, qint64 number, const InspectionLine& line, const AccountNames& names);

}  // namespace exports::journal
