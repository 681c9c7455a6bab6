// The invoice slips by project (KJI0002 normal, KJI0011 detailed) as a user
// meets them, on slips of two projects, two vendors and two pay days: what a
// save or a delete leaves of the other slips and headers, and the same lines
// seen from every slip screen after each save.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/slips/detailed_slip.h"
#include "entry/slips/project_slip.h"
#include "entry/slips/vendor_slip_store.h"
#include "platform/widgets/inputbox.h"
#include "shell/codes.h"
#include "support/raw_read.h"

#include <algorithm>
#include <set>

using namespace masters_test;
using namespace entry_test;
using namespace entry::slips;

namespace {

// Drives the slip screens with typed keys over a small seeded database, then compares the grid
// with the rows stored in SEIK_HYO (slip lines) and SIHA_HYO (payment headers). A test opens a
// screen, which the fixture then owns, loads a slip by month and code, edits cells and presses F7
// to save, F6 to delete or F3 to remove a line. Stored rows come back as text joined with bars, so
// one comparison covers the listed columns. The last test also reads the lines through the slips'
// load functions and requires the same list from each.
class ProjectSlipTest : public ScreenTest {
public:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Vendor 3 has no HARAIBI here, and the tests expect pay day 99 on a line typed for it;
        // vendor 1 gives 25.
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD) VALUES"
            " (1, '株式会社山田建設', '山田建設', 25, 2, 3, 12),"
            " (3, '田中工業株式会社', '田中工業', NULL, 1, 1, 20)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM) VALUES (101, '本町邸新築工事', '本町邸'),"
            " (102.5, '中央ビル改修工事', '中央ビル')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費'), (3, '外注費')"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (7, '仮設'), (12, '基礎'), (20, '躯体')"_qs);
        // The slips are dated after KAISEIBI, so the 8 percent rate applies: an amount of 1000
        // gets tax 80, and 600 gets 48.
        sql(u"UPDATE CONS_MST SET OLDTAX = 5, NEWTAX = 8, KAISEIBI = '2014-04-01'"_qs);
        // The lines overlap on purpose: A and B share project 101, A and C share vendor 1's pay
        // day 25, D differs from C in pay day, and E repeats A's keys a month later. A save or
        // delete with too wide a condition therefore hits a neighbour.
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
            " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES"
            " ('2024-05-01', 1, 25, 1, 101, 'A', 3, 4, 't', 250, 1000, 80, 7, 40, 1, 0),"
            " ('2024-05-01', 3, 99, 2, 101, 'B', 1, 1, '', 500, 500, 40, 20, 0, 0, 0),"
            " ('2024-05-01', 1, 25, 1, 102.5, 'C', 3, 1, '', 2000, 2000, 160, 12, 0, 0, 0),"
            " ('2024-05-01', 1, 10, 1, 102.5, 'D', 3, 1, '', 300, 300, 24, 12, 0, 0, 0),"
            " ('2024-06-01', 1, 25, 1, 101, 'E', 3, 1, '', 700, 700, 56, 12, 0, 0, 0)"_qs);
        // There is no column list, so the values must follow the table's own column order. Each
        // header carries its nonzero amount in a different column (3000 TEGATA, 200 ANZEN, 50
        // KAIHI2, 70 TATEKAE), which makes a reset or swapped header visible.
        sql(u"INSERT INTO SIHA_HYO VALUES"
            " ('2024-05-01', 1, 25, 3000, 0, 0, 0, '2024-08-31', 2),"
            " ('2024-05-01', 3, 99, 0, 200, 0, 0, NULL, 1),"
            " ('2024-05-01', 1, 10, 0, 0, 0, 50, NULL, 2),"
            " ('2024-06-01', 1, 25, 0, 0, 70, 0, NULL, 2)"_qs);
    }

    template <class Screen>
    Screen* open()
    {
        // The new screen is built before the previous one is destroyed. A pointer returned by an
        // earlier call dangles from here on.
        screen = std::make_unique<Screen>();
        EXPECT_TRUE(showActive(screen.get()));
        return static_cast<Screen*>(screen.get());
    }
    // Month and code typed into the header, as on every slip screen.
    void load(widgets::ImDate* month, widgets::ImNumber* code, const QString& number)
    {
        month->setFocus();
        month->setText(u"2024/05"_qs);
        enter();
        ASSERT_EQ(QApplication::focusWidget(), code);
        // The box called cnbGyosCD takes a project number on KJI0002 and KJI0011 but a vendor
        // number on KJI0010. Enter in it loads the slip.
        enter(number);
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(screen->dataLoaded());
    }
    widgets::Grid* grid() const { return screen->grid(); }
    QString cell(int r, int c) const { return grid()->cellText(r, c); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    void enterAt(int r, int c, const QString& text)
    {
        grid()->selectCell(r, c);
        type(text);
        press(Qt::Key_Return);
    }
    QStringList table(const char* select) const
    {
        QStringList out;
        for (const QStringList& r : query(QString::fromUtf8(select)))
            out << r.join(u'|');
        return out;
    }
    QStringList headers() const
    {
        return table("SELECT YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU FROM SIHA_HYO"
                     " ORDER BY YMD, GYOSCD, HARAIBI");
    }
    // The condition goes straight into the WHERE clause, so "1" selects the whole table. Sorting
    // by NAIYO keeps the expected order independent of how a save rewrites the rows. The temporary
    // byte array lives until the return expression ends, long enough for table() to read it.
    QStringList lines(const char* where) const
    {
        return table(QStringLiteral("SELECT NAIYO, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
                                    " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI FROM SEIK_HYO WHERE %1 ORDER BY NAIYO")
                         .arg(QLatin1String(where))
                         .toUtf8()
                         .constData());
    }

    std::unique_ptr<entry::EntryFrame> screen;
    // The seeded headers spelled as headers() prints them, for tests to list the ones that must
    // survive untouched.
    const QString may1_25 = u"2024-05-01|1|25|3000|0|0|0|2024-08-31|2"_qs;
    const QString may3_99 = u"2024-05-01|3|99|0|200|0|0|NULL|1"_qs;
    const QString may1_10 = u"2024-05-01|1|10|0|0|0|50|NULL|2"_qs;
    const QString june = u"2024-06-01|1|25|0|0|70|0|NULL|2"_qs;
};

// --- KJI0002 ---

TEST_F(ProjectSlipTest, NormalSlipTypedSavedAndItsHiddenFieldsKept)
{
    auto* s = open<KJI0002>();
    load(cdtYMD(s), cnbGyosCD(s), u"101"_qs);
    using namespace NormalCol;
    EXPECT_EQ(cfrGyosCD(s)->caption(), u"本町邸"_qs);
    EXPECT_EQ((QStringList{cell(0, VendorName), cell(0, PayDay), cell(1, VendorName), cell(1, PayDay)}),
              (QStringList{u"山田建設"_qs, u"25"_qs, u"田中工業"_qs, u"99"_qs}));
    // Line A gives 1000 + 80 and line B 500 + 40, together 1620; A's TATEKAE of 40 is not part of
    // the sum.
    EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, Total), u"1620"_qs);
    // Loading puts the cursor on the first empty row, below the two stored lines.
    EXPECT_EQ(at(), u"2,0"_qs);

    // A new line: vendor, its account and pay day, amount and its tax.
    enter(u"3"_qs);
    EXPECT_EQ(cell(2, VendorName), u"田中工業"_qs);
    EXPECT_EQ(cell(2, Account), u"1"_qs);
    EXPECT_EQ(cell(2, PayDay), u"99"_qs);
    EXPECT_EQ(at(), u"2,2"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), u"2,4"_qs);
    enter(u"1000"_qs);
    EXPECT_EQ(cell(2, Tax), u"80"_qs);
    EXPECT_EQ(cell(2, Total), u"1080"_qs);
    EXPECT_EQ(at(), u"2,5"_qs);
    press(Qt::Key_Return);
    enter(u"追加分"_qs);
    EXPECT_EQ(at(), u"2,8"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(cell(2, TaxClassName), u"課税"_qs);
    EXPECT_EQ(at(), u"2,10"_qs);
    // Typing 15 replaces the 99 taken from the vendor, so this line belongs to a payment header
    // that does not exist yet.
    enter(u"15"_qs);
    EXPECT_EQ(at(), u"3,0"_qs);
    // Line A's amount changed, line B left alone.
    enterAt(0, Amount, u"1200"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();

    functionKey(7);
    EXPECT_FALSE(screen->dataLoaded());
    // Changing A's amount turns its quantity 4 at 250 into 1 at 1200 and its tax into 96, while
    // the unit, MITUCD 7, TATEKAE 40 and YOSANCD 1, which the typing never touched, stay. The new
    // line gets the next GYONO, 3, and MITUCD 0, not the vendor's 20.
    EXPECT_EQ(lines("KOJICD = 101 AND YMD = '2024-05-01'"),
              (QStringList{u"A|1|25|1|101|3|1|t|1200|1200|96|7|40|1|0"_qs, u"B|3|99|2|101|1|1||500|500|40|20|0|0|0"_qs,
                           u"追加分|3|15|3|101|1|1||1000|1000|80|0|0|0|0"_qs}));
    EXPECT_EQ(lines("KOJICD <> 101 OR YMD <> '2024-05-01'"),
              (QStringList{u"C|1|25|1|102.5|3|1||2000|2000|160|12|0|0|0"_qs,
                           u"D|1|10|1|102.5|3|1||300|300|24|12|0|0|0"_qs,
                           u"E|1|25|1|101|3|1||700|700|56|12|0|0|0"_qs}));
    // The save adds a header for vendor 3 on day 15 with zero amounts and the vendor's HOUHOU. The
    // existing headers keep their amounts, also those whose lines were just rewritten.
    EXPECT_EQ(headers(), (QStringList{may1_10, may1_25, u"2024-05-01|3|15|0|0|0|0|NULL|1"_qs, may3_99, june}));
}

// A unit an earlier build stored with a ¥ filling TANI's 255 bytes, one byte
// over today's count: the normal slip, which does not show it, and the
// detailed one, with Enter through its cell, write it back byte for byte,
// also on a line whose amount changed.
TEST_F(ProjectSlipTest, AUnitStoredByAnEarlierBuildGoesBackByteForByte)
{
    // The yen sign takes two bytes in UTF-8, so the unit is 2 + 254 = 256 bytes but 255 characters
    // long.
    const QByteArray unit = "\xC2\xA5" + QByteArray(254, 'A');
    const QString hex = QString::fromLatin1(unit.toHex().toUpper());
    for (const bool detailed : {false, true}) {
        SCOPED_TRACE(detailed ? "KJI0011" : "KJI0002");
        // Writes the unit directly into the file instead of through a screen, and again on each
        // pass, so the second screen does not depend on what the first one stored. An empty result
        // means success.
        ASSERT_EQ(testing_support::rawExecute(data.databasePath(), "UPDATE SEIK_HYO SET TANI = '" + unit
                                                                       + "' WHERE KOJICD = 101 AND YMD = '2024-05-01'"),
                  QString());
        if (detailed) {
            auto* s = open<KJI0011>();
            load(cdtYMD(s), cnbGyosCD(s), u"101"_qs);
            EXPECT_EQ(cell(0, DetailCol::Unit), QString::fromUtf8(unit));
            grid()->selectCell(0, DetailCol::Unit);
            press(Qt::Key_Return);
            enterAt(1, DetailCol::UnitPrice, u"600"_qs);
        } else {
            auto* s = open<KJI0002>();
            load(cdtYMD(s), cnbGyosCD(s), u"101"_qs);
            enterAt(1, NormalCol::Amount, u"600"_qs);
        }
        functionKey(7);
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_FALSE(screen->dataLoaded());
        // Comparing hex shows a changed byte that decoded text could hide. The two rows are A,
        // left at 1000, and B, changed to 600; both must carry the same unit.
        EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                             "SELECT hex(TANI) || ' ' || CAST(KINGAKU AS INTEGER) FROM SEIK_HYO"
                                             " WHERE KOJICD = 101 AND YMD = '2024-05-01' ORDER BY NAIYO"),
                  hex + u" 1000|"_qs + hex + u" 600"_qs);
        // Closes the screen before the next pass writes to the file directly; open() would destroy
        // it only after that write.
        screen.reset();
    }
}

TEST_F(ProjectSlipTest, NormalSlipRefusalsOnEnterAndAtTheSave)
{
    auto* s = open<KJI0002>();
    load(cdtYMD(s), cnbGyosCD(s), u"102.5"_qs);
    using namespace NormalCol;
    // A vendor not on file leaves the account and pay day as they were.
    grid()->setCellText(3, PayDay, u"5"_qs);
    enterAt(3, VendorCode, u"8"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"業者№"_qs)});
    EXPECT_EQ(at(), u"3,0"_qs);
    EXPECT_EQ(cell(3, PayDay), u"5"_qs);
    // Emptied so that the next comparison sees only the box raised by the save.
    boxes.clear();
    // Amount and tax both 0: refused at the save, on its amount cell.
    enterAt(3, VendorCode, u"1"_qs);
    // A vendor that is on file does overwrite the pay day: the 5 set by hand becomes vendor 1's
    // 25.
    EXPECT_EQ(cell(3, PayDay), u"25"_qs);
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0050")});
    // The cursor lands on row 3, the line without an amount. Row 2, left blank above it, raises no
    // complaint.
    EXPECT_EQ(at(), u"3,4"_qs);
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_EQ(lines("KOJICD = 102.5").size(), 2);
}

TEST_F(ProjectSlipTest, NormalSlipDeleteLeavesEveryOtherSlipAndHeader)
{
    auto* s = open<KJI0002>();
    load(cdtYMD(s), cnbGyosCD(s), u"101"_qs);
    // The first F6 is answered No and must leave the five lines alone. Nothing is queued for the
    // second, and its default answer lets the delete go through.
    boxes.queueAnswer(shell::AnswerNo);
    functionKey(6);
    EXPECT_EQ(boxes.last().title, u"確認"_qs);
    EXPECT_EQ(lines("1").size(), 5);
    functionKey(6);
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(lines("1"), (QStringList{u"C|1|25|1|102.5|3|1||2000|2000|160|12|0|0|0"_qs,
                                       u"D|1|10|1|102.5|3|1||300|300|24|12|0|0|0"_qs,
                                       u"E|1|25|1|101|3|1||700|700|56|12|0|0|0"_qs}));
    // Vendor 3's only line of May is gone, and so is its header; vendor 1's
    // header of the 25th still has line C.
    EXPECT_EQ(headers(), (QStringList{may1_10, may1_25, june}));
}

// --- KJI0011 ---

TEST_F(ProjectSlipTest, DetailedSlipByProjectTypedSavedAndALineRemoved)
{
    auto* s = open<KJI0011>();
    load(cdtYMD(s), cnbGyosCD(s), u"102.5"_qs);
    using namespace DetailCol;
    EXPECT_EQ((QStringList{cell(0, CodeName), cell(0, PayDay), cell(1, PayDay)}),
              (QStringList{u"山田建設"_qs, u"25"_qs, u"10"_qs}));
    EXPECT_EQ(at(), u"2,0"_qs);
    enter(u"3"_qs);
    EXPECT_EQ(cell(2, CodeName), u"田中工業"_qs);
    // Unlike the normal slip, the detailed one also takes over the vendor's cost item, 20, with
    // its name. The pay day is again 99 for the vendor without one.
    EXPECT_EQ((QStringList{cell(2, Account), cell(2, CostItem), cell(2, CostItemName), cell(2, PayDay)}),
              (QStringList{u"1"_qs, u"20"_qs, u"躯体"_qs, u"99"_qs}));
    EXPECT_EQ(at(), u"2,6"_qs);
    // Quantity and price left with Tab and a click, not Enter.
    grid()->selectCell(2, Quantity);
    type(u"2"_qs);
    press(Qt::Key_Tab);
    grid()->selectCell(2, UnitPrice);
    type(u"300"_qs);
    // Moving to another cell commits the price, so amount and tax are worked out without Enter: 2
    // x 300 = 600, and 8 percent of it is 48.
    grid()->selectCell(2, TaxClass);
    EXPECT_EQ(cell(2, Amount), u"600"_qs);
    EXPECT_EQ(cell(2, Tax), u"48"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), u"2,18"_qs);
    enter(u"20"_qs);
    EXPECT_EQ(at(), u"3,0"_qs);
    // Line D goes: vendor 1's pay day 10 has no line left.
    grid()->selectCell(1, 0);
    functionKey(3);
    // Drops whatever box the line removal raised, so the check after F7 concerns the save alone.
    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // The new line has no remark and so sorts before C. Its quantity 2 and price 300 are stored as
    // typed, and it takes GYONO 2 now that D is gone.
    EXPECT_EQ(lines("KOJICD = 102.5"), (QStringList{u"|3|20|2|102.5|1|2||300|600|48|20|0|0|0"_qs,
                                                    u"C|1|25|1|102.5|3|1||2000|2000|160|12|0|0|0"_qs}));
    // The header for vendor 1's pay day 10 goes although it held a KAIHI2 of 50, because D was its
    // last line. Vendor 3's day 99 header stays, since line B of project 101 still uses it.
    EXPECT_EQ(headers(), (QStringList{may1_25, u"2024-05-01|3|20|0|0|0|0|NULL|1"_qs, may3_99, june}));
    EXPECT_EQ(lines("KOJICD = 101").size(), 3);
}

TEST_F(ProjectSlipTest, DetailedSlipByProjectChecksTheTaxClassAtTheSave)
{
    auto* s = open<KJI0011>();
    load(cdtYMD(s), cnbGyosCD(s), u"102.5"_qs);
    using namespace DetailCol;
    grid()->selectCell(0, TaxClass);
    type(u"7"_qs);
    // Leaving the row with the wrong class in it is allowed; the expected box comes from F7, which
    // also brings the cursor back to row 0.
    grid()->selectCell(4, 0);
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"課税区分"_qs)});
    EXPECT_EQ(at(), u"0,5"_qs);
    EXPECT_TRUE(screen->dataLoaded());
}

// --- one table, four screens ---

// Each line as every slip screen's load sees it.
QStringList seenByVendorScreens()
{
    QStringList out;
    // Pay days are reduced to their key before they enter the set. A month end stored both as 0
    // and as 99 would otherwise be loaded twice and its lines counted double.
    std::set<std::pair<int, int>> keys;
    db::Database d;
    db::Recordset rs;
    shell::OpenDataQuery(d, rs, u"SELECT DISTINCT GYOSCD, HARAIBI FROM SEIK_HYO WHERE YMD = '2024-05-01'"_qs,
                         db::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext())
        keys.insert({rs.value(0).toInt(), shell::codes::PayDayKey(rs.value(1).toInt())});
    // The leading 1 marks lines from the normal slip's load and 2 those from the detailed one; the
    // caller splits the list on it and cuts it off.
    for (const auto& [vendor, pay] : keys) {
        const SlipKey key{QDate(2024, 5, 1), vendor, pay};
        for (const SlipLine& l : LoadSlip(key).lines)
            out << QStringLiteral("1|%1|%2|%3|%4|%5|%6")
                       .arg(vendor)
                       .arg(pay)
                       .arg(l.project)
                       .arg(l.remark)
                       .arg(l.amount)
                       .arg(l.tax);
        for (const DetailLine& l : LoadVendorDetail(key).lines)
            out << QStringLiteral("2|%1|%2|%3|%4|%5|%6")
                       .arg(vendor)
                       .arg(pay)
                       .arg(l.project)
                       .arg(l.text)
                       .arg(l.amount)
                       .arg(l.tax);
    }
    return out;
}

// Builds the same text as the vendor side without the leading mark, pay day key included, so the
// lists can be compared directly. It covers just the two seeded projects; a line under a third
// would be left out.
QStringList seenByProjectScreens()
{
    QStringList out;
    for (double project : {101.0, 102.5})
        for (const DetailLine& l : LoadProjectLines({QDate(2024, 5, 1), project}))
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(l.vendor)
                       .arg(shell::codes::PayDayKey(l.payDay))
                       .arg(l.project)
                       .arg(l.text)
                       .arg(l.amount)
                       .arg(l.tax);
    return out;
}

// The frame's rule of a slip line's tax and pay day, as both slips by
// project meet it: a tax typed is taken as whole yen, the line's sum and the
// totals row follow, a pay day is the number it reads as; the save stores
// what the cells show.
TEST_F(ProjectSlipTest, BothSlipsTakeATypedTaxAsWholeYenAndAPayDayAsItsNumber)
{
    struct Case {
        const char* screen;
        const char* project;
        int tax, total, payDay;
        const char* lineTotal;
        const char* totals;
        const char* stored;
    };
    // The expected sums include the untouched second line: 1000 + 99 = 1099 and 1099 + 540 = 1639
    // for project 101, then 2000 + 99 = 2099 and 2099 + 324 = 2423 for 102.5.
    for (const Case& c :
         {Case{"KJI0002", "101", NormalCol::Tax, NormalCol::Total, NormalCol::PayDay, "1099", "1639", "A|99|5"},
          Case{"KJI0011", "102.5", DetailCol::Tax, DetailCol::Total, DetailCol::PayDay, "2099", "2423", "C|99|5"}}) {
        SCOPED_TRACE(c.screen);
        if (QLatin1String(c.screen) == QLatin1String("KJI0002")) {
            auto* s = open<KJI0002>();
            load(cdtYMD(s), cnbGyosCD(s), QString::fromLatin1(c.project));
        } else {
            auto* s = open<KJI0011>();
            load(cdtYMD(s), cnbGyosCD(s), QString::fromLatin1(c.project));
        }
        // The fraction is cut off, not rounded: 99.7 must become 99, where rounding would give
        // 100.
        enterAt(0, c.tax, u"99.7"_qs);
        EXPECT_EQ(cell(0, c.tax), u"99"_qs);
        EXPECT_EQ(cell(0, c.total), QString::fromLatin1(c.lineTotal));
        EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, c.total), QString::fromLatin1(c.totals));
        enterAt(0, c.payDay, u"05"_qs);
        EXPECT_EQ(cell(0, c.payDay), u"5"_qs);
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        functionKey(7);
        EXPECT_FALSE(screen->dataLoaded());
        // Looks for the row among others, because on the second pass line A, saved with pay day 5
        // by the first, is still in the result.
        EXPECT_TRUE(table("SELECT NAIYO, Tax, HARAIBI FROM SEIK_HYO WHERE YMD = '2024-05-01' AND HARAIBI = 5")
                        .contains(QString::fromLatin1(c.stored)));
        screen.reset();
    }
}

TEST_F(ProjectSlipTest, EveryScreenSeesTheSameLinesAfterEachSave)
{
    const auto agree = [this](const char* after) {
        SCOPED_TRACE(after);
        QStringList byVendor = seenByVendorScreens(), byProject = seenByProjectScreens();
        QStringList normal, detailed;
        for (const QString& l : byVendor)
            (l.startsWith(u'1') ? normal : detailed) << l.mid(2);
        // The loads walk the lines by different keys, so their order differs; sorting leaves only
        // the content to compare.
        for (QStringList* list : {&normal, &detailed, &byProject})
            list->sort();
        EXPECT_EQ(normal, byProject);
        EXPECT_EQ(detailed, byProject);
        // The lists could agree and still lack the same line, so their length is also held against
        // the table's own count for the month.
        EXPECT_EQ(byProject.size(), query(u"SELECT 1 FROM SEIK_HYO WHERE YMD = '2024-05-01'"_qs).size());
    };
    agree("the fixture");

    // KJI0002: a line of vendor 1 with pay day 0, the month end.
    auto* normal = open<KJI0002>();
    load(cdtYMD(normal), cnbGyosCD(normal), u"101"_qs);
    enterAt(2, NormalCol::VendorCode, u"1"_qs);
    enterAt(2, NormalCol::Amount, u"100"_qs);
    enterAt(2, NormalCol::PayDay, u"0"_qs);
    functionKey(7);
    agree("KJI0002");

    // KJI0001, through its store: vendor 1's month-end slip, as loaded.
    const SlipKey monthEnd{QDate(2024, 5, 1), 1, 99};
    LoadedSlip slip = LoadSlip(monthEnd);
    // The line was saved with pay day 0 and is asked for here as 99; finding exactly one shows
    // that both spellings lead to the same slip.
    ASSERT_EQ(slip.lines.size(), 1u);
    slip.lines[0].amount = 150;
    // A slip loaded without a header is saved with a default one.
    SaveSlip(monthEnd, slip.lines, slip.header.value_or(SlipHeader{}));
    agree("KJI0001");

    auto* detailedByVendor = open<KJI0010>();
    load(cdtYMD(detailedByVendor), cnbGyosCD(detailedByVendor), u"1"_qs);
    // On the slip by vendor the code column holds the project. Rows 0 and 1 are lines A and C, so
    // row 2 is the first free one.
    enterAt(2, DetailCol::Code, u"101"_qs);
    enterAt(2, DetailCol::Quantity, u"3"_qs);
    enterAt(2, DetailCol::UnitPrice, u"10"_qs);
    functionKey(7);
    agree("KJI0010");

    auto* detailedByProject = open<KJI0011>();
    load(cdtYMD(detailedByProject), cnbGyosCD(detailedByProject), u"102.5"_qs);
    // Row 1 is line D, the second line of project 102.5.
    grid()->selectCell(1, 0);
    functionKey(3);
    functionKey(7);
    agree("KJI0011");
    // Questions such as the one for a line removal are allowed during this test, so only boxes
    // with the error title count as failures.
    EXPECT_TRUE(std::none_of(boxes.boxes().begin(), boxes.boxes().end(),
                             [](const shell::MessageBoxSpec& b) { return b.title == shell::kErrorTitle; }));
}

}  // namespace
