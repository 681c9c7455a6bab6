#include "reports/document/tsubo_price.h"

#include <cmath>

namespace reports {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

}  // namespace

qint64 tsuboPrice(double amount, double area, int percent)
{
    if (!(area > 0))
        return 0;
    // Whole yen over an area of at most two decimals: exact in integers.
    const double yen = std::nearbyint(amount);
    const double hundredths = std::nearbyint(area * 100);
    if (yen == amount && std::fabs(area * 100 - hundredths) < 1e-6 && std::fabs(yen) < 1e13 && hundredths < 1e13) {
        // amount × 3.3 × percent / 100 over the area in hundredths
        const qint64 n = qint64(yen) * 33 * percent;
        const qint64 d = qint64(hundredths) * 10;
        return floorDiv(2 * n + d, 2 * d);
    }
    return qint64(std::floor(amount * 33 * percent / (area * 1000) + 0.5));
}

}  // namespace reports
