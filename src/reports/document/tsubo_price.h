// The price per tsubo (3.3 m²) that every report prints beside a price per
// m²: one rule, so one office never sees two prices for the same figures.
#pragma once

#include <QtGlobal>

namespace reports {

// amount / area × 3.3 × percent / 100, halves rounded up; 0 for an area
// not above 0. Exact for whole yen over areas of up to two decimals.
qint64 tsuboPrice(double amount, double area, int percent = 100);

}  // namespace reports
