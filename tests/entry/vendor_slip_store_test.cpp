// The slip by vendor's store without a window: what a save writes, keeps
// and deletes, and what a load reads back.
#include "entry/slips/vendor_slip_store.h"
#include "entry/entry_values.h"
#include "slip_fixture.h"

#include <cmath>

namespace {

using namespace entry::slips;
using slip_test::SlipData;

// A slip's month is given by its first day, and that is also the date the saved lines and header
// carry.
const QDate kMay(2024, 5, 1);

// Builds a line as if typed: row is the grid position counted from 0, and whatever is not set here
// keeps the default of SlipLine. Account 3 is on file in the fixture, so a line passes the account
// check unless a test gives another one.
SlipLine line(int row, double project, double amount, double tax, int account = 3)
{
    SlipLine l;
    l.row = row;
    l.project = project;
    l.account = account;
    l.amount = amount;
    l.tax = tax;
    return l;
}

// The bill amount is the part that varies, so a test can tell from TEGATA alone which save wrote
// the stored header.
SlipHeader header(double tegata = 0)
{
    SlipHeader h;
    h.anzen = 100;
    h.tegata = tegata;
    h.settlement = QDate(2024, 8, 31);
    h.method = 1;
    return h;
}

class SlipStore : public SlipData {};

TEST_F(SlipStore, VendorBringsItsOwnDefaultsEvenWithoutAName)
{
    const auto yamada = ReadVendor(1);
    ASSERT_TRUE(yamada);
    EXPECT_EQ(yamada->fullName, QStringLiteral("株式会社山田建設"));
    EXPECT_EQ(yamada->payDay, 25);
    EXPECT_EQ(yamada->method, 2);
    EXPECT_EQ(yamada->account, 3);
    // No pay day on file is the month end.
    EXPECT_EQ(ReadVendor(2)->payDay, 99);
    // A vendor on file without a full name is still found: nameNull reports the gap and the
    // defaults are read as usual. Only a code with no row, such as 9 below, gives an empty result.
    const auto nameless = ReadVendor(3);
    ASSERT_TRUE(nameless);
    EXPECT_TRUE(nameless->nameNull);
    EXPECT_EQ(nameless->payDay, 10);
    EXPECT_EQ(nameless->method, 2);
    EXPECT_EQ(nameless->account, 4);
    EXPECT_FALSE(ReadVendor(9));
}

TEST_F(SlipStore, SaveWritesLinesInGridPositionsAndTheHeader)
{
    // The grid position decides GYONO, not the place in the vector: rows 0 and 2 are stored as 1
    // and 3. The line with project 0 is left out although it has an amount, and its number stays
    // free.
    SlipLine a = line(0, 101, 1000, 100);
    a.remark = QStringLiteral("あいうえおかきくけこさしすせそたちつてと");  // 40 bytes
    // 102.499 is stored as 102.5. The remark is 1 + 15 * 2 = 31 bytes against a limit of 30;
    // cutting inside the last character is not possible, so 'A' and 14 characters remain, 29
    // bytes.
    SlipLine b = line(2, 102.499, 500, 50);
    b.remark = QStringLiteral("Aあいうえおかきくけこさしすせそ");  // 31 bytes
    SlipLine skipped = line(1, 0, 999, 0);
    // Replaced is also the answer when no header was stored before.
    EXPECT_EQ(SaveSlip({kMay, 1, 25}, {a, skipped, b}, header()), HeaderWrite::Replaced);

    // A line that was not loaded gets quantity 1, an empty unit and its own amount as unit price,
    // so quantity times price still gives the amount.
    EXPECT_EQ(rows("SELECT YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU, Tax,"
                   " MITUCD, TATEKAE, YOSANCD, KAZEI FROM SEIK_HYO ORDER BY GYONO"),
              (QStringList{"2024-05-01|1|25|1|101|あいうえおかきくけこさしすせそ|3|1||1000|1000|100|0|0|0|0",
                           "2024-05-01|1|25|3|102.5|Aあいうえおかきくけこさしすせ|3|1||500|500|50|0|0|0|0"}));
    EXPECT_EQ(rows("SELECT YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU FROM SIHA_HYO"),
              QStringList{"2024-05-01|1|25|0|100|0|0|2024-08-31|1"});
}

TEST_F(SlipStore, LoadedLinesKeepWhatTheScreenDoesNotShow)
{
    exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
         " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES"
         " ('2024-05-01', 1, 25, 1, 101, '鉄筋', 3, 12, 't', 250, 3000, 300, 7, 40, 1, 0),"
         " ('2024-05-01', 1, 25, 2, 102.5, '型枠', 3, 4, '人工', 500, 2000, 200, 8, 0, 9, 0)");
    LoadedSlip slip = LoadSlip({kMay, 1, 25});
    ASSERT_EQ(slip.lines.size(), 2u);
    EXPECT_EQ(slip.lines[0].projectName, QStringLiteral("本町邸"));
    EXPECT_EQ(slip.lines[0].accountName, QStringLiteral("外注費"));
    EXPECT_EQ(slip.lines[0].taxClassName, QStringLiteral("課税"));
    // A row inserted above moves the first line down; the second line's
    // amount is changed.
    std::vector<SlipLine> lines{line(0, 101, 800, 80), slip.lines[0], slip.lines[1]};
    lines[1].row = 1;
    lines[2].row = 2;
    // A changed amount no longer fits the stored 4 * 500, so the save sets quantity 1 and unit
    // price 2500. The unit and the codes the screen does not show stay. The other loaded line,
    // with its amount untouched, keeps 12 * 250.
    lines[2].amount = 2500;
    SaveSlip({kMay, 1, 25}, lines, header());
    EXPECT_EQ(rows("SELECT GYONO, Suryo, TANI, TANKA, KINGAKU, MITUCD, TATEKAE, YOSANCD FROM SEIK_HYO ORDER BY GYONO"),
              (QStringList{"1|1||800|800|0|0|0", "2|12|t|250|3000|7|40|1", "3|1|人工|2500|2500|8|0|9"}));
}

TEST_F(SlipStore, TwoPayDaysOfOneVendorAreTwoSlips)
{
    SaveSlip({kMay, 1, 25}, {line(0, 101, 1000, 100)}, header());
    SaveSlip({kMay, 1, 99}, {line(0, 102.5, 7000, 700)}, header(5000));
    // Saving day 25 a second time replaces that slip's line and header and must leave the 7000 and
    // 5000 of day 99 alone.
    SaveSlip({kMay, 1, 25}, {line(0, 101, 1200, 120)}, header());
    EXPECT_EQ(rows("SELECT HARAIBI, KINGAKU FROM SEIK_HYO ORDER BY HARAIBI"), (QStringList{"25|1200", "99|7000"}));
    EXPECT_EQ(rows("SELECT HARAIBI, TEGATA FROM SIHA_HYO ORDER BY HARAIBI"), (QStringList{"25|0", "99|5000"}));
    EXPECT_EQ(LoadSlip({kMay, 1, 99}).lines.size(), 1u);
}

TEST_F(SlipStore, TheLastMonthABoxTakesIsAMonthLikeAnyOther)
{
    // 9999/12 loads empty, saves, loads back and deletes: its range ends on
    // its last day, not on a first of January no date can hold.
    const QDate last(9999, 12, 1);
    LoadedSlip empty = LoadSlip({last, 1, 25});
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_FALSE(empty.header);
    SaveSlip({last, 1, 25}, {line(0, 101, 1000, 100)}, header());
    // A line dated on the month's last day (data brought in) is the month's too.
    exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
         " ('9999-12-31', 1, 25, 2, 101, 3, 50, 5)");
    // The saved line is dated on the 1st and the inserted one on the 31st; both count because the
    // load takes the whole month. The delete below has to use the same range, or the line of the
    // 31st would stay.
    EXPECT_EQ(LoadSlip({last, 1, 25}).lines.size(), 2u);
    EXPECT_EQ(rows("SELECT YMD, HARAIBI FROM SIHA_HYO"), QStringList{"9999-12-01|25"});
    DeleteSlip({last, 1, 25});
    EXPECT_TRUE(rows("SELECT YMD FROM SEIK_HYO").isEmpty());
    EXPECT_TRUE(rows("SELECT YMD FROM SIHA_HYO").isEmpty());
}

TEST_F(SlipStore, PayDayZeroIsTheMonthEnd)
{
    // Rows stored under 0 belong to the month-end slip: loaded with it and
    // written back under 99, never left as a second slip.
    exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax) VALUES"
         " ('2024-05-01', 2, 0, 1, 101, 1, 100, 10), ('2024-05-01', 2, 99, 2, 101, 1, 200, 20)");
    exec("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, ANZEN, HOUHOU) VALUES ('2024-05-01', 2, 0, 33, 1)");
    // Asking with 0 finds the rows stored under 0 and those under 99.
    LoadedSlip slip = LoadSlip({kMay, 2, 0});
    ASSERT_EQ(slip.lines.size(), 2u);
    ASSERT_TRUE(slip.header);
    EXPECT_EQ(slip.header->anzen, 33);
    // The save has to clear both pay days before it writes. If it cleared 99 alone, the row under
    // 0 would remain beside its new copy and the query would return three lines.
    SaveSlip({kMay, 2, 99}, slip.lines, *slip.header);
    EXPECT_EQ(rows("SELECT HARAIBI, GYONO, KINGAKU FROM SEIK_HYO ORDER BY GYONO"),
              (QStringList{"99|1|100", "99|2|200"}));
    EXPECT_EQ(rows("SELECT HARAIBI, ANZEN FROM SIHA_HYO"), QStringList{"99|33"});
}

TEST_F(SlipStore, ZeroTotalKeepsTheHeaderAndNoLineDeletesIt)
{
    SaveSlip({kMay, 1, 25}, {line(0, 101, 1000, 100)}, header(300));
    // Lines that cancel out: the header stays as stored.
    SlipHeader changed = header(999);
    // 1000 - 1000 nets to 0, so the lines are written but the header is not: TEGATA stays 300 and
    // the 999 passed in is ignored.
    EXPECT_EQ(SaveSlip({kMay, 1, 25}, {line(0, 101, 1000, 0), line(1, 101, -1000, 0)}, changed), HeaderWrite::Kept);
    EXPECT_EQ(rows("SELECT TEGATA FROM SIHA_HYO"), QStringList{"300"});
    EXPECT_EQ(rows("SELECT count(*) FROM SEIK_HYO"), QStringList{"2"});
    // Every line removed: no deductions or bill stay behind.
    EXPECT_EQ(SaveSlip({kMay, 1, 25}, {}, changed), HeaderWrite::Deleted);
    EXPECT_EQ(rows("SELECT count(*) FROM SIHA_HYO"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT count(*) FROM SEIK_HYO"), QStringList{"0"});
    // A header the breakdown wrote for a slip without lines is not the
    // slip's to drop when it is saved as loaded.
    exec("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA) VALUES ('2024-05-01', 1, 25, 40)");
    // The same call as the one that answered Deleted above. The difference is that no lines were
    // stored this time, so the header was not left over from lines just removed and is kept.
    EXPECT_EQ(SaveSlip({kMay, 1, 25}, {}, changed), HeaderWrite::Kept);
    EXPECT_EQ(rows("SELECT TEGATA FROM SIHA_HYO"), QStringList{"40"});
}

TEST_F(SlipStore, AFailingLineLeavesLinesAndHeaderAsTheyWere)
{
    SaveSlip({kMay, 1, 25}, {line(0, 101, 1000, 100)}, header(300));
    std::vector<SlipLine> lines;
    // Eight lines with the bad one in fifth place: good lines come before and after it, so a save
    // that wrote line by line without undoing its work would show in the table. The header passed
    // in has bill 0, which would show as well.
    for (int r = 0; r < 8; ++r)
        lines.push_back(line(r, 101, 10 + r, 1));
    lines[4].remark = QString::fromUtf8("絵文字😀");  // no code-page-932 form: the layer refuses it
    EXPECT_THROW(SaveSlip({kMay, 1, 25}, lines, header(0)), db::Error);
    EXPECT_EQ(rows("SELECT GYONO, KINGAKU FROM SEIK_HYO"), QStringList{"1|1000"});
    EXPECT_EQ(rows("SELECT TEGATA FROM SIHA_HYO"), QStringList{"300"});
}

TEST_F(SlipStore, DeleteTakesLinesAndHeaderOfThatPayDayOnly)
{
    SaveSlip({kMay, 1, 25}, {line(0, 101, 1000, 100)}, header());
    SaveSlip({kMay, 1, 99}, {line(0, 101, 2000, 200)}, header());
    DeleteSlip({kMay, 1, 25});
    EXPECT_EQ(rows("SELECT HARAIBI FROM SEIK_HYO"), QStringList{"99"});
    EXPECT_EQ(rows("SELECT HARAIBI FROM SIHA_HYO"), QStringList{"99"});
}

TEST_F(SlipStore, CheckNamesTheFirstRefusedCell)
{
    struct Case {
        const char* what;
        SlipLine line;
        const char* field;
        const char* id;
    };
    // Each case breaks one rule. MaxYen is the largest amount taken, so a tax of 1 pushes the
    // line's total over it. The 400 digits read as infinity and must be refused as too large, not
    // stored or taken for 0.
    const Case cases[] = {
        {"project not on file", line(3, 555, 10, 1), "KOJICD", "MSG0060"},
        {"account not on file", line(3, 101, 10, 1, 9), "ZAIMCD", "MSG0060"},
        {"amount and tax 0", line(3, 101, 0, 0), "KINGAKU", "MSG0050"},
        {"line total overflows", line(3, 101, entry::MaxYen, 1), "KINGAKU", "MSG0030"},
        {"amount too large to read", line(3, 101, entry::AmountValue(QString(400, u'9')), 0), "KINGAKU", "MSG0030"},
    };
    for (const Case& c : cases) {
        // A good line and an empty one with project 0 come first. The empty one is passed over
        // without a fault, and the row reported is the line's own grid row, 3, not its index 2 in
        // the vector.
        const auto fault = CheckSlip({line(0, 101, 5, 0), line(1, 0, 0, 0), c.line});
        ASSERT_TRUE(fault) << c.what;
        EXPECT_EQ(fault->row, 3) << c.what;
        EXPECT_EQ(fault->field, QString::fromLatin1(c.field)) << c.what;
        EXPECT_EQ(fault->messageId, QString::fromLatin1(c.id)) << c.what;
    }
    // A negative amount passes, and so does a tax of 0 as long as the amount is not 0.
    EXPECT_FALSE(CheckSlip({line(0, 102.5, -5, 0), line(1, 0, 0, 0)}));
}

TEST(EntryValues, AmountsReadAsTyped)
{
    // Reading stops at the first character that does not fit, and text without a leading number is
    // 0. Commas count as grouping only if three digits follow each one: "12,345,678" is read
    // whole, while in "12,345,6" the short last group spoils the grouping and the value ends at
    // the first comma, 12.
    const std::pair<const char*, double> cases[] = {
        {"1,000", 1000},
        {"12,345,678", 12345678},
        {" -1,500.7", -1500.7},
        {"12.7x", 12.7},
        {"abc", 0},
        {"", 0},
        {"1,", 1},
        {",5", 0},
        {"1,0", 1},
        {"12,345,6", 12},
        {"1.234,5", 1.234},
        {"3.2.1", 3.2},
    };
    for (const auto& [t, v] : cases)
        EXPECT_EQ(entry::AmountValue(QString::fromUtf8(t)), v) << t;
    // 400 nines are beyond the range of a double. The infinity is let through on purpose so that
    // the slip check can refuse it.
    EXPECT_TRUE(std::isinf(entry::AmountValue(QString(400, u'9'))));
    EXPECT_EQ(entry::NumberText(1050), QStringLiteral("1050"));
    EXPECT_EQ(entry::NumberText(102.5), QStringLiteral("102.5"));
    EXPECT_EQ(entry::NumberText(-4), QStringLiteral("-4"));
    // A day the month does not have gives a null date and is not moved into March. A text without
    // a day means the first of the month.
    EXPECT_EQ(entry::ParseDateText(QStringLiteral("2004/02/30")), QDate());
    EXPECT_EQ(entry::ParseDateText(QStringLiteral("2004/02")), QDate(2004, 2, 1));
    EXPECT_EQ(entry::ParseDateText(QStringLiteral("2024/8/31")), QDate(2024, 8, 31));
}

}  // namespace
