/*
 * Reads the company's tax constants, picks the rate for a voucher's month and computes tax on net
 * or within gross amounts. Amounts pass through toDecimal into 128-bit integers, where floorDiv
 * rounds; one that does not fit is computed in doubles instead. The overloads taking two rates
 * choose one with ApplicableRate and hand over to the single-rate forms.
 */
#include "shell/tax.h"

#include "platform/profile/profile.h"
#include "shell/database.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace shell {
namespace {

using i128 = __int128;

// Integer division in C++ truncates toward zero, so a negative quotient with a remainder is
// lowered by one: -8640 / 100 gives -86, then -87.
i128 floorDiv(i128 a, i128 b)
{
    i128 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// A double as its shortest decimal form m × 10^-k, so 1080 is (1080, 0) and
// 0.1 is (1, 1): the value the user typed, not its binary neighbour.
struct Decimal {
    i128 mantissa;
    int scale;  // k >= 0
};

// Parses the shortest text that reads back as the same double. 100000 may be written 1e+05, giving
// mantissa 1 and scale -5, which the last loop turns into 100000 and scale 0.
std::optional<Decimal> toDecimal(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    if (res.ec != std::errc())
        return std::nullopt;
    const char* p = buf;
    bool negative = false;
    if (p < res.ptr && *p == '-') {
        negative = true;
        ++p;
    }
    i128 m = 0;
    int scale = 0;
    bool point = false;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        m = m * 10 + (*p - '0');
        if (point)
            ++scale;
    }
    if (p < res.ptr && *p == 'e')
        scale -= std::atoi(p + 1);
    // Keeps the powers of ten within 128 bits; callers fall back to double arithmetic for anything
    // outside.
    if (scale < -18 || scale > 30)
        return std::nullopt;
    for (; scale < 0; ++scale)
        m *= 10;
    return Decimal{negative ? -m : m, scale};
}

i128 pow10(int k)
{
    i128 r = 1;
    while (k-- > 0)
        r *= 10;
    return r;
}

int wholePercent(const QVariant& v)
{
    const double d = profile::numberValue(NzText(v));
    // Written as a negated comparison so that NaN gives 0 as well as values too large.
    if (!(std::fabs(d) < 32767.5))
        return 0;
    return int(std::nearbyint(d));
}

}  // namespace

bool GetTaxRates(int& oldRate, int& newRate, QDate& revisionDate)
{
    db::Database database;
    db::Recordset rs;
    OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM CONS_MST"), db::ReadOnly);
    if (rs.Eof())
        return false;
    oldRate = wholePercent(rs.value("OLDTAX"));
    newRate = wholePercent(rs.value("NEWTAX"));
    const QVariant k = rs.value("KAISEIBI");
    // A value not stored as a date is read as ISO text; text that does not parse leaves an invalid
    // date, for which ApplicableRate returns the new rate.
    revisionDate = k.typeId() == QMetaType::QDate ? k.toDate() : QDate::fromString(NzText(k), Qt::ISODate);
    return true;
}

int ApplicableRate(int oldRate, int newRate, const QDate& revisionDate, int voucherDate)
{
    if (!revisionDate.isValid())
        return newRate;
    // The voucher number through the mask "0000/00/00", its month's first day.
    QString digits = QString::number(std::abs(voucherDate)).rightJustified(8, QLatin1Char('0'));
    if (voucherDate < 0)
        digits.prepend(QLatin1Char('-'));
    const qsizetype n = digits.size();
    const QString masked = digits.left(n - 4) + QLatin1Char('/') + digits.mid(n - 4, 2) + QLatin1Char('/')
                           + digits.right(2);
    const QString monthStart = masked.left(8) + QStringLiteral("01");
    const QString revision = revisionDate.toString(QStringLiteral("yyyy/MM/dd"));
    // Both texts are zero-padded year first, so text order is date order. Voucher 20191015 gives
    // 2019/10/01: a revision on that day applies the new rate, one on 2019/10/02 leaves all of
    // October at the old. Voucher number 0 gives 0000/00/01 and so the old rate.
    return revision <= monthStart ? newRate : oldRate;
}

double TaxOnNet(double amount, int rate)
{
    const std::optional<Decimal> d = toDecimal(amount);
    if (!d)
        return std::floor(double(rate) / 100.0 * amount);
    return double(floorDiv(d->mantissa * rate, 100 * pow10(d->scale)));
}

// The net is floored and the tax is the rest: 1079 at 8 percent gives 107900 / 108, net 999 and
// tax 80.
double TaxInGross(double gross, int rate)
{
    const std::optional<Decimal> d = toDecimal(gross);
    // A rate of -100 or below would make the divisor zero or negative, so this precedes both ways
    // of computing.
    if (100 + rate <= 0)
        return 0;
    if (!d)
        return gross - std::floor(gross / (double(rate) / 100.0 + 1.0));
    const i128 net = floorDiv(d->mantissa * 100, i128(100 + rate) * pow10(d->scale));
    return gross - double(net);
}

double TaxOnNet(double amount, int oldRate, int newRate, const QDate& revisionDate, int voucherDate)
{
    return TaxOnNet(amount, ApplicableRate(oldRate, newRate, revisionDate, voucherDate));
}

double TaxInGross(double gross, int oldRate, int newRate, const QDate& revisionDate, int voucherDate)
{
    return TaxInGross(gross, ApplicableRate(oldRate, newRate, revisionDate, voucherDate));
}

// 7 May 2024 becomes 20240507.
int VoucherDateNumber(const QDate& date)
{
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

}  // namespace shell
