/*
 * Converts project values between database fields, sheet cells and numbers, so that the same
 * project gives the same value wherever it is compared or written. The functions keep no state of
 * their own. Unusable input gives a plain default instead of an error: 0 for numbers, an invalid
 * date for dates, and empty text for a date that is invalid.
 */
#include "projects/project_record.h"

#include "platform/text/bytetext.h"
#include "platform/widgets/numberformat.h"
#include "shell/tax.h"

#include <QRegularExpression>
#include <QVariant>

#include <cmath>

namespace projects {

double ProjectCode(double code)
{
    if (!std::isfinite(code))
        return 0;
    // Rounding through whole hundredths makes nearly equal inputs the same double: 12.504 becomes
    // 1250 and then 12.5.
    return double(std::llround(code * 100.0)) / 100.0;
}

double ContractTax(double amount, int newRate) { return shell::TaxOnNet(amount, newRate); }

double DefaultBudget(double amount, double budgetRate)
{
    // The rate is rounded to a whole percent first, ties going to the even number in the default
    // rounding mode: 82.5 counts as 82.
    return shell::TaxOnNet(amount, int(std::nearbyint(budgetRate)));
}

double AmountOfText(const QString& text)
{
    // Only grouping commas are separators: "1,000" is 1000, "1,0" 1, "12,ab" 12.
    return widgets::leadingNumber(widgets::withoutGroupingCommas(text));
}

QString PlainNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Four decimals always leave a point in the text, which stops the loop before the zeros of the
    // whole part: "1000000.0000" becomes "1000000." and then "1000000".
    QString t = QString::number(value, 'f', 4);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    // A tiny negative such as -0.00001 is cut down to "-0".
    if (t == u"-0")
        t = QStringLiteral("0");
    return t;
}

double NumberOf(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

QString FitName(const QString& text, int bytes) { return text::TruncateBytes(text.trimmed(), bytes).trimmed(); }

QDate MonthStart(const QDate& date) { return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate(); }

QDate DateOfText(const QString& text)
{
    const QString t = text.trimmed();
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,4})[/-](\\d{1,2})(?:[/-](\\d{1,2}))?$"));
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch())
        return QDate();
    const int day = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    // The pattern checks only the shape; "2005/13" passes it and becomes invalid here, as QDate
    // rejects month 13.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), day);
}

QString MonthText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyy/MM")) : QString(); }

QString DateText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

QDate StoredDate(const QVariant& value)
{
    if (value.isNull())
        return QDate();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    // Ten characters hold the date part, so "2005-04-01T00:00:00" reads as 1 April 2005.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

}  // namespace projects
