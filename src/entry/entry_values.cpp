/*
 * Turns cell text into numbers and dates and back, so that the entry screens read and write values
 * by the same rules. Numbers are read leniently from the start of a text, while a date must parse
 * as a whole or comes back invalid. Month ranges for queries are built here as well.
 */
#include "entry/entry_values.h"

#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "shell/period.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace entry {

double AmountValue(const QString& typed)
{
    const QString text = widgets::withoutGroupingCommas(typed);
    QString s;
    s.reserve(text.size());
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == QChar(0x3000)))
        ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        s += text[i++];
    // Reading stops at the first character that does not fit: "12.5.3" gives 12.5, and a lone "-"
    // has no digit and gives 0.
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            s += c;
            digits = true;
        } else if (c == u'.' && !point) {
            s += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    bool ok = false;
    const double v = s.toDouble(&ok);
    // Too many digits overflow to infinity with the typed sign, so the text is not mistaken for 0.
    if (!ok || !std::isfinite(v))
        return s.startsWith(u'-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return v;
}

// 101.456 becomes 101.46; halves round away from zero.
double StoredProjectCode(double code) { return std::round(code * 100.0) / 100.0; }

// Rounds down, not toward zero: 1000.7 gives 1000, but -1.5 gives -2.
double WholeYen(double value) { return std::isfinite(value) ? std::floor(value) : 0.0; }

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The MaxYen bound keeps the cast to qint64 in range.
    if (value == std::floor(value) && std::fabs(value) <= MaxYen)
        return QString::number(qint64(value));
    QString t = QString::number(value, 'f', 6);
    // The point stops the loop, so zeros of the whole part survive: "100.500000" becomes "100.5".
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString WidestValue(std::initializer_list<int> digits, const QString& format)
{
    double sum = 0;
    // {11, 9} gives 99999999999 + 999999999 = 100999999998.
    for (int d : digits)
        sum += std::pow(10.0, d) - 1;
    return format.isEmpty() ? NumberText(sum) : widgets::formatNumber(sum, format);
}

QDate ParseDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QStringList parts = t.split(QRegularExpression(QStringLiteral("[/-]")));
    // Without a separator, eight characters are cut 4-2-2: "20041105" is 2004, 11, 05.
    if (parts.size() == 1 && t.size() == 8)
        parts = {t.left(4), t.mid(4, 2), t.mid(6, 2)};
    if (parts.size() == 2)
        parts << QStringLiteral("1");
    if (parts.size() != 3)
        return {};
    int v[3];
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        v[k] = parts[k].toInt(&ok);
        if (!ok || parts[k].isEmpty())
            return {};
    }
    if (parts[0].size() != 4)
        return {};
    return QDate(v[0], v[1], v[2]);  // invalid for a day the month lacks
}

QString DateText(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }

QDate ParseMonthText(const QString& text) { return widgets::parseBoxDate(text, true); }

MonthRange monthOf(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    return {first, shell::MonthBound(first)};
}

}  // namespace entry
