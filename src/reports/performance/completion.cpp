// The tenths of the open share are n = floor(((B − S) × 2000 + B) / (2B)),
// a quotient of integers; doubles would put some exact halves down.
#include "reports/performance/completion.h"

#include "platform/text/format.h"

#include <cmath>

namespace reports::performance {

namespace {

constexpr double kExactLimit = 1e15;  // |(B − S) × 2000 + B| stays far inside 128 bits

__int128 floorDiv(__int128 a, __int128 b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    __int128 q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

bool wholeYen(double v) { return std::fabs(v) < kExactLimit && v == std::trunc(v); }

}  // namespace

double completion(double budget, double paid)
{
    if (budget == 0)
        return 0;
    if (wholeYen(budget) && wholeYen(paid)) {
        const __int128 b = qint64(budget);
        const __int128 s = qint64(paid);
        const qint64 tenths = qint64(floorDiv((b - s) * 2000 + b, 2 * b));
        return double(1000 - tenths) / 10;
    }
    // Held in single precision, as the sheets always kept it.
    return float(100 - std::floor((budget - paid) / budget * 1000 + 0.5) / 10);
}

QString completionText(double percent) { return text::Format(percent, QStringLiteral("#,##0.0")); }

}  // namespace reports::performance
