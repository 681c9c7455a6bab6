// Number and date patterns as the screens and reports write them
// ("##,###,###,##0", "0000/00/00", "yyyy/mm/dd", "gee年mm月dd日" ...), with the
// rounding and sign rules of the Basic Format function, and Japanese eras.
//
// Numbers: 0 and # digit places, "." decimal point, "," grouping (a comma
// right before the point or at the end of the digits divides by 1000), "%"
// multiplies by 100, "\" takes the next character literally, "..." quotes a
// literal, any other character is printed as it stands, interleaved with
// the digits ("0000/00/00" turns 20240315 into "2024/03/15"). Up to four
// sections split by ";": positive;negative;zero;null. Halves round away from
// zero on the decimal form of the value (15 significant digits, 7 for
// formatSingle), so 2.5 gives 3 and 0.125 at two places gives 0.13.
// A value that rounds to zero shows no minus sign.
//
// Dates: yyyy yy mm m dd d (case does not matter), hh h, nn n, ss s (m/mm
// right after an hour means minutes), g gg ggg (era initial, first
// character, full name), ee e (era year, padded to two or not); any other
// character is printed as it stands. An invalid date formats as "".
//
// A pattern is parsed once into a text::Pattern and kept: the report and
// file writers format the same few patterns over every line.
//
//     static const text::Pattern kYen(u"#,##0");
//     cells << kYen(line.amount);
//
// Format(value, pattern) keeps the last patterns it met parsed as well.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>

namespace text {

class Pattern {
public:
    explicit Pattern(QStringView pattern);

    // As Format(value, pattern) gives them.
    QString operator()(double value) const;
    QString operator()(int value) const { return (*this)(double(value)); }
    QString operator()(const QDate& date) const;
    QString operator()(const QDateTime& moment) const;
    QString operator()(const QVariant& value) const;
    QString single(float value) const;  // formatSingle
    // A whole number with every digit it has, where a double keeps 15
    // ("##,###,###,##0" of 10^17 - 1); below 10^15 the same as a double.
    QString whole(qint64 value) const;

    const QString& text() const;

private:
    struct Parsed;
    std::shared_ptr<const Parsed> p_;
};

QString Format(double value, const QString& pattern);
QString formatSingle(float value, const QString& pattern);
QString Format(const QDate& date, const QString& pattern);
QString Format(const QDateTime& moment, const QString& pattern);
// A Null or invalid variant gives "" (or the null section of a number
// pattern); numbers and dates format as above; a text that reads as a
// number or as a date ("2024/03/01", "2024/03", ISO) formats as that; any
// other text goes into the "@" places, or stands alone when there are none.
QString Format(const QVariant& value, const QString& pattern);
// The ambiguity of int and qint64 against double and QVariant.
inline QString Format(int value, const QString& pattern) { return Format(double(value), pattern); }
inline QString Format(qint64 value, const QString& pattern) { return Format(double(value), pattern); }
inline QString Format(const char* value, const QString& pattern)
{
    return Format(QVariant(QString::fromUtf8(value)), pattern);
}
inline QString Format(const QString& value, const QString& pattern) { return Format(QVariant(value), pattern); }

// Japanese eras, from 明治 to 令和.
struct Era {
    QDate start;      // first day of the era
    QString name;     // 平成
    QString initial;  // H
};
// The era of a date; nullptr before the first era or for an invalid date.
const Era* eraOf(const QDate& date);
// The year of the era (1 for the first year), 0 when there is no era.
int eraYear(const QDate& date);

}  // namespace text
