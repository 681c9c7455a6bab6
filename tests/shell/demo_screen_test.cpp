// A small slip screen made only of the shared widgets, typed as a user types
// it: a month box and a vendor box, an 800-row striped grid with a totals
// row, and the function-key bar.
#include "platform/text/cp932.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/function_keys.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace widgets;

namespace {

// The screen, written the way the later screens will be: a column table,
// the bar's keys, the header inputs in order with their checks, and the
// grid's Enter rule.
class DemoSlip : public FunctionKeyForm {
public:
    // One grid column and where Enter goes from it. As gridEnter uses them, exitRow is a step
    // relative to the current row, while exitCol is the column to land in: {1, 0} in the last
    // column leads from 0,3 to 1,0.
    struct Column {
        const char16_t* header;
        int width, style, maxLength, exitRow, exitCol;
    };
    // The order gives the column numbers that gridEnter and the tests use. No entry leads to
    // column 1, a label that gridEnter fills in, so Enter goes from 0 to 2, 3 and then 0 of the
    // next row.
    static constexpr Column kColumns[] = {
        {u"工事№", 100, ColStyle::Text, 10, 0, 2},
        {u"工事名", 270, ColStyle::Label, 0, 0, 0},
        {u"支払内容", 200, ColStyle::Text, 30, 0, 3},
        {u"支払金額", 95, ColStyle::Text, 11, 1, 0},
    };

    DemoSlip() : FunctionKeyForm(KeyRegime::Entry)
    {
        setSizeTwips(13320, 7800);
        CenterForm(this);

        cdtYMD->setFormat(QStringLiteral("yyyy/mm"));
        cdtYMD->setCaption(QStringLiteral("処理月"));
        placeTwips(cdtYMD, 570, 195, 2205, 330);
        cnbGyosCD->setRange(-9999, 9999);
        cnbGyosCD->setFormat(QStringLiteral("####"));
        cnbGyosCD->setCaption(QStringLiteral("業者№"));
        placeTwips(cnbGyosCD, 570, 600, 2205, 330);
        placeTwips(cfrGyosCD, 2850, 600, 5000, 330);

        placeTwips(pfgSeik, 75, 1095, 12600, 5430);
        pfgSeik->setExitMode(2);
        pfgSeik->setExitAtMaxLength(true);
        // The column count must be set before the loop, which runs up to cols().
        pfgSeik->setCols(std::size(kColumns));
        for (int c = 0; c < pfgSeik->cols(); ++c) {
            const Column& col = kColumns[c];
            pfgSeik->setColWidth(c, col.width);
            pfgSeik->setColStyle(c, col.style);
            pfgSeik->setColMaxLength(c, col.maxLength);
            pfgSeik->setCellText(Grid::HeaderRow, c, QString::fromUtf16(col.header));
        }
        pfgSeik->setColMagValue(3, 1.0);
        pfgSeik->setTotalsRowVisible(true);
        pfgSeik->setCellText(Grid::TotalsRow, 2, QStringLiteral("        【 計 】 "));
        AddStripedRows(pfgSeik, 800);
        // Numbering comes after the rows are added, since it writes into the headers of existing
        // rows.
        NumberGridRows(pfgSeik);
        shell::ConnectGridError(pfgSeik, shell::GridErrorParam::Source);

        // The keys that would close, delete or save only count their calls, so a test can tell
        // whether a key got through.
        setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { ++closed; });
        setFunctionKey(3, QStringLiteral("  行削除       ( &D )"), [this] { ++deletes; });
        setFunctionKey(7, QStringLiteral("   登録         ( &U )"), [this] { ++saves; });
        setFunctionKey(9, QStringLiteral("   検索         ( &S )"), [] {});
        setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cdtYMD->setFocus(); });
        placeFunctionKeyBar(6700);

        // The order in which the keys move between inputs. The checks below decide whether Enter
        // may leave a header box.
        setInputOrder({cdtYMD, cnbGyosCD, pfgSeik});
        setEnterCheck(cdtYMD, [this] { return cdtYMD->number() != 0; });
        // Returning false keeps the focus in the vendor box after the message. On success load()
        // itself moves the focus into the grid.
        setEnterCheck(cnbGyosCD, [this] {
            if (!shell::RequireInput(cnbGyosCD->value() > 0, QStringLiteral("業者№")))
                return false;
            load();
            return true;
        });
        connect(cdtYMD, &ImBox::gotFocus, this, [this] { enableFunctionKeys(false); });
        connect(cnbGyosCD, &ImBox::gotFocus, this, [this] {
            // The whole bar goes off first and F9 comes back on after it; the other way round F9
            // would be switched off again.
            enableFunctionKeys(false);
            cmdF(9)->setEnabled(true);
        });
        // Each cell starts out held when the cursor enters it. Only gridEnter lifts the hold and
        // puts in the exit from the table, so a cell whose check fails keeps the cursor.
        connect(pfgSeik, &Grid::cellGotFocus, this, [this](int, int col) {
            pfgSeik->setColExitCol(col, -1);
            pfgSeik->setCellErrorHold(true);
        });
        // gridEnter runs while the key is still being handled, so the exit it sets already applies
        // to this same Enter.
        connect(pfgSeik, &Grid::keyDown, this, [this](KeyArgs* k) {
            if (k->keyCode == Key::Return)
                gridEnter();
        });
        // The value is a full date, year, month and day in one number, although the box shows only
        // 2024/05.
        cdtYMD->setNumber(20240501);
    }

    void load()
    {
        cfrGyosCD->setCaption(QStringLiteral("山田工務店"));
        // The slip's keys come on only here, once a vendor is accepted. Going back to a header box
        // switches them off through its gotFocus handler.
        for (int n : {2, 3, 4, 5, 7, 10})
            cmdF(n)->setEnabled(true);
        pfgSeik->setFocus();
        pfgSeik->selectCell(0, 0);
    }

    void gridEnter()
    {
        // Checks the current cell and decides where Enter goes. The trimmed text is written back
        // first, so a cell holding only blanks counts as empty and the sum below reads the stored
        // value.
        const int r = pfgSeik->row(), c = pfgSeik->col();
        const QString text = pfgSeik->text().trimmed();
        pfgSeik->setCellText(r, c, text);
        if (c == 0) {
            if (text.isEmpty()) {
                shell::RefuseCell(pfgSeik, QStringLiteral("MSG0010"), QStringLiteral("工事№"));
                // Leaves before the hold is lifted at the end, which is what keeps the cursor in
                // the refused cell.
                return;
            }
            pfgSeik->setCellText(r, 1, QStringLiteral("工事") + text);
        }
        if (c == 3) {
            // The total is summed anew over all rows instead of adding the new amount, so
            // correcting an amount does not count it twice. With 1500 and 2500 entered it is 4000.
            double sum = 0;
            for (int i = 0; i < pfgSeik->items(); ++i)
                sum += pfgSeik->cellValue(i, 3);
            pfgSeik->setCellText(Grid::TotalsRow, 3, formatNumber(sum, QString()));
        }
        // Reached only by an accepted cell: lifts the hold set on entering it and puts the table's
        // exit in place of the -1.
        pfgSeik->setCellErrorHold(false);
        pfgSeik->setColExitRow(c, kColumns[c].exitRow);
        pfgSeik->setColExitCol(c, kColumns[c].exitCol);
    }

    // The widgets are created by these initialisers before the constructor's body runs, so the
    // body can use them at once. The form is their parent and deletes them.
    ImDate* cdtYMD = new ImDate(this);
    ImNumber* cnbGyosCD = new ImNumber(this);
    ImFrame3D* cfrGyosCD = new ImFrame3D(this);
    Grid* pfgSeik = new Grid(this);
    int closed = 0, deletes = 0, saves = 0;
};

class DemoScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is written in Shift-JIS, with a placeholder that the refusal fills in: 工事№
        // gives 工事№を入力してください。
        program.writeBytes(QStringLiteral("Message.ini"),
                           cp932::encode(QStringLiteral("[ERRMSG]\r\nMSG0010=[置換文字列]を入力してください。\r\n")));
        shell::setProgramFolder(program.path());
        screen.show();
        QApplication::setActiveWindow(&screen);
        screen.activateWindow();
        // Without an active window there is no focus widget, and the key helpers would have no
        // target.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        // Focusing the month box also runs its gotFocus handler, so every test starts with the bar
        // switched off.
        screen.cdtYMD->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), screen.cdtYMD);
    }
    // The program folder is a setting shared by the whole process and must not go on pointing at
    // this test's folder.
    void TearDown() override { shell::setProgramFolder(QString()); }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void type(const QString& text)
    {
        // Kanji have no key code, so each character is sent as the text of an unknown key. The
        // target is looked up again for each character because typing may move the focus, but
        // press and release go to the same widget.
        for (QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &up);
        }
    }
    QString cell() const { return QStringLiteral("%1,%2").arg(screen.pfgSeik->row()).arg(screen.pfgSeik->col()); }
    // A widget is not its own ancestor, so this holds only when the focus is on a widget inside
    // the grid, not on the grid itself.
    bool inGrid() const { return screen.pfgSeik->isAncestorOf(QApplication::focusWidget()); }

    testing_support::DataFolder program;
    shell::MessageRecorder boxes;
    DemoSlip screen;
};

}  // namespace

TEST_F(DemoScreen, TheBarSwitchedOffTakesF3AwayButF1AlwaysRuns)
{
    QList<int> boxKeys;
    // Records every key that reaches the month box, to show that the form takes function keys
    // before the box sees them, even when the button is disabled.
    QObject::connect(screen.cdtYMD, &ImBox::keyDown, &screen, [&](KeyArgs* k) { boxKeys << k->keyCode; });
    EXPECT_FALSE(screen.cmdF(3)->isEnabled());
    press(Qt::Key_F3);
    EXPECT_EQ(screen.deletes, 0);
    EXPECT_TRUE(boxKeys.isEmpty());  // the key never reached the box
    EXPECT_EQ(screen.cdtYMD->number(), 20240501);
    press(Qt::Key_F1);
    EXPECT_EQ(screen.closed, 1);
    EXPECT_TRUE(boxKeys.isEmpty());
}

TEST_F(DemoScreen, HeaderInputsMoveOnWithShiftTabAndBackWithUp)
{
    // Shift+Tab moves forward here, against the usual custom; Up is the key that goes back.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), screen.cnbGyosCD);
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), screen.cdtYMD);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), screen.cnbGyosCD);
    // The vendor box's own handler has switched F9 on, while saving stays off because no slip is
    // loaded.
    EXPECT_TRUE(screen.cmdF(9)->isEnabled());
    EXPECT_FALSE(screen.cmdF(7)->isEnabled());

    press(Qt::Key_Return);  // no vendor yet
    EXPECT_EQ(QApplication::focusWidget(), screen.cnbGyosCD);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("業者№を入力してください。"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("メッセージ"));
}

TEST_F(DemoScreen, EnterWalksTheExitColumnsARefusedCellHoldsTheCursor)
{
    // The month is already filled, so the first Enter passes its check. Vendor 12 passes the
    // second one, which loads the slip and lands in the grid.
    press(Qt::Key_Return);
    type(QStringLiteral("12"));
    press(Qt::Key_Return);
    ASSERT_TRUE(inGrid());
    EXPECT_EQ(screen.cfrGyosCD->caption(), QStringLiteral("山田工務店"));
    EXPECT_TRUE(screen.cmdF(7)->isEnabled());
    EXPECT_EQ(cell(), QStringLiteral("0,0"));

    QStringList walked;
    // Two rows of three inputs each, with the cell reached after every Enter noted. 101 in 0,0
    // leads to 0,2, and 1500 in 0,3 leads to 1,0.
    for (const char16_t* text : {u"101", u"足場材", u"1500", u"102", u"運搬費", u"2500"}) {
        type(QString::fromUtf16(text));
        press(Qt::Key_Return);
        walked << cell();
    }
    EXPECT_EQ(walked, (QStringList{"0,2", "0,3", "1,0", "1,2", "1,3", "2,0"}));
    // Column 1 was never typed into: its text was made from the number in column 0.
    EXPECT_EQ(screen.pfgSeik->cellText(0, 1), QStringLiteral("工事101"));
    EXPECT_EQ(screen.pfgSeik->cellText(1, 2), QStringLiteral("運搬費"));
    EXPECT_EQ(screen.pfgSeik->cellText(Grid::TotalsRow, 3), QStringLiteral("4000"));

    // An empty project number is refused: its message, and the cursor stays.
    press(Qt::Key_Return);
    EXPECT_EQ(cell(), QStringLiteral("2,0"));
    EXPECT_TRUE(inGrid());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.last().text, QStringLiteral("工事№を入力してください。"));
    // A second Enter is refused as well: the hold does not wear off after the first message.
    press(Qt::Key_Return);
    EXPECT_EQ(cell(), QStringLiteral("2,0"));
    // Typing still reaches the refused cell, and a valid number releases it.
    type(QStringLiteral("103"));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(), QStringLiteral("2,2"));

    // F7 is on now that a slip is loaded; F1 still runs.
    press(Qt::Key_F7);
    press(Qt::Key_F1);
    EXPECT_EQ(screen.saves, 1);
    EXPECT_EQ(screen.closed, 1);
    EXPECT_EQ(screen.pfgSeik->cellText(2, 2), QString());  // F-keys type nothing into the cell
}

TEST_F(DemoScreen, TheGridHas800StripedNumberedRowsAndATotalsRow)
{
    Grid* g = screen.pfgSeik;
    EXPECT_EQ(g->items(), 800);
    EXPECT_EQ(g->rowBackColor(798), -1);
    // Rows count from 0, so 799 is the 800th and carries the stripe, while 798 has no colour of
    // its own (-1). Row headers count from 1, hence 0800.
    EXPECT_EQ(g->rowBackColor(799), 0xBBFFBB);
    EXPECT_EQ(g->cellText(799, Grid::RowHeaderCol), QStringLiteral("0800"));
    EXPECT_EQ(g->cellText(Grid::HeaderRow, 2), QStringLiteral("支払内容"));
    EXPECT_TRUE(g->totalsRowVisible());
    EXPECT_EQ(g->cellText(Grid::TotalsRow, 2), QStringLiteral("        【 計 】 "));
    // The 270 in the column table is in the grid's units, so it is converted before it is compared
    // with the width in pixels.
    EXPECT_EQ(g->view()->columnWidth(1), unitsToPixels(270, g));
}
