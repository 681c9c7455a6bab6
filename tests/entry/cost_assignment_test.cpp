// The cost-item and budget assignment screens as a user meets them: a
// project or a month typed, the lines listed, 見積№ and 予算 typed with
// Enter, 登録, and the invoice lines read back.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/costs/cost_assignment.h"
#include "entry/slips/vendor_slip_store.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "shell/today.h"
#include "support/child.h"
#include "support/menu_open.h"
#include "support/test_folder.h"

#include <QPushButton>

using namespace masters_test;
using namespace entry_test;
using entry::costs::CostAssignment;

namespace {

// Drives the two cost assignment screens, one loaded by project and one by month, and checks which
// invoice lines receive the typed codes. The fixture stores three lines, two of them alike in
// month, vendor and line number, so that a save which confuses them shows up. A test opens a
// screen, loads it through its key box, types codes into the grid and saves with F7, then reads
// the table back. Some tests change the table between load and save, by slip calls or a second
// process, and expect the affected line to be reported rather than overwritten. The screen pointer
// and the collected message boxes are shared by the helpers.
class CostAssignmentTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事'), (2, '基礎工事'), (3, '躯体工事')"_qs);
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI) VALUES"
            " (1, '株式会社山田建設', '山田建設', 25), (2, '田中工業株式会社', '田中工業', 10)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM, KOJINAME) VALUES (101, '本町邸', '本町邸新築工事'),"
            " (102.5, '中央ビル', NULL)"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費')"_qs);
        // Two lines that share month, vendor and line number: vendor 1's
        // slips of pay days 25 and 10, charged to two projects.
        addLine(u"2024-05-01"_qs, 1, 25, 1, 101, u"足場材"_qs, 1000);
        addLine(u"2024-05-01"_qs, 1, 10, 1, 102.5, u"型枠"_qs, 2000);
        addLine(u"2024-06-01"_qs, 2, 10, 1, 101, u"生コン"_qs, -300);
    }

    // Every line starts with cost item and budget class 0, so any other value read back was put
    // there by the test. The quantity is 1, which lets one figure serve as both unit price and
    // amount.
    void addLine(const QString& ymd, int vendor, int payDay, int lineNo, double project, const QString& text,
                 double amount)
    {
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANKA, KINGAKU, Tax,"
            " MITUCD, YOSANCD, KAZEI) VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?, ?, 0, 0, 0, 1)"_qs,
            {ymd, vendor, payDay, lineNo, project, text, amount, amount});
    }

    // Replaces the screen of an earlier call, so one test can go from the project screen to the
    // month screen over the same data. The fixture owns the result.
    template <class Screen>
    Screen* open()
    {
        auto* s = new Screen;
        screen.reset(s);
        EXPECT_TRUE(showActive(s));
        return s;
    }

    // Does not check that the load worked, because some tests pass codes that must be refused.
    void loadProject(const QString& code)
    {
        cnbKojiCD(screen)->setFocus();
        cnbKojiCD(screen)->selectAll();
        enter(code);
    }
    void loadMonth(const QString& month)
    {
        cdtYM(screen)->setFocus();
        cdtYM(screen)->setText(month);
        enter();
    }

    widgets::Grid* grid() const { return screen->grid(); }
    QString cell(int row, int col) const { return grid()->cellText(row, col); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    // Leaves the text as typed, without Enter. The caller decides how the cell is left, or lets
    // the next typeAt or F7 do it.
    void typeAt(int row, int col, const QString& text)
    {
        grid()->selectCell(row, col);
        type(text);
    }
    // Cost item and budget class of every line, by project and pay day.
    QStringList codes() const
    {
        // An entry reads project:pay day:cost item:budget class. The pay day settles the order of
        // the two lines alike in month and vendor, so 102.5 with day 10 comes before 101 with day
        // 25, and the June line is last.
        QStringList out;
        for (const QStringList& r : query(u"SELECT KOJICD, HARAIBI, MITUCD, YOSANCD FROM SEIK_HYO"
                                          " ORDER BY YMD, GYOSCD, HARAIBI"_qs))
            out << r.join(u':');
        return out;
    }

    std::unique_ptr<CostAssignment> screen;
};

// --- the fault: lines that share month, vendor and line number ---

TEST_F(CostAssignmentTest, LinesSharingMonthVendorAndLineNumberKeepTheirOwnCodesOnBothScreens)
{
    open<entry::costs::KJI0030>();
    loadProject(u"101"_qs);
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(cell(0, 5), u"足場材"_qs);  // MITUCD 0 for both: then GYOSCD orders
    EXPECT_EQ(cell(1, 5), u"生コン"_qs);
    typeAt(0, 0, u"2"_qs);
    press(Qt::Key_Return);
    // Enter on the cost item has moved the cursor to column 2, so this goes into the budget class
    // of the same row.
    type(u"1"_qs);
    press(Qt::Key_Return);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(cnbKojiCD(screen)->value(), 0);

    loadProject(u"102.5"_qs);
    ASSERT_TRUE(screen->dataLoaded());
    // One line is loaded, yet the grid has 300 rows: the rest are empty rows below it.
    EXPECT_EQ(grid()->items(), 300);
    typeAt(0, 0, u"3"_qs);
    press(Qt::Key_Return);
    type(u"9"_qs);
    press(Qt::Key_Return);
    functionKey(7);
    // Each of the two similar lines has the codes typed for its own project. The June line of
    // project 101 was loaded as well but not edited, and stays at 0:0.
    EXPECT_EQ(codes(), (QStringList{u"102.5:10:3:9"_qs, u"101:25:2:1"_qs, u"101:10:0:0"_qs}));

    // By month both lines show with the same vendor and line number.
    open<entry::costs::KJI0040>();
    loadMonth(u"2024/05"_qs);
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(cell(0, 0), u"101"_qs);
    for (int row : {0, 1}) {
        EXPECT_EQ(cell(row, 4), u"1"_qs) << row;  // vendor 1
        EXPECT_EQ(cell(row, 7), u"1"_qs) << row;  // line 1
    }
    EXPECT_EQ(cell(0, 10), u"注文内"_qs);  // the class names stand at once by month
    EXPECT_EQ(cell(1, 10), u"予算外"_qs);
    EXPECT_EQ(cell(1, 8), QString());  // 102.5 has no full name
    // In the month grid the cost item is column 2 and the budget class column 9. Enter goes from
    // one to the other and then to the cost item of the next row, even when that row is empty.
    typeAt(1, 2, u"1"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), u"1,9"_qs);
    type(u"0"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), u"2,2"_qs);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(codes(), (QStringList{u"102.5:10:1:0"_qs, u"101:25:2:1"_qs, u"101:10:0:0"_qs}));
    // Nothing else of a line changed.
    EXPECT_EQ(query(u"SELECT group_concat(NAIYO || KINGAKU || KAZEI || ZAIMCD, ',') FROM SEIK_HYO ORDER BY rowid"_qs),
              (QList<QStringList>{{u"足場材1000.011,型枠2000.011,生コン-300.011"_qs}}));
}

TEST_F(CostAssignmentTest, LinesASlipSaveReappendedAreFoundAgainAndVanishedOnesAreTold)
{
    open<entry::costs::KJI0040>();
    loadMonth(u"2024/05"_qs);
    typeAt(0, 2, u"2"_qs);
    typeAt(1, 2, u"3"_qs);

    // Meanwhile the slip screen saves vendor 1's pay-day-25 slip again (its
    // line re-appended under a new row id) and deletes the pay-day-10 slip.
    using namespace entry::slips;
    const SlipKey kept{QDate(2024, 5, 1), 1, 25};
    LoadedSlip slip = LoadSlip(kept);
    ASSERT_EQ(slip.lines.size(), 1u);
    // Saving the same lines under the same key changes nothing a user would see, so the code typed
    // for this line must still be written.
    SaveSlip(kept, slip.lines, SlipHeader{});
    DeleteSlip(SlipKey{QDate(2024, 5, 1), 1, 10});
    // If this line takes over the deleted row id, an update by row id alone would give it the 3
    // typed for 型枠. It is expected to keep 0.
    addLine(u"2024-05-01"_qs, 2, 10, 1, 102.5, u"後から"_qs, 50);  // may reuse the deleted row id

    functionKey(7);
    // The message counts rows from one, so grid row 1 is reported as 2 行目. Only the deleted line
    // is named; the re-appended one was found and got its 2.
    EXPECT_EQ(boxTexts(), QStringList{u"1 件の明細は読み込んだ後に削除または変更されたため、更新できませんでした。\n"
                                      "2 行目（2024/05 業者№ 1 行番号 1 型枠）"_qs});
    EXPECT_EQ(query(u"SELECT NAIYO, MITUCD FROM SEIK_HYO WHERE YMD = '2024-05-01' ORDER BY NAIYO"_qs),
              (QList<QStringList>{{u"後から"_qs, u"0"_qs}, {u"足場材"_qs, u"2"_qs}}));
}

// Another computer assigns a loaded line meanwhile, either code alone: the
// line is told as a changed one and keeps that computer's codes; the other
// lines are written.
TEST_F(CostAssignmentTest, ALineAnotherComputerAssignedMeanwhileIsToldNotOverwritten)
{
    struct Case {
        const char* what;
        QString update;
        QStringList stored;  // 足場材's MITUCD and YOSANCD afterwards
    };
    // Each case changes one code and leaves the other at 0. A save that compared the cost item
    // alone would miss the second case and overwrite the 9.
    const std::vector<Case> cases{
        {"only its cost item", u"UPDATE SEIK_HYO SET MITUCD = 3 WHERE NAIYO = '足場材'"_qs, {u"3"_qs, u"0"_qs}},
        {"only its budget class", u"UPDATE SEIK_HYO SET YOSANCD = 9 WHERE NAIYO = '足場材'"_qs, {u"0"_qs, u"9"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both passes use the same lines, so the codes of the previous pass are reset before the
        // screen loads them.
        sql(u"UPDATE SEIK_HYO SET MITUCD = 0, YOSANCD = 0"_qs);
        boxes.clear();
        open<entry::costs::KJI0030>();
        loadProject(u"101"_qs);
        ASSERT_EQ(cell(0, 5), u"足場材"_qs);
        typeAt(0, 0, u"2"_qs);
        press(Qt::Key_Return);
        ASSERT_EQ(cell(1, 5), u"生コン"_qs);
        typeAt(1, 0, u"1"_qs);
        press(Qt::Key_Return);
        QApplication::processEvents();  // this program's reads let the file go
        {
            testing_support::Child other({u"exec"_qs, data.databasePath(), c.update});
            // waitForFinished returns false for a process that has already ended, so the state is
            // tested first.
            ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
            ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
        }
        functionKey(7);
        EXPECT_EQ(boxTexts(), QStringList{u"1 件の明細は読み込んだ後に削除または変更されたため、更新できませんでした。\n"
                                          "1 行目（2024/05 業者№ 1 行番号 1 足場材）"_qs});
        // The untouched line is saved although the other was refused, so one conflict does not
        // stop the whole save.
        EXPECT_EQ(query(u"SELECT NAIYO, MITUCD, YOSANCD FROM SEIK_HYO WHERE KOJICD = 101 ORDER BY NAIYO"_qs),
                  (QList<QStringList>{{u"生コン"_qs, u"1"_qs, u"0"_qs}, QStringList{u"足場材"_qs} + c.stored}));
    }
}

// A line whose text another program stored in its own code page is found
// by its bytes: it is assigned, and its text stays as stored.
TEST_F(CostAssignmentTest, ALineWhoseTextIsNoUtf8IsAssignedAndKeepsItsBytes)
{
    // The cast stores the bytes as text although they are not valid UTF-8. Converting them to a
    // QString and back would not restore them, so a search by the converted text would find
    // nothing.
    sql(u"UPDATE SEIK_HYO SET NAIYO = CAST(x'91ab8fea8dde' AS TEXT) WHERE NAIYO = '足場材'"_qs);
    open<entry::costs::KJI0030>();
    loadProject(u"101"_qs);
    ASSERT_TRUE(screen->dataLoaded());
    typeAt(0, 0, u"2"_qs);
    press(Qt::Key_Return);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // Compared as hex, because reading the column as text would hide a change in its bytes.
    EXPECT_EQ(query(u"SELECT hex(NAIYO), MITUCD FROM SEIK_HYO WHERE KOJICD = 101 AND GYOSCD = 1"_qs),
              (QList<QStringList>{{u"91AB8FEA8DDE"_qs, u"2"_qs}}));
}

TEST_F(CostAssignmentTest, ALineRenumberedAfterAnotherWasDeletedKeepsItsOwnCode)
{
    // Vendor 2's slip of the 10th in June gets two more lines of project 101.
    addLine(u"2024-06-01"_qs, 2, 10, 2, 101, u"鉄筋"_qs, 400);
    addLine(u"2024-06-01"_qs, 2, 10, 3, 101, u"型枠"_qs, 500);
    open<entry::costs::KJI0030>();
    loadProject(u"101"_qs);
    ASSERT_EQ(cell(2, 5), u"鉄筋"_qs);
    // Row 2 is 鉄筋, line number 2 of its slip. The codes typed here belong to it and must not pass
    // to the line that later takes that number.
    typeAt(2, 0, u"2"_qs);
    press(Qt::Key_Return);
    type(u"1"_qs);
    press(Qt::Key_Return);

    // Meanwhile the slip screen deletes 鉄筋: 型枠 becomes line 2.
    using namespace entry::slips;
    const SlipKey june{QDate(2024, 6, 1), 2, 10};
    LoadedSlip slip = LoadSlip(june);
    ASSERT_EQ(slip.lines.size(), 3u);
    slip.lines.erase(slip.lines.begin() + 1);
    // After the erase, index 1 holds 型枠. Rows count from zero here and line numbers from one, so
    // row 1 is stored as GYONO 2, the number 鉄筋 had when it was loaded.
    slip.lines[1].row = 1;
    SaveSlip(june, slip.lines, SlipHeader{});

    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{u"1 件の明細は読み込んだ後に削除または変更されたため、更新できませんでした。\n"
                                      "3 行目（2024/06 業者№ 2 行番号 2 鉄筋）"_qs});
    // 型枠 now matches the loaded line in month, vendor, pay day, project and line number, but not
    // in text or amount, and must stay unassigned.
    EXPECT_EQ(query(u"SELECT GYONO, NAIYO, MITUCD, YOSANCD FROM SEIK_HYO WHERE YMD = '2024-06-01' ORDER BY GYONO"_qs),
              (QList<QStringList>{{u"1"_qs, u"生コン"_qs, u"0"_qs, u"0"_qs}, {u"2"_qs, u"型枠"_qs, u"0"_qs, u"0"_qs}}));
}

// --- the cells ---

TEST_F(CostAssignmentTest, EnterInTheCostItemAndBudgetCells)
{
    struct Case {
        const char* what;
        int col;
        QString typed;
        QString message;  // empty: none
        QString nameAfter;
        QString at;
    };
    open<entry::costs::KJI0030>();
    // The order of the cases matters. The last one expects 予算外, which is the name left by the 予算 9
    // case before it: a refused budget class does not clear the name.
    const std::vector<Case> cases{
        {"a cost item on file", 0, u"2"_qs, {}, u"基礎工事"_qs, u"0,2"_qs},
        {"a cost item not on file", 0, u"7"_qs, message("MSG0060", u"見積№"_qs), QString(), u"0,0"_qs},
        {"an empty cost item: no message", 0, QString(), {}, QString(), u"0,2"_qs},
        {"0 as no cost item", 0, u"0"_qs, {}, QString(), u"0,2"_qs},
        {"予算 0", 2, u"0"_qs, {}, QString(), u"1,0"_qs},
        {"予算 1", 2, u"1"_qs, {}, u"注文内"_qs, u"1,0"_qs},
        {"予算 9", 2, u"9"_qs, {}, u"予算外"_qs, u"1,0"_qs},
        {"予算 2", 2, u"2"_qs, message("MSG0110", u"予算№"_qs), u"予算外"_qs, u"0,2"_qs},
    };
    loadProject(u"101"_qs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // An old name is planted so that an empty, zero or unknown cost item has to clear it. The
        // budget name in column 9 is not reset between cases.
        grid()->setCellText(0, 1, u"前の名"_qs);
        grid()->setCellText(0, c.col, QString());
        grid()->selectCell(0, c.col);
        type(c.typed);
        press(Qt::Key_Return);
        EXPECT_EQ(boxTexts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(cell(0, c.col == 0 ? 1 : 9), c.nameAfter);
        EXPECT_EQ(at(), c.at);
    }
}

TEST_F(CostAssignmentTest, ThePreSaveCheckStopsACodeLeftWithoutEnterAndWritesNothing)
{
    struct Case {
        const char* what;
        int row, col;
        QString typed;
        QString message;
    };
    // The save check words its message with 見積科目№, while the Enter rule says 見積№, so the text also
    // proves which of the two spoke. The row 5 case shows that empty rows are checked too.
    const std::vector<Case> cases{
        {"a cost item not on file", 1, 0, u"8"_qs, message("MSG0060", u"見積科目№"_qs)},
        {"a budget class of 2", 1, 2, u"2"_qs, message("MSG0110", u"予算№"_qs)},
        {"in an empty row below the lines", 5, 0, u"8"_qs, message("MSG0060", u"見積科目№"_qs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        open<entry::costs::KJI0030>();
        loadProject(u"101"_qs);
        const int row = c.row;
        // This code is valid and must still not be stored: one bad cell stops the save for all
        // rows.
        typeAt(0, 0, u"1"_qs);
        typeAt(row, c.col, c.typed);
        press(Qt::Key_Tab);  // left without its Enter rule
        functionKey(7);
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        // The cursor returns to the refused cell, although Tab had moved it on.
        EXPECT_EQ(at(), QStringLiteral("%1,%2").arg(row).arg(c.col));
        EXPECT_TRUE(screen->dataLoaded());
        EXPECT_FALSE(screen->saveSucceeded());
        EXPECT_EQ(codes(), (QStringList{u"102.5:10:0:0"_qs, u"101:25:0:0"_qs, u"101:10:0:0"_qs}));
    }
}

TEST_F(CostAssignmentTest, CopyTakesTheCodesAboveAndNeverALinesIdentity)
{
    open<entry::costs::KJI0040>();
    loadMonth(u"2024/05"_qs);
    typeAt(0, 2, u"3"_qs);
    press(Qt::Key_Return);
    // Typed into the budget class of row 0, where Enter on the cost item has put the cursor.
    enter(u"1"_qs);
    for (int col : {0, 4, 6, 7, 8, 11, 12}) {  // who the row is, and what it shows only
        const QString before = cell(1, col);
        grid()->selectCell(1, col);
        functionKey(5);
        EXPECT_EQ(cell(1, col), before) << col;
    }
    // Copying a code also fills in its name, as typing it with Enter would.
    grid()->selectCell(1, 2);
    functionKey(5);
    EXPECT_EQ(cell(1, 2), u"3"_qs);
    EXPECT_EQ(cell(1, 3), u"躯体工事"_qs);
    grid()->selectCell(1, 9);
    functionKey(5);
    EXPECT_EQ(cell(1, 9), u"1"_qs);
    EXPECT_EQ(cell(1, 10), u"注文内"_qs);
    functionKey(7);
    // The second line has the codes copied from above but still its own project 102.5 and pay day
    // 10.
    EXPECT_EQ(codes(), (QStringList{u"102.5:10:3:1"_qs, u"101:25:3:1"_qs, u"101:10:0:0"_qs}));
}

// --- the key boxes, the totals and 中止 ---

TEST_F(CostAssignmentTest, TheProjectBoxAndTheTotalsRow)
{
    struct Case {
        const char* what;
        QString code;
        QString message;
    };
    // This project exists but has no invoice lines, so it passes the code check and fails only
    // when the lines are read.
    sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINM, KOJINAME) VALUES (300, '空', '明細なし')"_qs);
    const std::vector<Case> cases{
        {"no code", u"0"_qs, message("MSG0010", u"工事№"_qs)},
        {"not on file", u"999"_qs, message("MSG0060", u"工事№"_qs)},
        {"no line", u"300"_qs, message("MSG0070")},
    };
    open<entry::costs::KJI0030>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        loadProject(c.code);
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        EXPECT_FALSE(screen->dataLoaded());
        EXPECT_EQ(QApplication::focusWidget(), cnbKojiCD(screen));
        EXPECT_FALSE(screen->cmdF(7)->isEnabled());
    }
    // The last refused case was a known project, so its name is shown although nothing was loaded.
    EXPECT_EQ(cfrKojiNM(screen)->caption(), u"明細なし"_qs);

    boxes.clear();
    loadProject(u"101"_qs);
    EXPECT_EQ(cfrKojiNM(screen)->caption(), u"本町邸新築工事"_qs);
    // The total is 1000 + (-300) = 700, so negative lines reduce it.
    EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, 6), u"700"_qs);
    EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, 5), u"        【 計 】 "_qs);
    EXPECT_EQ(cell(1, 7), u"2024/06"_qs);
    EXPECT_EQ(cell(0, 9), QString());  // the class name waits for Enter by project
    for (int n : {5, 7, 9, 10})
        EXPECT_TRUE(screen->cmdF(n)->isEnabled()) << n;
    for (int n : {2, 3, 4, 6})
        EXPECT_FALSE(screen->cmdF(n)->isEnabled()) << n;
    typeAt(0, 0, u"1"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, 6), u"700"_qs);

    // 102.5 has no full name: the display keeps its text.
    functionKey(10);
    EXPECT_EQ(cfrKojiNM(screen)->caption(), QString());
    EXPECT_EQ(cnbKojiCD(screen)->value(), 0);
    EXPECT_EQ(cell(0, 0), QString());
    // A text is planted to show that a project whose full name is null leaves the caption alone
    // instead of blanking it.
    cfrKojiNM(screen)->setCaption(u"前の名"_qs);
    loadProject(u"102.5"_qs);
    EXPECT_EQ(cfrKojiNM(screen)->caption(), u"前の名"_qs);
    // The 1 typed for project 101 was dropped by F10 and never reached the table.
    EXPECT_EQ(codes(), (QStringList{u"102.5:10:0:0"_qs, u"101:25:0:0"_qs, u"101:10:0:0"_qs}));

    const QImage shot = screen->grab().toImage();
    shot.save(testing_support::testFile(u"kji0030.png"_qs));
}

TEST_F(CostAssignmentTest, CancelByMonthKeepsTheMonthAndEnterReloadsTheStoredCodes)
{
    // Set before the screen opens, because the month box takes its first value from it: 31
    // December gives 1 December.
    const shell::FixedToday today(QDate(2024, 12, 31));
    open<entry::costs::KJI0040>();
    EXPECT_EQ(cdtYM(screen)->value(), QDate(2024, 12, 1));
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());  // no month search
    loadMonth(u"2024/05"_qs);
    EXPECT_EQ(at(), u"0,2"_qs);
    typeAt(0, 2, u"2"_qs);
    functionKey(10);
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());  // no month search, whichever cell the grid had
    EXPECT_EQ(screen->searchKind(), 0);
    EXPECT_EQ(cdtYM(screen)->text(), u"2024/05"_qs);
    EXPECT_EQ(cell(0, 2), QString());
    // No box is focused first, so this reload depends on F10 having put the focus back on the
    // month box.
    enter();
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_EQ(cell(0, 2), u"0"_qs);  // the edit was dropped

    typeAt(0, 2, u"2"_qs);
    functionKey(7);
    EXPECT_EQ(cdtYM(screen)->text(), u"2024/05"_qs);
    enter();
    EXPECT_EQ(cell(0, 2), u"2"_qs);
    EXPECT_EQ(cell(0, 3), u"基礎工事"_qs);
    EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, 12), QString());  // nothing summed by month

    boxes.clear();
    loadMonth(u"2023/01"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
    EXPECT_FALSE(grid()->isEnabled());

    const QImage shot = screen->grab().toImage();
    shot.save(testing_support::testFile(u"kji0040.png"_qs));
}

TEST_F(CostAssignmentTest, ProjectsWithMoreLinesThanRowsGetOneRowEach)
{
    // The recursion yields 2 to 302, which is 301 lines of amount 1. With the two lines already
    // there that makes 303, more than the usual 300 rows, and a total of 1000 - 300 + 301 = 1001.
    sql(u"WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 302)"
        " INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, KINGAKU, MITUCD, YOSANCD)"
        " SELECT '2024-07-01', 2, 10, i, 101, '行' || i, 1, 0, 0 FROM n"_qs);
    open<entry::costs::KJI0030>();
    loadProject(u"101"_qs);
    EXPECT_EQ(grid()->items(), 303);
    EXPECT_EQ(grid()->cellText(widgets::Grid::TotalsRow, 6), u"1001"_qs);
}

TEST_F(CostAssignmentTest, F9OffersTheListOfWhereTheCursorIs)
{
    // The open picker's title, after its first row was decided.
    const auto decide = [] {
        shell::SRC0000* picker = shell::SRC0000::openPicker();
        // Without an open picker the result is an empty title, so the caller's comparison fails
        // instead of the lambda using a null pointer.
        if (!picker)
            return QString();
        // The title is read before the choice is made, so nothing is asked of the picker
        // afterwards.
        const QString title = picker->windowTitle();
        picker->decide();
        QCoreApplication::processEvents();
        return title;
    };
    open<entry::costs::KJI0030>();
    functionKey(9);
    EXPECT_EQ(decide(), u"工事検索"_qs);
    EXPECT_EQ(cnbKojiCD(screen)->value(), 102.5);  // the newest code first
    EXPECT_EQ(cfrKojiNM(screen)->caption(), u"中央ビル"_qs);
    // The picker only fills in the code and name; Enter is still needed to load the lines.
    enter();
    ASSERT_TRUE(screen->dataLoaded());
    EXPECT_EQ(cfrKojiNM(screen)->caption(), u"中央ビル"_qs);  // no full name to replace it

    grid()->selectCell(0, 0);
    functionKey(9);
    EXPECT_EQ(decide(), u"見積科目検索"_qs);
    EXPECT_EQ(cell(0, 0), u"1"_qs);
    EXPECT_EQ(cell(0, 1), u"仮設工事"_qs);
    grid()->selectCell(0, 2);
    functionKey(9);
    EXPECT_EQ(decide(), u"予算検索"_qs);
    EXPECT_EQ(cell(0, 2), u"1"_qs);
    EXPECT_EQ(cell(0, 9), u"注文内"_qs);
    // Column 5 has no list to offer, so moving there disables F9.
    grid()->selectCell(0, 5);
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());
}

TEST_F(CostAssignmentTest, BothMenuItemsOpenTheirScreen)
{
    for (const char* code : {"KJI0030", "KJI0040"}) {
        // The caller owns the created screen, and the unique_ptr frees it at the end of each pass.
        std::unique_ptr<QWidget> w(shell::createScreen(QString::fromLatin1(code)));
        ASSERT_TRUE(w) << code;
        EXPECT_EQ(w->windowTitle(),
                  QString::fromLatin1(code) == u"KJI0030"_qs ? u"工事別種目予算入力"_qs : u"月別種目予算入力"_qs);
    }
    shell::Koji_Main main;
    EXPECT_TRUE(testing_support::opensScreen(main, "mnuMInput_Item(0)", "KJI0030"));
    EXPECT_TRUE(testing_support::opensScreen(main, "mnuMInput_Item(1)", "KJI0040"));
}

}  // namespace
