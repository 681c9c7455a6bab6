// The values report documents share and how they print them: the month of
// a run, amounts as "##,###,###,##0", sums of whole yen, codes. The sums are
// 64-bit whole yen, so an office beyond 2^31 yen still prints its totals.
#pragma once

#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace reports {

// The month of a run, "yyyy/mm", as the month box gives it, its first and
// last day and the bound of its stored dates: records are selected with
// YMD >= from AND YMD < end (shell::MonthBound), so the month index serves
// them and the month takes every value of its last day, 9999/12 too. The
// last day is for what is shown or compared as a date, never bound.
struct Month {
    QString key;  // "2024/05"
    QDate from;
    QDate last;
    QString end;  // exclusive: "2024-06-01"
    bool isValid() const { return from.isValid(); }
};
// From a yyyymmdd number (the month box's Number); invalid for 0 or a
// number that is no month.
Month monthOf(int yyyymmdd);
Month monthOf(const QDate& date);
// The "yyyy/mm" month text of a date.
QString monthText(const QDate& month);
// The day of a stored date: a date, or a text another tool stored with
// blanks around it or a time of day (" 2020-02-15 ", "2020-02-15 10:30:00",
// "2020-02-15T10:00") read by the first ten characters of its trimmed text;
// invalid for Null or no date.
QDate storedDate(const QVariant& value);
// A stored date as a key of the order lines are read in (db::StoredOrder):
// as stored, but for a text another tool stored with blanks before it,
// which the engine would put before every date: its trimmed text, the day
// it is read as.
db::StoredValue storedDateKey(db::StoredValue stored);
// The same as a value to format: the day where there is one, else the
// value as it was stored (Null, or a text that is no date).
QVariant storedDay(const QVariant& value);

// "##,###,###,##0", a minus sign for negatives.
QString amountText(double yen);
QString amountText(qint64 yen);
// A sum plus a value, rounded to whole yen with halves to the even number.
qint64 addYen(qint64 sum, double value);
// A whole-number code as "###0" and "#0" write it.
QString codeText(const QVariant& code);
// A project code as "######0.00" writes it; empty for none.
QString projectCodeText(const QVariant& code);

}  // namespace reports
