/*
 * Unpacks and repacks the one text SORT5 of CONS_MST, and works out month ends and SQL conditions
 * for stored dates. The readers take the text through sort5Of and split it with yearOf and dateOf.
 * The writers pass the stored text through sort5WithYear or sort5WithDate and put the result back
 * in the same open recordset, so the part they don't change survives. The SQL builders touch no
 * database: they paste the column and bound texts into a condition, and the caller binds the
 * values.
 */
#include "shell/period.h"

#include "platform/profile/profile.h"
#include "platform/widgets/inputbox.h"
#include "shell/database.h"
#include "shell/today.h"

#include <QDate>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace shell {
namespace {

const QString kSort5Query = QStringLiteral("SELECT SORT5 FROM CONS_MST");

// Takes off U+0020 alone; tabs and full-width blanks stay, which QString::trimmed would remove.
QString trimSpaces(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

QString sort5Of(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString readSort5()
{
    db::Database database;
    db::Recordset rs;
    OpenDataQuery(database, rs, kSort5Query, db::ReadOnly);
    return sort5Of(rs.value("SORT5"));  // no row: the engine's error
}

// "20242024/05/01" gives 2024 here and "2024/05/01" in dateOf.
int yearOf(const QString& sort5) { return int(profile::numberValue(trimSpaces(sort5).left(4))); }

QString dateOf(const QString& sort5)
{
    const QString date = trimSpaces(sort5).mid(4);
    return date.isEmpty() ? shell::Today().toString(QStringLiteral("yyyy/MM")) : date;
}

// Has no Eof check, so a missing row ends in the engine's error; RememberPeriod is the writer that
// tolerates one.
template <typename Change>
void rewriteSort5(Change change)
{
    db::Database database;
    db::Recordset rs;
    OpenDataQuery(database, rs, kSort5Query, db::Dynaset);
    const QVariant v = rs.value("SORT5");
    rs.Edit();
    rs["SORT5"] = change(sort5Of(v));
    rs.Update();
}

QDate readDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    // Tried in order until one fits: "2026/2" fails the two full forms and fits "yyyy/M", whose
    // missing day becomes 1. "2026/13" fits none and comes back invalid.
    for (const char* f : {"yyyy/M/d", "yyyy-M-d", "yyyy/M", "yyyy-M", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return QDate();
}

}  // namespace

QString sort5WithYear(const QString& sort5, int year)
{
    // Widened to qint64 before the sign is turned, since the smallest int has no positive
    // counterpart.
    const QString digits = year < 0
                               ? QLatin1Char('-') + QString::number(-qint64(year)).rightJustified(4, QLatin1Char('0'))
                               : QString::number(year).rightJustified(4, QLatin1Char('0'));
    return digits + sort5.mid(4);
}

QString sort5WithDate(const QString& sort5, const QVariant& date)
{
    // A short year slot is filled so the date lands in characters 5 to 14.
    const QString year = sort5.left(4).rightJustified(4, QLatin1Char('0'));
    const QDate d = readDate(date);
    // "2024" with "2026/2" becomes "20242026/02/01". With an unreadable date only the year slot is
    // left, and dateOf then answers with the current month.
    return year + (d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString());
}

int GetSavedYear() { return yearOf(readSort5()); }

void SaveYear(int year)
{
    rewriteSort5([year](const QString& s) { return sort5WithYear(s, year); });
}

QString GetSavedDate() { return dateOf(readSort5()); }

void SaveDate(const QVariant& date)
{
    rewriteSort5([&date](const QString& s) { return sort5WithDate(s, date); });
}

std::optional<RememberedPeriod> ReadRememberedPeriod()
{
    db::Database database;
    db::Recordset rs;
    OpenDataQuery(database, rs, kSort5Query, db::ReadOnly);
    if (rs.Eof())
        return std::nullopt;
    const QString sort5 = sort5Of(rs.value("SORT5"));
    return RememberedPeriod{yearOf(sort5), dateOf(sort5)};
}

void RememberPeriod(std::optional<int> year, const std::optional<QVariant>& date)
{
    db::Database database;
    db::Recordset rs;
    OpenDataQuery(database, rs, kSort5Query, db::Dynaset);
    if (rs.Eof())
        return;
    QString sort5 = sort5Of(rs.value("SORT5"));
    if (year)
        sort5 = sort5WithYear(sort5, *year);
    // Comes after the year, because sort5WithDate keeps the first four characters of the text it
    // is given, here the new year.
    if (date)
        sort5 = sort5WithDate(sort5, *date);
    rs.Edit();
    rs["SORT5"] = sort5;
    rs.Update();
}

// The two empty answers differ: nullopt makes RememberPeriod skip the date, while "" reaches
// readDate, is no date and empties it.
std::optional<QVariant> MonthToRemember(const widgets::ImDate* box)
{
    if (box->holdsInvalidDate())
        return std::nullopt;
    return box->text();
}

int LastDayOfMonth(int date)
{
    // Padding to eight digits fixes the slots: 20240215 gives year 2024, month 02 and so 29;
    // 240215 becomes "00240215", year 24, read below as 2024.
    const QString digits = QString::number(std::abs(qint64(date))).rightJustified(8, QLatin1Char('0'));
    int year = digits.left(4).toInt();
    const int month = digits.mid(4, 2).toInt();
    if (month < 1 || month > 12)
        return 1;
    // Two-digit years read as the date functions read them.
    if (year < 30)
        year += 2000;
    else if (year < 100)
        year += 1900;
    return QDate(year, month, 1).daysInMonth();
}

QDate MonthEnd(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString MonthBound(const QDate& date)
{
    if (!date.isValid())
        return {};
    if (date.year() == 9999 && date.month() == 12)
        return QStringLiteral("9999-13-01");
    return QDate(date.year(), date.month(), 1).addMonths(1).toString(Qt::ISODate);
}

namespace {

// The texts that begin with a blank: their one range of the index. The
// bounds are no numbers, so a date column's numeric affinity keeps them
// texts (a '0' would be compared as the number 0).
QString blankLed(QStringView c) { return QStringLiteral("%1 >= ' ' AND %1 < '!'").arg(c); }

}  // namespace

QString DateRangeSql(QStringView column, QStringView from, QStringView end)
{
    QString sql;
    if (!from.isEmpty())
        sql = QStringLiteral("%1 >= %2").arg(column, from);
    if (!from.isEmpty() && !end.isEmpty())
        sql += QStringLiteral(" AND ");
    if (!end.isEmpty())
        sql += QStringLiteral("%1 < %2").arg(column, end);
    return sql;
}

// Needs at least one bound: with both empty DateRangeSql gives nothing and the condition would end
// at its AND.
QString BlankLedDateSql(QStringView column, QStringView from, QStringView end)
{
    return blankLed(column) + QStringLiteral(" AND ") + DateRangeSql(QStringLiteral("trim(%1)").arg(column), from, end);
}

// Needs `end` when `from` is empty. With `end` "2026-03-01", " 2020-02-11" stays in, while "
// 2026-05-01" sorts below the bound too and is dropped by the NOT.
QString StoredDateInSql(QStringView column, QStringView from, QStringView end)
{
    // Before a bound alone, the blank-led texts lie in the one range already
    // (a blank sorts before a digit): those past the bound trimmed are left out.
    if (from.isEmpty())
        return QStringLiteral("(%1 < %2 AND NOT (%3 AND trim(%1) >= %2))").arg(column, end, blankLed(column));
    return QStringLiteral("(%1 OR %2)").arg(DateRangeSql(column, from, end), BlankLedDateSql(column, from, end));
}

QString DatePartsSql(QStringView alias)
{
    return QStringLiteral("(SELECT 0 AS part UNION ALL SELECT 1) AS %1").arg(alias);
}

// For part 0 the range is the month's own and the last bracket is true at once. For part 1 the
// range runs from ' ' to '!', the character after the blank, and the bracket tests the trimmed
// text. The ranges don't meet for bounds that begin with a digit, so joining both parts yields no
// row twice.
QString InDatePartSql(QStringView column, QStringView parts, QStringView from, QStringView end)
{
    return QStringLiteral(
               "%1 >= CASE %2.part WHEN 0 THEN %3 ELSE ' ' END AND %1 < CASE %2.part WHEN 0 THEN %4 ELSE '!' END"
               " AND (%2.part = 0 OR trim(%1) >= %3 AND trim(%1) < %4)")
        .arg(column, parts, from, end);
}

QString StoredDateSql(QStringView column)
{
    return QStringLiteral("CASE WHEN %1 THEN trim(%2) ELSE %2 END").arg(blankLed(column), column);
}

}  // namespace shell
