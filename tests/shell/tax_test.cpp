/*
 * Checks the tax arithmetic, the choice between an old and a new rate by the voucher's month, the
 * month and sort-text helpers, and what is read from and written to CONS_MST. The plain tests pass
 * literal values and compare the results exactly. The fixture tests work on a data folder of their
 * own, which the shared values point at while a test runs. There the saving functions are judged
 * by the raw SORT5 text, and the reading functions by text put straight into that column.
 */
#include "shell/tax.h"

#include "platform/db/db.h"
#include "platform/widgets/inputbox.h"
#include "shell/database.h"
#include "shell/period.h"
#include "shell/shared.h"
#include "shell/today.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <cmath>

using namespace shell;

TEST(Tax, OnNetAmountRoundsTowardMinusInfinity)
{
    // The result is the floor, not a cut toward zero: 12345 at 8 is 987.6 and gives 987, while
    // -1001 at 8 is -80.08 and gives -81.
    struct Case {
        double amount;
        int rate;
        double expected;
    } cases[] = {
        {12345, 8, 987},
        {-1001, 8, -81},
        {0, 8, 0},
        {1000, 10, 100},
        {999, 10, 99},
        {1000, 3, 30},
        {333, 3, 9},
        {100, 5, 5},
        {19, 5, 0},
        {-19, 5, -1},
        {1000, 7, 70},
        {-1000, 8, -80},
        {1e12, 8, 8e10},
        {1, 0, 0},
        {-1, 10, -1},
        // Where rate / 100 × amount in double falls just below the whole number.
        {100, 29, 29},
        {50, 58, 29},
        {180, 35, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " at " + std::to_string(c.rate));
        EXPECT_EQ(TaxOnNet(c.amount, c.rate), c.expected);
    }
}

TEST(Tax, InGrossAmountIsExact)
{
    // The net is rounded down and the tax is what remains, so a fraction goes to the tax: 1000 at
    // 8 has a net of 925.9, taken as 925, and a tax of 75. For -1000 the net goes down to -926 and
    // the tax is -74.
    struct Case {
        double gross;
        int rate;
        double expected;
    } cases[] = {
        // Double precision gives one yen more on these.
        {1100, 10, 100}, {1080, 8, 80},   {2200, 10, 200}, {33, 10, 3},   {270, 8, 20},
        {1000, 8, 75},   {1050, 5, 50},   {1030, 3, 30},   {110, 10, 10}, {0, 10, 0},
        {12345, 0, 0},   {-1080, 8, -80}, {-1000, 8, -74}, {1, 8, 1},     {108000000000, 8, 8000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gross) + " at " + std::to_string(c.rate));
        EXPECT_EQ(TaxInGross(c.gross, c.rate), c.expected);
    }
    // Every whole gross amount splits into a net and a tax that add up, and
    // the net's own tax never exceeds the tax taken out.
    for (int rate : {3, 5, 8, 10}) {
        for (int g = 0; g <= 20000; ++g) {
            const double tax = TaxInGross(g, rate);
            const double net = g - tax;
            // The product is a whole number, so the only rounding before the floor is in the one
            // division.
            ASSERT_EQ(net, std::floor(double(g) * 100 / (100 + rate))) << g << " at " << rate;
            // The two taxes need not be equal: 1000 at 8 splits into 925 and 75, but the tax on
            // 925 is 74.
            ASSERT_LE(TaxOnNet(net, rate), tax) << g << " at " << rate;
        }
    }
}

TEST(Tax, RateChoiceByTheVoucherMonth)
{
    // The new rate applies once the first day of the voucher's month has reached the revision
    // date. With a revision on the 15th of October, a voucher of the 31st still takes 8, and the
    // new rate starts on the 1st of November. An invalid revision date gives the new rate for any
    // voucher here, even number 0.
    const QDate revision(2019, 10, 1);
    struct Case {
        QDate revision;
        int voucher;
        int expected;
    } cases[] = {
        {revision, 20191001, 10},
        {revision, 20191031, 10},
        {revision, 20190930, 8},
        {revision, 20191115, 10},
        {QDate(2019, 10, 15), 20191031, 8},
        {QDate(2019, 10, 15), 20191101, 10},
        {QDate(2019, 10, 2), 20191001, 8},
        {QDate(), 19000101, 10},
        {QDate(), 0, 10},
        {QDate(1997, 4, 1), 19970401, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voucher);
        EXPECT_EQ(ApplicableRate(8, 10, c.revision, c.voucher), c.expected);
    }
    // These overloads choose the rate from the voucher number first and then calculate, so 1000
    // gives 80 the day before the revision and 100 on the day.
    EXPECT_EQ(TaxOnNet(1000, 8, 10, revision, 20190930), 80);
    EXPECT_EQ(TaxOnNet(1000, 8, 10, revision, 20191001), 100);
    EXPECT_EQ(TaxInGross(1080, 8, 10, revision, 20190930), 80);
    EXPECT_EQ(TaxInGross(1100, 8, 10, revision, 20191001), 100);
    EXPECT_EQ(TaxOnNet(1000, 3, 5, QDate(1997, 4, 1), VoucherDateNumber(QDate(1997, 3, 31))), 30);
}

TEST(Period, LastDayOfMonth)
{
    EXPECT_EQ(LastDayOfMonth(20240215), 29);
    EXPECT_EQ(LastDayOfMonth(20230201), 28);
    // 2000 is a leap year because it divides by 400; 1900 divides only by 100 and is not.
    EXPECT_EQ(LastDayOfMonth(20000210), 29);
    EXPECT_EQ(LastDayOfMonth(19000210), 28);
    EXPECT_EQ(LastDayOfMonth(20240430), 30);
    EXPECT_EQ(LastDayOfMonth(20241201), 31);
    // Months 13 and 0 are not refused; they answer 1.
    EXPECT_EQ(LastDayOfMonth(20241301), 1);
    EXPECT_EQ(LastDayOfMonth(20240001), 1);
}

TEST(Period, Sort5Texts)
{
    // The text is a four-digit year slot followed directly by a date. Changing the year keeps the
    // date behind it, and a small year is filled with zeros.
    EXPECT_EQ(sort5WithYear("20242024/03/01", 2025), "20252024/03/01");
    EXPECT_EQ(sort5WithYear("2024", 2025), "2025");
    EXPECT_EQ(sort5WithYear("", 7), "0007");
    // Changing the date keeps the year slot. A month without a day is stored as its first day, and
    // dashes become slashes.
    EXPECT_EQ(sort5WithDate("20242024/03/01", QStringLiteral("2025/04")), "20242025/04/01");
    EXPECT_EQ(sort5WithDate("2024", QDate(2025, 4, 15)), "20242025/04/15");
    EXPECT_EQ(sort5WithDate("2024", QStringLiteral("2025-04-15")), "20242025/04/15");
    // A short year slot never takes the date into it.
    EXPECT_EQ(sort5WithDate("", QStringLiteral("2025/04")), "00002025/04/01");
    EXPECT_EQ(sort5WithDate("24", QStringLiteral("2025/04")), "00242025/04/01");
    // A text that is no date, or an empty one, drops the stored date and leaves the year slot
    // alone.
    EXPECT_EQ(sort5WithDate("20242024/03/01", QStringLiteral("abc")), "2024");
    EXPECT_EQ(sort5WithDate("20242024/03/01", QString()), "2024");
}

class ConstantsRow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared values outlive a single test, so they are kept here and put back in TearDown.
        saved_ = shared();
        shared().DataFolderPath = data_.path();
        shared().DatabaseFileName = QStringLiteral("DATA.MDB");
    }
    void TearDown() override { shared() = saved_; }
    // The value is bound as a parameter, so an empty QVariant stores NULL.
    void setSort5(const QVariant& v) { ExecuteSql(QStringLiteral("UPDATE CONS_MST SET SORT5 = ?"), {v}); }
    QVariant sort5()
    {
        db::Database database;
        db::Recordset rs;
        OpenDataQuery(database, rs, QStringLiteral("SELECT SORT5 FROM CONS_MST"), db::ReadOnly);
        return rs.value("SORT5");
    }

    testing_support::DataFolder data_;
    SharedValues saved_;
};

TEST_F(ConstantsRow, RemembersYearAndMonth)
{
    setSort5(QStringLiteral("20242024/03/01"));
    EXPECT_EQ(GetSavedYear(), 2024);
    EXPECT_EQ(GetSavedDate(), "2024/03/01");
    SaveYear(2025);
    EXPECT_EQ(sort5().toString(), "20252024/03/01");
    SaveDate(QStringLiteral("2025/04"));
    EXPECT_EQ(sort5().toString(), "20252025/04/01");
    EXPECT_EQ(GetSavedDate(), "2025/04/01");

    setSort5(QStringLiteral("2024"));
    {
        // Today is fixed for this block only, so the month that stands in for the missing one is
        // known.
        const FixedToday today(QDate(2025, 1, 31));
        EXPECT_EQ(GetSavedDate(), "2025/01");  // no month kept: today's
    }
    setSort5(QVariant());
    EXPECT_EQ(GetSavedYear(), 0);
    // With NULL in the column there is no year to keep, so the slot is filled with 0000 and still
    // reads as 0 afterwards.
    SaveDate(QDate(2025, 4, 1));
    EXPECT_EQ(sort5().toString(), "00002025/04/01");
    EXPECT_EQ(GetSavedYear(), 0);
    EXPECT_EQ(GetSavedDate(), "2025/04/01");
    setSort5(QStringLiteral("abcd"));
    EXPECT_EQ(GetSavedYear(), 0);
}

// A closing screen remembers what its month box holds, typed as the user
// types it: a month, or an emptied box (the next screen opens on today's
// month); a box holding no month leaves the remembered month as it was.
TEST_F(ConstantsRow, AClosingScreenRemembersItsMonthBoxOnlyWhenItHoldsAMonth)
{
    const struct {
        const char* typed;
        const char* sort5;
    } cases[] = {
        {"202605", "20242026/05/01"},
        {"", "2024"},
        {"202613", "20242024/03/01"},
        {"202600", "20242024/03/01"},
    };
    QWidget window;
    auto* box = new widgets::ImDate(&window);
    box->setFormat(QStringLiteral("yyyy/mm"));
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        setSort5(QStringLiteral("20242024/03/01"));
        box->clear();
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // No year is passed, so the slot stays 2024 in every case. Months 13 and 00 leave the date
        // as it was, while the empty box removes it.
        RememberPeriod(std::nullopt, MonthToRemember(box));
        EXPECT_EQ(sort5().toString(), QString::fromLatin1(c.sort5));
    }
}

TEST_F(ConstantsRow, NoRowIsTheEnginesError)
{
    ExecuteSql(QStringLiteral("DELETE FROM CONS_MST"));
    EXPECT_THROW(GetSavedYear(), db::Error);
    EXPECT_THROW(SaveDate(QStringLiteral("2025/04")), db::Error);
    // The rates and the date start with values of their own to show that a failed read leaves them
    // untouched.
    int oldRate = 3, newRate = 5;
    QDate revision(1997, 4, 1);
    EXPECT_FALSE(GetTaxRates(oldRate, newRate, revision));
    EXPECT_EQ(oldRate, 3);
    EXPECT_EQ(newRate, 5);
    EXPECT_EQ(revision, QDate(1997, 4, 1));
}

TEST_F(ConstantsRow, TaxRatesFromTheConstants)
{
    // The starting -1 is no expected result, so both rates must come from the row.
    int oldRate = -1, newRate = -1;
    QDate revision;
    EXPECT_TRUE(GetTaxRates(oldRate, newRate, revision));
    EXPECT_EQ(oldRate, 8);
    EXPECT_EQ(newRate, 10);
    EXPECT_EQ(revision, QDate(2019, 10, 1));

    // NULL rates read as 0 and a NULL date as an invalid one. Halves go to the even number: 8.5
    // becomes 8, and 9.5 below becomes 10.
    ExecuteSql(QStringLiteral("UPDATE CONS_MST SET OLDTAX = NULL, NEWTAX = 8.5, KAISEIBI = NULL"));
    EXPECT_TRUE(GetTaxRates(oldRate, newRate, revision));
    EXPECT_EQ(oldRate, 0);
    EXPECT_EQ(newRate, 8);
    EXPECT_FALSE(revision.isValid());
    ExecuteSql(QStringLiteral("UPDATE CONS_MST SET NEWTAX = 9.5"));
    GetTaxRates(oldRate, newRate, revision);
    EXPECT_EQ(newRate, 10);
}
