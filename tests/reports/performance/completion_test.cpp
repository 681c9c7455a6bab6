// 出来高 from a budget and what has been paid: exact halves go up, the floor
// stays the floor past 100 %, no budget gives 0.
#include "reports/performance/completion.h"

#include <gtest/gtest.h>

namespace {

using reports::performance::completion;
using reports::performance::completionText;

TEST(Completion, HalvesOfTheOpenShareGoUpExactly)
{
    const struct {
        double budget, paid;
        const char* text;
    } cases[] = {
        {2000, 999, "49.9"},  // open 50.05 %: a double puts it down to 50.0
        {400, 197, "49.2"},   // open 50.75 %
        {3000, 1000, "33.3"},      {3000, 2000, "66.7"},  {1000, 1500, "150.0"},
        {1000000, 123456, "12.3"}, {2000, 1, "0.0"},  // open 99.95 % goes up to 100.0 %
        {2000, 3, "0.1"},          {4000, 1000, "25.0"},  {1000, 1000, "100.0"},
        {0, 500, "0.0"},           {-2000, -999, "49.9"},  // signs handled as a quotient of integers
        {1000, -500, "-50.0"},     {1000.5, 500, "50.0"},  // not whole yen: the double formula
        {1e14, 1, "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completionText(completion(c.budget, c.paid)).toStdString(), c.text) << c.paid << " of " << c.budget;
}

}  // namespace
