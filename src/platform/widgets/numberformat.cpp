/*
 * Writes numbers as text by picture formats, and reads text back as numbers. A format is split by
 * sectionsOf, loses its colour to takeColour and only then reaches parse, which would take
 * semicolons and brackets for literal text; formatPicture builds the result from the parsed
 * Picture. The readers differ in strictness: leadingNumber takes what it can from the front,
 * isPlainNumber refuses commas, and typedNumber accepts them only between proper groups.
 * withoutGroupingCommas leaves that judgement to typedNumber, run by run.
 */
#include "platform/widgets/numberformat.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace widgets {

namespace {

struct Picture {
    QString prefix, suffix;
    int intZeros = 0;   // '0' placeholders before the point: minimum integer digits
    int intPlaces = 0;  // all placeholders before the point
    int decZeros = 0;   // '0' after the point: decimals always shown
    int decPlaces = 0;  // all placeholders after the point
    bool grouping = false;
    bool point = false;
};

// Goes through prefix, number and suffix in one pass; once the number has ended, later
// placeholders are literal text. "#,##0.00" gives intPlaces 4, intZeros 1, decPlaces 2, decZeros 2
// and grouping.
Picture parse(const QString& format)
{
    Picture p;
    bool inNumber = false, done = false, afterPoint = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        QChar c = format[i];
        // An escaped character ends a number that has begun. A backslash at the very end has
        // nothing to escape and is kept as text.
        if (c == u'\\' && i + 1 < format.size()) {
            (inNumber || done ? p.suffix : p.prefix) += format[++i];
            if (inNumber)
                done = true, inNumber = false;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#';
        if (!done && (placeholder || ((c == u',' || c == u'.') && (inNumber || i + 1 < format.size())))) {
            // A second point ends the number: "0.0.0" has one decimal and the suffix ".0".
            if (c == u'.' && afterPoint) {
                done = true;
                inNumber = false;
                p.suffix += c;
                continue;
            }
            inNumber = true;
            if (c == u'.') {
                afterPoint = true;
                p.point = true;
            } else if (c == u',') {
                if (!afterPoint)
                    p.grouping = true;
            } else if (afterPoint) {
                ++p.decPlaces;
                // A '0' also fixes the places before it, so "0.#0" always shows two decimals and
                // "0.0#" one.
                if (c == u'0')
                    p.decZeros = p.decPlaces;
            } else {
                ++p.intPlaces;
                // After the first '0' a '#' counts as '0' too: "0##" writes 7 as "007".
                if (c == u'0' || p.intZeros > 0)
                    ++p.intZeros;
            }
            continue;
        }
        if (inNumber) {
            inNumber = false;
            done = true;
        }
        (done ? p.suffix : p.prefix) += c;
    }
    return p;
}

// The sections of a format, split at the semicolons that no '\\' escapes.
QStringList sectionsOf(const QString& format)
{
    // Starts with one empty section, so the callers may take the first even of an empty format.
    QStringList out{QString()};
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'\\' && i + 1 < format.size()) {
            // The backslash stays in the section, since parse has yet to see the escape.
            out.last() += format[i];
            out.last() += format[++i];
        } else if (format[i] == u';') {
            out.append(QString());
        } else {
            out.last() += format[i];
        }
    }
    return out;
}

// A leading colour name in brackets, taken off the section.
QColor takeColour(QString& section)
{
    // Matched only at the very start of the section and without regard to case. With no match the
    // section is left alone and the colour is invalid.
    static const struct {
        const char16_t* name;
        QColor colour;
    } names[] = {
        {u"[赤]", QColor(0xFF, 0x00, 0x00)}, {u"[Red]", QColor(0xFF, 0x00, 0x00)},
        {u"[青]", QColor(0x00, 0x00, 0xFF)}, {u"[Blue]", QColor(0x00, 0x00, 0xFF)},
        {u"[黒]", QColor(0x00, 0x00, 0x00)}, {u"[Black]", QColor(0x00, 0x00, 0x00)},
    };
    for (const auto& n : names) {
        const QString name = QString::fromUtf16(n.name);
        if (section.startsWith(name, Qt::CaseInsensitive)) {
            section.remove(0, name.size());
            return n.colour;
        }
    }
    return {};
}

QString formatPicture(double value, const QString& format);

}  // namespace

// Counts '#' places as well as '0', and in the first section only: "0.0#;-0" gives 2.
int formatDecimals(const QString& format)
{
    QString first = sectionsOf(format).first();
    takeColour(first);
    return parse(first).decPlaces;
}

bool formatHasColour(const QString& format)
{
    if (!format.contains(u'['))
        return false;
    // Each section is a copy, because takeColour cuts the name out of what it is given.
    for (QString section : sectionsOf(format))
        if (takeColour(section).isValid())
            return true;
    return false;
}

FormattedNumber formatNumberWithColour(double value, const QString& format)
{
    // A single section without a colour needs no splitting; a negative value keeps its sign here
    // and formatPicture writes it.
    if (!format.contains(u';') && !format.startsWith(u'['))
        return {formatPicture(value, format), QColor()};
    QStringList sections = sectionsOf(format);
    // A negative number in its own section is written as its magnitude.
    int use = 0;
    // With "0;[赤]-0", -5 becomes 5 in section "-0" and gives a red "-5"; left negative, it would
    // get a second minus. An empty section falls back to the first, sign and all.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        use = 1;
        value = -value;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        use = 2;
    }
    QString section = sections[use];
    const QColor colour = takeColour(section);
    return {formatPicture(value, section), colour};
}

QString formatNumber(double value, const QString& format) { return formatNumberWithColour(value, format).text; }

namespace {

QString formatPicture(double value, const QString& format)
{
    // No format: up to ten decimals without trailing zeros, so 1.5 gives "1.5". A tiny negative
    // value would come down to "-0", which is written "0".
    if (format.isEmpty()) {
        QString s = QString::number(value, 'f', 10);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    const Picture p = parse(format);
    const double scale = std::pow(10.0, p.decPlaces);
    // Round half away from zero on the decimal text to avoid 2.675 -> 2.67.
    double magnitude = std::fabs(value);
    // 1.005 * 100 comes out just under 100.5, and adding 0.5 alone would floor to 100. The extra
    // few epsilons, in proportion to the value, lift it to 101, so the result is 1.01.
    const double scaled = magnitude * scale;
    magnitude = std::floor(scaled + 0.5 + scaled * 4 * std::numeric_limits<double>::epsilon()) / scale;
    // Judged after rounding, so that -0.004 under "0.00" gives "0.00" without a minus.
    const bool negative = value < 0 && magnitude != 0;

    QString digits = QString::number(magnitude, 'f', p.decPlaces);
    QString intPart = digits, decPart;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    // A lone zero is dropped here and comes back only through the padding: 0 is empty under "####"
    // and "0" under "#0"; 0.5 under "#.00" is ".50".
    if (intPart == QLatin1String("0"))
        intPart.clear();
    while (intPart.size() < p.intZeros)
        intPart.prepend(u'0');
    // Comes after the padding so that the added zeros are grouped too: 7 under "0,000" gives
    // "0,007". Working from the right keeps the positions still to come valid.
    if (p.grouping) {
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    }
    // Drops only the zeros that '#' places allow: under "0.0#" 1.5 stays "1.5", not "1.50".
    while (decPart.size() > p.decZeros && decPart.endsWith(u'0'))
        decPart.chop(1);

    QString out = p.prefix;
    // The minus follows the prefix, next to the digits.
    if (negative)
        out += u'-';
    out += intPart;
    // A point with only '#' after it and nothing to show is left out.
    if (p.point && !decPart.isEmpty())
        out += u'.' + decPart;
    out += p.suffix;
    return out;
}

}  // namespace

// Collects the characters that can form a number, then converts them. A comma ends the reading, so
// "1,234" gives 1; blanks are skipped even between digits, so "1 2" gives 12.
double leadingNumber(const QString& text)
{
    QString s;
    s.reserve(text.size());
    bool seenDigit = false, seenPoint = false, seenSign = false;
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x3000))
            continue;
        // isDigit also accepts digits of other scripts, full-width ones among them; the limit
        // makes the reading stop there.
        if (c.isDigit() && c.unicode() < 128) {
            s += c;
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            s += c;
            seenPoint = true;
        } else if ((c == u'-' || c == u'+') && !seenSign && !seenDigit && !seenPoint) {
            s += c;
            seenSign = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0;
    bool ok = false;
    const double v = s.toDouble(&ok);
    // A number too large for a double fails the conversion and gives 0.
    return ok ? v : 0;
}

// "5." and ".5" pass; a sign or point without a digit does not.
bool isPlainNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool digit = false, point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if ((c == u'-' || c == u'+') && i == 0)
            continue;
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            digit = true;
            continue;
        }
        return false;
    }
    return digit;
}

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

}  // namespace

// Checks each group as its comma arrives. In "12,345.5" the comma finds 2 digits, the point finds
// 3, and the result is "12345.5". A leading sign is kept.
std::optional<QString> typedNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    qsizetype i = t[0] == u'-' || t[0] == u'+' ? 1 : 0;
    bool digits = false, grouped = false;
    int group = 0;  // digits since the last comma
    for (; i < t.size() && t[i] != u'.'; ++i) {
        if (isAsciiDigit(t[i])) {
            digits = true;
            ++group;
            continue;
        }
        // A comma ends a group: the first of one to three digits, every later one of three.
        if (t[i] != u',' || group == 0 || group > 3 || (grouped && group != 3))
            return std::nullopt;
        grouped = true;
        group = 0;
    }
    // The last group has no comma after it to check it: "1,23" is refused here.
    if (grouped && group != 3)
        return std::nullopt;
    // Steps over the point; after it a comma or a second point is refused.
    if (i < t.size())
        for (++i; i < t.size(); ++i) {
            if (!isAsciiDigit(t[i]))
                return std::nullopt;
            digits = true;
        }
    if (!digits)
        return std::nullopt;
    return grouped ? QString(t).remove(u',') : t;
}

bool groupCutShort(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(u'.');
    const qsizetype end = point < 0 ? t.size() : point;
    // From position -1 lastIndexOf would search from the end of the text and could find a comma
    // behind the point.
    if (end == 0)
        return false;
    // "12,34" leaves 5 - 2 - 1 = 2 digits, cut short; "12,345" leaves 3.
    const qsizetype comma = t.lastIndexOf(u',', end - 1);
    return comma >= 0 && end - comma - 1 < 3;
}

bool addsComma(const QString& before, const QString& after)
{
    if (after.size() != before.size() + 1)
        return false;
    // Any comma may be the new one, so each is taken out in turn: "1,2,34" matches "1,234" only
    // without its second.
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after[i] == u',' && after.left(i) + after.mid(i + 1) == before)
            return true;
    return false;
}

// Copies the text and judges each run of digits and commas by itself: "A1,000 1,0" gives "A1000
// 1,0".
QString withoutGroupingCommas(const QString& text)
{
    if (!text.contains(u','))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isAsciiDigit(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && (isAsciiDigit(text[end]) || text[end] == u','))
            ++end;
        // Commas at the end of a run are punctuation, copied in the next round. The run begins
        // with a digit, so this loop stops there at the latest.
        while (text[end - 1] == u',')
            --end;
        // Digits after a point are decimals, which no comma groups.
        const QString run = text.mid(i, end - i);
        const bool decimals = i > 0 && text[i - 1] == u'.';
        out += !decimals && typedNumber(run) ? QString(run).remove(u',') : run;
        i = end;
    }
    return out;
}

}  // namespace widgets
