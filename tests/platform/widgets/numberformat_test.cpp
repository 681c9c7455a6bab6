#include "platform/widgets/numberformat.h"

#include "widgets_test_support.h"

#include <gtest/gtest.h>

using widgets::formatNumber;
using widgets::leadingNumber;
using widgets::typedNumber;
using widgets::withoutGroupingCommas;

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

// A comma is a number's only between groups of three digits counted from
// the point; anywhere else the text is no number, never read as another.
TEST(NumberFormat, TakesACommaOnlyBetweenGroupsOfThreeDigits)
{
    const std::pair<const char*, const char*> numbers[] = {
        {"1,234", "1234"},
        {"12,345.5", "12345.5"},
        {"1,234,567,890", "1234567890"},
        {" -1,000 ", "-1000"},
        {"+999,999", "+999999"},
        {"0,123", "0123"},
        {"1234567", "1234567"},
        {"12.", "12."},
        {".5", ".5"},
        {"", ""},
    };
    for (const auto& [text, plain] : numbers) {
        SCOPED_TRACE(text);
        const std::optional<QString> taken = typedNumber(QString::fromLatin1(text));
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(*taken, QString::fromLatin1(plain));
    }
    for (const char* text : {"1,0", "1,23", "12,5", ",5", "1,", "1,,000", "1234,567", "1,2345", "12,34,567", "1,234,56",
                             "12.3,45", "-,5", "5O0000", "-", ".", "1.2.3", "1 000"})
        EXPECT_FALSE(typedNumber(QString::fromLatin1(text)).has_value()) << text;

    // Reading from the front: a comma out of its place ends the number.
    const std::pair<const char*, const char*> read[] = {
        {"1,000", "1000"},
        {"-12,345.5円", "-12345.5円"},
        {"1,0", "1,0"},
        {"12,ab", "12,ab"},
        {"1.234,567", "1.234,567"},
        {"1,234,", "1234,"},
        {"a1,000 b2,0", "a1000 b2,0"},
    };
    for (const auto& [text, kept] : read)
        EXPECT_EQ(withoutGroupingCommas(QString::fromUtf8(text)), QString::fromUtf8(kept)) << text;
    EXPECT_EQ(leadingNumber(withoutGroupingCommas(QStringLiteral("1,0"))), 1);
}
