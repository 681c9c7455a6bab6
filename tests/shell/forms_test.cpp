/*
 * Drives the shell's form helpers against real widgets and reads the results from recorded message
 * boxes and cell contents. The fixture points the shell at a folder whose catalogue holds two
 * messages, and the recorder keeps each box's text, title and icon for the tests to compare. Grid
 * errors must be connected before they are raised, since the box appears through that connection.
 * The picker tests write through one target interface, first into a grid row and then into a pair
 * of boxes.
 */
#include "shell/forms.h"

#include "platform/text/cp932.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/settings.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <stdexcept>

namespace {

// A program folder with a small catalogue of its own.
class Forms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is CP932 with CRLF line ends, and has to be on disk before a message is
        // looked up. MSG9999 is left out on purpose of the lookup test below.
        program.writeBytes(QStringLiteral("Message.ini"),
                           cp932::encode(QStringLiteral("[ERRMSG]\r\nMSG0010=[置換文字列]を入力してください。\r\n"
                                                        "MSG0060=[置換文字列]が登録されていません。\r\n")));
        shell::setProgramFolder(program.path());
        grid.setCols(2);
        widgets::AddStripedRows(&grid, 3);
    }
    // The program folder is set through a free function and outlives the fixture, so it is cleared
    // before the next test.
    void TearDown() override { shell::setProgramFolder(QString()); }

    testing_support::DataFolder program;
    shell::MessageRecorder boxes;
    widgets::Grid grid;
};

}  // namespace

TEST_F(Forms, GridErrorsShowTheCatalogueMessageWithTheSourceOrWithout)
{
    shell::ConnectGridError(&grid, shell::GridErrorParam::Source);
    grid.raiseError(QStringLiteral("MSG0060"), QStringLiteral("工事№"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("工事№が登録されていません。"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("メッセージ"));

    // With None the source "pfgBu" is dropped and the placeholder becomes empty, so the text
    // starts at を.
    widgets::Grid master;
    shell::ConnectGridError(&master, shell::GridErrorParam::None);
    master.raiseError(QStringLiteral("MSG0010"), QStringLiteral("pfgBu"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("を入力してください。"));

    master.raiseError(QStringLiteral("MSG9999"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("ＰＧエラー"));
}

TEST_F(Forms, RequiredInputsAndRefusedCells)
{
    EXPECT_TRUE(shell::RequireInput(true, QStringLiteral("業者№")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(shell::RequireInput(false, QStringLiteral("業者№")));
    EXPECT_EQ(boxes.last().text, QStringLiteral("業者№を入力してください。"));

    shell::ConnectGridError(&grid);
    grid.selectCell(1, 0);
    // Starts from 1 so that the -1 below proves the refusal reset it.
    grid.setColExitCol(0, 1);
    shell::RefuseCell(&grid, QStringLiteral("MSG0010"), QStringLiteral("工事№"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("工事№を入力してください。"));
    EXPECT_EQ(grid.colExitCol(0), -1);
    EXPECT_TRUE(grid.cellErrorHold());
}

TEST_F(Forms, ASaveThatFailsShowsTheErrorBoxThenRollsBack)
{
    QStringList order;
    const bool ok = shell::RunWithErrorBox(
        [&] {
            order << QStringLiteral("work");
            throw std::runtime_error("ディスクがいっぱいです");
        },
        [&] { order << QStringLiteral("rollback after %1 box").arg(boxes.boxes().size()); });
    // The rollback counts the boxes as it runs, so "after 1 box" proves the error was shown first.
    // The exception does not escape; it becomes false.
    EXPECT_FALSE(ok);
    EXPECT_EQ(order, (QStringList{"work", "rollback after 1 box"}));
    EXPECT_EQ(boxes.last().title, QStringLiteral("エラー"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("ディスクがいっぱいです"));
    EXPECT_EQ(boxes.last().icon(), shell::MsgInformation);

    order.clear();
    EXPECT_TRUE(shell::RunWithErrorBox([&] { order << QStringLiteral("work"); },
                                       [&] { order << QStringLiteral("rollback"); }));
    EXPECT_EQ(order, QStringList{QStringLiteral("work")});
}

TEST_F(Forms, ThePickerWritesIntoTheGridRow)
{
    // Row 2 takes the code in column 0 and the name in column 1; refocus returns to the code cell.
    // The caller deletes the target.
    shell::PickerTarget* target = shell::GridPickerTarget(&grid, 2, 0, 1);
    ASSERT_TRUE(target->isGrid());
    target->write(QStringLiteral("105"), QStringLiteral("山田工務店"));
    EXPECT_EQ(grid.cellText(2, 0), QStringLiteral("105"));
    EXPECT_EQ(grid.cellText(2, 1), QStringLiteral("山田工務店"));
    target->refocus();
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 0);
    delete target;
}

TEST_F(Forms, ThePickerWritesACodeBoxAndItsNameFrame)
{
    QWidget window;
    // The window owns both widgets as their Qt parent, while the target is deleted by hand before
    // the window goes.
    auto* code = new widgets::ImNumber(&window);
    code->setFormat(QStringLiteral("####"));
    auto* name = new widgets::ImFrame3D(&window);
    shell::PickerTarget* target = shell::BoxPickerTarget(code, name);
    EXPECT_FALSE(target->isGrid());
    target->write(QStringLiteral("12"), QStringLiteral("山田工務店"));
    EXPECT_EQ(code->value(), 12);
    EXPECT_EQ(name->caption(), QStringLiteral("山田工務店"));
    delete target;
}
