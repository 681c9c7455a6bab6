// The slips by project without a window: saves and deletes change their own
// project's lines and the headers of their own keys, and nothing else.
#include "entry/slips/project_slip_store.h"
#include "entry/slips/vendor_slip_store.h"
#include "slip_fixture.h"
#include "support/faultvfs.h"

namespace {

using namespace entry::slips;
using slip_test::SlipData;

// Slips are stored under the first day of their month, so this date serves as the month key in the
// seed rows and in the saves below.
const QDate kMay(2024, 5, 1);

// Two projects, two vendors, two pay days of vendor 1, a month before and
// after, and a header without lines from the payment breakdown.
class ProjectSlipStore : public SlipData {
protected:
    void SetUp() override
    {
        SlipData::SetUp();
        exec("INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (7, '仮設'), (12, '基礎')");
        // Vendor 1 gets a cost item of its own while vendor 2 is left without one, which is what
        // tells the two apart when a detailed save fills in defaults.
        exec("UPDATE GYOS_MST SET MITUCD = 12 WHERE GYOSCD = 1");
        seedSlips();
    }
    // Empties both tables before filling them, so a test can call it again inside a loop and start
    // each case from the same rows.
    void seedSlips()
    {
        exec("DELETE FROM SEIK_HYO");
        exec("DELETE FROM SIHA_HYO");
        // The key 1/25 is shared: A of project 101 and C of project 102.5 both bill under it in
        // May. B is the only May line of 2/99 and D the only one of 1/10, so those two headers
        // lose their last line when their project goes.
        exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
             " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES"
             " ('2024-05-01', 1, 25, 1, 101, 'A', 3, 4, 't', 250, 1000, 100, 7, 40, 1, 0),"
             " ('2024-05-01', 2, 99, 2, 101, 'B', 1, 1, '', 500, 500, 50, 0, 0, 0, 0),"
             " ('2024-05-01', 1, 25, 1, 102.5, 'C', 3, 1, '', 2000, 2000, 200, 0, 0, 0, 0),"
             " ('2024-05-01', 1, 10, 1, 102.5, 'D', 3, 1, '', 300, 300, 30, 0, 0, 0, 0),"
             " ('2024-06-01', 1, 25, 1, 101, 'E', 3, 1, '', 700, 700, 70, 0, 0, 0, 0)");
        // There is no column list, so the values must follow the table's own column order. The
        // April header has no lines from the start, and no operation on a May slip may remove it.
        exec("INSERT INTO SIHA_HYO VALUES"
             " ('2024-04-01', 2, 99, 0, 0, 0, 0, NULL, 1),"
             " ('2024-05-01', 1, 25, 3000, 0, 0, 0, '2024-08-31', 2),"
             " ('2024-05-01', 2, 99, 0, 200, 0, 0, NULL, 1),"
             " ('2024-05-01', 1, 10, 0, 0, 0, 50, NULL, 2),"
             " ('2024-06-01', 1, 25, 0, 0, 70, 0, NULL, 2)");
    }
    // Pay days sort as numbers within a vendor, so expected lists put 1/10 before 1/25, although
    // the seed inserts them the other way round.
    QStringList headers()
    {
        return rows("SELECT YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU"
                    " FROM SIHA_HYO ORDER BY YMD, GYOSCD, HARAIBI");
    }
    // Each seeded or typed line carries its own letter as text, so the sorted letters alone show
    // which lines survived.
    QStringList lineTexts() { return rows("SELECT NAIYO FROM SEIK_HYO ORDER BY NAIYO"); }

    // Builds a line as if newly typed, with a tax of one tenth of the amount. The normal-line
    // fields are applied last because they derive from the amount: with no loaded line behind it,
    // 2000 is stored as quantity 1 at a unit price of 2000.
    static DetailLine typed(int row, int vendor, int payDay, double amount, const char* text)
    {
        DetailLine l;
        l.row = row;
        l.vendor = vendor;
        l.payDay = payDay;
        l.account = 3;
        l.amount = amount;
        l.tax = amount / 10;
        l.text = QString::fromUtf8(text);
        ApplyNormalLineFields(l, std::nullopt);
        return l;
    }

    const QString april = QStringLiteral("2024-04-01|2|99|0|0|0|0|NULL|1");
    const QString may1_25 = QStringLiteral("2024-05-01|1|25|3000|0|0|0|2024-08-31|2");
    const QString may2_99 = QStringLiteral("2024-05-01|2|99|0|200|0|0|NULL|1");
    const QString may1_10 = QStringLiteral("2024-05-01|1|10|0|0|0|50|NULL|2");
    const QString june = QStringLiteral("2024-06-01|1|25|0|0|70|0|NULL|2");
};

TEST_F(ProjectSlipStore, DeleteRemovesOnlyTheHeadersItsLinesLeftWithoutLines)
{
    struct Case {
        const char* what;
        double project;
        QStringList lines;
        QStringList headers;
    };
    const std::vector<Case> cases{
        // 1/25 still has C; 2/99 had only B.
        {"project 101", 101, {"C", "D", "E"}, {april, may1_10, may1_25, june}},
        // 1/25 still has A; 1/10 had only D.
        {"project 102.5", 102.5, {"A", "B", "E"}, {april, may1_25, may2_99, june}},
        {"a project without lines", 555, {"A", "B", "C", "D", "E"}, {april, may1_10, may1_25, may2_99, june}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seedSlips();
        // The 20th is passed on purpose: the delete must still find the lines stored under the 1st
        // of that month.
        DeleteProjectSlip({QDate(2024, 5, 20), c.project});
        EXPECT_EQ(lineTexts(), c.lines);
        EXPECT_EQ(headers(), c.headers);
    }
}

TEST_F(ProjectSlipStore, SaveAddsMissingHeadersOnceAndPurgesOnlyItsOwnOrphans)
{
    // Project 102.5 now bills vendor 1 on the 25th only, and vendor 2 on the
    // 15th: 1/10 loses its last line, 2/15 is new.
    const std::vector<DetailLine> lines{typed(0, 1, 25, 2000, "C"), typed(3, 2, 15, 800, "F")};
    // Saving the same slip again must replace its lines and not add to them, and the header 2/15
    // created by the first save must not be inserted a second time.
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        SaveProjectSlip({kMay, 102.5}, lines, CostItemDefault::None);
        EXPECT_EQ(lineTexts(), (QStringList{"A", "B", "C", "E", "F"}));
        EXPECT_EQ(headers(), (QStringList{april, may1_25, "2024-05-01|2|15|0|0|0|0|NULL|1", may2_99, june}));
    }
    // The stored line number is the grid row plus one, so rows 0 and 3 become 1 and 4 and the gap
    // between them is kept.
    EXPECT_EQ(rows("SELECT GYONO, GYOSCD, HARAIBI, KOJICD, Suryo, TANI, TANKA, MITUCD, TATEKAE, YOSANCD FROM SEIK_HYO"
                   " WHERE KOJICD = 102.5 ORDER BY GYONO"),
              (QStringList{"1|1|25|102.5|1||2000|0|0|0", "4|2|15|102.5|1||800|0|0|0"}));
}

TEST_F(ProjectSlipStore, PayDaysZeroAndMonthEndShareOneHeader)
{
    // Vendor 2's header is keyed 99; a line typed with pay day 0 is the same payment.
    SaveProjectSlip({kMay, 102.5}, {typed(0, 2, 0, 100, "G")}, CostItemDefault::None);
    // 1/10 is gone because this save replaced D, its last line. 1/25 stays because A of project
    // 101 still bills under it, although C was replaced too.
    EXPECT_EQ(rows("SELECT GYOSCD, HARAIBI FROM SIHA_HYO WHERE YMD = '2024-05-01' ORDER BY GYOSCD, HARAIBI"),
              (QStringList{"1|25", "2|99"}));
    // The slip by vendor sees the line under its key, and the header.
    const LoadedSlip slip = LoadSlip({kMay, 2, 99});
    // The two lines are B of project 101, stored with pay day 99, and G, typed with 0. The 200
    // checked below shows that the existing header was kept and not replaced by a blank one.
    EXPECT_EQ(slip.lines.size(), 2u);
    ASSERT_TRUE(slip.header);
    EXPECT_EQ(slip.header->anzen, 200);
}

TEST_F(ProjectSlipStore, DetailedSaveTakesEachLinesOwnVendorsCostItem)
{
    DetailLine a = typed(0, 1, 25, 100, "X");
    DetailLine b = typed(1, 2, 99, 100, "Y");
    DetailLine c = typed(2, 1, 25, 100, "Z");
    // A cost item already on the line wins over the vendor's: Z keeps 7 where X, of the same
    // vendor, takes 12. Y gets 0 because vendor 2 has none.
    c.costItem = 7;
    SaveProjectSlip({kMay, 101}, {a, b, c}, CostItemDefault::Vendor);
    EXPECT_EQ(rows("SELECT NAIYO, MITUCD FROM SEIK_HYO WHERE KOJICD = 101 AND YMD = '2024-05-01' ORDER BY GYONO"),
              (QStringList{"X|12", "Y|0", "Z|7"}));
}

TEST_F(ProjectSlipStore, NormalLineFieldsKeepWhatTheScreenDoesNotShow)
{
    // Loaded once, before the loop, so both cases start from the original line A (4 t at 250 =
    // 1000) and not from what the previous case saved.
    const std::vector<DetailLine> loaded = LoadProjectLines({kMay, 101});
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].vendorName, QStringLiteral("山田建設"));
    EXPECT_EQ(loaded[0].costItemName, QStringLiteral("仮設"));

    struct Case {
        const char* what;
        double amount;
        QString stored;  // Suryo, TANI, TANKA, MITUCD, TATEKAE, YOSANCD
    };
    // With the amount unchanged, quantity and unit price stay 4 and 250. At 1200 they no longer
    // multiply out, so they become 1 and 1200, while the unit, cost item, TATEKAE and YOSANCD are
    // carried over.
    for (const Case& c :
         {Case{"amount kept", 1000, "4|t|250|7|40|1"}, Case{"amount changed", 1200, "1|t|1200|7|40|1"}}) {
        SCOPED_TRACE(c.what);
        DetailLine shown;
        shown.row = 0;
        shown.vendor = 1;
        shown.payDay = 25;
        shown.account = 3;
        shown.amount = c.amount;
        shown.tax = 100;
        ApplyNormalLineFields(shown, loaded[0]);
        // The save holds one line only, so B is dropped from the project and the query returns a
        // single row.
        SaveProjectSlip({kMay, 101}, {shown}, CostItemDefault::None);
        EXPECT_EQ(rows("SELECT Suryo, TANI, TANKA, MITUCD, TATEKAE, YOSANCD FROM SEIK_HYO"
                       " WHERE KOJICD = 101 AND YMD = '2024-05-01'"),
                  QStringList{c.stored});
    }
}

TEST_F(ProjectSlipStore, NormalCheckRefusesInRowOrder)
{
    struct Case {
        const char* what;
        DetailLine line;
        // Null means that the check is expected to pass.
        const char* field;
        QString id;
    };
    DetailLine unknownVendor = typed(4, 9, 25, 100, "");
    DetailLine unknownAccount = typed(4, 1, 25, 100, "");
    unknownAccount.account = 8;
    DetailLine nothing = typed(4, 1, 25, 0, "");
    // Its amount and tax are 0 as well, which would be refused on a row with a vendor, so passing
    // shows that the row is skipped altogether.
    DetailLine noVendor = typed(4, 0, 25, 0, "");
    DetailLine taxOnly = typed(4, 1, 25, 0, "");
    taxOnly.tax = 5;
    const std::vector<Case> cases{
        {"vendor not on file", unknownVendor, "GYOSCD", "MSG0060"},
        {"account not on file", unknownAccount, "ZAIMCD", "MSG0060"},
        {"amount and tax both 0", nothing, "KINGAKU", "MSG0050"},
        {"a row without vendor is not checked", noVendor, nullptr, {}},
        {"a tax alone passes", taxOnly, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = CheckNormalLines({typed(0, 1, 25, 100, ""), c.line});
        if (!c.field) {
            EXPECT_FALSE(fault);
            continue;
        }
        ASSERT_TRUE(fault);
        // The fault reports the line's grid row, 4, and not its position in the list, which is 1.
        EXPECT_EQ(fault->row, 4);
        EXPECT_EQ(fault->field, QString::fromLatin1(c.field));
        EXPECT_EQ(fault->messageId, c.id);
    }
}

// A save whose writing fails at any write, sync or file operation of the
// disk leaves the lines and headers as they were, or all of the save.
class ProjectSlipFaults : public ProjectSlipStore {
protected:
    // Runs once, before the first test's SetUp opens a database.
    static void SetUpTestSuite() { testing_support::FaultVfs::install(); }
    void TearDown() override
    {
        // Disarmed first, so that a fault still pending after a failed assertion cannot strike
        // during the cleanup.
        testing_support::FaultVfs::disarm();
        db::Workspace::Default().ReleaseFile(data.databasePath());
        ProjectSlipStore::TearDown();
    }
    QStringList state() { return lineTexts() + headers(); }
};

TEST_F(ProjectSlipFaults, AFailingDiskLeavesTheSlipBeforeOrAfter)
{
    using testing_support::FaultKind;
    using testing_support::FaultVfs;
    const std::vector<DetailLine> lines{typed(0, 2, 15, 800, "F")};
    const ProjectKey key{kMay, 102.5};
    const QStringList before = state();
    // One save without faults gives the state that a completed save must reach.
    SaveProjectSlip(key, lines, CostItemDefault::None);
    const QStringList after = state();
    ASSERT_NE(before, after);
    int failures = 0;
    for (FaultKind kind : {FaultKind::Write, FaultKind::Sync, FaultKind::FileOp}) {
        // Fails the first operation of the kind, then the second, and so on. The loop has no upper
        // bound: it ends when the armed fault no longer fires, meaning the save needed fewer than
        // n such operations.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << testing_support::faultKindName(kind) << " " << n);
            seedSlips();
            // Armed only after seeding, so that the count starts with the operations of the save
            // itself.
            FaultVfs::arm(kind, n);
            bool failed = false;
            try {
                SaveProjectSlip(key, lines, CostItemDefault::None);
            } catch (const db::Error&) {
                failed = true;
            }
            // Read before disarming, since the loop's end depends on it.
            const bool fired = FaultVfs::fired();
            FaultVfs::disarm();
            ASSERT_TRUE(db::Workspace::Default().ReleaseFile(data.databasePath()));
            const QStringList now = state();
            failures += failed;
            // An error may be reported after the changes have already reached the disk, so a
            // failed save may leave either state, but never a mixture. A save that reports no
            // error must have stored everything, even if a fault fired on the way.
            if (failed)
                EXPECT_TRUE(now == before || now == after) << now.join(u' ').toStdString();
            else
                EXPECT_EQ(now, after);
            if (!fired)
                break;
        }
    }
    // Guards against a run in which the faults never reach the save and every comparison passes
    // without testing anything.
    EXPECT_GT(failures, 2);
}

}  // namespace
