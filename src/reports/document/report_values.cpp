// The month of a run and the amount and code texts of the reports.
#include "reports/document/report_values.h"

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

QString monthText(const QDate& month) { return text::Format(month, QStringLiteral("yyyy/mm")); }

QString amountText(qint64 yen)
{
    // Whole yen, as Format writes them with "##,###,###,##0", without its
    // pattern parse: a list formats three amounts on every row.
    if (yen == 0)
        return QStringLiteral("0");
    char buf[32];
    int n = sizeof buf;
    quint64 v = yen < 0 ? 0 - quint64(yen) : quint64(yen);
    for (int digits = 0; v != 0; ++digits) {
        if (digits > 0 && digits % 3 == 0)
            buf[--n] = ',';
        buf[--n] = char('0' + v % 10);
        v /= 10;
    }
    if (yen < 0)
        buf[--n] = '-';
    return QString::fromLatin1(buf + n, qsizetype(sizeof buf) - n);
}

QString amountText(double yen)
{
    if (yen == std::trunc(yen) && std::fabs(yen) < 1e15)
        return amountText(qint64(yen));
    return text::Format(yen, QStringLiteral("##,###,###,##0"));
}

QString codeText(const QVariant& code)
{
    bool whole = false;
    const qlonglong n = code.toLongLong(&whole);
    if (whole && code.typeId() != QMetaType::Double)
        return QString::number(n);
    return text::Format(code, QStringLiteral("###0"));
}

QString projectCodeText(const QVariant& code)
{
    if (code.isNull())
        return QString();
    const double v = code.toDouble();
    const double cents = std::nearbyint(v * 100);
    if (std::fabs(v * 100 - cents) < 1e-6 && std::fabs(cents) < 1e15) {
        const qint64 c = qint64(cents);
        const qint64 a = c < 0 ? -c : c;
        return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.'
               + QString::number(a % 100).rightJustified(2, u'0');
    }
    return text::Format(code, QStringLiteral("######0.00"));
}

qint64 addYen(qint64 sum, double value)
{
    // The result is rounded, not the value (halves to even in the default
    // rounding mode); whole yen stay exact in a double up to 2^53.
    return qint64(std::nearbyint(double(sum) + value));
}

}  // namespace reports
