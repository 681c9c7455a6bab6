// 出来高: how much of a budget has been paid, as a percentage with one
// decimal. The open share of the budget is brought to a tenth of a percent,
// halves going up, and taken from 100: a budget of 3,000 with 1,000 paid
// gives 33.3, with 1,500 paid of 1,000 it gives 150.0, no budget gives 0.
#pragma once

#include <QString>

namespace reports::performance {

// Whole-yen amounts are worked out exactly, so an open share of exactly
// 50.05 % goes up to 50.1 % and 2,000 with 999 paid gives 49.9.
double completion(double budget, double paid);
// "#,##0.0"
QString completionText(double percent);

}  // namespace reports::performance
