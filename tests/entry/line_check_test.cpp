// The amounts step of a line's check: on each side of the largest whole
// yen an amount column holds, the refusal names the cell at fault, the
// amount's when the amount or the line's sum is past it, the tax's own when
// only the tax is.
#include "entry/line_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(LineCheck, AnAmountOrATaxPastTheYenLimitIsRefusedAtItsOwnCell)
{
    constexpr double max = entry::MaxYen;  // 2^53 - 1
    constexpr double past = 9007199254740992.0;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double amount, tax;
        const char* field;  // nullptr: taken
        const char16_t* param;
    };
    const Case cases[] = {
        {max, 0, nullptr, nullptr},       {-max, 0, nullptr, nullptr},       {0, max, nullptr, nullptr},
        {-1, max, nullptr, nullptr},      {max - 1, 1, nullptr, nullptr},    {past, 0, "KINGAKU", u"入金額"},
        {-past, 0, "KINGAKU", u"入金額"}, {max, 1, "KINGAKU", u"入金額"},  // the sum is past it
        {0, past, "KINGAKU", u"入金額"},  {-1, past, "Tax", u"消費税"},    // the sum holds: the tax alone is past it
        {1, -past, "Tax", u"消費税"},     {-max, inf, "KINGAKU", u"入金額"}, {inf, 0, "KINGAKU", u"入金額"},
    };
    entry::LineCheck check;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::fixed << c.amount << " + " << c.tax);
        const auto& fault = check.line(++row).heldAsYen(c.amount, c.tax, "KINGAKU", u"入金額"_qs, "Tax").fault();
        if (!c.field) {
            EXPECT_FALSE(fault.has_value());
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->row, row);
        EXPECT_EQ(fault->field, QString::fromLatin1(c.field));
        EXPECT_EQ(fault->messageId, u"MSG0030"_qs);
        EXPECT_EQ(fault->param, QString::fromUtf16(c.param));
    }
    // A slip line: first not both 0, then the same limits under 支払金額.
    const auto slip = [&](double amount, double tax) {
        const auto& f = check.line(1).slipAmounts(amount, tax, "KINGAKU", "Tax").fault();
        return f ? f->field + u':' + f->messageId + u':' + f->param : QString();
    };
    EXPECT_EQ(slip(0, 0), u"KINGAKU:MSG0050:"_qs);
    EXPECT_EQ(slip(past, 0), u"KINGAKU:MSG0030:支払金額"_qs);
    EXPECT_EQ(slip(-1, past), u"Tax:MSG0030:消費税"_qs);
    EXPECT_EQ(slip(max, 0), QString());
}

}  // namespace
