// The amounts of the reports read as the "##,###,###,##0" pattern writes
// them, the months of a run and the day of a stored date.
#include "reports/document/report_values.h"

#include "platform/text/format.h"

#include <gtest/gtest.h>

using namespace reports;

TEST(ReportValuesTest, AmountsAsThePatternWritesThem)
{
    for (double v : {0.0, 1.0, -1.0, 999.0, 1000.0, -1000.0, 1234567.0, 2147483648.0, -9876543210.0, 0.5, 1.5, -2.5,
                     1234.49, 99999999999999.0, 1e16})
        EXPECT_EQ(amountText(v), text::Format(v, QStringLiteral("##,###,###,##0"))) << v;
    EXPECT_EQ(amountText(qint64(5300000000)), "5,300,000,000");
}

TEST(ReportValuesTest, MonthsOfARun)
{
    const Month m = monthOf(20241215);
    EXPECT_EQ(m.key, "2024/12");
    EXPECT_EQ(m.from, QDate(2024, 12, 1));
    EXPECT_EQ(m.last, QDate(2024, 12, 31));
    EXPECT_EQ(monthOf(20240201).last, QDate(2024, 2, 29));
    // The last month a box takes ends within the dates the database holds.
    const Month end = monthOf(99991201);
    EXPECT_EQ(end.from, QDate(9999, 12, 1));
    EXPECT_EQ(end.last, QDate(9999, 12, 31));
    // Records are selected below the bound: every value of the last day is in the month.
    EXPECT_EQ(m.end, "2025-01-01");
    EXPECT_EQ(end.end, "9999-13-01");
    EXPECT_FALSE(monthOf(0).isValid());
    EXPECT_EQ(addYen(2147483647, 0.5), 2147483648);  // halves to even, past 32 bits
    EXPECT_EQ(addYen(10, 1.5), 12);
}

TEST(ReportValuesTest, TheDayOfAStoredDateIsReadFromItsTrimmedText)
{
    const std::pair<QVariant, QDate> cases[] = {
        {QVariant(QDate(2020, 2, 11)), QDate(2020, 2, 11)},
        {QVariant(u"2020-02-11"_qs), QDate(2020, 2, 11)},
        {QVariant(u" 2020-02-11"_qs), QDate(2020, 2, 11)},
        {QVariant(u"   2020-02-11  "_qs), QDate(2020, 2, 11)},
        {QVariant(u" 2020-02-01 "_qs), QDate(2020, 2, 1)},
        {QVariant(u" 2020-02-15 10:30:00"_qs), QDate(2020, 2, 15)},
        {QVariant(u"2020-02-15T10:00"_qs), QDate(2020, 2, 15)},
        {QVariant(u"    "_qs), QDate()},
        {QVariant(u" 2020-02-1"_qs), QDate()},
        {QVariant(), QDate()},
    };
    for (const auto& [stored, day] : cases) {
        EXPECT_EQ(storedDate(stored), day) << stored.toString().toStdString();
        EXPECT_EQ(storedDay(stored), day.isValid() ? QVariant(day) : stored) << stored.toString().toStdString();
    }
}
