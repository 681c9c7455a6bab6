// The price per tsubo (3.3 m²) that the project reports print beside a
// project's floor area: the same amount over the same area gives the same
// price on every sheet.
#pragma once

#include <QtGlobal>

namespace reports {

// amount × 33 / (area × 10), halves rounded up; 0 for an area not above 0.
qint64 tsuboPrice(double amount, double area);

}  // namespace reports
