// The last day of a month and the bound of its stored dates, over a table of
// months (leap and century Februaries, the year's end, the last month a date
// holds), and the bound as the database compares it with stored dates that
// carry a time of day.
#include "platform/db/db.h"
#include "shell/database.h"
#include "shell/period.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

struct MonthCase {
    QDate day;  // any day of the month
    QDate last;
    const char* bound;
};

const MonthCase kMonths[] = {
    {QDate(2026, 2, 14), QDate(2026, 2, 28), "2026-03-01"},
    {QDate(2024, 2, 1), QDate(2024, 2, 29), "2024-03-01"},   // leap year
    {QDate(2000, 2, 29), QDate(2000, 2, 29), "2000-03-01"},  // leap by the 400 rule
    {QDate(2100, 2, 10), QDate(2100, 2, 28), "2100-03-01"},  // no leap in a century year
    {QDate(2025, 4, 30), QDate(2025, 4, 30), "2025-05-01"},
    {QDate(2025, 12, 31), QDate(2025, 12, 31), "2026-01-01"},
    {QDate(2030, 1, 1), QDate(2030, 1, 31), "2030-02-01"},
    {QDate(1, 1, 15), QDate(1, 1, 31), "0001-02-01"},
    {QDate(9999, 11, 3), QDate(9999, 11, 30), "9999-12-01"},
    // No date holds the next month: the bound is a text after every day of it.
    {QDate(9999, 12, 1), QDate(9999, 12, 31), "9999-13-01"},
    {QDate(9999, 12, 31), QDate(9999, 12, 31), "9999-13-01"},
};

TEST(MonthBound, EachMonthEndsOnItsLastDayAndIsBoundedByTheNextMonthsFirst)
{
    for (const MonthCase& c : kMonths) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(MonthEnd(c.day), c.last);
        EXPECT_EQ(MonthBound(c.day), QLatin1StringView(c.bound));
        // Every value of the last day sorts before the bound, whatever follows the date.
        const QString lastDay = c.last.toString(Qt::ISODate);
        for (const QString& stored : {lastDay, lastDay + u" 23:59:59.999"_qs, lastDay + u"T23:59:00"_qs})
            EXPECT_LT(stored, MonthBound(c.day)) << stored.toStdString();
        if (const QDate next = c.last.addDays(1); next.year() <= 9999)
            EXPECT_EQ(next.toString(Qt::ISODate), MonthBound(c.day)) << "the next month is outside";
    }
    EXPECT_FALSE(MonthEnd(QDate()).isValid());
    EXPECT_TRUE(MonthBound(QDate()).isNull());
}

// Bound as a text against the DATE columns, as every month's statement binds
// it: the timed rows of the last day are in the month, the next month's
// first day is not, 9999/12 included.
class MonthBoundInTheDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = shared();
        shared().DataFolderPath = data_.path();
        shared().DatabaseFileName = QStringLiteral("DATA.MDB");
    }
    void TearDown() override { shared() = saved_; }

    testing_support::DataFolder data_;
    SharedValues saved_;
};

TEST_F(MonthBoundInTheDatabase, TheMonthTakesEveryStoredValueOfItsLastDay)
{
    int amount = 1;
    for (const char* ymd : {"2026-01-31 23:59:59", "2026-02-01", "2026-02-01 00:00:00", "2026-02-28",
                            "2026-02-28 23:59:00", "2026-02-28T23:59:59.999", "2026-03-01", "2026-03-01 00:00:00",
                            "9999-11-30 23:59:59", "9999-12-01", "9999-12-31", "9999-12-31 23:59:59.999"}) {
        ExecuteSql(
            QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KINGAKU) VALUES (?, 1, 99, 1, ?)"),
            {QString::fromLatin1(ymd), amount});
        amount *= 2;
    }
    const auto sum = [](const QDate& month) {
        db::Database database;
        db::Recordset rs;
        OpenDataQuery(database, rs,
                      QStringLiteral("SELECT total(KINGAKU) AS S FROM SEIK_HYO WHERE YMD >= ? AND YMD < ?"),
                      db::ReadOnly, {month, MonthBound(month)});
        return rs.value(u"S").toInt();
    };
    const auto upTo = [](const QDate& month) {
        db::Database database;
        db::Recordset rs;
        OpenDataQuery(database, rs, QStringLiteral("SELECT total(KINGAKU) AS S FROM SEIK_HYO WHERE YMD < ?"),
                      db::ReadOnly, {MonthBound(month)});
        return rs.value(u"S").toInt();
    };
    EXPECT_EQ(sum(QDate(2026, 1, 1)), 1);
    EXPECT_EQ(sum(QDate(2026, 2, 1)), 2 + 4 + 8 + 16 + 32);
    EXPECT_EQ(sum(QDate(2026, 3, 1)), 64 + 128);
    EXPECT_EQ(upTo(QDate(2026, 2, 1)), 1 + 2 + 4 + 8 + 16 + 32);
    EXPECT_EQ(sum(QDate(9999, 11, 1)), 256);
    EXPECT_EQ(sum(QDate(9999, 12, 1)), 512 + 1024 + 2048);
    EXPECT_EQ(upTo(QDate(9999, 12, 1)), 4095);
}

}  // namespace
