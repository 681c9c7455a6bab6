// The detailed invoice slip by vendor (KJI0010) as a user meets it: the
// vendor typed into the header, lines typed cell by cell, the database read
// back after 登録 and 伝票削除, and the same rows seen from the normal slip
// by vendor.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/slips/detailed_slip.h"
#include "entry/slips/detailed_slip_store.h"
#include "entry/slips/vendor_slip_store.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "support/child.h"
#include "support/menu_open.h"

#include <QPushButton>
#include <QTableView>

#include <QRadioButton>

using namespace masters_test;
using namespace entry_test;
using namespace entry::slips;
using namespace entry::slips::DetailCol;

namespace {

// The members are public because the lambdas of TheHeaderAsTheSlipsLinesLeaveIt reach them through
// a DetailedSlipTest reference, from outside the class. clearBoxes is there for the same use.
class DetailedSlipTest : public ScreenTest {
public:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The vendors differ in what a slip takes from them. Vendor 1 brings pay day 25, account 3
        // and cost item 12; vendor 2 has no full name and pays on day 10, so a default carried
        // over from vendor 1 would show.
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD) VALUES"
            " (1, '株式会社山田建設', '山田建設', 25, 3, 3, 12),"
            " (2, NULL, '名無し', 10, 2, 4, 0),"
            " (3, '田中工業', '田中工業', 25, 1, 1, 0)"_qs);
        // Project codes may have a fraction, hence 102.5.
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM) VALUES (101, '本町邸新築工事', '本町邸'),"
            " (102.5, '中央ビル改修工事', '中央ビル')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費'), (3, '外注費'), (4, '経費')"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (12, '仮設工事'), (20, '基礎工事')"_qs);
        // 5 % before April 2014, 8 % from then on.
        sql(u"UPDATE CONS_MST SET OLDTAX = 5, NEWTAX = 8, KAISEIBI = '2014-04-01'"_qs);
    }

    // A test that stops at a fatal assertion can leave the picker open. It is cancelled before the
    // base class takes down what it set up.
    void TearDown() override
    {
        if (auto* picker = shell::SRC0000::openPicker())
            picker->cancel();
        ScreenTest::TearDown();
    }
    // May be called several times in a test; the screen before is destroyed, and grid() then
    // answers for the new one.
    void open()
    {
        screen = std::make_unique<KJI0010>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    // Goes the user's way through the header: Enter on the month must move the focus to the vendor
    // box, otherwise the vendor number would be typed into the wrong one. Enter on the vendor then
    // loads the slip.
    void load(const QString& month, int vendor)
    {
        cdtYMD(screen)->setFocus();
        cdtYMD(screen)->setText(month);
        enter();
        ASSERT_EQ(QApplication::focusWidget(), cnbGyosCD(screen));
        enter(QString::number(vendor));
    }
    widgets::Grid* grid() const { return screen->grid(); }
    void clearBoxes() { boxes.clear(); }
    QString cell(int r, int c) const { return grid()->cellText(r, c); }
    // Types into a cell and presses Enter, as the user does.
    void enterAt(int r, int c, const QString& text)
    {
        grid()->selectCell(r, c);
        type(text);
        press(Qt::Key_Return);
    }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    // Stored lines as text, the fields joined by a bar. The condition goes into the statement as
    // written, and the default "1" is true for any row. NAIYO is the sixth field, which is why
    // tests cut out section 5.
    QStringList lines(const char* where = "1") const
    {
        QStringList out;
        for (const QStringList& r : query(QStringLiteral("SELECT YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD,"
                                                         " Suryo, TANI, TANKA, KINGAKU, Tax, MITUCD, TATEKAE, YOSANCD,"
                                                         " KAZEI FROM SEIK_HYO WHERE %1 ORDER BY YMD, GYOSCD, GYONO")
                                              .arg(QLatin1String(where))))
            out << r.join(u'|');
        return out;
    }
    // One text for each stored header, with its fields in the order in which the tests' INSERT
    // INTO SIHA_HYO statements give them.
    QStringList headers() const
    {
        QStringList out;
        for (const QStringList& r : query(u"SELECT YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI,"
                                          " HOUHOU FROM SIHA_HYO ORDER BY YMD, GYOSCD, HARAIBI"_qs))
            out << r.join(u'|');
        return out;
    }
    // Writes a line straight into the table, with quantity 1 and the unit price equal to the
    // amount. The tax is stored as given, not computed, so it need not match the rate of the
    // month: 100 on 1000 stands although the screen would work out 80.
    void seedLine(const char* ymd, int vendor, int pay, int gyono, double project, const char* text, double amount,
                  double tax)
    {
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA,"
            " KINGAKU, Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES (?, ?, ?, ?, ?, ?, 3, 1, '式', ?, ?, ?, 12, 0, 1, 0)"_qs,
            {QString::fromLatin1(ymd), vendor, pay, gyono, project, QString::fromUtf8(text), amount, amount, tax});
    }

    std::unique_ptr<KJI0010> screen;
};

// Follows one line from an empty slip to the table and back, checking after each Enter both what
// was filled in and where the cursor went.
TEST_F(DetailedSlipTest, ALineTypedCellByCellIsSavedAndReloaded)
{
    open();
    load(u"2014/04"_qs, 1);
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(cfrGyosCD(screen)->caption(), u"株式会社山田建設"_qs);
    EXPECT_EQ(imHaraibi(screen)->value(), 25);
    EXPECT_TRUE(Opt_Genkin(screen)->isChecked());  // HOUHOU 3 reads as 集金
    EXPECT_EQ(at(), u"0,0"_qs);

    // The project fills the vendor's account and cost item; Enter walks the
    // entry order 工事№, 財, 見積, 予, 支払内容, 数量, 単位, 単価, 消費税, 立替金, 課税.
    enter(u"101"_qs);
    // While a line is typed the short name KOJINM appears here; after a reload the same cell shows
    // the full name KOJINAME.
    EXPECT_EQ(cell(0, CodeName), u"本町邸"_qs);
    EXPECT_EQ(cell(0, Account), u"3"_qs);
    EXPECT_EQ(cell(0, AccountName), u"外注費"_qs);
    EXPECT_EQ(cell(0, CostItem), u"12"_qs);
    EXPECT_EQ(cell(0, CostItemName), u"仮設工事"_qs);
    EXPECT_EQ(at(), u"0,6"_qs);
    press(Qt::Key_Return);  // 財 3 stands
    EXPECT_EQ(at(), u"0,8"_qs);
    // Typing replaces the 12 the vendor supplied, and Enter looks up the name again, so code and
    // name stay a pair.
    type(u"20"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(cell(0, CostItemName), u"基礎工事"_qs);
    EXPECT_EQ(at(), u"0,10"_qs);
    enter(u"9"_qs);
    EXPECT_EQ(cell(0, BudgetName), u"予算外"_qs);
    EXPECT_EQ(at(), u"0,2"_qs);
    enter(u"基礎配筋"_qs);
    EXPECT_EQ(at(), u"0,12"_qs);
    enter(u"2.5"_qs);
    EXPECT_EQ(at(), u"0,13"_qs);
    enter(u"ｍ"_qs);
    EXPECT_EQ(at(), u"0,14"_qs);
    enter(u"1001"_qs);
    // 2.5 × 1001 + 0.51 = 2503.01; 8 % in April 2014.
    EXPECT_EQ(cell(0, Amount), u"2503"_qs);
    EXPECT_EQ(cell(0, Tax), u"200"_qs);
    EXPECT_EQ(cell(0, Total), u"2703"_qs);
    EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, Total), u"2703"_qs);
    EXPECT_EQ(at(), u"0,15"_qs);
    // A typed tax keeps its whole part.
    type(u"199.9"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(cell(0, Tax), u"199"_qs);
    // The total follows the typed tax, 2503 + 199 = 2702, and the amount is left alone.
    EXPECT_EQ(cell(0, Total), u"2702"_qs);
    EXPECT_EQ(at(), u"0,16"_qs);
    enter(u"50"_qs);
    EXPECT_EQ(at(), u"0,5"_qs);
    type(u"1"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(cell(0, TaxClassName), u"非課税"_qs);
    EXPECT_EQ(at(), u"1,0"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();

    functionKey(7);
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(screen->focusWidget(), cdtYMD(screen));
    // Choosing 非課税 does not touch the tax: the line is stored with KAZEI 1 and the 199 typed
    // before it.
    EXPECT_EQ(lines(), QStringList{u"2014-04-01|1|25|1|101|基礎配筋|3|2.5|ｍ|1001|2503|199|20|50|9|1"_qs});
    // Saving the lines also made a header, with deductions of 0 and no settlement date. Its method
    // is 1, the checked button's value, although the vendor's own HOUHOU is 3.
    EXPECT_EQ(headers(), QStringList{u"2014-04-01|1|25|0|0|0|0|NULL|1"_qs});

    load(u"2014/04"_qs, 1);
    EXPECT_EQ(cell(0, Code), u"101"_qs);
    EXPECT_EQ(cell(0, CodeName), u"本町邸新築工事"_qs);
    EXPECT_EQ(cell(0, Quantity), u"2.5"_qs);
    EXPECT_EQ(cell(0, Tax), u"199"_qs);
    EXPECT_EQ(cell(0, TaxClassName), u"非課税"_qs);
    // The cursor waits on the first free row under the loaded line.
    EXPECT_EQ(at(), u"1,0"_qs);
}

TEST_F(DetailedSlipTest, EnterRulesAndTheirRefusals)
{
    // message is the text the box must show and also decides the cursor check: with one the cursor
    // stays in the cell, without one it has to leave.
    struct Case {
        const char* what;
        int col;
        QString typed;
        QString message;  // empty: passes
        int nameCol;
        QString name;
    };
    const std::vector<Case> cases{
        {"project not on file", Code, u"999"_qs, message("MSG0060", u"工事№"_qs), CodeName, {}},
        {"account not on file", Account, u"7"_qs, message("MSG0060", u"財務№"_qs), AccountName, {}},
        {"cost item not on file", CostItem, u"5"_qs, message("MSG0060", u"見積№"_qs), CostItemName, {}},
        {"cost item empty passes", CostItem, QString(), {}, CostItemName, {}},
        {"budget class 5", Budget, u"5"_qs, message("MSG0110", u"予算№"_qs), BudgetName, {}},
        {"budget class 1", Budget, u"1"_qs, {}, BudgetName, u"注文内"_qs},
        {"tax class not on file", TaxClass, u"7"_qs, message("MSG0060", u"課税区分"_qs), TaxClassName, {}},
        {"tax class empty is 0", TaxClass, QString(), {}, TaxClassName, u"課税"_qs},
    };
    open();
    load(u"2024/05"_qs, 1);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a row of its own, so nothing left by one can affect the next.
        const int r = row++;
        boxes.clear();
        // Puts an old name in the cell first. An empty name afterwards then proves that the rule
        // cleared it, not that it was blank from the start.
        grid()->setCellText(r, c.nameCol, u"前の名前"_qs);
        grid()->selectCell(r, c.col);
        type(c.typed);
        press(Qt::Key_Return);
        EXPECT_EQ(cell(r, c.nameCol), c.name);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_NE(at(), QStringLiteral("%1,%2").arg(r).arg(c.col));
        } else {
            EXPECT_EQ(boxTexts(), QStringList{c.message});
            EXPECT_EQ(at(), QStringLiteral("%1,%2").arg(r).arg(c.col));  // the cursor stays
        }
    }
    // An empty project: its message, and still the vendor's defaults.
    boxes.clear();
    // Row 20 lies well below the rows used by the cases, so the account and cost item found there
    // can have come from this Enter alone.
    grid()->selectCell(20, Code);
    press(Qt::Key_Return);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"工事№"_qs)});
    EXPECT_EQ(cell(20, Account), u"3"_qs);
    EXPECT_EQ(cell(20, CostItem), u"12"_qs);
}

TEST_F(DetailedSlipTest, TheTaxFollowsTheSlipMonth)
{
    struct Case {
        QString month;
        QString tax;
    };
    // The two months lie on either side of the change of rate: 4 × 250 = 1000 gives 50 at 5 % in
    // March and 80 at 8 % in April. The screen is opened anew for each.
    for (const Case& c : {Case{u"2014/03"_qs, u"50"_qs}, Case{u"2014/04"_qs, u"80"_qs}}) {
        SCOPED_TRACE(c.month.toStdString());
        open();
        load(c.month, 1);
        enterAt(0, Quantity, u"4"_qs);
        enterAt(0, UnitPrice, u"250"_qs);
        EXPECT_EQ(cell(0, Amount), u"1000"_qs);
        EXPECT_EQ(cell(0, Tax), c.tax);
    }
    // 4 × 12.37 = 49.48, + 0.51 is 49.99: 49.
    enterAt(0, UnitPrice, u"12.37"_qs);
    EXPECT_EQ(cell(0, Amount), u"49"_qs);
}

// The amount follows quantity × price however the cell is left, and the
// save takes the cell the cursor is in as typed.
TEST_F(DetailedSlipTest, AmountFollowsQuantityAndPriceHoweverTheCellIsLeft)
{
    open();
    load(u"2024/05"_qs, 1);
    enterAt(0, Code, u"101"_qs);
    grid()->selectCell(0, Quantity);
    type(u"3"_qs);
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), u"0,13"_qs);
    grid()->selectCell(0, UnitPrice);
    type(u"200"_qs);
    // No key is pressed in the price cell; moving the cursor away is what makes 3 × 200 appear as
    // 600.
    grid()->selectCell(1, 0);  // a click elsewhere
    EXPECT_EQ(cell(0, Amount), u"600"_qs);
    EXPECT_EQ(cell(0, Tax), u"48"_qs);  // 8 % since April 2014
    EXPECT_EQ(cell(0, Total), u"648"_qs);
    // A quantity typed and then F7 straight away.
    grid()->selectCell(0, Quantity);
    type(u"5"_qs);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // The 5 was never confirmed, yet quantity, amount and tax agree: 5 × 200 = 1000, and 8 % of
    // that is 80. Saving the quantity without recomputing would have stored 5 beside the old 600.
    EXPECT_EQ(query(u"SELECT Suryo, TANKA, KINGAKU, Tax FROM SEIK_HYO"_qs),
              (QList<QStringList>{{u"5"_qs, u"200"_qs, u"1000"_qs, u"80"_qs}}));
}

TEST_F(DetailedSlipTest, TheSaveChecksEveryLineAndTheTaxClass)
{
    open();
    load(u"2024/05"_qs, 1);
    enterAt(0, Code, u"101"_qs);
    enterAt(0, Quantity, u"1"_qs);
    enterAt(0, UnitPrice, u"100"_qs);
    // A tax class typed and left with a click is checked by the save.
    grid()->selectCell(2, Code);
    type(u"101"_qs);
    grid()->selectCell(2, Quantity);
    type(u"1"_qs);
    grid()->selectCell(2, UnitPrice);
    type(u"100"_qs);
    grid()->selectCell(2, TaxClass);
    type(u"7"_qs);
    // Moves the cursor off the bad tax class without Enter, so no message has appeared before the
    // save.
    grid()->selectCell(5, 0);
    boxes.clear();
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"課税区分"_qs)});
    EXPECT_EQ(at(), u"2,5"_qs);
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_TRUE(lines().isEmpty());

    // Only a 立替金: amount and tax both 0, refused at 数量.
    enterAt(2, TaxClass, u"0"_qs);
    enterAt(3, Code, u"102.5"_qs);
    enterAt(3, Advance, u"500"_qs);
    boxes.clear();
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0050")});
    EXPECT_EQ(at(), u"3,12"_qs);
}

TEST_F(DetailedSlipTest, LinesLoadInTheirStoredOrder)
{
    // Inserted out of order and with a gap in the numbers, so neither the order of insertion nor
    // the numbers themselves can pass for grid rows.
    seedLine("2024-05-01", 1, 25, 5, 101, "五", 500, 50);
    seedLine("2024-05-01", 1, 25, 1, 101, "一", 100, 10);
    seedLine("2024-05-01", 1, 25, 2, 102.5, "二", 200, 20);
    open();
    load(u"2024/05"_qs, 1);
    EXPECT_EQ((QStringList{cell(0, Text), cell(1, Text), cell(2, Text)}), (QStringList{u"一"_qs, u"二"_qs, u"五"_qs}));
    EXPECT_EQ(at(), u"3,0"_qs);
    // The total counts the stored taxes: 550 + 110 + 220 = 880.
    EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, Total), u"880"_qs);
    // Saved again they are numbered by their rows.
    functionKey(7);
    EXPECT_EQ(query(u"SELECT GYONO, NAIYO FROM SEIK_HYO ORDER BY GYONO"_qs),
              (QList<QStringList>{{u"1"_qs, u"一"_qs}, {u"2"_qs, u"二"_qs}, {u"3"_qs, u"五"_qs}}));
}

TEST_F(DetailedSlipTest, AVendorWithoutANameBringsItsOwnPayDay)
{
    // The line is stored under pay day 10. It is found only if the key takes vendor 2's own day
    // and not the 25 left in the box by the slip loaded before.
    seedLine("2024-05-01", 2, 10, 1, 101, "名無しの行", 100, 10);
    open();
    load(u"2024/05"_qs, 1);
    EXPECT_EQ(imHaraibi(screen)->value(), 25);
    cdtYMD(screen)->setFocus();
    load(u"2024/05"_qs, 2);
    // The name on file is Null, so the caption must be emptied; otherwise vendor 1's name would
    // stand over vendor 2's slip.
    EXPECT_EQ(cfrGyosCD(screen)->caption(), QString());
    EXPECT_EQ(imHaraibi(screen)->value(), 10);
    EXPECT_EQ(screen->slipKey().payDay, 10);
    EXPECT_EQ(cell(0, Text), u"名無しの行"_qs);
    EXPECT_TRUE(Opt_Furikomi(screen)->isChecked());
}

TEST_F(DetailedSlipTest, ASaveKeepsTheHeadersDeductionsAndSettlementDate)
{
    seedLine("2024-05-01", 1, 25, 1, 101, "既存", 1000, 100);
    // Values the slip screen must carry through a save: four deductions and a settlement date. The
    // last value, method 2, differs from the vendor's 3, which would check the other button.
    sql(u"INSERT INTO SIHA_HYO VALUES ('2024-05-01', 1, 25, 3000, 200, 150, 50, '2024-08-31', 2)"_qs);
    open();
    load(u"2024/05"_qs, 1);
    EXPECT_TRUE(Opt_Furikomi(screen)->isChecked());  // the header's method over the vendor's
    // By default QTest clicks the centre of a widget, which on a wide radio button can miss the
    // part that reacts. A point near the left edge hits the button itself.
    QTest::mouseClick(Opt_Genkin(screen), Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(Opt_Genkin(screen)->isChecked());
    // The click took the focus to the radio button; the keys that follow are meant for the grid.
    grid()->setFocus();
    enterAt(1, Code, u"102.5"_qs);
    enterAt(1, Quantity, u"1"_qs);
    enterAt(1, UnitPrice, u"500"_qs);
    functionKey(7);
    // Just the last field differs from the inserted header, 2 having become 1.
    EXPECT_EQ(headers(), QStringList{u"2024-05-01|1|25|3000|200|150|50|2024-08-31|1"_qs});
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(DetailedSlipTest, TheHeaderAsTheSlipsLinesLeaveIt)
{
    struct Case {
        const char* what;
        // The change made between loading and saving. It receives the fixture as an argument, so
        // the lambdas need no capture.
        std::function<void(DetailedSlipTest&)> edit;
        QStringList headers;
        int lines;
    };
    const QString kept = u"2024-05-01|1|25|3000|200|0|0|2024-08-31|2"_qs;
    const std::vector<Case> cases{
        {"a total of 0 keeps the header as it stood",
         [](DetailedSlipTest& t) {
             t.enterAt(1, Code, u"102.5"_qs);
             t.enterAt(1, Quantity, u"-1"_qs);
             t.enterAt(1, UnitPrice, u"1000"_qs);  // -1000 and -100 against 1000 and 100
         },
         {kept},
         2},
        {"the last line removed deletes the header",
         [](DetailedSlipTest& t) {
             t.grid()->selectCell(0, 0);
             functionKey(3);
             t.clearBoxes();  // the row question, answered Yes
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so lines and headers are cleared and seeded again for
        // each.
        sql(u"DELETE FROM SEIK_HYO"_qs);
        sql(u"DELETE FROM SIHA_HYO"_qs);
        seedLine("2024-05-01", 1, 25, 1, 101, "既存", 1000, 100);
        sql(u"INSERT INTO SIHA_HYO VALUES ('2024-05-01', 1, 25, 3000, 200, 0, 0, '2024-08-31', 2)"_qs);
        open();
        load(u"2024/05"_qs, 1);
        c.edit(*this);
        functionKey(7);
        // Anything still in the list comes from the save, because the second case has already
        // cleared the question asked by the row deletion.
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(headers(), c.headers);
        EXPECT_EQ(lines().size(), c.lines);
    }
}

// The neighbours each differ from the deleted slip in one part of the key: another vendor in the
// same month, and the same vendor a month later.
TEST_F(DetailedSlipTest, SlipDeleteRemovesOnlyItsKey)
{
    seedLine("2024-05-01", 1, 25, 1, 101, "消す", 1000, 100);
    seedLine("2024-05-01", 3, 25, 1, 101, "残す", 500, 50);
    seedLine("2024-06-01", 1, 25, 1, 101, "翌月", 700, 70);
    sql(u"INSERT INTO SIHA_HYO VALUES ('2024-05-01', 1, 25, 0, 0, 0, 0, NULL, 1),"
        " ('2024-05-01', 3, 25, 10, 0, 0, 0, NULL, 1), ('2024-06-01', 1, 25, 20, 0, 0, 0, NULL, 1)"_qs);
    open();
    load(u"2024/05"_qs, 1);
    // Answers the first question with No, after which the slip must still be open and the three
    // lines stored. The second F6 gets the default answer.
    boxes.queueAnswer(shell::AnswerNo);
    functionKey(6);
    EXPECT_EQ(boxes.last().title, u"確認"_qs);
    EXPECT_EQ(boxes.last().text, u"本当に削除しますか？"_qs);
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_EQ(lines().size(), 3);

    functionKey(6);  // Yes
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(cnbGyosCD(screen)->value(), 0);
    EXPECT_EQ(screen->focusWidget(), cdtYMD(screen));
    EXPECT_EQ(lines().size(), 2);
    // The headers of both neighbours survive with their own deductions of 10 and 20, so the header
    // is deleted by the full key just as the lines are.
    EXPECT_EQ(headers(), (QStringList{u"2024-05-01|3|25|10|0|0|0|NULL|1"_qs, u"2024-06-01|1|25|20|0|0|0|NULL|1"_qs}));
}

// The normal slip by vendor shares the rows: what it does not show, a save
// there keeps.
TEST_F(DetailedSlipTest, ASlipSavedHereKeepsEveryFieldWhenSavedByTheNormalSlip)
{
    open();
    load(u"2024/05"_qs, 1);
    enterAt(0, Code, u"101"_qs);
    enterAt(0, Text, u"鉄筋工事"_qs);
    enterAt(0, Budget, u"1"_qs);
    enterAt(0, Quantity, u"12"_qs);
    enterAt(0, Unit, u"t"_qs);
    enterAt(0, UnitPrice, u"250"_qs);
    enterAt(0, Advance, u"40"_qs);
    functionKey(7);
    const QStringList saved = lines();
    // 12 × 250 = 3000, and 8 % of it is 240. Account 3 and cost item 12 were not typed; they came
    // from the vendor with the project code.
    ASSERT_EQ(saved, QStringList{u"2024-05-01|1|25|1|101|鉄筋工事|3|12|t|250|3000|240|12|40|1|0"_qs});

    // The key is the first day of the month, the vendor and the pay day. It has to equal what the
    // screen stored, or LoadSlip would not find the line.
    const SlipKey key{QDate(2024, 5, 1), 1, 25};
    LoadedSlip normal = LoadSlip(key);
    ASSERT_EQ(normal.lines.size(), 1u);
    // Loaded lines go back unchanged, so a field that the load or the save passed over would show
    // up as a difference to saved.
    SaveSlip(key, normal.lines, *normal.header);
    EXPECT_EQ(lines(), saved);
}

TEST_F(DetailedSlipTest, F9OffersEachCodeColumnsListAndThePickIsCheckedOnEnter)
{
    struct Case {
        int col;
        QString title;
        int pick;  // row of the list
        QString code, name;
    };
    const std::vector<Case> cases{
        {Code, u"工事検索"_qs, 0, u"102.50"_qs, u"中央ビル"_qs},  // newest first
        {TaxClass, u"課税区分検索"_qs, 1, u"1"_qs, u"非課税"_qs},
        {Account, u"財務科目検索"_qs, 2, u"4"_qs, u"経費"_qs},
        {CostItem, u"見積科目検索"_qs, 1, u"20"_qs, u"基礎工事"_qs},
        {Budget, u"予算検索"_qs, 1, u"9"_qs, u"予算外"_qs},
    };
    // Indexed by column: the column that shows the name belonging to a code. -1 marks a column
    // without one, so a new case has to use a column that has an entry here.
    const int nameOf[] = {CodeName, -1, -1, -1, -1, TaxClassName, AccountName, -1, CostItemName, -1, BudgetName};
    open();
    load(u"2024/05"_qs, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        grid()->selectCell(0, c.col);
        functionKey(9);
        shell::SRC0000* picker = shell::SRC0000::openPicker();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), c.title);
        // Selects a row by its position in the list, so the pick numbers depend on the seeded
        // codes: accounts 1, 3, 4 put 4 at index 2.
        picker->codeList()->setCurrentIndex(picker->codeList()->model()->index(c.pick, 0));
        picker->decide();
        EXPECT_EQ(cell(0, c.col), c.code);
        EXPECT_EQ(cell(0, nameOf[c.col]), c.name);
        // The pick fills code and name but leaves the cursor in place; moving on is left to Enter.
        EXPECT_EQ(at(), QStringLiteral("0,%1").arg(c.col));
    }
    // Nothing ran on the pick; Enter on it runs the rule.
    EXPECT_EQ(cell(0, Amount), QString());
    grid()->selectCell(0, Code);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), u"0,6"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();

    // The text column has no list behind it, so F9 is switched off there.
    grid()->selectCell(0, Text);
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());
}

TEST_F(DetailedSlipTest, AnotherPayDayTypedSavesTheOpenSlipAndLoadsThatDays)
{
    // The same month and vendor twice, told apart by the pay day alone: two separate slips.
    seedLine("2024-05-01", 1, 25, 1, 101, "二十五日", 100, 10);
    seedLine("2024-05-01", 1, 99, 1, 101, "月末", 200, 20);
    open();
    load(u"2024/05"_qs, 1);
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(imHaraibi(screen)->value(), 25);  // the vendor's own
    EXPECT_EQ(cell(0, Text), u"二十五日"_qs);
    // An unsaved edit on the slip of day 25. It shows whether changing the day saves the open slip
    // or drops it.
    enterAt(0, Text, u"足場"_qs);
    QTest::mouseClick(imHaraibi(screen), Qt::LeftButton);
    // Selects the old 25 so that the typed 0 replaces it. The screen turns 0 into 99, the value
    // under which the month-end slip is stored.
    imHaraibi(screen)->selectAll();
    enter(u"0"_qs);  // the month end
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(imHaraibi(screen)->value(), 99);
    EXPECT_EQ(screen->slipKey().payDay, 99);
    EXPECT_EQ(cell(0, Text), u"月末"_qs);
    // Reads the slip that was left. No save key was pressed, so the new text got there through the
    // change of day.
    EXPECT_EQ(lines("HARAIBI = 25").value(0).section(u'|', 5, 5), u"足場"_qs);
}

// A text another program stored with a character code page 932 lacks goes
// back as stored while nobody edits it; an edit that keeps the character is
// refused, told with its row and cell; typed anew it is saved.
TEST_F(DetailedSlipTest, AValueTheStoreRefusesIsToldWithItsRowAndCell)
{
    seedLine("2024-05-01", 1, 25, 1, 101, "一", 100, 10);
    // A text with no code-page-932 form, stored by another program.
    QApplication::processEvents();
    testing_support::Child other(
        {u"exec"_qs, data.databasePath(),
         u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU, Tax,"
         " MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES ('2024-05-01', 1, 25, 2, 101, '絵文字😀', 3, 1, '', 200, 200, 20, 12,"
         " 0, 0, 0)"_qs});
    // The other program must have finished and succeeded before the slip is opened, or the line
    // would be missing and the checks below would fail for the wrong reason.
    ASSERT_TRUE(other.p.waitForFinished(10000));
    ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    open();
    load(u"2024/05"_qs, 1);
    ASSERT_TRUE(screen->dataLoaded());
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(query(u"SELECT NAIYO FROM SEIK_HYO WHERE GYONO = 2"_qs).value(0).value(0), u"絵文字😀"_qs);
    // A successful save closes the slip, so it is loaded again before the edit.
    load(u"2024/05"_qs, 1);
    ASSERT_TRUE(screen->dataLoaded());
    // Adds one character and keeps the one that cannot be stored, so the cell now counts as edited
    // and is checked.
    grid()->setCellText(1, Text, u"絵文字😀他"_qs);
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_TRUE(boxes.last().text.startsWith(u"2 行目の 支払内容 は保存できません。"_qs))
        << boxes.last().text.toStdString();
    EXPECT_EQ(at(), QStringLiteral("1,%1").arg(Text));
    EXPECT_TRUE(screen->dataLoaded());
    boxes.clear();
    // Replaces the whole text in the cell the refusal chose, without selecting it again.
    type(u"絵文字"_qs);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(lines().value(1).section(u'|', 5, 5), u"絵文字"_qs);
}

using SlipScreens = DetailedSlipTest;

// The alias gives this test a suite name of its own on the same fixture, so the screens open
// against the same seeded tables.
TEST_F(SlipScreens, TheirMenuItemsOpenThem)
{
    shell::Koji_Main main;
    // Pairs a menu item with the code of the screen it has to open. The two items of the detailed
    // slip lead to different screens.
    for (const auto& [item, code] :
         {std::pair{"mnuDInput_Item_Tuujyo(1)", "KJI0002"}, std::pair{"mnuDInput_Item_Syousai(0)", "KJI0010"},
          std::pair{"mnuDInput_Item_Syousai(1)", "KJI0011"}})
        EXPECT_TRUE(testing_support::opensScreen(main, item, code));
}

}  // namespace
