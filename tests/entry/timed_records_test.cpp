// The stores of a month's slips, payments, deposits and cost codes on a
// month whose last day holds records with a time of day (a database written
// by another tool): each load finds them and each save or delete of the
// month takes them, so no line is left behind beside its saved copy.
#include "entry/costs/cost_assignment_store.h"
#include "entry/deposits/deposits_store.h"
#include "entry/slips/detailed_slip_store.h"
#include "entry/slips/payment_breakdown_store.h"
#include "entry/slips/project_slip_store.h"
#include "entry/slips/vendor_slip_store.h"
#include "slip_fixture.h"

#include <functional>

namespace {

using namespace entry::slips;

const QDate kFeb(2026, 2, 1);
const SlipKey kSlip{kFeb, 1, 25};

class MonthEndStores : public slip_test::SlipData {
protected:
    // Vendor 1's slip of 2026/02, pay day 25: a line of the first day, one of
    // the last day with a time and its payment header stored with a time too;
    // a deposit of each day. And one line of 2026/03 that no save touches.
    void fill()
    {
        for (const char* table : {"SEIK_HYO", "SIHA_HYO", "NYUK_HYO"})
            exec((std::string("DELETE FROM ") + table).c_str());
        exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
             " ('2026-02-01', 1, 25, 1, 101, 3, 1000, 100), ('2026-02-28 23:59:00', 1, 25, 2, 101, 3, 2000, 200),"
             " ('2026-03-01', 1, 25, 1, 101, 3, 9000, 900)");
        exec("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, ANZEN, TEGATA, HOUHOU) VALUES"
             " ('2026-02-28 23:59:00', 1, 25, 33, 0, 2)");
        exec("INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax) VALUES"
             " ('2026-02-01', 1, 101, 1, 500, 50), ('2026-02-28 23:59:00', 2, 101, 2, 700, 70)");
    }
    QStringList lines() { return rows("SELECT YMD, GYONO, KINGAKU FROM SEIK_HYO ORDER BY YMD, GYONO"); }
    QStringList headers() { return rows("SELECT YMD, HARAIBI, ANZEN FROM SIHA_HYO ORDER BY YMD"); }
};

TEST_F(MonthEndStores, EachSaveAndDeleteOfTheMonthTakesItsTimedRecords)
{
    const QStringList saved{"2026-02-01|1|1000", "2026-02-01|2|2000", "2026-03-01|1|9000"};
    const QStringList march{"2026-03-01|1|9000"};
    struct Case {
        const char* name;
        std::function<void()> act;  // loads the month and saves or deletes it
        QStringList lines, headers;
    };
    const std::vector<Case> cases{
        {"the slip by vendor saved as loaded",
         [] {
             const LoadedSlip slip = LoadSlip(kSlip);
             ASSERT_EQ(slip.lines.size(), 2u);
             ASSERT_TRUE(slip.header);
             EXPECT_EQ(slip.header->anzen, 33);
             SaveSlip(kSlip, slip.lines, *slip.header);
         },
         saved,
         {"2026-02-01|25|33"}},
        {"the slip by vendor deleted", [] { DeleteSlip(kSlip); }, march, {}},
        {"the detailed slip by vendor saved as loaded",
         [] {
             const VendorDetailSlip slip = LoadVendorDetail(kSlip);
             ASSERT_EQ(slip.lines.size(), 2u);
             EXPECT_EQ(slip.headerMethod, 2);
             SaveVendorDetail(kSlip, slip.lines, 2);
         },
         saved,
         {"2026-02-28 23:59:00|25|33"}},  // the method set in place
        {"the slip by project saved as loaded",
         [] {
             const std::vector<DetailLine> lines = LoadProjectLines(ProjectKey{kFeb, 101});
             ASSERT_EQ(lines.size(), 2u);
             SaveProjectSlip({kFeb, 101}, lines, CostItemDefault::None);
         },
         saved,
         {"2026-02-28 23:59:00|25|33"}},
        {"the slip by project deleted",
         [] {
             DeleteProjectSlip({kFeb, 101});
         },
         march,
         {}},
        {"the payment breakdown's timed header changed",
         [] {
             LoadedPayments loaded = LoadPayments(kFeb);
             ASSERT_EQ(loaded.rows.size(), 1u);
             EXPECT_EQ(loaded.rows[0].invoiced, 3300);
             EXPECT_EQ(VendorPayTotal(kFeb, 1, 25), 3300);
             std::vector<PaymentRow> grid = loaded.rows;
             grid[0].anzen = 44;
             ASSERT_FALSE(CheckPayments(grid));
             SavePayments(kFeb, loaded, grid);
         },
         {"2026-02-01|1|1000", "2026-02-28 23:59:00|2|2000", "2026-03-01|1|9000"},
         {"2026-02-28 23:59:00|25|44"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        c.act();
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(headers(), c.headers);
    }
}

TEST_F(MonthEndStores, TheMonthsTimedDepositIsChangedInPlace)
{
    fill();
    const std::vector<entry::deposits::StoredDeposit> loaded = entry::deposits::LoadMonthDeposits(kFeb);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].shown.monthText, "2026/02");
    std::vector<entry::deposits::Deposit> grid;
    for (const auto& d : loaded)
        grid.push_back(d.shown);
    grid[1].amount = 800;
    entry::deposits::SaveMonthDeposits(kFeb, loaded, grid);
    EXPECT_EQ(rows("SELECT YMD, GYONO, KINGAKU FROM NYUK_HYO ORDER BY GYONO"),
              (QStringList{"2026-02-01|1|500", "2026-02-28 23:59:00|2|800"}));
}

TEST_F(MonthEndStores, TheMonthsCostLinesHoldTheTimedOne)
{
    fill();
    const std::vector<entry::costs::AssignLine> month = entry::costs::LoadMonthLines(kFeb);
    ASSERT_EQ(month.size(), 2u);
    EXPECT_EQ(month[1].amount, 2000);
    EXPECT_EQ(month[1].month, QDate(2026, 2, 28));
}

}  // namespace
