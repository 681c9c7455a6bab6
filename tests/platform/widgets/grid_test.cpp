#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/paste.h"
#include "platform/widgets/units.h"
#include "support/test_folder.h"
#include "widgets_test_support.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace widgets;
using widgets_test::press;
using widgets_test::showActive;
using widgets_test::type;

namespace {

// A four-column entry grid of five rows that walks 0 -> 1 -> 2 -> 3 -> next
// row's 0 on Enter, in a window with a box beside it.
class EntryGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(grid);
        window.resize(600, 400);
        grid->setCols(4);
        grid->setExitMode(2);
        for (int c = 0; c < 3; ++c)
            grid->setColExitCol(c, c + 1);
        grid->setColExitRow(3, 1);
        grid->setColExitCol(3, 0);
        AddStripedRows(grid, 5);
        ASSERT_TRUE(showActive(&window));
        grid->setFocus();
        grid->selectCell(0, 0);
        QApplication::processEvents();
    }
    void TearDown() override { Grid::setPasteHandler(std::move(program_)); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid->row()).arg(grid->col()); }

    QWidget window;
    ImText* box = new ImText;
    Grid* grid = new Grid;
    // The cells whose paste was refused, and those it left characters out of, as told.
    QList<QPoint> refused, leftOut;

private:
    Grid::PasteHandler program_ = Grid::setPasteHandler([this](Grid*, int row, int col, Grid::PasteRefusal why) {
        (why == Grid::PasteRefusal::OverLimit ? refused : leftOut) << QPoint(col, row);
    });
};

}  // namespace

TEST(GridRows, StripesClearsAndNumbers)
{
    Grid grid;
    grid.setCols(2);
    AddStripedRows(&grid, 0);
    EXPECT_EQ(grid.items(), 0);
    ClearGrid(&grid);
    EXPECT_EQ(grid.items(), 0);
    AddStripedRows(&grid, 3);
    EXPECT_EQ(grid.items(), 3);
    EXPECT_EQ(grid.rowBackColor(0), -1);
    EXPECT_EQ(grid.rowBackColor(1), 0xBBFFBB);
    EXPECT_EQ(grid.rowBackColor(2), -1);
    // &HBBFFBB is red BB, green FF, blue BB.
    EXPECT_EQ(grid.view()->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0xBB, 0xFF, 0xBB));
    ClearGrid(&grid);
    AddStripedRows(&grid, 12);
    NumberGridRows(&grid);
    EXPECT_EQ(grid.cellText(0, Grid::RowHeaderCol), QStringLiteral("0001"));
    EXPECT_EQ(grid.cellText(11, Grid::RowHeaderCol), QStringLiteral("0012"));
    EXPECT_EQ(grid.view()->model()->headerData(11, Qt::Vertical).toString(), QStringLiteral("0012"));
}

TEST(GridCells, HeadersTotalsFormatsAndWidths)
{
    Grid grid;
    grid.setCols(3);
    grid.addItems(0, 2);
    grid.setCellText(Grid::HeaderRow, 1, QStringLiteral("工事名"));
    EXPECT_EQ(grid.cellText(-1, 1), QStringLiteral("工事名"));
    EXPECT_EQ(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("工事名"));

    grid.setTotalsRowVisible(true);
    grid.setCellText(Grid::TotalsRow, 2, QStringLiteral("12345"));
    EXPECT_EQ(grid.cellText(32701, 2), QStringLiteral("12345"));
    EXPECT_EQ(grid.items(), 2);  // not a row of the body
    EXPECT_EQ(grid.totalsView()->model()->index(0, 2).data().toString(), QStringLiteral("12345"));
    EXPECT_EQ(grid.totalsView()->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0xE0, 0xE0, 0xE0));

    grid.setColFormatString(0, QStringLiteral("######0.00"));
    grid.setCellText(0, 0, QStringLiteral("12"));
    grid.setCellText(1, 0, QStringLiteral("ab"));
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("12"));  // the cell keeps what was written
    EXPECT_EQ(grid.view()->model()->index(0, 0).data().toString(), QStringLiteral("12.00"));
    EXPECT_EQ(grid.view()->model()->index(1, 0).data().toString(), QStringLiteral("ab"));
    EXPECT_EQ(grid.cellValue(0, 0), 12);
    EXPECT_EQ(grid.cellValue(1, 0), 0);
    EXPECT_EQ(grid.cellText(5, 0), QString());

    grid.setColWidth(1, 270);
    EXPECT_EQ(grid.view()->columnWidth(1), unitsToPixels(270, &grid));
    grid.setColWidth(2, 0);
    EXPECT_TRUE(grid.view()->isColumnHidden(2));
    grid.setColWidth(Grid::RowHeaderCol, 0);
    EXPECT_TRUE(grid.view()->verticalHeader()->isHidden());

    QAbstractItemModel* m = grid.view()->model();
    EXPECT_TRUE(m->setData(m->index(1, 1), QStringLiteral("山田"), Qt::EditRole));
    EXPECT_EQ(grid.cellText(1, 1), QStringLiteral("山田"));

    grid.setCellBackColor(1, 1, 0xE0E0E0);
    EXPECT_EQ(grid.cellBackColor(1, 1), 0xE0E0E0);
    EXPECT_EQ(grid.cellBackColor(1, 0), -1);
}

TEST_F(EntryGrid, EnterWalksTheExitColumnsAndWrapsToTheNextRow)
{
    QStringList visited{at()};
    for (int i = 0; i < 4; ++i) {
        type(QStringLiteral("%1").arg(i));
        press(Qt::Key_Return);
        visited << at();
    }
    EXPECT_EQ(visited, (QStringList{"0,0", "0,1", "0,2", "0,3", "1,0"}));
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("0"));
    EXPECT_EQ(grid->cellText(0, 3), QStringLiteral("3"));
    // On the last row the step down has nowhere to go.
    grid->selectCell(4, 3);
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("4,0"));
}

TEST_F(EntryGrid, ARefusedCellHoldsTheCursorAndSwallowsTheKeyRelease)
{
    QStringList errors;
    int keyUps = 0;
    QObject::connect(grid, &Grid::error, grid, [&](int, const QString& d, const QString& s) { errors << d + s; });
    QObject::connect(grid, &Grid::keyUp, grid, [&](KeyArgs*) { ++keyUps; });
    QObject::connect(grid, &Grid::keyDown, grid, [&](KeyArgs* k) {
        if (k->keyCode == Key::Return && grid->col() == 0 && grid->text().trimmed().isEmpty()) {
            grid->raiseError(QStringLiteral("MSG0010"), QStringLiteral("工事№"));
            grid->holdCell();
        }
    });
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("0,0"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("MSG0010工事№")});
    EXPECT_EQ(keyUps, 0);
    EXPECT_FALSE(grid->cellErrorHold());  // the release was swallowed once
    EXPECT_EQ(grid->colExitCol(0), -1);
    // Once the cell passes, the screen gives the exit column back.
    grid->setColExitCol(0, 1);
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("0,1"));
    EXPECT_EQ(keyUps, 1);
}

TEST_F(EntryGrid, TabAndArrowsAreTheGridsOwnMovement)
{
    int enters = 0;
    QObject::connect(grid, &Grid::keyDown, grid, [&](KeyArgs* k) { enters += k->keyCode == Key::Return; });
    grid->selectCell(0, 3);
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), QStringLiteral("1,0"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("0,3"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("0,2"));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(at(), QStringLiteral("2,2"));
    press(Qt::Key_Up);
    EXPECT_EQ(at(), QStringLiteral("1,2"));
    press(Qt::Key_Left);  // an empty cell: the cursor leaves it
    EXPECT_EQ(at(), QStringLiteral("1,1"));
    type(QStringLiteral("ab"));
    press(Qt::Key_Left);  // inside a text the caret moves
    EXPECT_EQ(at(), QStringLiteral("1,1"));
    EXPECT_EQ(enters, 0);
}

TEST_F(EntryGrid, TypingLimitsAndCodePage932)
{
    grid->setColMaxLength(0, 3);  // characters
    grid->setColMaxLength(1, 4, LengthUnit::Bytes);
    grid->selectCell(1, 0);
    type(QStringLiteral("あいうえ"));
    EXPECT_EQ(grid->cellText(1, 0), QStringLiteral("あいう"));
    grid->selectCell(1, 1);
    type(QStringLiteral("a鷗あい"));
    EXPECT_EQ(grid->cellText(1, 1), QStringLiteral("aあ"));
    EXPECT_EQ(grid->text(), QStringLiteral("aあ"));
}

// A number column's limit counts digits, the sign and the point: its commas
// never cut it short, and once the digits fill it no comma is taken. A
// paste goes in whole, or is refused whole and told.
TEST_F(EntryGrid, ANumberColumnCountsNoCommaAndTakesAPasteWholeOrNotAtAll)
{
    grid->setColMaxLength(0, 11, LengthUnit::Bytes);
    grid->setColNumber(0, true);
    type(QStringLiteral("12,345,678,9019"));  // the twelfth digit is not taken
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("12,345,678,901"));
    type(QStringLiteral(",,,"));  // the digits full: a comma would group nothing more
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("12,345,678,901"));
    grid->selectCell(3, 0);
    type(QStringLiteral("1,,,2"));  // short of the limit, commas are counted nowhere
    EXPECT_EQ(grid->cellText(3, 0), QStringLiteral("1,,,2"));

    grid->selectCell(1, 0);
    widgets_test::paste(QStringLiteral("123,456,789,012"));  // twelve digits
    EXPECT_EQ(grid->cellText(1, 0), QString());
    EXPECT_EQ(refused, QList<QPoint>{QPoint(0, 1)});
    widgets_test::paste(QStringLiteral("12,345,678,901\r\n"));  // as a copied sheet cell brings it
    EXPECT_EQ(grid->cellText(1, 0), QStringLiteral("12,345,678,901"));
    EXPECT_EQ(refused.size(), 1);
    // Into a part typed already: the whole of it would pass the limit.
    grid->selectCell(2, 0);
    type(QStringLiteral("123"));
    widgets_test::paste(QStringLiteral("45678901,2"));
    EXPECT_EQ(grid->cellText(2, 0), QStringLiteral("123"));
    EXPECT_EQ(refused.size(), 2);
    widgets_test::paste(QStringLiteral("45,678"));
    EXPECT_EQ(grid->cellText(2, 0), QStringLiteral("12345,678"));

    // A text column takes what fits, as typing stops there.
    grid->setColMaxLength(1, 5, LengthUnit::Bytes);
    grid->setColMaxLength(2, 3);  // characters
    grid->selectCell(0, 1);
    widgets_test::paste(QStringLiteral("aあいう"));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("aあい"));
    grid->selectCell(1, 1);
    widgets_test::paste(QStringLiteral("abあい"));  // い would be the sixth byte: never half of it
    EXPECT_EQ(grid->cellText(1, 1), QStringLiteral("abあ"));
    grid->selectCell(0, 1);  // the cell comes selected: the paste replaces it
    widgets_test::paste(QStringLiteral("工事台帳"));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("工事"));
    grid->selectCell(0, 2);
    widgets_test::paste(QStringLiteral("あいうえお"));
    EXPECT_EQ(grid->cellText(0, 2), QStringLiteral("あいう"));
    EXPECT_EQ(refused.size(), 2);

    // A text dropped into a cell being typed is a paste too.
    const auto editor = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); };
    grid->selectCell(3, 0);
    type(QStringLiteral("1"));
    ASSERT_NE(editor(), nullptr);
    widgets_test::drop(editor(), QStringLiteral("23,456,789,012"));  // the twelfth digit
    EXPECT_EQ(grid->cellText(3, 0), QStringLiteral("1"));
    EXPECT_EQ(refused.size(), 3);
    grid->selectCell(3, 1);
    type(QStringLiteral("a"));
    ASSERT_NE(editor(), nullptr);
    widgets_test::drop(editor(), QStringLiteral("工事台帳"));
    EXPECT_EQ(grid->cellText(3, 1), QStringLiteral("a工事"));
}

// A cell copied from a spreadsheet brings its CR LF: a text cell takes the
// text without it, a break or tab inside as one blank, and leaves out what
// typing would refuse, told once; a number cell takes the number.
TEST_F(EntryGrid, APasteIsOneLineAndLeavesOutWhatTypingWould)
{
    grid->setColMaxLength(0, 11, LengthUnit::Bytes);
    grid->setColNumber(0, true);
    grid->setColMaxLength(1, 10, LengthUnit::Bytes);
    grid->selectCell(0, 0);
    widgets_test::paste(QStringLiteral("1,234\r\n"));
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("1,234"));
    grid->selectCell(0, 1);
    widgets_test::paste(QStringLiteral("貼付\r\n"));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("貼付"));
    grid->selectCell(1, 1);
    widgets_test::paste(QStringLiteral("a\tb\r\nc\r\n"));
    EXPECT_EQ(grid->cellText(1, 1), QStringLiteral("a b c"));
    EXPECT_TRUE(leftOut.isEmpty());
    grid->selectCell(2, 1);
    widgets_test::paste(QStringLiteral("𠮷野😀"));
    EXPECT_EQ(grid->cellText(2, 1), QStringLiteral("野"));
    EXPECT_EQ(leftOut, QList<QPoint>{QPoint(1, 2)});
    // Without a limit the same.
    grid->selectCell(3, 2);
    widgets_test::paste(QStringLiteral("😀工事\r\n"));
    EXPECT_EQ(grid->cellText(3, 2), QStringLiteral("工事"));
    EXPECT_EQ(leftOut.size(), 2);
}

// A paste cut at a limit never splits a surrogate pair (a character past
// the basic plane, 𠮷, counts two): the pair goes whole or not at all, so
// the part that fits is never refused for half a character.
TEST(PasteLimit, ATextCutAtItsLimitNeverSplitsASurrogatePair)
{
    struct Case {
        const char16_t* text;
        int room;
        bool bytes;
        const char16_t* part;
    };
    const Case cases[] = {
        {u"ab𠮷", 2, false, u"ab"},     {u"ab𠮷", 3, false, u"ab"}, {u"ab𠮷", 4, false, u"ab𠮷"},
        {u"ab𠮷c", 5, false, u"ab𠮷c"}, {u"𠮷", 1, false, u""},     {u"𠮷𠮷", 3, false, u"𠮷"},
        {u"a𠮷b", 3, false, u"a𠮷"},    {u"abc", 0, false, u""},    {u"abc", -1, false, u""},
        {u"ab𠮷", 2, true, u"ab"},      {u"aあ", 2, true, u"a"},    {u"aあ", 3, true, u"aあ"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(
            QStringLiteral("%1 in %2 %3").arg(text).arg(c.room).arg(c.bytes ? "bytes" : "units").toStdString());
        EXPECT_EQ(fittingPart(text, c.room, c.bytes), QString::fromUtf16(c.part));
    }
}

// In a cell: a character past the basic plane (no code-page-932 form) is
// left out whole as typing would leave it, never half of it, and what fits
// of the rest goes in.
TEST_F(EntryGrid, APasteIntoACellOfCharactersStopsBeforeAPairPastTheLimit)
{
    grid->setColMaxLength(1, 3);  // characters
    grid->selectCell(0, 1);
    widgets_test::paste(u"ab𠮷"_qs);
    EXPECT_EQ(grid->cellText(0, 1), u"ab"_qs);
    grid->selectCell(1, 1);
    widgets_test::paste(u"山田𠮷男"_qs);
    EXPECT_EQ(grid->cellText(1, 1), u"山田男"_qs);
    grid->selectCell(2, 1);
    widgets_test::paste(u"山田男"_qs);
    EXPECT_EQ(grid->cellText(2, 1), u"山田男"_qs);
}

TEST_F(EntryGrid, ExitAtMaxLengthLeavesAFullCellWithoutEnter)
{
    int enters = 0;
    QObject::connect(grid, &Grid::keyDown, grid, [&](KeyArgs* k) { enters += k->keyCode == Key::Return; });
    grid->setExitAtMaxLength(true);
    grid->setColMaxLength(0, 2);
    type(QStringLiteral("12"));
    EXPECT_EQ(at(), QStringLiteral("0,1"));
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("12"));
    EXPECT_EQ(enters, 0);
    grid->setColExitCol(0, -1);  // a held column stays even when full
    grid->selectCell(1, 0);
    type(QStringLiteral("34"));
    EXPECT_EQ(at(), QStringLiteral("1,0"));
    // ... and keeps what it holds: the next key is refused, never typed over it.
    type(QStringLiteral("5"));
    EXPECT_EQ(grid->cellText(1, 0), QStringLiteral("34"));
    grid->setColMaxLength(1, 1);
    grid->setColExitCol(1, -1);
    grid->selectCell(2, 1);
    type(QStringLiteral("建築"));
    EXPECT_EQ(grid->cellText(2, 1), QStringLiteral("建"));
    // A full cell the cursor comes to is selected: typing replaces it.
    grid->selectCell(1, 0);
    type(QStringLiteral("7"));
    EXPECT_EQ(grid->cellText(1, 0), QStringLiteral("7"));
}

TEST_F(EntryGrid, TheScreenSeesKeysFirstAndCellFocusInOrder)
{
    QStringList events;
    QObject::connect(grid, &Grid::keyDown, grid, [&](KeyArgs* k) {
        if (k->keyCode == 'X')
            k->keyCode = 0;
    });
    QObject::connect(grid, &Grid::cellLostFocus, grid,
                     [&](int r, int c) { events << QStringLiteral("lost %1,%2").arg(r).arg(c); });
    QObject::connect(grid, &Grid::cellGotFocus, grid,
                     [&](int r, int c) { events << QStringLiteral("got %1,%2").arg(r).arg(c); });
    type(QStringLiteral("aXb"));
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("ab"));
    press(Qt::Key_Return);
    EXPECT_EQ(events, (QStringList{"lost 0,0", "got 0,1"}));
    events.clear();
    box->setFocus();
    QApplication::processEvents();
    grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(events, (QStringList{"lost 0,1", "got 0,1"}));
}

TEST_F(EntryGrid, EscapeRestoresTheCellAndScreenWritesReachTheEditor)
{
    grid->setCellText(0, 0, QStringLiteral("7"));
    EXPECT_EQ(grid->text(), QStringLiteral("7"));
    grid->selectCell(0, 1);
    type(QStringLiteral("abc"));
    press(Qt::Key_Escape);
    EXPECT_EQ(grid->cellText(0, 1), QString());
    grid->setText(QStringLiteral("written"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid->editor())->text(), QStringLiteral("written"));
}

TEST_F(EntryGrid, LabelsCheckBoxesAndDisabledCellsTakeNoTyping)
{
    grid->setColStyle(1, ColStyle::Label);
    grid->setColStyle(2, ColStyle::CheckBox);
    grid->setCellText(0, 1, QStringLiteral("名前"));
    grid->selectCell(0, 1);
    EXPECT_EQ(grid->editor(), nullptr);
    type(QStringLiteral("x"));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("名前"));
    grid->selectCell(0, 2);
    press(Qt::Key_Space);
    EXPECT_TRUE(grid->cellChecked(0, 2));
    press(Qt::Key_Space);
    EXPECT_FALSE(grid->cellChecked(0, 2));
    grid->setColEnabled(2, false);
    press(Qt::Key_Space);
    EXPECT_FALSE(grid->cellChecked(0, 2));
    grid->setCellEnabled(1, 3, false);
    grid->selectCell(1, 3);
    EXPECT_EQ(grid->editor(), nullptr);
}

TEST_F(EntryGrid, RowsComeAndGoUnderTheCursor)
{
    grid->selectCell(2, 1);
    type(QStringLiteral("x"));
    grid->removeItem(2);  // the row with the open editor
    EXPECT_EQ(grid->items(), 4);
    grid->selectCell(1, 0);
    type(QStringLiteral("y"));
    EXPECT_EQ(grid->cellText(1, 0), QStringLiteral("y"));
    grid->addItem(1);  // a row inserted at the cursor pushes it down
    EXPECT_EQ(grid->cellText(2, 0), QStringLiteral("y"));
    EXPECT_EQ(grid->cellText(1, 0), QString());
    ClearGrid(grid);
    EXPECT_EQ(grid->items(), 0);
    AddStripedRows(grid, 3);
    grid->selectCell(0, 0);
    type(QStringLiteral("z"));
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("z"));
}

TEST_F(EntryGrid, ABatchOfChangesReachesTheViewAndTheOpenCellAtItsEnd)
{
    int changes = 0;
    QObject::connect(grid->view()->model(), &QAbstractItemModel::dataChanged, grid, [&] { ++changes; });
    {
        Grid::Batch batch(grid);
        for (int r = 0; r < grid->items(); ++r)
            for (int c = 0; c < grid->cols(); ++c)
                grid->setCellText(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
        NumberGridRows(grid);
        EXPECT_EQ(grid->cellText(4, 3), QStringLiteral("4-3"));  // the model has it at once
        EXPECT_EQ(changes, 0);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->view()->model()->index(4, 3).data().toString(), QStringLiteral("4-3"));
    EXPECT_EQ(grid->view()->model()->headerData(4, Qt::Vertical).toString(), QStringLiteral("0005"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid->editor())->text(), QStringLiteral("0-0"));
}

TEST_F(EntryGrid, NegativesShowInRedWhereTheColumnsFormatSaysSo)
{
    grid->setColFormatString(2, QStringLiteral("0;[赤]-0"));
    grid->setColFormatString(3, QStringLiteral("0"));
    grid->setCellText(0, 2, QStringLiteral("-55"));
    grid->setCellText(1, 2, QStringLiteral("55"));
    grid->setCellText(0, 3, QStringLiteral("-55"));
    grid->setCellText(Grid::TotalsRow, 2, QStringLiteral("-1000"));
    grid->setTotalsRowVisible(true);
    grid->selectCell(3, 0);
    const QAbstractItemModel* m = grid->view()->model();
    const auto fore = [](const QModelIndex& i) { return i.data(Qt::ForegroundRole).value<QBrush>().color(); };
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("-55"));
    EXPECT_EQ(fore(m->index(0, 2)), QColor(0xFF, 0, 0));
    EXPECT_FALSE(m->index(1, 2).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m->index(0, 3).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(fore(grid->totalsView()->model()->index(0, 2)), QColor(0xFF, 0, 0));

    // On screen: the painted digits of the negative cell are red, the others not.
    const QImage shot = grid->grab().toImage();
    const auto redIn = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    const auto cellRect = [&](int row, int col) {
        const QRect r = grid->view()->visualRect(m->index(row, col));
        return r.translated(grid->view()->viewport()->mapTo(grid, QPoint(0, 0)));
    };
    EXPECT_TRUE(redIn(cellRect(0, 2)));
    EXPECT_FALSE(redIn(cellRect(1, 2)));
    EXPECT_FALSE(redIn(cellRect(0, 3)));
}

TEST_F(EntryGrid, ANumberTooWideForItsCellShowsHashesAndItsWholeInTheTooltip)
{
    grid->setColWidth(2, 40);
    grid->setColMagValue(2, 1);
    grid->setColWidth(1, 30);
    grid->setTotalsRowVisible(true);
    grid->setCellText(0, 2, QStringLiteral("48900000"));
    grid->setCellText(1, 2, QStringLiteral("5"));
    grid->setCellText(0, 1, QStringLiteral("長い工事名"));
    grid->setCellText(Grid::TotalsRow, 2, QStringLiteral("48900005"));
    grid->selectCell(3, 0);
    const QAbstractItemModel* m = grid->view()->model();
    EXPECT_EQ(grid->shownText(0, 2), QStringLiteral("###"));
    EXPECT_EQ(m->index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("48900000"));
    EXPECT_EQ(grid->totalsView()->model()->index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("48900005"));
    // A number that fits, and a text, show as they are, with no tooltip.
    EXPECT_EQ(grid->shownText(1, 2), QStringLiteral("5"));
    EXPECT_FALSE(m->index(1, 2).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(grid->shownText(0, 1), QStringLiteral("長い工事名"));
    EXPECT_FALSE(m->index(0, 1).data(Qt::ToolTipRole).isValid());

    // On screen, the body cell and the totals row look exactly as "###" written there.
    const auto shot = [&] {
        QApplication::processEvents();
        return QImage(grid->grab().toImage());
    };
    const QImage numbers = shot();
    grid->grab().save(testing_support::testFile(QStringLiteral("hashes.png")));
    grid->setCellText(0, 2, QStringLiteral("###"));
    grid->setCellText(Grid::TotalsRow, 2, QStringLiteral("###"));
    EXPECT_EQ(shot(), numbers);
    // Fewer marks where three do not fit.
    grid->setColWidth(1, 12);
    grid->setColNumber(1, true);
    grid->setCellText(1, 1, QStringLiteral("12345"));
    EXPECT_EQ(grid->shownText(1, 1), QStringLiteral("#"));
    // Given the room, the whole number shows.
    grid->setColWidth(2, 120);
    grid->setCellText(0, 2, QStringLiteral("48900000"));
    EXPECT_EQ(grid->shownText(0, 2), QStringLiteral("48900000"));
    EXPECT_FALSE(m->index(0, 2).data(Qt::ToolTipRole).isValid());
}

// A text column's digits (an order number, a code) are a text: too wide,
// they show as far as the cell goes, never as "###". The same cell of a
// number column shows the marks.
TEST_F(EntryGrid, DigitsInATextColumnShowAsText)
{
    grid->setColWidth(1, 40);
    grid->setCellText(0, 1, QStringLiteral("12345678"));
    grid->selectCell(3, 0);
    const QAbstractItemModel* m = grid->view()->model();
    const auto cell = [&] {
        QApplication::processEvents();
        const QRect r = grid->view()->visualRect(m->index(0, 1));
        return grid->grab(r.translated(grid->view()->viewport()->mapTo(grid, QPoint(0, 0)))).toImage();
    };
    EXPECT_EQ(grid->shownText(0, 1), QStringLiteral("12345678"));
    EXPECT_FALSE(m->index(0, 1).data(Qt::ToolTipRole).isValid());
    const QImage digits = cell();
    grid->grab().save(testing_support::testFile(QStringLiteral("digits.png")));
    grid->setCellText(0, 1, QStringLiteral("###"));
    const QImage hashes = cell();
    EXPECT_NE(digits, hashes);
    grid->setCellText(0, 1, QStringLiteral("1234"));
    EXPECT_EQ(cell().copy(0, 0, 20, digits.height()), digits.copy(0, 0, 20, digits.height()));  // its leading digits

    grid->setColNumber(1, true);
    grid->setCellText(0, 1, QStringLiteral("12345678"));
    EXPECT_EQ(grid->shownText(0, 1), QStringLiteral("###"));
    const QImage marked = cell();
    EXPECT_NE(marked, digits);
    grid->setCellText(0, 1, QStringLiteral("###"));
    EXPECT_EQ(cell(), marked);
}

// The totals row stands under the body's columns: its viewport as wide as
// the body's and where the body's is, whatever the two views' frames, the row
// header and the body's vertical scroll bar take of the grid; scrolled to
// the right end, each total is still under its column.
TEST(GridTotals, TheTotalsViewportLinesUpWithTheBodysWithAndWithoutFrameAndRowHeader)
{
    for (const bool framed : {true, false})
        for (const int header : {40, 0})
            for (const int rows : {2, 40}) {
                SCOPED_TRACE(testing::Message() << (framed ? "framed" : "no frame") << ", row header " << header << ", "
                                                << rows << " rows");
                QWidget window;
                auto* grid = new Grid;
                (new QVBoxLayout(&window))->addWidget(grid);
                grid->setCols(8);
                for (int c = 0; c < 8; ++c)
                    grid->setColWidth(c, 120);
                grid->setColWidth(Grid::RowHeaderCol, header);
                AddStripedRows(grid, rows);
                grid->setTotalsRowVisible(true);
                QTableView* body = grid->view();
                QTableView* totals = grid->totalsView();
                if (!framed)
                    for (QTableView* v : {body, totals})
                        v->setFrameShape(QFrame::NoFrame);
                window.resize(500, 300);
                ASSERT_TRUE(showActive(&window));
                ASSERT_EQ(body->verticalScrollBar()->isVisible(), rows > 2);
                ASSERT_EQ(totals->frameWidth() > 0, framed);
                for (const bool rightEnd : {false, true}) {
                    SCOPED_TRACE(rightEnd ? "at the right end" : "at the left end");
                    body->horizontalScrollBar()->setValue(rightEnd ? body->horizontalScrollBar()->maximum() : 0);
                    QApplication::processEvents();
                    EXPECT_EQ(totals->viewport()->mapTo(grid, QPoint()).x(),
                              body->viewport()->mapTo(grid, QPoint()).x());
                    EXPECT_EQ(totals->viewport()->width(), body->viewport()->width());
                    for (int c = 0; c < 8; ++c) {
                        const QRect b = body->visualRect(body->model()->index(0, c));
                        const QRect t = totals->visualRect(totals->model()->index(0, c));
                        EXPECT_EQ(totals->viewport()->mapTo(grid, t.topLeft()).x(),
                                  body->viewport()->mapTo(grid, b.topLeft()).x())
                            << "column " << c;
                        EXPECT_EQ(t.width(), b.width()) << "column " << c;
                    }
                }
            }
}
