// The estimate and order screens as a user meets them: a project typed, its
// lines typed with Enter, 登録, and MITU_HYO, CYUM_HYO and KOJI_MST read back.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/estimates/estimate_entry.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "support/child.h"
#include "support/menu_open.h"
#include "support/test_folder.h"

#include <QLabel>
#include <QPushButton>

using namespace masters_test;
using namespace entry_test;
using namespace entry::estimates;

namespace {

// Fixture for both screens. It seeds the masters, owns the one open screen and offers helpers that
// type into the grid and read the tables back, so a test can compare what the user sees with what
// was stored.
class EstimateTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The recursion stops at 12, so cost items 1 to 12 are on file, named 科目1 to 科目12. The
        // tests use 77 and 99 as codes that are not.
        sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)"
            " INSERT INTO MITU_MST (MITUCD, MITUNM) SELECT i, '科目' || i FROM n"_qs);
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM) VALUES (1, '株式会社山田建設', '山田建設'),"
            " (2, '田中工業株式会社', '田中工業')"_qs);
        // Project 101 starts with a budget of 800000, the figure later tests expect whenever a
        // save must leave it alone. 102.5 shows that project codes can have a fraction.
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM, KOJINAME, KINGAKU, ZIKKOKIN) VALUES"
            " (101, '本町邸', '本町邸新築工事', 10000000, 800000), (102.5, '中央ビル', '中央ビル改修', 0, 500)"_qs);
        // This is an UPDATE, so CONS_MST must already have its row; on an empty table it would
        // change nothing and raise no error. The rates are 8 before 2019-10-01 and 10 from that
        // day.
        sql(u"UPDATE CONS_MST SET OLDTAX = 8, NEWTAX = 10, KAISEIBI = '2019-10-01'"_qs);
    }

    // The new screen is built before reset deletes the previous one, so a test may call this
    // repeatedly. The fixture keeps ownership; the returned pointer is valid until the next open.
    template <class Screen>
    Screen* open()
    {
        auto* s = new Screen;
        screen.reset(s);
        EXPECT_TRUE(showActive(s));
        return s;
    }
    // Selecting everything first makes the typed code replace the one shown. The ASSERT leaves
    // only this helper when it fails, so the calling test still runs on.
    void loadProject(const QString& code)
    {
        cnbKojiCD(screen)->setFocus();
        cnbKojiCD(screen)->selectAll();
        enter(code);
        ASSERT_TRUE(screen->dataLoaded());
    }
    widgets::Grid* grid() const { return screen->grid(); }
    QString cell(int row, int col) const { return grid()->cellText(row, col); }
    QString total(int col) const { return grid()->cellText(widgets::Grid::TotalsRow, col); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    // Types each text followed by Enter, from the cell the cursor is on.
    void typeLine(const QStringList& cells)
    {
        for (const QString& c : cells)
            enter(c);
    }
    // Joins the fields of each record with colons, so one string stands for one record. An empty
    // field leaves nothing between its colons, as in "3::2019-09-01".
    QStringList rows(const QString& select) const
    {
        QStringList out;
        for (const QStringList& r : query(select))
            out << r.join(u':');
        return out;
    }
    // The cast makes a stored 44000.0 read as "44000", but it also drops any fraction. A project
    // not on file gives an empty string.
    QString budget(double project) const
    {
        return query(QStringLiteral("SELECT CAST(ZIKKOKIN AS INTEGER) FROM KOJI_MST WHERE KOJICD = %1").arg(project))
            .value(0)
            .value(0);
    }

    // Held by its base type, so tests cast back when they need a control of one particular screen.
    // It is destroyed after TearDown but before the members of the base fixture.
    std::unique_ptr<ProjectLinesScreen> screen;
};

// --- KJI0050 ---

TEST_F(EstimateTest, AnEstimateOfTenCostItemsBecomesTheProjectsBudget)
{
    open<KJI0050>();
    loadProject(u"101"_qs);
    EXPECT_EQ(at(), u"0,0"_qs);
    // Four Enters fill a line, because the cursor passes over the name in column 1. The factors 1
    // to 10 add up to 55, hence totals of 55000, 44000 and -55.
    for (int i = 1; i <= 10; ++i)
        typeLine({QString::number(i), QString::number(i * 1000), QString::number(i * 800), QString::number(-i)});
    EXPECT_EQ(at(), u"10,0"_qs);
    EXPECT_EQ(cell(9, 1), u"科目10"_qs);
    EXPECT_EQ(total(2), u"55000"_qs);
    EXPECT_EQ(total(3), u"44000"_qs);
    EXPECT_EQ(total(4), u"-55"_qs);
    EXPECT_EQ(total(1), u"    【 計 】 "_qs);
    // The picture is taken before F7, because a successful save empties the screen.
    const QImage shot = screen->grab().toImage();
    shot.save(testing_support::testFile(u"kji0050.png"_qs));
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(cnbKojiCD(screen)->value(), 0);
    EXPECT_EQ(query(u"SELECT count(*), sum(KINGAKU), sum(ZIKKOKIN), sum(SYUUSEI) FROM MITU_HYO WHERE KOJICD = 101"_qs),
              (QList<QStringList>{{u"10"_qs, u"55000"_qs, u"44000"_qs, u"-55"_qs}}));
    // The sum of ZIKKOKIN over the ten rows has replaced the 800000 the project started with.
    EXPECT_EQ(budget(101), u"44000"_qs);

    // Loaded again: the rows in cost-item order, the cursor after them.
    loadProject(u"101"_qs);
    EXPECT_EQ(at(), u"10,0"_qs);
    EXPECT_EQ(cell(2, 0), u"3"_qs);
    EXPECT_EQ(cell(2, 1), u"科目3"_qs);
    EXPECT_EQ(cell(2, 3), u"2400"_qs);
}

TEST_F(EstimateTest, TheSaveKeepsToWholeYenAndToOneRowACostItem)
{
    struct Case {
        const char* what;
        QList<QStringList> lines;  // typed cell by cell with Enter; "~" leaves a cell with Tab
        QString message;           // empty: saved
        // Cursor expected after the save, as "row,column". When empty, neither the cursor nor
        // whether the project stays loaded is checked.
        QString at;
        QStringList stored;  // MITUCD:KINGAKU:ZIKKOKIN:SYUUSEI
        QString budget;
    };
    // Amounts are rounded down, not toward zero: 1234.7 gives 1234, but -10.3 gives -11. The
    // budget stays 800000 in all four cases: the sums are -11, 0 and -100 + 100 = 0, and the
    // duplicate case is refused. There the cursor goes to the later of the two rows, row 3.
    const std::vector<Case> cases{
        {"amounts cut by Enter: the largest whole yen not above",
         {{u"1"_qs, u"1234.7"_qs, u"-10.3"_qs, u"0.5"_qs}},
         {},
         {},
         {u"1:1234:-11:0"_qs},
         u"800000"_qs},
        {"an amount left by Tab is still stored as whole yen",
         {{u"2"_qs, u"~99.9"_qs}},
         {},
         {},
         {u"2:99:0:0"_qs},
         u"800000"_qs},
        {"two rows of one cost item are refused",
         {{u"3"_qs, u"100"_qs, u"100"_qs, u"0"_qs},
          {u"4"_qs, u"1"_qs, u"1"_qs, u"0"_qs},
          {u"3"_qs, u"5"_qs, u"5"_qs, u"0"_qs}},
         message("MSG0130", u"見積№"_qs),
         u"3,0"_qs,
         {u"9:1:2:3"_qs},
         u"800000"_qs},
        {"a budget summing to 0 leaves the project's",
         {{u"5"_qs, u"100"_qs, u"-100"_qs, u"0"_qs}, {u"6"_qs, u"0"_qs, u"100"_qs, u"0"_qs}},
         {},
         {},
         {u"5:100:-100:0"_qs, u"6:0:100:0"_qs},
         u"800000"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        sql(u"DELETE FROM MITU_HYO"_qs);
        // Each case starts from this one stored row. If it survives, the save was refused; if it
        // is gone, the save replaced the project's rows.
        sql(u"INSERT INTO MITU_HYO VALUES (101, 9, 1, 2, 3)"_qs);
        open<KJI0050>();
        loadProject(u"101"_qs);
        // The loaded row takes row 0, so typing starts below it and the lines of a case land in
        // rows 1, 2 and 3.
        grid()->selectCell(1, 0);
        for (const QStringList& line : c.lines)
            for (const QString& typed : line) {
                // Tab leaves the cell without what Enter does there, so these amounts reach the
                // save as typed and must be cut then: 99.9 is stored as 99.
                if (typed.startsWith(u'~')) {
                    type(typed.mid(1));
                    press(Qt::Key_Tab);
                } else {
                    enter(typed);
                }
            }
        // The row loaded before stands in row 0: clear it to replace it.
        grid()->setCellText(0, 0, QString());
        // Row 0 still holds the amounts 1, 2 and 3 but no cost item, and the expected records show
        // that such a row is not stored.
        functionKey(7);
        EXPECT_EQ(boxTexts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        if (!c.at.isEmpty()) {
            EXPECT_EQ(at(), c.at);
            EXPECT_TRUE(screen->dataLoaded());
        }
        EXPECT_EQ(rows(u"SELECT MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI FROM MITU_HYO ORDER BY MITUCD"_qs), c.stored);
        EXPECT_EQ(budget(101), c.budget);
    }
}

TEST_F(EstimateTest, AFailedBudgetWriteUndoesTheEstimateToo)
{
    sql(u"INSERT INTO MITU_HYO VALUES (101, 9, 1, 2, 3)"_qs);
    // The project record refuses the write, as a locked or damaged row would.
    sql(u"CREATE TRIGGER KOJI_MST_LOCKED BEFORE UPDATE OF ZIKKOKIN ON KOJI_MST BEGIN"
        " SELECT RAISE(ABORT, 'KOJI_MST is locked'); END"_qs);
    // In SQLite, ABORT undoes just the failing statement and leaves the transaction open. Estimate
    // rows already written would therefore stay unless the save rolls back itself.
    open<KJI0050>();
    loadProject(u"101"_qs);
    // The budget must come to something other than 0, here 2 + 700 = 702. With a sum of 0 the
    // project is not updated and the trigger would never fire.
    typeLine({u"1"_qs, u"100"_qs, u"700"_qs, u"0"_qs});
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(boxes.last().text.contains(u"（詳細: データベースのエラー番号"_qs)) << boxes.last().text.toStdString();
    EXPECT_TRUE(screen->dataLoaded());  // the edits stay for another try
    EXPECT_FALSE(screen->saveSucceeded());
    EXPECT_EQ(rows(u"SELECT KOJICD, MITUCD FROM MITU_HYO"_qs), QStringList{u"101:9"_qs});
    EXPECT_EQ(budget(101), u"800000"_qs);
}

TEST_F(EstimateTest, EnterOnACostItemNotOnFileKeepsTheCursor)
{
    open<KJI0050>();
    loadProject(u"102.5"_qs);
    EXPECT_EQ(cfrKojiNM(screen)->caption(), u"中央ビル改修"_qs);
    // An unknown code and an empty cell are refused with the same message.
    for (const QString& typed : {u"99"_qs, QString()}) {
        boxes.clear();
        // A name left from an earlier code is put in first, to show that the refusal also clears
        // it.
        grid()->setCellText(0, 1, u"前の名"_qs);
        grid()->setCellText(0, 0, QString());
        grid()->selectCell(0, 0);
        enter(typed);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"見積№"_qs)});
        EXPECT_EQ(at(), u"0,0"_qs);
        EXPECT_EQ(cell(0, 1), QString());
    }
    auto* s = static_cast<KJI0050*>(screen.get());
    EXPECT_TRUE(Label1(s)->text().startsWith(u"※値引対応額は"_qs));
}

// --- KJI0060 ---

TEST_F(EstimateTest, OrdersAreTaxedForTheirOwnDate)
{
    // Enter does not follow the column numbers here. It goes 0, 1, 2, 4, 10, 6, 11, 12 and then to
    // the next row, passing over the names in 3 and 5 and the gross amount in 7.
    open<KJI0060>();
    loadProject(u"101"_qs);
    // 注文№, 日付, 業者№, 見積№, 注文内容, 注文金額, 消費税, 手形割合
    typeLine({u"A1"_qs, u"2019/09/30"_qs, u"1"_qs, u"2"_qs, u"足場"_qs, u"1000"_qs});
    EXPECT_EQ(cell(0, 11), u"80"_qs);  // before the revision: the old rate
    EXPECT_EQ(cell(0, 7), u"1080"_qs);
    // Enter with nothing typed accepts the calculated tax of 80; the 30 then goes into 手形割合.
    typeLine({QString(), u"30"_qs});
    EXPECT_EQ(at(), u"1,0"_qs);
    // This is the day of the revision itself, and it already takes the new rate: 1000.9 is cut to
    // 1000 and taxed 100.
    typeLine({u"A2"_qs, u"2019/10/01"_qs, u"2"_qs, u"3"_qs, u"型枠"_qs, u"1000.9"_qs});
    EXPECT_EQ(cell(1, 6), u"1000"_qs);
    EXPECT_EQ(cell(1, 11), u"100"_qs);
    EXPECT_EQ(cell(1, 3), u"田中工業"_qs);
    EXPECT_EQ(cell(1, 5), u"科目3"_qs);
    typeLine({u"95"_qs, u"0"_qs});  // a corrected tax stands
    EXPECT_EQ(cell(1, 7), u"1095"_qs);

    // The date of row 0 moved into the new rate: its tax follows.
    grid()->selectCell(0, 1);
    enter(u"2019/10/15"_qs);
    EXPECT_EQ(cell(0, 11), u"100"_qs);
    EXPECT_EQ(cell(0, 7), u"1100"_qs);
    // Enter on an unchanged date leaves a corrected tax alone.
    grid()->selectCell(1, 1);
    enter();
    EXPECT_EQ(cell(1, 11), u"95"_qs);

    // An amount typed before its date is not taxed until the date is there.
    grid()->selectCell(2, 6);
    // Without a date no rate can be chosen, so the tax stays blank and the gross amount equals the
    // 2000 typed. The date below brings 8 percent, or 160.
    enter(u"2000"_qs);
    EXPECT_EQ(cell(2, 11), QString());
    EXPECT_EQ(cell(2, 7), u"2000"_qs);
    grid()->selectCell(2, 1);
    enter(u"2019/09/01"_qs);
    EXPECT_EQ(cell(2, 11), u"160"_qs);
    // Rows 0 to 2 give 1000 + 1000 + 2000 = 4000 and 100 + 95 + 160 = 355; the gross total is the
    // sum of both.
    EXPECT_EQ(total(6), u"4000"_qs);
    EXPECT_EQ(total(11), u"355"_qs);
    EXPECT_EQ(total(7), u"4355"_qs);
    const QImage shot = screen->grab().toImage();
    shot.save(testing_support::testFile(u"kji0060.png"_qs));

    // 注文№ and 注文内容 stay blank in row 2 and are stored blank. 手形割合 was never typed and is stored as
    // 0.
    grid()->selectCell(2, 2);
    typeLine({u"1"_qs, u"1"_qs});
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(rows(u"SELECT GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI FROM CYUM_HYO"
                   " WHERE KOJICD = 101 ORDER BY GYONO"_qs),
              (QStringList{u"1:A1:2019-10-15:1:2:足場:1000:100:30"_qs, u"2:A2:2019-10-01:2:3:型枠:1000:95:0"_qs,
                           u"3::2019-09-01:1:1::2000:160:0"_qs}));
}

TEST_F(EstimateTest, TheOrderCellsRefuseWhatTheyCannotStore)
{
    struct Case {
        const char* what;
        int col;
        QString typed;
        QString message;  // empty: passes
    };
    const std::vector<Case> cases{
        {"手形割合 100", 12, u"100"_qs, {}},
        {"手形割合 101", 12, u"101"_qs, message("MSG0030", u"手形割合"_qs)},
        {"手形割合 below 0", 12, u"-5"_qs, {}},
        {"no date", 1, QString(), message("MSG0010", u"年月日"_qs)},
        {"no calendar date", 1, u"2019/02/30"_qs, message("MSG0100", u"年月日"_qs)},
        {"vendor 0", 2, u"0"_qs, message("MSG0010", u"業者№"_qs)},
        {"vendor not on file", 2, u"77"_qs, message("MSG0060", u"業者№"_qs)},
        {"cost item not on file", 4, u"77"_qs, message("MSG0060", u"見積№"_qs)},
    };
    open<KJI0060>();
    loadProject(u"101"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // The cases share row 0 of one screen, so text left by an earlier case is cleared before
        // the next is typed.
        grid()->setCellText(0, c.col, QString());
        grid()->selectCell(0, c.col);
        enter(c.typed);
        EXPECT_EQ(boxTexts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        // The cursor must stay on the cell exactly when a message is expected, and must move on
        // when none is.
        EXPECT_EQ(at() == QStringLiteral("0,%1").arg(c.col), !c.message.isEmpty()) << at().toStdString();
    }

    // 注文内容 holds at most 40 bytes, never half a character.
    grid()->selectCell(0, 10);
    // Each あ counts 2 bytes, so this is 1 + 40 = 41. A cut at byte 40 would split the last one,
    // which leaves 19 of them and 39 bytes.
    type(u"a"_qs + QString(20, QChar(0x3042)));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(0, 10), u"a"_qs + QString(19, QChar(0x3042)));

    // At the save: both amounts 0, then a 手形割合 over 100 left by Tab.
    boxes.clear();
    grid()->selectCell(0, 0);
    typeLine({u"X"_qs, u"2020/01/10"_qs, u"1"_qs, u"1"_qs});
    // Setting the cells directly passes by the handling of Enter, so no tax is calculated and the
    // save meets two zeros.
    grid()->setCellText(0, 6, u"0"_qs);
    grid()->setCellText(0, 11, u"0"_qs);
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0050")});
    EXPECT_EQ(at(), u"0,6"_qs);
    // An amount other than 0 lifts the first refusal, so that the next save gets as far as 手形割合.
    grid()->setCellText(0, 6, u"10"_qs);
    grid()->selectCell(0, 12);
    type(u"150"_qs);
    press(Qt::Key_Tab);
    // Cleared after the Tab, so that the box counted below can only come from the save.
    boxes.clear();
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0030", u"手形割合"_qs)});
    EXPECT_EQ(at(), u"0,12"_qs);
    EXPECT_TRUE(query(u"SELECT * FROM CYUM_HYO"_qs).isEmpty());
}

TEST_F(EstimateTest, OrdersComeBackInTheTextOrderOfTheirNumbersWithTheirLineNumbers)
{
    open<KJI0060>();
    loadProject(u"101"_qs);
    const QStringList numbers{u"9"_qs, u"10"_qs, QString(), u"A1"_qs};
    // The gaps are deliberate: the line number stored is the grid row plus 1, so rows 0, 1, 5 and
    // 6 become 1, 2, 6 and 7.
    const QList<int> gridRows{0, 1, 5, 6};
    for (int i = 0; i < numbers.size(); ++i) {
        grid()->selectCell(gridRows[i], 0);
        typeLine({numbers[i], u"2024/05/01"_qs, u"1"_qs, u"1"_qs, QString(), u"100"_qs});
    }
    grid()->selectCell(3, 6);
    enter(u"500"_qs);  // a row without a date is not stored
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(rows(u"SELECT GYONO, CYUMNO FROM CYUM_HYO ORDER BY GYONO"_qs),
              (QStringList{u"1:9"_qs, u"2:10"_qs, u"6:"_qs, u"7:A1"_qs}));
    sql(u"UPDATE CYUM_HYO SET Tax = NULL WHERE GYONO = 7"_qs);
    loadProject(u"101"_qs);
    // Text order puts the empty number first and "10" before "9". The loaded rows close up into 0
    // to 3 whatever their line numbers, which leaves the cursor on row 4.
    EXPECT_EQ((QStringList{cell(0, 0), cell(1, 0), cell(2, 0), cell(3, 0)}),
              (QStringList{QString(), u"10"_qs, u"9"_qs, u"A1"_qs}));
    EXPECT_EQ(cell(3, 7), u"0"_qs);  // a Null tax shows no gross amount
    EXPECT_EQ(at(), u"4,0"_qs);
}

TEST_F(EstimateTest, TheOrderTextIsCutOnACharacterBoundary)
{
    const QString a(19, QChar(0x3042));
    struct Case {
        QString text;
        int bytes;
    };
    // The spaces around 短い are dropped, leaving 4 bytes. Nineteen あ take 38: with x in front, い
    // would make 41, so 39 remain; xy fits exactly at 40; of ｱｲｳ, at 1 byte each, two fit.
    for (const Case& c :
         {Case{u"  短い  "_qs, 4}, Case{u"x"_qs + a + u"い"_qs, 39}, Case{a + u"xy"_qs, 40}, Case{a + u"ｱｲｳ"_qs, 40}}) {
        // Together the checks fix the exact length: the text survives a cut at c.bytes but loses
        // something at one byte less.
        const QString cut = OrderText(c.text);
        EXPECT_EQ(text::TruncateBytes(cut, 40), cut);
        EXPECT_EQ(text::TruncateBytes(cut, c.bytes), cut) << cut.toStdString();
        EXPECT_NE(text::TruncateBytes(cut, c.bytes - 1), cut) << cut.toStdString();
    }
}

TEST_F(EstimateTest, AnOrderNumberTheStoreRefusesIsToldWithItsRowAndCell)
{
    // Longer than CYUMNO holds, stored by another program.
    QApplication::processEvents();
    // A separate process writes the rows, so they do not pass through the checks of the screen.
    // Its exit code is tested because a failed insert would leave the project without orders.
    testing_support::Child other(
        {u"exec"_qs, data.databasePath(),
         u"INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI) VALUES"
         " (101, 1, 'A1', '2024-05-10', 1, 1, '', 1000, 100, 0), (101, 2, 'B-2024-77', '2024-05-11', 1, 1, '', 500, 50, 0)"_qs});
    ASSERT_TRUE(other.p.waitForFinished(10000));
    ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    open<KJI0060>();
    loadProject(u"101"_qs);
    functionKey(7);
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The message counts rows from 1 while the grid counts from 0, so 2 行目 is the row where the
    // cursor is expected, "1,0".
    EXPECT_TRUE(boxes.last().text.startsWith(u"2 行目の 注文№ は保存できません。"_qs))
        << boxes.last().text.toStdString();
    EXPECT_EQ(at(), u"1,0"_qs);
    EXPECT_EQ(rows(u"SELECT CYUMNO FROM CYUM_HYO ORDER BY GYONO"_qs), (QStringList{u"A1"_qs, u"B-2024-77"_qs}));
}

TEST_F(EstimateTest, F9OffersVendorsAndCostItemsInTheirColumns)
{
    struct Case {
        int col;
        QString title, code, name;
    };
    open<KJI0060>();
    loadProject(u"101"_qs);
    for (const Case& c : {Case{2, u"業者検索"_qs, u"1"_qs, u"株式会社山田建設"_qs},
                          Case{4, u"見積科目検索"_qs, u"1"_qs, u"科目1"_qs}}) {
        SCOPED_TRACE(c.col);
        grid()->selectCell(0, c.col);
        functionKey(9);
        shell::SRC0000* picker = shell::SRC0000::openPicker();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->windowTitle(), c.title);
        // Takes the entry the picker stands on when it opens, code 1 in both lists. The cell is
        // read only after pending events have run.
        picker->decide();
        QCoreApplication::processEvents();
        EXPECT_EQ(cell(0, c.col), c.code);
        EXPECT_EQ(cell(0, c.col + 1), c.name);  // the full name until Enter confirms the code
    }
    grid()->selectCell(0, 2);
    // Enter looks the code up again and replaces the full name with the short one from GYOSNM.
    enter();
    EXPECT_EQ(cell(0, 3), u"山田建設"_qs);
    grid()->selectCell(0, 10);
    // F9 depends on the column: 注文内容 has no list to choose from, so the key is disabled there.
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());
}

TEST_F(EstimateTest, BothMenuItemsOpenTheirScreen)
{
    for (const auto& [code, title] :
         {std::pair{"KJI0050", u"見積書・実行予算入力"_qs}, std::pair{"KJI0060", u"注文書「予算」入力"_qs}}) {
        std::unique_ptr<QWidget> w(shell::createScreen(QString::fromLatin1(code)));
        ASSERT_TRUE(w) << code;
        EXPECT_EQ(w->windowTitle(), title);
        // The cast is unchecked and relies on both codes creating an EntryFrame. No project is
        // loaded yet at this point, and F6 is expected to be disabled.
        EXPECT_FALSE(static_cast<entry::EntryFrame*>(w.get())->cmdF(6)->isEnabled());
    }
    shell::Koji_Main main;
    EXPECT_TRUE(testing_support::opensScreen(main, "mnuMInput_Item_Mitu(0)", "KJI0050"));
    EXPECT_TRUE(testing_support::opensScreen(main, "mnuMInput_Item_Cyumon(0)", "KJI0060"));
}

}  // namespace
