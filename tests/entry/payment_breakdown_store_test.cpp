// The payment breakdown's store: headers keyed by vendor and pay day, the
// invoiced totals of each, the check and the save.
#include "entry/slips/payment_breakdown_store.h"
#include "entry/slips/vendor_slip_store.h"
#include "slip_fixture.h"

namespace {

using namespace entry::slips;
using slip_test::SlipData;

// Months are stored as their first day, the YMD of the May rows below.
const QDate kMay(2024, 5, 1);

// Adds invoice lines and payment headers to what SlipData provides, the vendors' names and own pay
// days among them. The June rows must neither count in May's totals nor change when May is saved.
class PaymentStore : public SlipData {
protected:
    void SetUp() override
    {
        SlipData::SetUp();
        // Vendor 1 bills under pay days 25 and 99; vendor 2 under 99, one
        // line of it stored under 0.
        exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, KINGAKU, Tax) VALUES"
             " ('2024-05-01', 1, 25, 1, 101, 1000, 100), ('2024-05-01', 1, 25, 2, 101, 500, 50),"
             " ('2024-05-01', 1, 99, 1, 101, 7000, 700), ('2024-05-01', 2, 0, 1, 101, 300, 30),"
             " ('2024-05-01', 2, 99, 2, 101, 200, 20), ('2024-06-01', 1, 25, 1, 101, 9, 0)");
        // Vendor 2 has its header under 99 though one of its lines is under 0, and vendor 1's
        // second header holds method 9999, which the load has to turn into one that can be shown.
        exec("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, KESSAIBI, ANZEN, KAIHI2, TATEKAE, HOUHOU) VALUES"
             " ('2024-05-01', 1, 25, 100, '2024-08-31', 1, 2, 3, 2),"
             " ('2024-05-01', 1, 99, 0, NULL, 0, 0, 0, 9999),"
             " ('2024-05-01', 2, 99, 0, NULL, 5, 0, 0, 1),"
             " ('2024-06-01', 1, 25, 0, NULL, 0, 0, 0, 1)");
    }
};

TEST_F(PaymentStore, LoadKeepsPayDaysApartWithTheirOwnTotals)
{
    const LoadedPayments p = LoadPayments(kMay);
    ASSERT_EQ(p.rows.size(), 3u);
    // Ordered by vendor, then pay day; the checks below rely on rows standing in the same order.
    EXPECT_EQ(p.keys, (std::vector<PayKey>{{1, 25}, {1, 99}, {2, 99}}));
    EXPECT_EQ(p.rows[0].vendorName, QStringLiteral("山田建設"));
    // 1000 + 100 + 500 + 50: tax is included, the line under 99 and June's 9 are not.
    EXPECT_EQ(p.rows[0].invoiced, 1650);
    EXPECT_EQ(p.rows[0].settlementText, QStringLiteral("2024/08/31"));
    EXPECT_EQ(p.rows[0].method, 2);
    EXPECT_EQ(p.rows[1].invoiced, 7700);
    EXPECT_EQ(p.rows[1].method, 1);      // a stored 9999 shows as 集金
    EXPECT_EQ(p.rows[2].invoiced, 550);  // 0 and 99 together
    EXPECT_EQ(VendorPayTotal(kMay, 1, 25), 1650);
    // Asked for under 0, the total is the same as under 99: 300 + 30 + 200 + 20.
    EXPECT_EQ(VendorPayTotal(kMay, 2, 0), 550);
    EXPECT_EQ(VendorPayTotal(kMay, 3, 10), 0);
}

TEST_F(PaymentStore, SaveReplacesTheLoadedHeadersOnly)
{
    LoadedPayments p = LoadPayments(kMay);
    // Row of vendor 1, pay day 99 removed; vendor 2 changed; a new row for
    // vendor 3 takes the vendor's own pay day.
    std::vector<PaymentRow> grid{p.rows[0], p.rows[2]};
    grid[1].anzen = 77;
    // No pay day is set; the header is expected under 10, the vendor's own.
    PaymentRow added;
    added.row = 2;
    added.vendor = 3;
    added.method = 1;
    grid.push_back(added);
    // Renumbered by place: vendor 2 moved up from row 2 to row 1, and would otherwise share its
    // number with the added row.
    for (int i = 0; i < 3; ++i)
        grid[size_t(i)].row = i;
    ASSERT_FALSE(CheckPayments(grid));
    // The loaded payments go along with the grid because a removed row shows only by comparison:
    // (1, 99) is among the loaded keys but not in the grid, so its header goes.
    SavePayments(kMay, p, grid);
    // Another month's header is not the breakdown's to touch.
    EXPECT_EQ(rows("SELECT YMD, GYOSCD, HARAIBI, TEGATA, KESSAIBI, ANZEN, HOUHOU FROM SIHA_HYO"
                   " ORDER BY YMD, GYOSCD, HARAIBI"),
              (QStringList{"2024-05-01|1|25|100|2024-08-31|1|2", "2024-05-01|2|99|0|NULL|77|1",
                           "2024-05-01|3|10|0|NULL|0|1", "2024-06-01|1|25|0|NULL|0|1"}));
}

TEST_F(PaymentStore, SlipAndBreakdownSavesKeepTwoPayDaysApart)
{
    SlipLine l;
    l.project = 101;
    l.account = 1;
    l.amount = 4000;
    l.tax = 400;
    SlipHeader h;
    h.tegata = 1234;
    h.method = 2;
    SaveSlip({kMay, 1, 99}, {l}, h);
    // Loaded after the slip is saved, so the rows carry its 1234; rows loaded earlier would write
    // the old 0 back.
    LoadedPayments p = LoadPayments(kMay);
    ASSERT_FALSE(CheckPayments(p.rows));
    SavePayments(kMay, p, p.rows);
    EXPECT_EQ(rows("SELECT HARAIBI, TEGATA, KESSAIBI FROM SIHA_HYO WHERE GYOSCD = 1 AND YMD = '2024-05-01'"
                   " ORDER BY HARAIBI"),
              (QStringList{"25|100|2024-08-31", "99|1234|NULL"}));
    // 4000 + 400: the slip's one line has replaced the stored 7000 + 700 under this pay day.
    EXPECT_EQ(LoadPayments(kMay).rows[1].invoiced, 4400);
}

TEST_F(PaymentStore, CheckRefusesWhatCannotBeStored)
{
    struct Case {
        const char* what;
        int vendor;
        int payDay;
        const char* settlement;
        int method;
        const char* field;
        const char* id;
    };
    // A pay day of -1 stands for the vendor's own. In the last case it becomes 25 and so meets the
    // loaded header (1, 25).
    const Case cases[] = {
        {"vendor not on file", 8, -1, "", 1, "GYOSCD", "MSG0060"},
        {"not a date", 2, -1, "2004/02/30", 1, "KESSAIBI", "MSG0105"},
        {"method 3, even held in SKUB_MST", 2, -1, "", 3, "HOUHOU", "MSG0110"},
        {"empty method, looked up as 0", 2, -1, "", 0, "HOUHOU", "MSG0060"},
        {"same vendor and pay day twice", 1, 25, "", 1, "GYOSCD", "MSG0130"},
        {"the vendor's own pay day is 25", 1, -1, "", 1, "GYOSCD", "MSG0130"},
    };
    // With 3 on file, a mere lookup would accept it, so the refusal has to come from the rule on
    // methods itself.
    exec("INSERT INTO SKUB_MST (SITAKB, SITANM) VALUES (3, '手形')");
    for (const Case& c : cases) {
        // Freshly loaded rows pass the check, so the fault can only come from the one row added.
        std::vector<PaymentRow> grid = LoadPayments(kMay).rows;
        PaymentRow r;
        // The row stands at index 3 of the vector; a fault at 7 shows that the number is taken
        // from the row itself, and that a duplicate is told at the later of the two.
        r.row = 7;
        r.vendor = c.vendor;
        r.payDay = c.payDay;
        r.settlementText = QString::fromLatin1(c.settlement);
        r.method = c.method;
        grid.push_back(r);
        const auto fault = CheckPayments(grid);
        // ASSERT, since the lines below read through fault, which must not be empty.
        ASSERT_TRUE(fault) << c.what;
        EXPECT_EQ(fault->row, 7) << c.what;
        EXPECT_EQ(fault->field, QString::fromLatin1(c.field)) << c.what;
        EXPECT_EQ(fault->messageId, QString::fromLatin1(c.id)) << c.what;
    }
    // Another pay day of the same vendor is a header of its own.
    std::vector<PaymentRow> grid = LoadPayments(kMay).rows;
    PaymentRow other;
    other.row = 3;
    other.vendor = 1;
    other.payDay = 10;
    other.method = 2;
    grid.push_back(other);
    EXPECT_FALSE(CheckPayments(grid));
}

}  // namespace
