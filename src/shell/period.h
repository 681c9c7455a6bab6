// The year and month the report and export screens remember from one use to
// the next, kept in SORT5 of the constants row: four year digits followed by
// the date "yyyy/mm/dd". And the last day of a month and the bound of its
// stored dates.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace widgets {
class ImDate;
}

namespace shell {

// Each opens the constants row and closes it again before returning; a
// missing row or database raises db::Error.

// The numeric value of the first four characters of the trimmed SORT5 (0
// when they hold no number).
int GetSavedYear();
// Rewrites the year slot, keeping the date behind it; a SORT5 of fewer than
// four characters keeps no date and gets only the year.
void SaveYear(int year);
// The trimmed SORT5 from its fifth character on; today's "yyyy/mm" when
// there is none.
QString GetSavedDate();
// Stores a date (a QDate, or a text that reads as one: "yyyy/mm/dd",
// "yyyy/mm", "yyyy-mm-dd") after the year slot as "yyyy/mm/dd"; a month
// becomes its first day. A text that is no date leaves the date empty. A
// year slot shorter than four characters is padded with zeros in front so
// the date never slides into it.
void SaveDate(const QVariant& date);

// What the report and export screens open on and store when they close:
// unlike the four procedures above, a database without the constants row
// (a new office's) is no error. It remembers nothing: the read gives none
// and the store does nothing. Other failures raise db::Error.
struct RememberedPeriod {
    int year = 0;  // as GetSavedYear reads it
    QString date;  // as GetSavedDate reads it
};
std::optional<RememberedPeriod> ReadRememberedPeriod();
// The year and the date as SaveYear and SaveDate store them, either left
// out, in one write of the row.
void RememberPeriod(std::optional<int> year, const std::optional<QVariant>& date);

// What a closing screen stores of its month box: the box's text, "" for an
// empty box (the date is emptied and the next screen opens on today's
// month); nothing for a box holding no date ("2026/13"), which leaves the
// remembered date as it was.
std::optional<QVariant> MonthToRemember(const widgets::ImDate* box);

// The text SORT5 becomes (the pure part of the two writers).
QString sort5WithYear(const QString& sort5, int year);
QString sort5WithDate(const QString& sort5, const QVariant& date);

// The number of the last day of the month of a yyyymmdd number; 1 when the
// month is not 1 to 12.
int LastDayOfMonth(int date);

// The last day of a date's month (invalid for an invalid date): the date a
// month ends on as it is shown or compared as a date, never bound in a query.
QDate MonthEnd(const QDate& date);

// The exclusive upper bound of a month's stored dates (YMD, KANSEIYM): every
// query of a month, or up to its end, selects YMD < MonthBound(month). It is
// the text of the first day of the next month ("2026-03-01"), so the month
// takes every value of its last day whatever follows the date ("2026-02-28
// 23:59:00", as a database written by another tool can hold). 9999/12, whose
// next month no date holds, ends at "9999-13-01", after every "9999-12-31…".
// A text, bound as text, so the stored texts compare with it as they sort.
// Null for an invalid date.
QString MonthBound(const QDate& date);

// A stored date is read with its blanks trimmed (reports::storedDate). One
// another tool stored with blanks before it (" 2020-02-11") sorts before
// every date, so a month's statement reads it as a second range of the
// date's index, the texts that begin with a blank, compared trimmed: the
// statement keeps to its index and reads nothing of other months. The
// bounds are the statement's parameters ("?1", or "?" where each stands as
// often as it is named, in the order of the text).

// The two parts of a month's dates as a table to join, named `alias`: its
// column part is 0 for the month's range, 1 for the blank-led texts. Put
// before the dates' table, so that each part is one search of its index.
QString DatePartsSql(QStringView alias);
// The condition that `column` lies from `from` on and before `end` in the
// part of the row of `parts`: from, end, from, end.
QString InDatePartSql(QStringView column, QStringView parts, QStringView from, QStringView end);
// The two parts as the conditions of two statements of a union (each read
// in an index's order): the dates' range, and the texts that begin with a
// blank and fall in it trimmed.
QString DateRangeSql(QStringView column, QStringView from, QStringView end);
QString BlankLedDateSql(QStringView column, QStringView from, QStringView end);
// The condition that `column` lies from `from` on and before `end`, either
// empty for no such side, in one condition: before a bound alone (one range,
// the blank-led texts in it), from a bound alone, or a column no index
// range serves. From, end, from, end.
QString StoredDateInSql(QStringView column, QStringView from, QStringView end);
// The stored date as it is read, for a comparison no index serves (a CASE):
// trimmed where it begins with a blank.
QString StoredDateSql(QStringView column);

}  // namespace shell
