// The code picker as a user meets it: opened for a code box or a grid cell,
// decided or cancelled from the keyboard and the mouse.
#include "shell/picker.h"

#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/forms.h"
#include "support/caption_check.h"
#include "support/drawn_text.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace shell;

namespace {

// Drives the code picker through key and mouse events and checks what lands in the calling window.
// A test builds a calling window, opens the picker with open() on a target naming a code box or a
// grid cell, and decides or cancels. settle() then carries out the deferred deletion, so the
// calling widgets, the focus and SRC0000::openPicker() are read in their final state. The open
// picker is state shared between tests, which is why the fixture closes any leftover after the
// test body.
const CodeList Vendors = {
    {QStringLiteral("10"), QStringLiteral("  東京建材 ")},
    {QStringLiteral("20"), QStringLiteral("大阪設備")},
    {QStringLiteral("30"), QStringLiteral("　名古屋塗装 ")},
};

// A calling screen with a code box, a name label and a grid.
struct Caller {
    // Must stay the first member: members are built in declaration order, and the three widgets
    // below take window.get() as their parent. The window owns them, so the plain pointers dangle
    // once it is destroyed.
    std::unique_ptr<QWidget> window{new QWidget};
    QLineEdit* code = new QLineEdit(window.get());
    QLabel* name = new QLabel(window.get());
    QTableWidget* grid = new QTableWidget(5, 3, window.get());

    Caller()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(code);
        layout->addWidget(name);
        layout->addWidget(grid);
        // 99 is not a code in Vendors, so a box still showing 99 proves that nothing was written.
        code->setText(QStringLiteral("99"));
        name->setText(QStringLiteral("元の名前"));
        window->show();
        window->activateWindow();
        // Keyboard focus exists only in an active window, so the focus checks would fail without
        // this wait. A constructor cannot use the ASSERT macros, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // A new QTableWidget has no item objects, so item() gives null for a cell nobody has written.
    // Such a cell reads as empty text here, the same as one written with an empty string.
    QString cell(int r, int c) const
    {
        auto* item = grid->item(r, c);
        return item ? item->text() : QString();
    }
};

// Shows the picker, waits until it is active and checks that the list has the focus, so a test can
// send keys to codeList() at once. Leaving out rows gives the three vendors, whereas passing {}
// gives a list with no rows.
SRC0000* open(PickerTarget* target, const CodeList& rows = Vendors)
{
    SRC0000* picker = ShowPicker(target, rows, QStringLiteral("業者検索"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(picker));
    EXPECT_EQ(QApplication::focusWidget(), picker->codeList());
    return picker;
}

// Deleting is deferred; let it run so the next test starts with no picker.
void settle()
{
    // processEvents() outside a running event loop leaves DeferredDelete events in the queue, so
    // they are sent by name first; the null receiver means every object. The second call handles
    // what the deletion itself posts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class PickerTest : public ::testing::Test {
protected:
    // Runs after the test body, also when an ASSERT ended it early, so a picker left open cannot
    // be picked up by the next test. The body's local windows are already destroyed by then.
    void TearDown() override
    {
        if (auto* p = SRC0000::openPicker())
            p->close();
        settle();
    }
};

}  // namespace

TEST_F(PickerTest, OpensTitledWithTheListAndOneMarkedRow)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("業者検索"));
    ASSERT_EQ(picker->codeList()->model()->rowCount(), 3);
    // The header is compared exactly, with its inner and trailing blanks.
    EXPECT_EQ(picker->codeList()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("コ ー ド  "));
    EXPECT_EQ(picker->currentRow(), 0);
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    auto* m = picker->codeList()->model();
    // Down moves from row 0 to row 1. The mark is model data, so it has to appear on the new row
    // and vanish from the old one, where the role must hold no value at all.
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xBB, 0xFF, 0xBB));
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
}

// Two Downs lead from row 0 to row 2, code 30. Its name has a full-width space in front and an
// ordinary one behind, and only the latter may go; QString::trimmed() would remove both.
TEST_F(PickerTest, EnterWritesCodeAndTrimmedNameIntoTheCodeBoxAndFocusesIt)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(caller.code->text(), QStringLiteral("30"));
    EXPECT_EQ(caller.name->text(), QStringLiteral("　名古屋塗装"));  // ideographic space kept
    EXPECT_EQ(QApplication::focusWidget(), caller.code);
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
}

// The forGrid arguments are row 3, code column 0 and name column 1. Column 2 is read as well, to
// prove that nothing is written beyond the pair.
TEST_F(PickerTest, DoubleClickWritesIntoTheGridCellPairAndSelectsTheCodeCell)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forGrid(caller.grid, 3, 0, 1));
    QTableView* list = picker->codeList();
    // visualRect() answers in viewport coordinates, and an item view takes its mouse input on the
    // viewport, so the clicks below go there and not to the list itself.
    const QRect cell = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    EXPECT_EQ(caller.cell(3, 0), QStringLiteral("10"));
    EXPECT_EQ(caller.cell(3, 1), QStringLiteral("東京建材"));
    EXPECT_EQ(caller.cell(3, 2), QString());
    EXPECT_EQ(caller.grid->currentRow(), 3);
    EXPECT_EQ(caller.grid->currentColumn(), 0);
    EXPECT_EQ(QApplication::focusWidget(), caller.grid);
}

// The code column, 2, lies to the right of the name column, 0, so this also shows that the two are
// told apart by argument order and not by position. With the focus on the cancel button, F12 has
// to work for the whole picker and not just for its list.
TEST_F(PickerTest, F12DecidesEvenFromTheCancelButton)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forGrid(caller.grid, 1, 2, 0));
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    auto* cancel = picker->findChild<QPushButton*>(QStringLiteral("CmdCancel"));
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_F12);
    settle();
    EXPECT_EQ(caller.cell(1, 2), QStringLiteral("20"));
    EXPECT_EQ(caller.cell(1, 0), QStringLiteral("大阪設備"));
    EXPECT_EQ(caller.grid->currentColumn(), 2);
}

// Row 0 is current when the picker opens, so a mistaken decision would show up as code 10.
// Cancelling writes nothing but still does part of the work of deciding: the focus goes back, and
// for a grid the target row becomes current.
TEST_F(PickerTest, EscAndTheCancelButtonWriteNothingAndReturnTheFocus)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    QTest::keyClick(picker->codeList(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(caller.code->text(), QStringLiteral("99"));
    EXPECT_EQ(caller.name->text(), QStringLiteral("元の名前"));
    EXPECT_EQ(QApplication::focusWidget(), caller.code);

    picker = open(PickerTarget::forGrid(caller.grid, 2, 0, 1));
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("CmdCancel")), Qt::LeftButton);
    settle();
    EXPECT_EQ(caller.cell(2, 0), QString());
    EXPECT_EQ(caller.grid->currentRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), caller.grid);
}

// No row is chosen first: row 0 is current from the start, so the button yields code 10.
TEST_F(PickerTest, TheDecideButtonDecides)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdEnd")), Qt::LeftButton);
    settle();
    EXPECT_EQ(caller.code->text(), QStringLiteral("10"));
}

TEST_F(PickerTest, ItsButtonsShowTheirCaptionsWholeOnTwoLines)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    for (const char* name : {"cmdEnd", "CmdCancel"}) {
        auto* b = picker->findChild<QPushButton*>(QString::fromLatin1(name));
        // Ends the test on a missing button, because captionFits() is handed the pointer next. The
        // name is printed, as the loop covers two buttons.
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(testing_support::captionFits(
            b, 2, testing_support::testFile(QStringLiteral("caption_picker_%1.png").arg(name))));
    }
}

// A name as long as its master lets it be (a vendor's 40 bytes, twenty
// full-width characters) shows whole: the window widens for it, its buttons
// with it, and is its own width again for a list of short names.
TEST_F(PickerTest, TheLongestNameOfItsMasterShowsWhole)
{
    const QString longest = QStringLiteral("株式会社北日本総合建設設備工業研究所東京");
    // Guards the fixture: these characters take one UTF-16 unit each, so size() counts characters,
    // and a shortened literal would weaken the test unnoticed.
    ASSERT_EQ(longest.size(), 20);
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    // The width with the short vendor names is the baseline, both for the widening and for the
    // return to it further down.
    const int designed = picker->width();
    picker->setList({{QStringLiteral("1"), QStringLiteral("短い名前")}, {QStringLiteral("2"), longest}});
    EXPECT_GT(picker->width(), designed);
    QTableView* list = picker->codeList();
    // Lets the pending layout and paint work for the new width finish before positions and drawn
    // text are read.
    QApplication::processEvents();
    const QRect cell = list->visualRect(list->model()->index(1, 1));
    // The cell is drawn in by one pixel on each side to keep its border out of the region that is
    // examined.
    EXPECT_EQ(testing_support::DrawnText::of(list->viewport(), QRegion(cell.adjusted(1, 1, -1, -1))), longest);
    EXPECT_TRUE(list->viewport()->rect().contains(cell)) << "the cell ends inside the list";
    // geometry() is relative to the parent widget. This comparison and those for the buttons
    // therefore hold only while the list and the buttons sit directly in the picker.
    EXPECT_LE(list->geometry().right(), picker->rect().right());
    for (const char* name : {"cmdEnd", "CmdCancel"}) {
        auto* b = picker->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_TRUE(picker->rect().contains(b->geometry())) << name;
        EXPECT_GT(b->geometry().left(), list->geometry().center().x()) << name;  // still at the right
    }
    picker->grab().save(testing_support::testFile(QStringLiteral("picker_long_name.png")));
    // The window must also shrink again: a width that only ever grew would pass the checks above
    // and fail here.
    picker->setList(Vendors);
    EXPECT_EQ(picker->width(), designed);
    const QRect shortCell = list->visualRect(list->model()->index(1, 1));
    EXPECT_EQ(testing_support::DrawnText::of(list->viewport(), QRegion(shortCell.adjusted(1, 1, -1, -1))),
              QStringLiteral("大阪設備"));
}

// The start on row 1 makes a jump visible, since a search of the code column for "3" would go to
// row 2, code 30. Delete, Insert and Backspace must neither alter the rows nor close the picker.
TEST_F(PickerTest, TypedKeysDeleteAndInsertChangeNothing)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    QTest::keyClicks(picker->codeList(), QStringLiteral("3x1 "));  // no type-to-search jump
    QTest::keyClick(picker->codeList(), Qt::Key_Delete);
    QTest::keyClick(picker->codeList(), Qt::Key_Insert);
    QTest::keyClick(picker->codeList(), Qt::Key_Backspace);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->currentRow(), 1);
    EXPECT_EQ(picker->list().size(), 3);
    EXPECT_EQ(picker->list()[1].code, QStringLiteral("20"));
    EXPECT_EQ(caller.code->text(), QStringLiteral("99"));
}

// A list without rows still gives the picker one blank row. Deciding on it must not blank the
// caller's code and name, yet it closes the picker and returns the focus as usual.
TEST_F(PickerTest, TheEmptyRowOfAnEmptyListLeavesTheCallersCodeAndName)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name), {});
    EXPECT_EQ(picker->list().size(), 1);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(caller.code->text(), QStringLiteral("99"));
    EXPECT_EQ(caller.name->text(), QStringLiteral("元の名前"));
    EXPECT_EQ(QApplication::focusWidget(), caller.code);
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
}

// With a picker already open, ShowPicker() hands back the same object with the new list and the
// new target. The decision then goes to the second caller alone. Down has no further row to go to,
// so row 0 stays current.
TEST_F(PickerTest, ASecondRequestReplacesTheListAndTheTarget)
{
    Caller first, second;
    SRC0000* picker = open(PickerTarget::forControl(first.code, first.name));
    SRC0000* again = open(PickerTarget::forGrid(second.grid, 4, 0, 1), {{QStringLiteral("7"), QStringLiteral("only")}});
    EXPECT_EQ(again, picker);  // loading an open picker does nothing more
    ASSERT_EQ(picker->list().size(), 1);
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(second.cell(4, 0), QStringLiteral("7"));
    EXPECT_EQ(second.cell(4, 1), QStringLiteral("only"));
    EXPECT_EQ(first.code->text(), QStringLiteral("99"));
}

TEST_F(PickerTest, DecidingAfterTheCallerClosedWritesNothingAndCloses)
{
    // Held by pointer so that the window can be destroyed in the middle of the test, while the
    // picker is open.
    auto caller = std::make_unique<Caller>();
    SRC0000* picker = open(PickerTarget::forControl(caller->code, caller->name));
    caller.reset();
    // The target turns null by itself when its widgets are gone, and the picker outlives the
    // calling window.
    EXPECT_EQ(picker->target(), nullptr);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
}

// Code and name are written together or not at all: with the name label gone, the code box that
// still exists keeps 99.
TEST_F(PickerTest, ANameDisplayGoneFirstAlsoWritesNothing)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    // Deleting a child takes it out of its parent, so the window does not delete it a second time.
    delete caller.name;
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(caller.code->text(), QStringLiteral("99"));
}

TEST_F(PickerTest, TheCloseBoxWritesNothing)
{
    Caller caller;
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name));
    picker->close();
    settle();
    EXPECT_EQ(caller.code->text(), QStringLiteral("99"));
    EXPECT_EQ(SRC0000::openPicker(), nullptr);
}

TEST_F(PickerTest, AListLongerThanThePickerHoldsIsCut)
{
    Caller caller;
    CodeList many;
    // The codes count from 0, so a code equals its row index. Cutting at the end leaves
    // PickerMaxRows - 1 as the last code, which Ctrl+End reaches below.
    for (int i = 0; i < PickerMaxRows + 25; ++i)
        many.append({QString::number(i), QStringLiteral("n%1").arg(i)});
    SRC0000* picker = open(PickerTarget::forControl(caller.code, caller.name), many);
    EXPECT_EQ(picker->list().size(), PickerMaxRows);
    QTest::keyClick(picker->codeList(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(picker->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(caller.code->text(), QString::number(PickerMaxRows - 1));
}

// The screens' own controls: a number box with a name frame, and the grid.
TEST_F(PickerTest, WritesIntoTheScreensNumberBoxFrameAndGrid)
{
    QWidget window;
    auto* number = new widgets::ImNumber(&window);
    auto* frame = new widgets::ImFrame3D(&window);
    auto* grid = new widgets::Grid(&window);
    // This window has no layout, so the grid is placed and sized by hand.
    grid->move(0, 60);
    grid->resize(300, 200);
    grid->setCols(3);
    grid->addItems(0, 5);
    number->setValue(5);
    frame->setCaption(QStringLiteral("元"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The number box receives the code as text: "1234.00" has to arrive as the value 1234. The
    // name loses its blanks on both sides.
    SRC0000* picker = open(PickerTarget::forControl(number, frame),
                           {{QStringLiteral("1234.00"), QStringLiteral(" 本社ビル ")}});
    QTest::keyClick(picker->codeList(), Qt::Key_F12);
    settle();
    EXPECT_EQ(number->value(), 1234);
    EXPECT_EQ(frame->caption(), QStringLiteral("本社ビル"));

    picker = open(GridPickerTarget(grid, 2, 0, 1));
    QTest::keyClick(picker->codeList(), Qt::Key_Down);
    // Key_Enter is the keypad key; the other tests send Key_Return, and both must decide.
    QTest::keyClick(picker->codeList(), Qt::Key_Enter);
    settle();
    EXPECT_EQ(grid->cellText(2, 0), QStringLiteral("20"));
    EXPECT_EQ(grid->cellText(2, 1), QStringLiteral("大阪設備"));
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->col(), 0);
    // The focus may rest on the grid or on a widget inside it, so either is accepted.
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grid);
}
