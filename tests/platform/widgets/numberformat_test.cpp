#include "platform/widgets/numberformat.h"

#include "widgets_test_support.h"

#include <gtest/gtest.h>

using widgets::formatNumber;
using widgets::leadingNumber;

TEST(NumberFormat, FormatsAsTheScreensWriteThem)
{
    struct Case {
        double value;
        const char* format;
        const char* shown;
    } cases[] = {
        {0, "####", ""},  // a code box shows 0 as nothing
        {5, "####", "5"},
        {0, "#0", "0"},
        {1234567, "##,###,###,##0", "1,234,567"},
        {0, "##,###,###,##0", "0"},
        {12, "######0.00", "12.00"},
        {12.345, "######0.00", "12.35"},
        {5, "0000", "0005"},
        {2005, "0000", "2005"},
        {-3, "#0", "-3"},
        {-2.5, "#0", "-3"},  // half away from zero
        {2.675, "#0.00", "2.68"},
        {0.5, "######.0", ".5"},
        {99999999999, "##,###,###,###", "99,999,999,999"},
        {1234.5, "", "1234.5"},
        {1500, R"(\\#,##0)", R"(\1,500)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.shown))
            << c.value << " " << c.format;
    EXPECT_EQ(widgets::formatDecimals(QStringLiteral("######0.00")), 2);
    EXPECT_EQ(widgets::formatDecimals(QStringLiteral("####")), 0);
}

TEST(NumberFormat, SectionsForNegativesAndZeroWithTheirColour)
{
    const QColor red(0xFF, 0x00, 0x00);
    struct Case {
        double value;
        const char* format;
        const char* shown;
        bool red;
    } cases[] = {
        {55, "0;[赤]-0", "55", false},       {-55, "0;[赤]-0", "-55", true},
        {0, "0;[赤]-0", "0", false},         {-1234, "#,##0;[Red](#,##0)", "(1,234)", true},
        {0, "#,##0;-#,##0;\\-", "-", false}, {-3, "0;", "-3", false},  // an empty section takes the first
        {-7, "[赤]0", "-7", true},           {-2, "0", "-2", false},
    };
    for (const Case& c : cases) {
        const widgets::FormattedNumber f = widgets::formatNumberWithColour(c.value, QString::fromUtf8(c.format));
        EXPECT_EQ(f.text, QString::fromUtf8(c.shown)) << c.value << " " << c.format;
        EXPECT_EQ(f.colour == red, c.red) << c.value << " " << c.format;
    }
    EXPECT_TRUE(widgets::formatHasColour(QStringLiteral("0;[赤]-0")));
    EXPECT_FALSE(widgets::formatHasColour(QStringLiteral("######0.00")));
    EXPECT_EQ(widgets::formatDecimals(QStringLiteral("0.0;[赤]-0.0")), 1);
}

TEST(NumberFormat, ReadsTheLeadingNumberOfACell)
{
    EXPECT_EQ(leadingNumber(QStringLiteral("12")), 12);
    EXPECT_EQ(leadingNumber(QStringLiteral(" 12")), 12);
    EXPECT_EQ(leadingNumber(QStringLiteral("12ab")), 12);
    EXPECT_EQ(leadingNumber(QStringLiteral("1 2")), 12);
    EXPECT_EQ(leadingNumber(QString()), 0);
    EXPECT_EQ(leadingNumber(QStringLiteral("ab")), 0);
    EXPECT_EQ(leadingNumber(QStringLiteral("-3.5")), -3.5);
    EXPECT_EQ(leadingNumber(QStringLiteral("-")), 0);
    EXPECT_TRUE(widgets::isPlainNumber(QStringLiteral(" 12.50")));
    EXPECT_FALSE(widgets::isPlainNumber(QStringLiteral("12a")));
}
