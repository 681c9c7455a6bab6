// The entry grid frame as a user meets it, on a small slip screen of its
// own: a month and a code in the header, five columns of lines stored into a
// table of the test.
#include "masters/gridmaster_test_support.h"

#include "entry/frame/entry_frame.h"
#include "shell/forms.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"
#include "shell/progress.h"
#include "shell/stored_sets.h"
#include "support/child.h"

#include <gtest/gtest-spi.h>

#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace masters_test;

namespace {

// --- the screen of the test ---

struct TestLine {
    // The five values stay text, as the grid shows them. storeTestLines turns code, amount and tax
    // into numbers, and text that is no number becomes 0 there.
    QString code, name, text, amount, tax;
};

// Reads one slip in GYONO order, so an index in the result is also the grid row load() puts the
// line on. No matching rows gives an empty list.
QList<TestLine> loadTestLines(const QDate& month, int cd)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, u"SELECT * FROM TEST_LINES WHERE YMD = ? AND CD = ? ORDER BY GYONO"_qs,
                         db::ReadOnly, {month, cd});
    QList<TestLine> lines;
    for (; !rs.Eof(); rs.MoveNext())
        lines.append({db::NzText(rs["CODE"]), db::NzText(rs["NAME"]), db::NzText(rs["NAIYO"]),
                      db::NzText(rs["KINGAKU"]), db::NzText(rs["TAX"])});
    return lines;
}

// Counts the entries into storeTestLines, so a test can tell one save from two or none. It is a
// global that outlives each test, which is why SetUp sets it back to 0.
int g_stores = 0;

void storeTestLines(const QDate& month, int cd, const QList<TestLine>& lines)
{
    // Counted before any statement runs, so a store that fails further down counts too.
    ++g_stores;
    shell::ScopedTransaction tx;
    // The slip is replaced whole: its old rows go and the given lines are numbered again from 1.
    // Rows dropped or inserted in the grid therefore leave no gap or clash in GYONO, and an empty
    // list leaves the slip without rows.
    shell::ExecuteSql(u"DELETE FROM TEST_LINES WHERE YMD = ? AND CD = ?"_qs, {month, cd});
    int n = 0;
    for (const TestLine& l : lines)
        shell::ExecuteSql(u"INSERT INTO TEST_LINES (YMD, CD, GYONO, CODE, NAME, NAIYO, KINGAKU, TAX) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_qs,
                          {month, cd, ++n, l.code.toInt(), l.name, l.text, l.amount.toDouble(), l.tax.toDouble()});
    // Called from storeLines, this commit is not the end of the matter: refusedRow and
    // failsAfterWrites fail the save after it, and the tests then expect the old rows back. The
    // rollback has to come from around this call.
    tx.Commit();
}

// The columns differ where the tests need it. Zero fills the amount with "0" on an inserted and on
// an appended row, ZeroOnAppend fills the tax on an appended row only, and Total gives both a sum
// in the totals row. The faultColumns entry leads the store's field NAIYO to column 2, the one
// field name a fault can use here.
const entry::EntryLayout& testLayout()
{
    using namespace entry::Trait;
    using widgets::ImeMode::Hiragana;
    using widgets::ImeMode::Off;
    static const entry::EntryLayout layout{
        .caption = u"明細入力"_qs,
        .columns = {
            {u"ｺｰﾄﾞ"_qs, 50, 0, {}, Off, 2, 0, 1},
            {u"名称"_qs, 120, 0, {}, Off, 0, Label},
            {u"内容"_qs, 150, 30, {}, Hiragana},
            {u"金額"_qs, 80, 0, u"#,##0"_qs, Off, 0, Zero | Total},
            {u"消費税"_qs, 60, 0, u"#,##0"_qs, Off, 0, ZeroOnAppend | Total},
        },
        .totalsLabelCol = 1,
        .totalsLabel = u"【 計 】"_qs,
        .faultColumns = {{u"NAIYO"_qs, 2}},
    };
    return layout;
}

// A small slip screen on the frame. Enter in the code box runs load(), which fills the grid and
// starts the editing; a save goes through checkLines and storeLines, and storedSet joins in when
// comparesRows is set. The public switches are off by default, and a test sets them to make one
// chosen step of the save refuse or fail.
class TestSlip : public entry::EntryFrame {
public:
    TestSlip() : EntryFrame(testLayout())
    {
        cdtYMD = new widgets::ImDate(this);
        cdtYMD->setObjectName(u"cdtYMD"_qs);
        cdtYMD->setFormat(u"yyyy/mm"_qs);
        cdtYMD->setGeometry(10, 10, 120, 22);
        cnbCD = new widgets::ImNumber(this);
        cnbCD->setObjectName(u"cnbCD"_qs);
        cnbCD->setFormat(u"###0"_qs);
        cnbCD->setGeometry(140, 10, 80, 22);
        // The second list gives the code box a list of its own: with the cursor there F9 is
        // enabled and searchKind() is 1, while the month box offers none.
        setHeader({cdtYMD, cnbCD}, {{.box = cnbCD}});
        setInputOrder({cdtYMD, cnbCD});
        // Enter in the code box is what loads a slip. When load() returns false, beginEditing has
        // not been reached and the screen is still in header entry.
        setEnterCheck(cnbCD, [this] { return load(); });
        cdtYMD->setFocus();
    }

    widgets::ImDate* cdtYMD;
    widgets::ImNumber* cnbCD;
    // Makes checkLines refuse a line that has an amount but no code.
    bool refuseLines = false;
    // Points at a string literal of the test and is not owned; null turns it off. It is looked at
    // before refuseLines, so it wins when both are set.
    const char* faultField = nullptr;  // the store's check names this field of the first line
    // A grid row counted from 0, so 0 already refuses the first line; any negative value means no
    // refusal.
    int refusedRow = -1;               // the store refuses this line once it has written the lines
    bool failsAfterWrites = false;     // the store's last statement fails once it has written the lines
    bool comparesRows = false;         // the save compares the slip's stored rows with those loaded
    bool takesOthers = false;          // and offers to take another computer's changes
    // How often takeOthersChanges ran, for tests that must know which way out of the conflict was
    // taken.
    int taken = 0;

protected:
    bool load()
    {
        // A code of 0 counts as not entered, and it is also what resetHeader leaves in the box.
        // Enter on a freshly reset header thus loads nothing.
        if (!shell::RequireInput(cnbCD->value() != 0, u"コード"_qs))
            return false;
        const QList<TestLine> lines = loadTestLines(cdtYMD->value(), static_cast<int>(cnbCD->value()));
        // The rows must exist before the cells are filled. A short slip keeps the 300 rows the
        // grid opens with, so this matters for slips longer than that.
        growTo(static_cast<int>(lines.size()));
        for (int r = 0; r < lines.size(); ++r) {
            const TestLine& l = lines[r];
            const QStringList cells{l.code, l.name, l.text, l.amount, l.tax};
            for (int c = 0; c < cells.size(); ++c)
                grid()->setCellText(r, c, cells[c]);
        }
        // The print of the stored rows as they are at the load. storedSet() reads them again at
        // the save, and a difference between the two means another computer has changed the slip.
        // comparesRows must therefore be set before the slip is loaded.
        if (comparesRows)
            setLoadedPrint(slipPrint());
        // The number of loaded lines places the cursor on the first free row: three lines fill
        // rows 0 to 2 and the cursor lands on 3,0.
        beginEditing(static_cast<int>(lines.size()));
        return true;
    }

    shell::RowsPrint slipPrint() const
    {
        // Reads the rows stored now, not the grid. The key comes from the header boxes, so they
        // must hold the same month and code at the load and at the save for the two prints to be
        // about the same slip.
        db::Database database = shell::OpenDatabase();
        shell::RowsPrint print;
        print.addRows(database, u"SELECT * FROM TEST_LINES WHERE YMD = ? AND CD = ?"_qs,
                      {cdtYMD->value(), static_cast<int>(cnbCD->value())});
        return print;
    }

    std::optional<shell::StoredSet> storedSet() override
    {
        // No stored set means no comparison, so tests that are not about a second computer save
        // without one.
        if (!comparesRows)
            return std::nullopt;
        return shell::StoredSet{slipPrint(), u"2024/05 の明細"_qs};
    }
    bool takesOthersChanges() const override { return takesOthers; }
    shell::OthersChanges othersChanges() override
    {
        // A fixed answer, not a comparison: one item that exists on both sides and was changed. It
        // is enough for the tests, which look at the choice made and not at the list of changes.
        return {u"2024/05 の明細"_qs, shell::Meeting::Changed, {{.name = u"明細"_qs, .here = true, .there = true}}};
    }
    // Only the print is renewed. The edits stay in the grid, and the next comparison starts from
    // the rows stored now, so the change already met does not count as a conflict again.
    void overwriteOthersChanges() override { setLoadedPrint(slipPrint()); }
    void takeOthersChanges() override
    {
        // Counts the choice and renews the print; the grid is not loaded again here, so a test can
        // check that the choice was made but not what it brings into the cells.
        ++taken;
        setLoadedPrint(slipPrint());
    }

    std::optional<entry::CellFault> checkLines() override
    {
        // FieldFault looks up the column through the layout's faultColumns, so NAIYO on row 0
        // becomes the cell 0,2. A name without an entry there makes the running test fail.
        if (faultField)
            return entry::FieldFault(0, faultField, "MSG0010", u"内容"_qs);
        // Stops at the first line at fault, so one save shows one message. An amount counts as
        // soon as the cell has text, even "0"; blank rows have none and pass.
        for (int r = 0; r < grid()->items(); ++r)
            if (refuseLines && !grid()->cellText(r, 3).isEmpty() && grid()->cellText(r, 0).isEmpty())
                return entry::CellFault{.row = r, .col = 0, .messageId = u"MSG0010"_qs, .param = u"ｺｰﾄﾞ"_qs};
        return std::nullopt;
    }

    void storeLines() override
    {
        QList<TestLine> lines;
        for (int r = 0; r < grid()->items(); ++r) {
            const auto cell = [&](int c) { return grid()->cellText(r, c); };
            // A row is kept for its code or for an amount other than 0. An inserted row that holds
            // nothing but its "0" is skipped, and so is a row with only a name or a text. A line
            // with an amount of 40 and no code is kept and gets CODE 0.
            if (!cell(0).isEmpty() || cell(3).toDouble() != 0)
                lines.append({cell(0), cell(1), cell(2), cell(3), cell(4)});
        }
        // The writing comes before both failures below on purpose: they have to show that a save
        // which has already written its lines leaves nothing behind.
        storeTestLines(cdtYMD->value(), static_cast<int>(cnbCD->value()), lines);
        if (refusedRow >= 0)
            throw entry::LineRefused(refusedRow, u"NAIYO"_qs, u"この内容は保存できません。"_qs);
        // The table does not exist, so the statement fails in the database itself, unlike the
        // refusal above, which names a row and a field.
        if (failsAfterWrites)
            shell::ExecuteSql(u"INSERT INTO NO_SUCH_TABLE VALUES (1)"_qs);
    }

    void resetHeader() override
    {
        // Only the code is cleared; the month stays for the next slip. The cursor goes to the
        // month box, where the entry begins.
        cnbCD->setValue(0);
        cdtYMD->setFocus();
    }
};

// The tests' common ground: a table TEST_LINES, one TestSlip at a time, and helpers that type as a
// user does. The expected values in the tests rest on the rows seed() writes, code n with an
// amount of n times 100.
class EntryFrameTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        SetUpTable();
        g_stores = 0;
    }
    // Kept apart from SetUp because a test that drops the table has to make it again between its
    // cases.
    void SetUpTable()
    {
        sql(u"CREATE TABLE IF NOT EXISTS TEST_LINES (YMD TEXT, CD INTEGER, GYONO INTEGER, CODE INTEGER, "
            "NAME TEXT, NAIYO TEXT, KINGAKU REAL, TAX REAL)"_qs);
    }

    void open()
    {
        screen = std::make_unique<TestSlip>();
        // A failing ASSERT leaves only this helper, not the test that called it; the same holds
        // for those in loadSlip.
        ASSERT_TRUE(showActive(screen.get()));
    }

    // Month and code typed, Enter: the slip's lines in the grid.
    void loadSlip(int cd = 7)
    {
        // The first Enter takes the month and moves on to the code box, the second one runs
        // load(). The month 2024/05 stands for the date 2024-05-01, which is the YMD seed()
        // writes.
        screen->cdtYMD->setFocus();
        screen->cdtYMD->setText(u"2024/05"_qs);
        enter();
        ASSERT_EQ(QApplication::focusWidget(), screen->cnbCD);
        enter(QString::number(cd));
        ASSERT_TRUE(screen->dataLoaded());
    }

    // Row n gets GYONO n, code n, the name 品n and the amount n times 100, with no tax: seed(3)
    // makes 100, 200 and 300, a total of 600. The table has no key and is not cleared here, so
    // seeding twice gives double lines.
    void seed(int rows)
    {
        for (int r = 0; r < rows; ++r)
            sql(u"INSERT INTO TEST_LINES VALUES ('2024-05-01', 7, ?, ?, ?, '', ?, 0)"_qs,
                {r + 1, r + 1, QStringLiteral("品%1").arg(r + 1), (r + 1) * 100});
    }

    widgets::Grid* grid() const { return screen->grid(); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    QString total(int col) const { return grid()->cellText(widgets::Grid::TotalsRow, col); }
    // Each stored line as "code:amount", such as "9:50", in GYONO order. There is no filter on the
    // slip, so a line stored under a wrong month or code would show up as well.
    QStringList codes() const
    {
        QStringList out;
        for (const QStringList& row : query(u"SELECT CODE, KINGAKU FROM TEST_LINES ORDER BY GYONO"_qs))
            out << row.join(u':');
        return out;
    }
    // Types into a cell, as the user does with the cursor on it.
    void typeAt(int row, int col, const QString& text)
    {
        grid()->selectCell(row, col);
        type(text);
    }
    // Compares each row's colour with the one for its present index. Inserting or deleting a row
    // moves those below it to the other stripe, so colours that simply travelled with their rows
    // would be caught.
    bool stripesAlternate() const
    {
        for (int r = 0; r < grid()->items(); ++r)
            if (grid()->rowBackColor(r) != widgets::stripeColor(r))
                return false;
        return true;
    }

    // Tests with several cases reset this at the end of each one, so that the old screen is gone
    // before open() builds the next.
    std::unique_ptr<TestSlip> screen;
};

// --- the header, the state and the function keys ---

TEST_F(EntryFrameTest, HeaderEntryOffersOnlyCloseAndTheCodeBoxsList)
{
    open();
    EXPECT_EQ(grid()->items(), 300);
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_TRUE(screen->saveSucceeded());
    // The colour of the odd rows; the row appended at index 301 is expected to have it too.
    EXPECT_EQ(grid()->rowBackColor(1), 0xBBFFBB);
    EXPECT_EQ(total(3), u"0"_qs);
    EXPECT_EQ(total(1), u"【 計 】"_qs);
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());
    screen->cdtYMD->setText(u"2024/05"_qs);
    enter();  // the month box on to the code box, which offers its list
    EXPECT_TRUE(screen->cmdF(9)->isEnabled());
    EXPECT_EQ(screen->searchKind(), 1);
    for (int n : {2, 3, 4, 5, 6, 7, 10})
        EXPECT_FALSE(screen->cmdF(n)->isEnabled()) << n;

    // The rows are written only now, which is early enough: the table is first read on the Enter
    // in the code box.
    seed(3);
    enter(u"7"_qs);
    EXPECT_TRUE(screen->dataLoaded());
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_EQ(at(), u"3,0"_qs);
    EXPECT_EQ(total(3), u"600"_qs);
    for (int n : {2, 3, 4, 5, 7, 10})
        EXPECT_TRUE(screen->cmdF(n)->isEnabled()) << n;
    EXPECT_FALSE(screen->cmdF(6)->isEnabled());  // no slip delete on this screen

    // The cell's column decides the input method, F9 and its list.
    EXPECT_TRUE(screen->cmdF(9)->isEnabled());
    EXPECT_EQ(screen->searchKind(), 2);
    grid()->selectCell(3, 2);
    EXPECT_EQ(grid()->colIMEMode(2), widgets::ImeMode::Hiragana);
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());
    EXPECT_EQ(screen->searchKind(), 0);
    EXPECT_EQ(screen->currentRow(), 3);
    EXPECT_EQ(screen->currentCol(), 2);
    grid()->selectCell(3, 3);
    EXPECT_EQ(grid()->colIMEMode(2), widgets::ImeMode::Off);  // set off when the cell is left
}

TEST_F(EntryFrameTest, CloseAndItsSaveFirst)
{
    // One way of closing and what it must leave: whether the window went, and the lines stored
    // afterwards. close does the closing itself and returns whether the window is gone.
    struct Case {
        const char* what;
        bool load;
        bool refuse;
        std::function<bool(QWidget*)> close;  // true: the window closed
        bool closed;
        QStringList stored;
    };
    const auto f1 = [](QWidget* w) {
        functionKey(1);
        return !w->isVisible();
    };
    const std::vector<Case> cases{
        {"F1 with nothing loaded closes", false, false, f1, true, {}},
        {"Shift+F1 as F1",
         false,
         false,
         [](QWidget* w) {
             press(Qt::Key_F1, Qt::ShiftModifier);
             return !w->isVisible();
         },
         true,
         {}},
        {"F1 saves a loaded slip, then closes", true, false, f1, true, {"9:50"}},
        {"F1 with a failing line check stays", true, true, f1, false, {}},
        {"the close box saves first", true, false, closeBox, true, {"9:50"}},
        {"the close box with a failing line check stays", true, true, closeBox, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so what the case before has saved must go first.
        sql(u"DELETE FROM TEST_LINES"_qs);
        boxes.clear();
        open();
        screen->refuseLines = c.refuse;
        if (c.load) {
            loadSlip();
            // The amount alone is just the line refuseLines objects to. The cases meant to save
            // add the code 9, which gives the stored line "9:50".
            typeAt(0, 3, u"50"_qs);
            if (!c.refuse)
                typeAt(0, 0, u"9"_qs);
        }
        EXPECT_EQ(c.close(screen.get()), c.closed);
        EXPECT_EQ(codes(), c.stored);
        // The screen can still be asked after it has closed, because the test owns it. With
        // nothing loaded no save has run and the answer is true as well.
        EXPECT_EQ(screen->saveSucceeded(), !c.refuse);
        if (c.refuse) {
            EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"ｺｰﾄﾞ"_qs)});
            EXPECT_TRUE(screen->dataLoaded());  // as the save left it
            EXPECT_EQ(grid()->cellText(0, 3), u"50"_qs);
        } else {
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        }
        screen.reset();
    }
    // The fixture's data folder has no animation: the saves never needed it.
    EXPECT_FALSE(QFile::exists(data.file(shell::progressUse(shell::Progress::Updating).clip)));
}

TEST_F(EntryFrameTest, AFaultNamedByItsFieldIsShownAtItsColumnAndAFieldWithoutOneFailsTheTest)
{
    seed(1);
    open();
    loadSlip();
    typeAt(0, 3, u"50"_qs);
    // The fault is on column 2 while the cursor is on column 3, so the expected 0,2 can only come
    // from the jump to the named field.
    screen->faultField = "NAIYO";
    functionKey(1);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"内容"_qs)});
    EXPECT_EQ(at(), u"0,2"_qs);
    // A field the layout has no column for is a fault of the program: it
    // fails the test that meets it rather than putting the cursor anywhere.
    screen->faultField = "BIKO";
    grid()->selectCell(0, 3);
    // The macro catches the failure raised inside the call and passes only if there is one with
    // this text. Without it the expected failure would count against this test.
    EXPECT_NONFATAL_FAILURE(functionKey(1), "the store names BIKO, which has no column");
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(EntryFrameTest, FunctionKeysAreTheWindowsWhetherOrNotTheirButtonIsEnabled)
{
    open();
    int boxKeys = 0;
    // The box must not see a function key, even one whose button is disabled. F1 is left out of
    // the loop because it would close the window.
    QObject::connect(screen->cdtYMD, &widgets::ImBox::keyDown, screen.get(), [&](widgets::KeyArgs*) { ++boxKeys; });
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        functionKey(n);  // every button but 終了 is disabled in header entry
    EXPECT_EQ(boxKeys, 0);
    EXPECT_EQ(grid()->items(), 300);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(screen->isVisible());
    // Shows that the counter works, so the 0 above means the keys were kept back and not that
    // nothing was connected.
    press(Qt::Key_A);
    EXPECT_EQ(boxKeys, 1);  // other keys go on

    seed(1);
    loadSlip();
    int gridKeys = 0;
    QObject::connect(grid(), &widgets::Grid::keyDown, screen.get(), [&](widgets::KeyArgs*) { ++gridKeys; });
    // With a slip loaded only keys without a command here are pressed; F2, for one, would insert a
    // row and change the row count checked below.
    for (int n : {6, 8, 11, 12})
        functionKey(n);
    EXPECT_EQ(gridKeys, 0);
    EXPECT_EQ(grid()->items(), 300);
}

// --- the row commands and the totals ---

TEST_F(EntryFrameTest, InsertOnRowFiveMovesItDownAndKeepsTheStripes)
{
    seed(7);
    open();
    loadSlip();
    // Row 5 holds code 6. The new row takes its place, so codes 6 and 7 are expected on rows 6 and
    // 7 and the grid grows from 300 to 301.
    grid()->selectCell(5, 2);
    functionKey(2);
    EXPECT_EQ(at(), u"5,0"_qs);
    EXPECT_EQ(grid()->items(), 301);
    EXPECT_EQ(grid()->cellText(5, 0), QString());
    EXPECT_EQ(grid()->cellText(5, 3), u"0"_qs);
    EXPECT_EQ(grid()->cellText(5, 4), QString());  // the tax column is zeroed by 行追加 only
    EXPECT_EQ(grid()->cellText(6, 0), u"6"_qs);
    EXPECT_EQ(grid()->cellText(7, 0), u"7"_qs);
    EXPECT_TRUE(stripesAlternate());

    functionKey(4);  // 行追加: after the last row, its own stripe
    EXPECT_EQ(grid()->items(), 302);
    EXPECT_EQ(at(), u"301,0"_qs);
    EXPECT_EQ(grid()->cellText(301, 3), u"0"_qs);
    EXPECT_EQ(grid()->cellText(301, 4), u"0"_qs);
    EXPECT_EQ(grid()->rowBackColor(301), 0xBBFFBB);
}

TEST_F(EntryFrameTest, DeleteAsksForEveryRowAndRecountsTheTotals)
{
    // Each case cuts the grid to a given length, deletes one row and names the cursor, first code
    // and total expected. With the amounts 100, 200 and 300, losing the last row leaves 300 and
    // losing the middle one leaves 400.
    struct Case {
        const char* what;
        int rows;  // grid rows left before the delete
        int row;   // the row deleted
        int answer;
        int itemsAfter;
        QString at;
        QString firstCode;
        QString total;
    };
    const std::vector<Case> cases{
        {"the only row, Yes: one blank row", 1, 0, shell::AnswerYes, 1, u"0,0"_qs, QString(), u"0"_qs},
        {"the only row, No", 1, 0, shell::AnswerNo, 1, u"0,0"_qs, u"1"_qs, u"100"_qs},
        {"the last row, Yes: the new last row", 3, 2, shell::AnswerYes, 2, u"1,0"_qs, u"1"_qs, u"300"_qs},
        {"the last row, No: column 0 of it", 3, 2, shell::AnswerNo, 3, u"2,0"_qs, u"1"_qs, u"600"_qs},
        {"a middle row with amounts, Yes", 300, 1, shell::AnswerYes, 299, u"1,0"_qs, u"1"_qs, u"400"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql(u"DELETE FROM TEST_LINES"_qs);
        seed(3);
        boxes.clear();
        open();
        loadSlip();
        grid()->removeItems(c.rows, grid()->items() - c.rows);
        // Text no sum can give, so a right total afterwards proves a recount. The cases answered
        // No expect one as well.
        grid()->setCellText(widgets::Grid::TotalsRow, 3, u"stale"_qs);
        grid()->selectCell(c.row, 3);
        // The answer must be waiting before the key is pressed, because the question is asked and
        // answered within that call.
        boxes.queueAnswer(c.answer);
        functionKey(3);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0080", QString::number(c.row + 1))});
        EXPECT_EQ(grid()->items(), c.itemsAfter);
        EXPECT_EQ(at(), c.at);
        EXPECT_EQ(grid()->cellText(0, 0), c.firstCode);
        EXPECT_EQ(total(3), c.total);
        EXPECT_TRUE(stripesAlternate());
        screen.reset();
    }
}

TEST_F(EntryFrameTest, CopyTakesTheCellAboveAndItsName)
{
    seed(2);
    open();
    loadSlip();
    grid()->selectCell(0, 0);
    functionKey(5);
    EXPECT_EQ(grid()->cellText(0, 0), u"1"_qs);  // row 0 has nothing above it
    EXPECT_EQ(at(), u"0,0"_qs);

    // Row 2 is the first blank one, below code 2. Copying the code brings its name 品2 into column
    // 1 as well, though only the code cell was selected.
    grid()->selectCell(2, 0);
    functionKey(5);
    EXPECT_EQ(grid()->cellText(2, 0), u"2"_qs);
    EXPECT_EQ(grid()->cellText(2, 1), u"品2"_qs);
    EXPECT_EQ(at(), u"2,0"_qs);
    grid()->selectCell(2, 3);
    functionKey(5);
    EXPECT_EQ(grid()->cellText(2, 3), u"200"_qs);
    // The copied 200 would make 500; the total stays at the 300 of the two loaded lines.
    EXPECT_EQ(total(3), u"300"_qs);  // 複写 leaves the totals alone
}

// --- leaving the slip: the header, 中止, the main window's exit ---

TEST_F(EntryFrameTest, AClickBackIntoTheHeaderAfterAnEditSavesFirst)
{
    seed(1);
    open();
    loadSlip();
    typeAt(1, 0, u"5"_qs);
    typeAt(1, 3, u"70"_qs);
    QTest::mouseClick(screen->cdtYMD, Qt::LeftButton);
    EXPECT_EQ(codes(), (QStringList{"1:100", "5:70"}));
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(screen->focusWidget(), screen->cdtYMD);
    EXPECT_EQ(screen->cnbCD->value(), 7);  // the header keeps its values
    EXPECT_EQ(screen->cdtYMD->text(), u"2024/05"_qs);
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(grid()->cellText(0, 0), QString());
    EXPECT_EQ(g_stores, 1);

    // Without an edit since the load the click only leaves the slip.
    QTest::mouseClick(screen->cnbCD, Qt::LeftButton);
    enter();
    ASSERT_TRUE(screen->dataLoaded());
    QTest::mouseClick(screen->cdtYMD, Qt::LeftButton);
    EXPECT_EQ(g_stores, 1);
    EXPECT_FALSE(screen->dataLoaded());
}

TEST_F(EntryFrameTest, ARefusedSaveFromTheHeaderKeepsTheSlipAndTheCursor)
{
    // Two refusals that must leave the cursor in different places: the line check moves it to the
    // faulty cell, a failing store leaves it alone.
    struct Case {
        const char* what;
        bool refuse;     // the line check refuses: its message, the cursor on the line
        bool dropTable;  // the store fails: the "エラー" box, the cursor where it was
        QString title;
        QString at;
    };
    const std::vector<Case> cases{
        {"the line check refuses", true, false, shell::kMessageTitle, u"2,0"_qs},
        {"the store fails", false, true, shell::kErrorTitle, u"1,2"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        sql(u"DELETE FROM TEST_LINES"_qs);
        seed(1);
        open();
        loadSlip();
        screen->refuseLines = c.refuse;
        typeAt(2, 3, u"40"_qs);
        // The cursor is put on a cell that is neither the edited 2,3 nor the faulty 2,0, so its
        // place afterwards tells whether the save moved it.
        grid()->selectCell(1, 2);
        // Dropped after the load, so that the load still works and only the save meets the missing
        // table.
        if (c.dropTable)
            sql(u"DROP TABLE TEST_LINES"_qs);
        QTest::mouseClick(screen->cnbCD, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().title, c.title);
        EXPECT_TRUE(screen->dataLoaded());
        EXPECT_FALSE(screen->saveSucceeded());
        QWidget* f = screen->focusWidget();
        // The focus may be on the grid or on a widget inside it, such as a cell's editor; both
        // count as still being in the slip.
        EXPECT_TRUE(f == grid() || grid()->isAncestorOf(f));
        EXPECT_EQ(at(), c.at);
        EXPECT_EQ(grid()->cellText(2, 3), u"40"_qs);
        EXPECT_EQ(screen->cnbCD->value(), 7);
        screen.reset();
        if (c.dropTable)
            SetUpTable();
    }
}

// No box of a refused save waits while the save's lock is held or its
// progress window is up: another computer's save goes in while it shows.
TEST_F(EntryFrameTest, EveryRefusedSaveIsToldAfterItsRollbackWithTheProgressWindowGone)
{
    // Raises the amount of the slip's one line from 100 to 101, so the stored rows no longer match
    // the print taken at the load.
    const QString changed = u"UPDATE TEST_LINES SET KINGAKU = 101 WHERE CD = 7"_qs;
    struct Case {
        const char* what;
        std::function<void(TestSlip&)> arrange;
        QString amount;     // typed into a new line, which has no code
        QString otherSave;  // another computer's, after the edit
        QString title;
        int taken;  // the others' changes taken
    };
    const std::vector<Case> cases{
        {"a number cell holding no number", [](TestSlip&) {}, u"1x"_qs, {}, shell::kMessageTitle, 0},
        {"the line check refuses a cell",
         [](TestSlip& s) { s.refuseLines = true; },
         u"40"_qs,
         {},
         shell::kMessageTitle,
         0},
        {"the store refuses a line", [](TestSlip& s) { s.refusedRow = 0; }, u"40"_qs, {}, shell::kErrorTitle, 0},
        {"the store fails", [](TestSlip& s) { s.failsAfterWrites = true; }, u"40"_qs, {}, shell::kErrorTitle, 0},
        {"another computer changed the slip", [](TestSlip& s) { s.comparesRows = true; }, u"40"_qs, changed,
         shell::kMessageTitle, 0},
        {"another computer changed the slip, and ほかの変更を読み込む takes its change",
         [](TestSlip& s) { s.comparesRows = s.takesOthers = true; }, u"40"_qs, changed, shell::kMessageTitle, 1},
    };
    // What held at the moment a box came up. It has to be noted from within the presenter, because
    // the state may have changed by the time functionKey returns.
    struct Seen {
        QString title;
        int level;
        bool progressUp;
        bool otherSaveWentIn;
    };
    QList<Seen> seen;
    // Swaps the fixture's presenter out and keeps it in recorder; the destructor puts it back even
    // when an ASSERT ends the test early. Otherwise a presenter holding references to dead locals
    // would stay installed.
    struct PutBack {
        shell::MessagePresenter recorder = shell::setMessagePresenter({});
        ~PutBack() { shell::setMessagePresenter(recorder); }
    } putBack;
    shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
        // A real write from the other side, tried while the box is up: it can go in only if the
        // save no longer holds its lock. It uses code 99, so the rows of slip 7 that the test
        // compares are not touched.
        const bool wentIn = testing_support::saveGoesIn(
            data.databasePath(), u"INSERT INTO TEST_LINES (YMD, CD, GYONO) VALUES ('2024-05-01', 99, 1)"_qs);
        seen.append({box.title, db::Workspace::Default().TransactionLevel(), shell::ProgressWindow::current() != nullptr,
                     wentIn});
        // Hands the box on to the fixture's recorder, so boxes still collects the texts and gives
        // the queued answers.
        return putBack.recorder(box);
    });
    const auto slip = [&] { return query(u"SELECT CODE, KINGAKU FROM TEST_LINES WHERE CD = 7 ORDER BY GYONO"_qs); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql(u"DELETE FROM TEST_LINES"_qs);
        seed(1);
        seen.clear();
        boxes.clear();
        open();
        // Comes before the load, because load() takes the print only when comparesRows is already
        // set.
        c.arrange(*screen);
        loadSlip();
        typeAt(1, 3, c.amount);
        if (!c.otherSave.isEmpty()) {
            QApplication::processEvents();
            ASSERT_TRUE(testing_support::saveGoesIn(data.databasePath(), c.otherSave));
        }
        // Read after the other computer's change, so in those cases the rows that must survive
        // hold its 101 and not the 100 first loaded.
        const QList<QStringList> before = slip();
        QApplication::processEvents();  // the test's own read lets the file go
        // In the box about another computer's change this is the answer that takes the change
        // over; the counter taken confirms it below.
        if (c.taken)
            boxes.queueAnswer(shell::AnswerNo);
        functionKey(7);
        ASSERT_FALSE(seen.empty());
        for (const Seen& box : seen) {
            EXPECT_EQ(box.level, 0);
            EXPECT_FALSE(box.progressUp);
            EXPECT_TRUE(box.otherSaveWentIn);
        }
        // One refused save tells its reason once; a second box here would mean the failure was
        // reported at two levels.
        EXPECT_EQ(seen.size(), 1) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(seen[0].title, c.title);
        EXPECT_EQ(slip(), before);  // the save wrote nothing
        EXPECT_TRUE(screen->dataLoaded());
        EXPECT_EQ(screen->taken, c.taken);
        screen.reset();
    }
}

TEST_F(EntryFrameTest, CancelDiscardsTheEdits)
{
    seed(1);
    open();
    loadSlip();
    // Changes the line in the grid only. After F10 the table still has 100 and the store was never
    // entered, so the edit was dropped and not saved and undone.
    typeAt(0, 3, u"999"_qs);
    functionKey(10);
    EXPECT_EQ(codes(), QStringList{"1:100"});
    EXPECT_EQ(g_stores, 0);
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(screen->cnbCD->value(), 0);
    EXPECT_EQ(screen->focusWidget(), screen->cdtYMD);
    EXPECT_EQ(grid()->cellText(0, 3), QString());
    EXPECT_EQ(total(3), u"0"_qs);

    // 登録 saves, then goes back to the header as 中止 does.
    loadSlip();
    typeAt(0, 3, u"150"_qs);
    functionKey(7);
    EXPECT_EQ(codes(), QStringList{"1:150"});
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(screen->cnbCD->value(), 0);
    EXPECT_EQ(screen->focusWidget(), screen->cdtYMD);
}

TEST_F(EntryFrameTest, NoSecondSaveStartsInsideTheFirst)
{
    seed(1);
    open();
    loadSlip();
    typeAt(0, 3, u"250"_qs);
    // Keys and a close waiting in the queue run while the progress window is up.
    QWidget* target = QApplication::focusWidget();
    // Posted events wait in the queue, which takes ownership of them, until something processes
    // events. The F7 pressed below starts the save first, so these can arrive in the middle of it.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    QCoreApplication::postEvent(screen.get(), new QCloseEvent);
    functionKey(7);
    // Runs whatever is still waiting, so the checks below cover late keys and the late close too:
    // one store, and the window still open.
    QCoreApplication::processEvents();
    EXPECT_EQ(g_stores, 1);
    EXPECT_EQ(codes(), QStringList{"1:250"});
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(screen->isStoring());
}

TEST_F(EntryFrameTest, TheMainWindowsExitSavesTheSlip)
{
    shell::registerScreen(u"KJITEST"_qs, [] { return new TestSlip; });
    seed(1);
    {
        shell::Koji_Main window;
        window.show();
        // The cast is unchecked. It holds because the factory registered under this name makes
        // nothing but TestSlip.
        auto* slip = static_cast<TestSlip*>(window.openScreen(u"KJITEST"_qs));
        ASSERT_NE(slip, nullptr);
        ASSERT_TRUE(showActive(slip));
        slip->cdtYMD->setText(u"2024/05"_qs);
        enter();
        enter(u"7"_qs);
        ASSERT_TRUE(slip->dataLoaded());
        slip->grid()->selectCell(0, 3);
        type(u"80"_qs);
        // The slip has an unsaved amount at this point; the exit has to store it without asking,
        // as the empty boxes and the stored "1:80" show.
        EXPECT_TRUE(window.exitProgram());
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    }
    // The registration is global, so it is taken back for the tests that follow, after the window
    // that used it is gone.
    shell::unregisterScreen(u"KJITEST"_qs);
    EXPECT_EQ(codes(), QStringList{"1:80"});
}

// --- a screen on declared columns: a code with its name and list, where Enter goes, the slip delete ---

const entry::EntryLayout& accountLayout()
{
    using namespace entry::Trait;
    static const entry::EntryLayout layout{
        .caption = u"科目入力"_qs,
        .columns = {
            {.caption = u"財№"_qs, .width = 40, .searchKind = 2, .rule = entry::Rule::OnEnter, .next = 2,
             .nameCol = 1, .lookup = {.master = &shell::master::Zaim, .param = u"財務№"_qs},
             .picker = {[] { return shell::FillZaimList(); }, u"財務科目検索"_qs}},
            {.caption = u"財務科目"_qs, .width = 100, .traits = Label},
            {.caption = u"金額"_qs, .width = 80, .format = u"0"_qs, .traits = Zero | Total,
             .rule = entry::Rule::OnEnter, .next = 0, .nextRow = true},
        },
        .slipDelete = true,
    };
    return layout;
}

// Stores nothing and refuses nothing, so what a test sees comes from the column table and the
// frame. Enter in the code box starts an empty slip whatever the code, and eraseSlip only counts
// its calls.
class AccountSlip : public entry::EntryFrame {
public:
    AccountSlip() : EntryFrame(accountLayout())
    {
        cnbCD = new widgets::ImNumber(this);
        cnbCD->setObjectName(u"cnbCD"_qs);
        cnbCD->setFormat(u"###0"_qs);
        cnbCD->setGeometry(10, 10, 80, 22);
        setHeader({cnbCD});
        setInputOrder({cnbCD});
        setEnterCheck(cnbCD, [this] {
            beginEditing(0);
            return true;
        });
        cnbCD->setFocus();
    }

    widgets::ImNumber* cnbCD;
    int erased = 0;

protected:
    std::optional<entry::CellFault> checkLines() override { return std::nullopt; }
    void storeLines() override {}
    void eraseSlip() override { ++erased; }
    void resetHeader() override
    {
        cnbCD->setValue(0);
        cnbCD->setFocus();
    }
};

class DeclaredColumnsTest : public ScreenTest {
protected:
    void TearDown() override
    {
        // A test that stops at an ASSERT can leave the list window open; it is cancelled here so
        // that it does not reach into the next test.
        if (auto* picker = shell::SRC0000::openPicker())
            picker->cancel();
        ScreenTest::TearDown();
    }
    QString at() const { return QStringLiteral("%1,%2").arg(screen->grid()->row()).arg(screen->grid()->col()); }

    std::unique_ptr<AccountSlip> screen;
};

TEST_F(DeclaredColumnsTest, EnterLookupListAndSlipDeleteFollowTheColumnTable)
{
    // Code 3 is there to be found, 9 is missing for the refusal, and 1 is the one expected at the
    // top of the list.
    sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費'), (3, '外注費')"_qs);
    screen = std::make_unique<AccountSlip>();
    ASSERT_TRUE(showActive(screen.get()));
    enter(u"7"_qs);
    ASSERT_TRUE(screen->dataLoaded());
    widgets::Grid* g = screen->grid();
    ASSERT_EQ(at(), u"0,0"_qs);

    // A code on file: its name beside it, Enter on to the amount, then to the next row.
    enter(u"3"_qs);
    EXPECT_EQ(g->cellText(0, 1), u"外注費"_qs);
    EXPECT_EQ(at(), u"0,2"_qs);
    enter(u"500"_qs);
    EXPECT_EQ(at(), u"1,0"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();

    // A code not on file: refused with the column's word, the cursor held, no name.
    enter(u"9"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"財務№"_qs)});
    EXPECT_EQ(at(), u"1,0"_qs);
    EXPECT_EQ(g->cellText(1, 1), QString());
    boxes.clear();

    // F9: the column's list under its title; the pick fills the code and its name.
    functionKey(9);
    shell::SRC0000* picker = shell::SRC0000::openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), u"財務科目検索"_qs);
    // Picks the first entry of the list, code 1. The pick has to replace the refused 9 still in
    // the cell and bring the name 材料費 with it.
    picker->codeList()->setCurrentIndex(picker->codeList()->model()->index(0, 0));
    picker->decide();
    EXPECT_EQ(g->cellText(1, 0), u"1"_qs);
    EXPECT_EQ(g->cellText(1, 1), u"材料費"_qs);

    // 伝票削除 asks first: No keeps the slip, Yes erases it and goes back to the header.
    boxes.queueAnswer(shell::AnswerNo);
    functionKey(6);
    EXPECT_EQ(boxTexts(), QStringList{u"本当に削除しますか？"_qs});
    EXPECT_EQ(screen->erased, 0);
    EXPECT_TRUE(screen->dataLoaded());
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    functionKey(6);
    EXPECT_EQ(screen->erased, 1);
    EXPECT_FALSE(screen->dataLoaded());
    EXPECT_EQ(screen->focusWidget(), screen->cnbCD);
}

}  // namespace
