// The number and date patterns as the program formatted them before its
// patterns were parsed once and kept: the reference the kept patterns are
// checked against, value for value. Taken over unchanged; eras from
// text::eraOf.
#pragma once

#include "platform/text/format.h"

#include <QList>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace format_reference {

using text::Era;
using text::eraOf;
using text::eraYear;

// Splits a pattern into its sections at ";" outside quotes and escapes.
inline QStringList sections(const QString& pattern)
{
    // Quotes and backslashes stay in the returned text, because numberTokens reads them again to
    // tell literals from places. Inside quotes a backslash is an ordinary character. The last
    // section is appended even when empty, so the list has at least one entry and callers may read
    // secs[0] unchecked.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        } else if (!quoted && c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// A digit place keeps its own character in text, since "0" forces a digit and "#" does not. Point,
// Comma and Percent leave text empty.
struct Token {
    enum Kind { Digit, Point, Comma, Percent, Literal } kind;
    QString text;  // the literal, or "0"/"#" of a digit place
};

inline QList<Token> numberTokens(const QString& section)
{
    QList<Token> tokens;
    // Neighbouring literal characters are merged into one token, so "abc" takes one slot and not
    // three.
    auto literal = [&](const QString& s) {
        if (!tokens.isEmpty() && tokens.last().kind == Token::Literal)
            tokens.last().text += s;
        else
            tokens.append(Token{Token::Literal, s});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            // Without a closing quote the literal runs to the end of the section. Setting i to the
            // closing quote lets the loop's own ++i step past it.
            const qsizetype end = section.indexOf(u'"', i + 1);
            literal(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\') {
            // A backslash as the last character has nothing to escape and is dropped.
            if (i + 1 < section.size())
                literal(QString(section[++i]));
        } else if (c == u'0' || c == u'#') {
            tokens.append(Token{Token::Digit, QString(c)});
        } else if (c == u'.') {
            tokens.append(Token{Token::Point, {}});
        } else if (c == u',') {
            tokens.append(Token{Token::Comma, {}});
        } else if (c == u'%') {
            tokens.append(Token{Token::Percent, {}});
        } else {
            literal(QString(c));
        }
    }
    return tokens;
}

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, from its shortest decimal form of `significant` digits.
inline void decimalDigits(double value, int significant, int decimals, QString& intPart, QString& fracPart)
{
    value = std::fabs(value);
    // Infinity and NaN have no digits to take apart, so they are formatted as zero.
    if (!std::isfinite(value))
        value = 0;
    // Rounding to the significant digits first drops binary noise: 1.005 becomes
    // 1.00500000000000e+00, so its third decimal really is a 5 and two places give 1.01.
    const QString e = QString::number(value, 'e', significant - 1);  // d.ddddde+XX
    const qsizetype ePos = e.indexOf(u'e');
    QString mantissa = e.left(ePos);
    mantissa.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    // value = 0.mantissa × 10^(exponent+1)
    int pointAt = exponent + 1;
    QString digits = mantissa;
    // Small values get zeros in front so that one digit stands before the point: 0.05 has mantissa
    // 500... and pointAt -1, and becomes 00500... with pointAt 1.
    if (pointAt <= 0) {
        digits = QString(-pointAt + 1, u'0') + digits;
        pointAt = 1;
    }
    // The digit after the last wanted place decides the rounding, so it must exist even for large
    // values or many places.
    if (digits.size() < pointAt + decimals + 1)
        digits += QString(pointAt + decimals + 1 - digits.size(), u'0');
    const bool up = digits[pointAt + decimals] >= u'5';
    digits.truncate(pointAt + decimals);
    if (up) {
        qsizetype i = digits.size() - 1;
        // The carry runs leftwards through the nines. For 999.5 with no decimals, 999 turns into
        // 000, the loop leaves i at -1, and the prepended 1 gives 1000 with the point one place
        // further right.
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
            ++pointAt;
        }
    }
    intPart = digits.left(pointAt);
    fracPart = digits.mid(pointAt);
    // Leading zeros are stripped, so a whole part of zero comes back empty. The caller relies on
    // this: a "#" place then prints nothing and a "0" place supplies its own zero.
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart[lead] == u'0')
        ++lead;
    intPart = intPart.mid(lead);
}

inline QString formatSection(double value, const QString& section, int significant, bool withSign)
{
    const QList<Token> tokens = numberTokens(section);
    // The first point divides the section; a later one finds no branch in the output loops and
    // prints nothing.
    qsizetype point = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::Point) {
            point = i;
            break;
        }
    const qsizetype intEnd = point < 0 ? tokens.size() : point;

    qsizetype firstDigit = -1, lastIntDigit = -1;
    int zeroPlaces = 0;
    bool percent = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Percent)
            percent = true;
        if (i < intEnd && tokens[i].kind == Token::Digit) {
            if (firstDigit < 0)
                firstDigit = i;
            lastIntDigit = i;
            // Only "0" places count towards the minimum width that the grouped branch pads to.
            if (tokens[i].text == u"0")
                ++zeroPlaces;
        }
    }
    // A comma between digit places groups by thousands; commas after the
    // last digit place of the whole part each divide by a thousand.
    bool grouping = false;
    int scale = 0;
    // This needs the finished firstDigit and lastIntDigit, hence a second pass. With "0," the
    // comma follows the last place, so 12345 is divided to 12.345 and prints as 12. A comma before
    // the first place has no effect.
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (tokens[i].kind != Token::Comma)
            continue;
        if (firstDigit >= 0 && i > firstDigit && i < lastIntDigit)
            grouping = true;
        else if (firstDigit >= 0 && i > lastIntDigit)
            ++scale;
    }
    QList<QChar> fracPlaces;
    if (point >= 0)
        for (qsizetype i = point + 1; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Digit)
                fracPlaces << tokens[i].text[0];

    // Scaling comes before the digits are taken, so rounding applies to the figure as shown: 0.256
    // with "0.0%" is rounded as 25.6.
    if (percent)
        value *= 100;
    for (int i = 0; i < scale; ++i)
        value /= 1000;

    QString intDigits, fracDigits;
    decimalDigits(value, significant, int(fracPlaces.size()), intDigits, fracDigits);
    // Zeros are cut from the right while their place is "#", and a "0" place or another digit
    // stops the cut. So 100 with "###,##0.#" loses its decimal but keeps the point: "100.".
    while (!fracDigits.isEmpty() && fracPlaces[fracDigits.size() - 1] == u'#' && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // Every amount of every report passes here: no pattern compiled per call.
    const bool nonZero = !intDigits.isEmpty() || std::any_of(fracDigits.cbegin(), fracDigits.cend(), [](QChar d) {
        return d > u'0' && d <= u'9';
    });

    QString out;
    if (firstDigit < 0) {
        // No digit place in the whole part: the digits go where the point is.
        for (qsizetype i = 0; i < intEnd; ++i)
            if (tokens[i].kind == Token::Literal)
                out += tokens[i].text;
        // With neither digit places nor a point, as in "@@@@", the literals are the whole result
        // and the value shows only through its sign.
        if (point < 0 && fracPlaces.isEmpty())
            return (withSign && nonZero ? QStringLiteral("-") : QString()) + out;
        out += intDigits;
    } else if (grouping) {
        QString digits = intDigits;
        if (digits.size() < zeroPlaces)
            digits = QString(zeroPlaces - digits.size(), u'0') + digits;
        QString grouped;
        for (qsizetype i = 0; i < digits.size(); ++i) {
            // A comma goes in wherever the count of digits still to come is a multiple of three:
            // with 1234567 that is before the 2 and the 5, giving 1,234,567.
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped += u',';
            grouped += digits[i];
        }
        // The grouped digits are written in one piece at the first place, so only literals before
        // the first or after the last place are printed.
        for (qsizetype i = 0; i < intEnd; ++i) {
            if (i == firstDigit)
                out += grouped;
            if (tokens[i].kind == Token::Literal && (i < firstDigit || i > lastIntDigit))
                out += tokens[i].text;
        }
    } else {
        // Digits fill the places from the right; literals stay in place and
        // digits beyond the places go in front of the first one.
        QStringList parts(intEnd);
        // For 20240315 with "0000/00/00" the places take 5, 1, 3, 0 and so on from the right, and
        // the slashes keep their slots: 2024/03/15.
        qsizetype next = intDigits.size() - 1;
        for (qsizetype i = intEnd - 1; i >= 0; --i) {
            const Token& t = tokens[i];
            if (t.kind == Token::Literal) {
                parts[i] = t.text;
            } else if (t.kind == Token::Digit) {
                if (next >= 0)
                    parts[i] = intDigits[next--];
                else if (t.text == u"0")
                    parts[i] = QStringLiteral("0");
                // For 12345 with "0000" the places take 2345, next is then 0, and the remaining 1
                // is put before the first place so that no digit is lost.
                if (i == firstDigit && next >= 0)
                    parts[i].prepend(intDigits.left(next + 1));
            }
        }
        out = parts.join(QString());
    }

    if (point >= 0) {
        out += u'.';
        qsizetype f = 0;
        for (qsizetype i = point + 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == Token::Digit) {
                // f counts places, not digits, so places whose zeros were cut print nothing while
                // literals after them still appear.
                if (f < fracDigits.size())
                    out += fracDigits[f];
                ++f;
            } else if (t.kind == Token::Literal) {
                out += t.text;
            }
        }
    }
    if (percent) {
        // The % itself prints where it stands; literals were placed already,
        // so it is added at the end, where the patterns put it.
        out += u'%';
    }
    // The sign depends on the rounded digits, so -0.4 with "#,##0" gives 0 and not -0. It goes
    // before everything, literals included.
    if (withSign && nonZero)
        out.prepend(u'-');
    return out;
}

inline QString formatNumber(double value, const QString& pattern, int significant)
{
    if (pattern.isEmpty()) {
        QString s = QString::number(value, 'g', significant);
        return s == u"-0" ? QStringLiteral("0") : s;
    }
    const QStringList secs = sections(pattern);
    // A negative section brings its own marking, so no sign is added: -5 with "#,##0;(#,##0)"
    // gives (5). An empty one falls back to the first section with a minus sign.
    if (value < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatSection(value, secs[1], significant, false);
    // The unrounded value is tested here, so 0.4 uses the first section even where it prints as 0.
    if (value == 0 && secs.size() >= 3 && !secs[2].isEmpty())
        return formatSection(value, secs[2], significant, false);
    return formatSection(value, secs[0], significant, value < 0);
}

inline QString pad2(int v, bool pad)
{
    return pad ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v);
}

inline QString formatMoment(const QDate& date, const QTime& time, const QString& pattern)
{
    if (!date.isValid())
        return {};
    const Era* era = eraOf(date);
    QString out;
    // Set by a run of h and cleared by the next run of another pattern letter. Separators leave it
    // alone, so in "hh:mm" the mm still means minutes, while in "yyyy/mm" it means the month.
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < pattern.size())
                out += pattern[i + 1];
            i += 2;
            continue;
        }
        const QChar l = c.toLower();
        if (!QStringLiteral("ymdhnsge").contains(l)) {
            out += c;
            ++i;
            continue;
        }
        // The length of a run selects the form, and upper and lower case count alike, so "DD"
        // equals "dd".
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == l)
            ++n;
        i += n;
        switch (l.unicode()) {
        case 'y':
            // A single y is the day of the year, two give the last two digits, and three or more
            // the full year.
            out += n <= 1   ? QString::number(date.dayOfYear())
                   : n == 2 ? pad2(date.year() % 100, true)
                            : QString::number(date.year());
            break;
        case 'm':
            if (afterHour)
                out += pad2(time.minute(), n >= 2);
            else
                out += pad2(date.month(), n >= 2);
            break;
        case 'd': out += pad2(date.day(), n >= 2); break;
        case 'h': out += pad2(time.hour(), n >= 2); break;
        case 'n': out += pad2(time.minute(), n >= 2); break;
        case 's': out += pad2(time.second(), n >= 2); break;
        case 'g':
            // For a date in Heisei, g gives H, gg gives 平 and ggg gives 平成. A date before the
            // first era prints nothing here, while e falls back to the calendar year.
            if (era)
                out += n == 1 ? era->initial : n == 2 ? era->name.left(1) : era->name;
            break;
        case 'e': out += era ? pad2(eraYear(date), n >= 2) : QString::number(date.year()); break;
        }
        afterHour = l == u'h';
    }
    return out;
}

inline QString Format(double value, const QString& pattern) { return formatNumber(value, pattern, 15); }
// Seven digits match what a float holds. Widened to double, 2.675f lies just below 2.675, and
// fifteen digits would round it down to 2.67.
inline QString formatSingle(float value, const QString& pattern) { return formatNumber(double(value), pattern, 7); }
inline QString Format(const QDate& date, const QString& pattern) { return formatMoment(date, QTime(0, 0), pattern); }
inline QString Format(const QDateTime& moment, const QString& pattern)
{
    return moment.isValid() ? formatMoment(moment.date(), moment.time(), pattern) : QString();
}
inline QString FormatNull(const QString& pattern)
{
    // An empty value has text only when the pattern has a fourth section; zero is passed merely
    // because formatSection needs a number.
    const QStringList secs = sections(pattern);
    return secs.size() >= 4 ? formatSection(0, secs[3], 15, false) : QString();
}

}  // namespace format_reference
