// The major account master KJM0140: rows saved by name, a tick on the rows
// inserted since opening.
#include "gridmaster_test_support.h"

#include "masters/major_account_master.h"
#include "support/test_folder.h"

#include <QScrollBar>
#include <QTableView>

using namespace masters;
using namespace masters_test;

namespace {

class MajorAccountScreen : public ScreenTest {
protected:
    void open()
    {
        screen = std::make_unique<KJM0140>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    widgets::Grid* grid() const { return screen->grid(); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    QList<QStringList> table() const { return query(u"SELECT DAICD, DAINM FROM ZDAI_MST ORDER BY DAICD"_qs); }

    std::unique_ptr<KJM0140> screen;
};

}  // namespace

TEST_F(MajorAccountScreen, EnterMovesOnWithoutChecksAndInsertedRowsAreTicked)
{
    sql(u"INSERT INTO ZDAI_MST VALUES (1, '売上'), (NULL, 'x')"_qs);
    open();
    EXPECT_EQ(grid()->cellText(0, 0), u"0"_qs);  // a Null code shows as 0
    grid()->selectCell(2, 0);
    enter();
    EXPECT_EQ(at(), u"2,1"_qs);
    EXPECT_TRUE(boxes.empty());
    enter(u" 材料費 "_qs);
    EXPECT_EQ(grid()->cellText(2, 1), u"材料費"_qs);
    EXPECT_EQ(at(), u"3,0"_qs);

    grid()->selectCell(1, 1);
    functionKey(2);
    EXPECT_TRUE(grid()->cellChecked(1, 2));
    EXPECT_FALSE(grid()->cellChecked(0, 2));
    EXPECT_FALSE(grid()->cellChecked(2, 2));
    functionKey(4);
    EXPECT_FALSE(grid()->cellChecked(grid()->items() - 1, 2));
    EXPECT_EQ(grid()->rowBackColor(2), -1);
}

TEST_F(MajorAccountScreen, EveryNamedRowIsSavedOrRefused)
{
    sql(u"INSERT INTO ZDAI_MST VALUES (1, '売上')"_qs);
    const auto before = table();
    struct Case {
        const char* code;
        const char* name;
        QString message;
    };
    for (const Case& c :
         {Case{"", "材料費", message("MSG0010", u"3行目の№"_qs)}, Case{"5", "", message("MSG0010", u"財務大科目"_qs)},
          Case{"-2", "材料費", message("MSG0100", u"3行目の№"_qs)},
          Case{"1", "重複", message("MSG0130", u"№ 1（1行目と3行目）"_qs)}}) {
        SCOPED_TRACE(c.code);
        open();
        grid()->setCellText(2, 0, QString::fromUtf8(c.code));
        grid()->setCellText(2, 1, QString::fromUtf8(c.name));
        boxes.clear();
        EXPECT_FALSE(closeBox(screen.get()));
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        EXPECT_EQ(table(), before);
        screen.reset();
    }

    open();
    grid()->selectCell(0, 1);
    functionKey(2);  // ticked, not stored
    grid()->setCellText(0, 0, u"0"_qs);
    grid()->setCellText(0, 1, u"その他"_qs);
    grid()->setCellText(3, 0, u"-1"_qs);  // no name: a blank row
    grid()->setCellText(4, 0, u"0"_qs);
    boxes.clear();
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(table(), (QList<QStringList>{{"0", "その他"}, {"1", "売上"}}));
    open();
    EXPECT_FALSE(grid()->cellChecked(0, 2));
    EXPECT_EQ(grid()->cellText(0, 1), u"その他"_qs);
}

// A row stored with a Null code shows as account 0 and is account 0's row:
// its name retyped and saved, account 0 holds the one row the screen shows,
// the Null-coded row gone with it.
TEST_F(MajorAccountScreen, ANullCodedRowSavedIsAccountZerosOneRow)
{
    sql(u"INSERT INTO ZDAI_MST VALUES (NULL, 'x'), (1, '売上')"_qs);
    open();
    ASSERT_EQ(grid()->cellText(0, 0), u"0"_qs);
    grid()->selectCell(0, 1);
    enter(u"材料費"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(table(), (QList<QStringList>{{"0", "材料費"}, {"1", "売上"}}));
}

TEST_F(MajorAccountScreen, EveryColumnIsInSightWithNoScrollBarAcross)
{
    open();
    QCoreApplication::processEvents();
    QTableView* view = grid()->view();
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    // The narrow column of the inserted rows' ticks stands whole beside the bar.
    const QRect tick = view->visualRect(view->model()->index(0, 2));
    EXPECT_GT(tick.width(), 0);
    EXPECT_LE(tick.right(), view->viewport()->width());
    screen->grab().save(testing_support::testFile(u"KJM0140.png"_qs));
}
