// The month of a run and the amount and code texts of the reports.
#include "reports/document/report_values.h"

#include "platform/db/db.h"
#include "platform/text/format.h"
#include "shell/period.h"

#include <cmath>

namespace reports {

Month monthOf(const QDate& date)
{
    if (!date.isValid())
        return {};
    const QDate first(date.year(), date.month(), 1);
    return {first.toString(QStringLiteral("yyyy/MM")), first, shell::MonthEnd(first), shell::MonthBound(first)};
}

Month monthOf(int yyyymmdd)
{
    if (yyyymmdd <= 0)
        return {};
    const int year = yyyymmdd / 10000, month = yyyymmdd / 100 % 100;
    return monthOf(QDate(year, month, 1));
}

namespace {

// Kept parsed: every line of a report prints its amounts through these.
const text::Pattern& amountPattern()
{
    static const text::Pattern pattern(u"##,###,###,##0");
    return pattern;
}

}  // namespace

QString monthText(const QDate& month)
{
    static const text::Pattern pattern(u"yyyy/mm");
    return pattern(month);
}

QDate storedDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return *static_cast<const QDate*>(value.constData());
    if (value.isNull())
        return {};
    // Trimmed of its blanks first, as every text is read (db::NzText).
    return QDate::fromString(db::NzText(value).left(10), Qt::ISODate);
}

db::StoredValue storedDateKey(db::StoredValue stored)
{
    if (stored.kind() != db::StoredValue::Kind::Text || !stored.bytes().startsWith(' '))
        return stored;
    // Its blanks go as the statements' trim() takes them (shell::StoredDateSql).
    QByteArrayView day = stored.bytes();
    while (day.startsWith(' '))
        day = day.sliced(1);
    while (day.endsWith(' '))
        day = day.chopped(1);
    return db::StoredValue::text(day);
}

QVariant storedDay(const QVariant& value)
{
    const QDate day = storedDate(value);
    return day.isValid() ? QVariant(day) : value;
}

// Whole yen with every digit, a total beyond a double's 15 included.
QString amountText(qint64 yen) { return amountPattern().whole(yen); }

QString amountText(double yen) { return amountPattern()(yen); }

QString codeText(const QVariant& code)
{
    bool whole = false;
    const qlonglong n = code.toLongLong(&whole);
    if (whole && code.typeId() != QMetaType::Double)
        return QString::number(n);
    static const text::Pattern pattern(u"###0");
    return pattern(code);
}

QString projectCodeText(const QVariant& code)
{
    if (code.isNull())
        return QString();
    static const text::Pattern pattern(u"######0.00");
    return pattern(code.toDouble());
}

qint64 addYen(qint64 sum, double value)
{
    // The result is rounded, not the value (halves to even in the default
    // rounding mode); whole yen stay exact in a double up to 2^53.
    return qint64(std::nearbyint(double(sum) + value));
}

}  // namespace reports
