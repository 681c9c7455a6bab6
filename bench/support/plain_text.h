// Figures as plain C++ writes them, for the bare sides that pair a heavy
// report with its statements alone: whole numbers to text (with thousands
// commas, or at a fixed width) by integer arithmetic, dates and two-decimal
// codes through snprintf, file numbers through to_chars. Only what those reports print: the
// amounts are whole yen, the codes have two decimals, dates are the ISO
// text the database holds. Whatever differs from the program's text shows
// in the once-only comparison of the outputs (same_output.h).
#pragma once

#include <QLatin1StringView>
#include <QString>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bench_support::plain {

inline void ascii(QString& out, const char* text, int n) { out += QLatin1StringView(text, n); }

// "#,##0" (and "##,###,###,##0"), halves away from zero.
inline void grouped(QString& out, double value)
{
    long long v = std::llround(value);
    char buffer[32];
    int at = sizeof buffer, digits = 0;
    unsigned long long n = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    do {
        if (digits > 0 && digits % 3 == 0)
            buffer[--at] = ',';
        buffer[--at] = char('0' + n % 10);
        n /= 10;
        ++digits;
    } while (n != 0);
    if (v < 0)
        buffer[--at] = '-';
    ascii(out, buffer + at, int(sizeof buffer) - at);
}
inline QString grouped(double value)
{
    QString out;
    grouped(out, value);
    return out;
}

// A whole number as it stands ("#0", "###0"), at least `width` digits
// with leading zeros ("0000", "000000").
inline void integer(QString& out, long long v, int width = 1)
{
    char buffer[24];
    int at = sizeof buffer;
    unsigned long long n = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    do {
        buffer[--at] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (int(sizeof buffer) - at < width)
        buffer[--at] = '0';
    if (v < 0)
        buffer[--at] = '-';
    ascii(out, buffer + at, int(sizeof buffer) - at);
}
inline QString integer(long long v)
{
    QString out;
    integer(out, v);
    return out;
}
inline void zeros(QString& out, long long v, int width) { integer(out, v, width); }

// Two decimals, at least `width` characters with leading zeros
// ("0000000.00" is width 10; "######0.00" width 0).
inline void cents(QString& out, double v, int width = 0)
{
    char buffer[48];
    ascii(out, buffer, std::snprintf(buffer, sizeof buffer, "%0*.2f", width, v));
}

// The year, month and day of an ISO date column ("YYYY-MM-DD"); false for
// Null or another text.
struct Day {
    int year = 0, month = 0, day = 0;
};
inline bool isoDay(sqlite3_stmt* st, int column, Day* d)
{
    if (sqlite3_column_type(st, column) == SQLITE_NULL || sqlite3_column_bytes(st, column) < 10)
        return false;
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    const auto digits = [&](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    d->year = digits(0, 4);
    d->month = digits(5, 2);
    d->day = digits(8, 2);
    return d->year >= 0 && d->month >= 0 && d->day >= 0 && t[4] == '-' && t[7] == '-';
}

// A date by a printf format of year, month and day ("%04d/%02d/%02d").
inline void date(QString& out, const char* format, int a, int b, int c = 0)
{
    char buffer[32];
    ascii(out, buffer, std::snprintf(buffer, sizeof buffer, format, a, b, c));
}

// A number of a data file: the shortest text that reads back as the value,
// in fixed notation; "0" for zero.
inline void shortest(QString& out, double v)
{
    if (v == 0) {
        out += u'0';
        return;
    }
    char buffer[400];
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        integer(out, (long long)v);
        return;
    }
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    ascii(out, buffer, int(r.ptr - buffer));
}
// The value rounded to 15 significant digits (a whole value of up to 15
// digits as it is): the numbers of a data file, and a project code as the
// lookups bind it, but for a code exactly halfway between two, which they
// round away from zero.
inline double round15(double v)
{
    if (!std::isfinite(v) || (v == std::trunc(v) && std::fabs(v) < 1e15))
        return v;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.14e", v);
    return std::strtod(buffer, nullptr);
}
// A number of a data file rounded to 15 significant digits first.
inline void rounded15(QString& out, double v) { shortest(out, round15(v)); }

// A text column without its leading and trailing U+0020 blanks, as NzText
// reads it; Null as "".
inline QString trimmed(sqlite3_stmt* st, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    int b = 0, e = sqlite3_column_bytes(st, column);
    while (b < e && p[b] == ' ')
        ++b;
    while (e > b && p[e - 1] == ' ')
        --e;
    return QString::fromUtf8(p + b, e - b);
}
// A text column as it is stored; Null as "".
inline QString stored(sqlite3_stmt* st, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}

}  // namespace bench_support::plain
