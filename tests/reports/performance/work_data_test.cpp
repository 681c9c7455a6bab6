// The work tables as a run leaves them, read back column by column with
// Null told from 0: the three passes, the month's edges, lines without a
// cost item, the two budget columns, the projects a run takes, a table
// that is missing, and a second run after a first.
#include "performance_fixture.h"

#include "reports/work_tables.h"

namespace {

using namespace performance_test;

class WorkDataTest : public PerformanceTest {
protected:
    void SetUp() override
    {
        PerformanceTest::SetUp();
        project(2024001, u"駅前ビル新築工事"_qs);
        // Item 1: a budget, lines of three months and one after the month, an order after it.
        budget(2024001, 1, 1000000, 50000, 1200000);
        invoice(2024001, "2024-03-01", 1, 100, 1);
        invoice(2024001, "2024-04-01", 1, 200, 9);
        invoice(2024001, "2024-05-01", 1, 300, 0);
        invoice(2024001, "2024-06-01", 1, 999, 1);
        order(2024001, "2024-09-01", 1, 700);
        // Item 2: a budget only, its discount Null.
        budget(2024001, 2, 500000);
        // Lines stored without a cost item and with item 0 make one row 0.
        invoice(2024001, "2024-05-01", QVariant(), 40, QVariant());
        invoice(2024001, "2024-04-01", 0, 60, QVariant());
        // Item 3: invoices and an order, no budget.
        invoice(2024001, "2024-05-01", 3, 500, 1);
        order(2024001, "2024-01-01", 3, 250);

        project(2024002, u"市民会館改修"_qs);
        invoice(2024002, "2024-05-01", 4, 10, 1);
        project(2023001, u"昨年度の工事"_qs, 2023);
        invoice(2023001, "2024-05-01", 1, 80, 1);
        // A code below 0, as data brought in may hold: the grid's check passes it unlooked at.
        project(-7, u"移行データ"_qs);
        invoice(-7, "2024-05-01", 4, 25, 1);
    }

    static bool fill(const SelectionRun& run, BudgetColumns columns = BudgetColumns::ByMethod)
    {
        shell::ScopedTransaction tx;
        const bool written = fillWorkTable(WorkTable::ByItem, columns, run, runProjects(run));
        tx.Commit();
        return written;
    }
    static QStringList table()
    {
        return joined(
            query(QStringLiteral("SELECT KOJICD, MITUCD, MITUKIN, TAIOU, ZIKKOKIN, SHIHARAI, CYUMON, YOSANGAI,"
                                 " CYUMKIN, SAGAKU, DEKIDAKA, KONKAI FROM W_KJP0080 ORDER BY KOJICD, MITUCD")));
    }
};

TEST_F(WorkDataTest, ThePassesByRun)
{
    //                                    KOJICD MITUCD MITUKIN TAIOU ZIKKOKIN SHIHARAI CYUMON YOSANGAI CYUMKIN SAGAKU
    //                                    DEKIDAKA KONKAI
    const QStringList item0 = {u"2024001 0 NULL NULL NULL 100 0 0 NULL NULL NULL 40"_qs};
    const QString item3 = u"2024001 3 NULL NULL NULL 500 500 0 250 NULL NULL 500"_qs;
    const QString other = u"2024002 4 NULL NULL NULL 10 10 0 NULL NULL NULL 10"_qs;
    const struct {
        const char* name;
        SelectionRun run;
        BudgetColumns columns;
        QStringList rows;
    } cases[] = {
        {"当初対比, the whole year", batch(), BudgetColumns::ByMethod,
         QStringList{u"-7 4 NULL NULL NULL 25 25 0 NULL NULL NULL 25"_qs} + item0
             + QStringList{u"2024001 1 NULL NULL 1000000 600 100 200 700 NULL NULL 300"_qs,
                           u"2024001 2 NULL NULL 500000 NULL NULL NULL NULL NULL NULL NULL"_qs, item3, other}},
        {"修正対比 takes the discount off", revised(individual({2024001})), BudgetColumns::ByMethod,
         item0
             + QStringList{u"2024001 1 NULL NULL 950000 600 100 200 700 NULL NULL 300"_qs,
                           u"2024001 2 NULL NULL 500000 NULL NULL NULL NULL NULL NULL NULL"_qs, item3}},
        {"the leading list's budget columns as stored, whatever the method", revised(individual({2024001})),
         BudgetColumns::AsStored,
         item0
             + QStringList{u"2024001 1 1200000 50000 1000000 600 100 200 700 NULL NULL 300"_qs,
                           u"2024001 2 0 0 500000 NULL NULL NULL NULL NULL NULL NULL"_qs, item3}},
        {"a code of another year gives nothing", individual({2023001}), BudgetColumns::ByMethod, {}},
        {"grid order, another year left out", individual({2024002, 2023001}), BudgetColumns::ByMethod, {other}},
        {"a code twice, below 0 or not, filled once",
         individual({-7, 2024002, -7, 2024002}),
         BudgetColumns::ByMethod,
         {u"-7 4 NULL NULL NULL 25 25 0 NULL NULL NULL 25"_qs, other}},
        {"a year without projects", batch(2025), BudgetColumns::ByMethod, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fill(c.run, c.columns), !c.rows.isEmpty());
        EXPECT_EQ(table(), c.rows);
    }
}

TEST_F(WorkDataTest, OfTwoBudgetLinesOfOneItemTheLaterEnteredStays)
{
    budget(2024002, 4, 300);
    budget(2024002, 4, 700);
    fill(individual({2024002}));
    EXPECT_EQ(table(), QStringList{u"2024002 4 NULL NULL 700 10 10 0 NULL NULL NULL 10"_qs});
}

TEST_F(WorkDataTest, AMissingTableIsMadeFromTheSchemaAndAPresentOneKept)
{
    auto schema = [](const char* name) {
        return query(
            QStringLiteral("SELECT type, name, sql FROM sqlite_schema WHERE tbl_name = '%1' ORDER BY type, name")
                .arg(QString::fromLatin1(name)));
    };
    for (const char* name : {"W_KJP0080", "W_KJP0082"}) {
        SCOPED_TRACE(name);
        const auto shipped = schema(name);
        ASSERT_EQ(shipped.size(), 2);  // the table and its index
        sql(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(name)));
        db::Database database = db::Database::Open(folder.databasePath());
        reports::EnsureWorkTable(database, QString::fromLatin1(name));
        EXPECT_EQ(schema(name), shipped);
        database.Execute(QStringLiteral("INSERT INTO %1 (KOJICD) VALUES (1)").arg(QString::fromLatin1(name)));
        reports::EnsureWorkTable(database, QString::fromLatin1(name));
        EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(name))),
                  QList<QStringList>{{u"1"_qs}});
    }
    sql(QStringLiteral("DROP TABLE W_KJP0080"));
    EXPECT_TRUE(fill(individual({2024002})));
    EXPECT_EQ(table(), QStringList{u"2024002 4 NULL NULL NULL 10 10 0 NULL NULL NULL 10"_qs});
}

TEST_F(WorkDataTest, ASecondRunHoldsNoneOfTheFirstsRows)
{
    fill(batch());
    ASSERT_EQ(table().size(), 6);
    // Another screen's run, with nothing to write, still empties the table.
    EXPECT_FALSE(fill(individual({2023001}), BudgetColumns::AsStored));
    EXPECT_TRUE(table().isEmpty());
    fill(individual({2024002}));
    EXPECT_EQ(table(), QStringList{u"2024002 4 NULL NULL NULL 10 10 0 NULL NULL NULL 10"_qs});
}

// The vendor table: a total row per cost item (vendor 0) and a row per vendor.
class VendorDataTest : public PerformanceTest {
protected:
    static bool fill(const SelectionRun& run)
    {
        shell::ScopedTransaction tx;
        const bool written = fillWorkTable(WorkTable::ByVendor, BudgetColumns::ByMethod, run, runProjects(run));
        tx.Commit();
        return written;
    }
    static QStringList table()
    {
        return joined(query(QStringLiteral("SELECT KOJICD, MITUCD, GYOSCD, MITUKIN, TAIOU, ZIKKOKIN, SHIHARAI, CYUMON,"
                                           " YOSANGAI, CYUMKIN, SAGAKU, DEKIDAKA, KONKAI FROM W_KJP0082"
                                           " ORDER BY KOJICD, MITUCD, GYOSCD")));
    }
};

TEST_F(VendorDataTest, TotalRowsAndVendorRowsByRun)
{
    project(2024001, u"駅前ビル新築工事"_qs);
    budget(2024001, 10, 1000000, 50000);
    invoice(2024001, "2024-03-01", 10, 100, 1, 5);
    invoice(2024001, "2024-05-01", 10, 200, 9, 5);
    invoice(2024001, "2024-05-01", 10, 300, 0, 7);
    invoice(2024001, "2024-06-01", 10, 5000, 1, 7);  // after the month
    order(2024001, "2024-01-01", 10, 500, 5);
    order(2024001, "2025-01-01", 10, 400, 8);
    // Lines without a vendor count in the total row only.
    invoice(2024001, "2024-05-01", 11, 30, 1, 0);
    invoice(2024001, "2024-04-01", 11, 20, 1, QVariant());
    order(2024001, "2024-01-01", 11, 90, QVariant());
    // Lines of one vendor without a cost item and with item 0: one vendor row.
    invoice(2024001, "2024-05-01", QVariant(), 7, 1, 9);
    invoice(2024001, "2024-04-01", 0, 3, 9, 9);
    // A project with a budget only.
    project(2024002, u"市民会館改修"_qs);
    budget(2024002, 1, 8000);
    budget(2024002, 2, QVariant());
    project(2023001, u"昨年度の工事"_qs, 2023);
    invoice(2023001, "2024-05-01", 1, 80, 1, 5);

    //         KOJICD MITUCD GYOSCD MITUKIN TAIOU ZIKKOKIN SHIHARAI CYUMON YOSANGAI CYUMKIN SAGAKU DEKIDAKA KONKAI
    const QStringList first = {
        u"2024001 0 0 NULL NULL NULL 10 7 3 NULL NULL NULL 7"_qs,
        u"2024001 0 9 NULL NULL NULL 10 7 3 NULL NULL NULL 7"_qs,
        u"2024001 10 0 NULL NULL 1000000 600 100 200 900 NULL NULL 500"_qs,
        u"2024001 10 5 NULL NULL NULL 300 100 200 500 NULL NULL 200"_qs,
        u"2024001 10 7 NULL NULL NULL 300 0 0 NULL NULL NULL 300"_qs,
        u"2024001 10 8 NULL NULL NULL NULL NULL NULL 400 NULL NULL NULL"_qs,
        u"2024001 11 0 NULL NULL NULL 50 50 0 90 NULL NULL 30"_qs,
    };
    const QStringList budgetOnly = {
        u"2024002 1 0 NULL NULL 8000 NULL NULL NULL NULL NULL NULL NULL"_qs,
        u"2024002 2 0 NULL NULL 0 NULL NULL NULL NULL NULL NULL NULL"_qs,
    };
    QStringList revisedRows = first;
    revisedRows[2].replace(u"1000000"_qs, u"950000"_qs);
    const struct {
        const char* name;
        SelectionRun run;
        QStringList rows;
    } cases[] = {
        {"the year", batch(), first + budgetOnly},
        {"修正対比", revised(individual({2024001})), revisedRows},
        {"a budget only still counts as written", individual({2024002}), budgetOnly},
        {"a code of another year gives no row", individual({2023001}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fill(c.run), !c.rows.isEmpty());
        EXPECT_EQ(table(), c.rows);
    }
}

}  // namespace
