// The estimate cost item master KJM0070: its major-account group is typed
// freely, and every error of its grid is the required-input message.
#include "gridmaster_test_support.h"

#include "masters/estimate_item_master.h"

using namespace masters;
using namespace masters_test;

namespace {

class EstimateItemScreen : public ScreenTest {
protected:
    void open()
    {
        screen = std::make_unique<KJM0070>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    widgets::Grid* grid() const { return screen->grid(); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    QList<QStringList> table() const
    {
        return query(u"SELECT MITUCD, MITUNM, DAICD, DAINM FROM MITU_MST ORDER BY MITUCD"_qs);
    }

    std::unique_ptr<KJM0070> screen;
};

}  // namespace

TEST_F(EstimateItemScreen, TypesAFreeGroupAndSavesIt)
{
    sql(u"INSERT INTO MITU_MST VALUES (1, '仮設工事', NULL, '共通')"_qs);
    open();
    EXPECT_EQ(screen->windowTitle(), u"見積科目ﾏｽﾀ保守"_qs);
    EXPECT_EQ(grid()->cellText(0, 2), u"0"_qs);  // a Null group shows as 0
    grid()->selectCell(1, 0);
    enter(u"20"_qs);
    enter(u"土工事"_qs);
    EXPECT_EQ(grid()->cellText(1, 2), QString());  // nothing else is filled
    EXPECT_EQ(grid()->cellText(1, 3), QString());
    // A letter is refused as it stands; left empty, the group is 0.
    enter(u"x"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0140", u"大科目№"_qs)});
    EXPECT_EQ(grid()->cellText(1, 2), u"x"_qs);
    EXPECT_EQ(at(), u"1,2"_qs);
    boxes.clear();
    press(Qt::Key_Backspace);
    enter();
    EXPECT_EQ(at(), u"1,3"_qs);
    enter(u" 直接工事費 "_qs);
    EXPECT_EQ(at(), u"2,0"_qs);
    enter(u"30"_qs);
    enter(u"鉄筋工事"_qs);
    enter(u"12"_qs);
    EXPECT_TRUE(boxes.empty());

    grid()->raiseError(u"MSG0080"_qs);  // whatever the grid reports
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
    boxes.clear();

    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // Work item 1, left alone, is not written: its Null group stays.
    EXPECT_EQ(table(), (QList<QStringList>{{"1", "仮設工事", "NULL", "共通"},
                                           {"20", "土工事", "0", "直接工事費"},
                                           {"30", "鉄筋工事", "12", ""}}));
}

TEST_F(EstimateItemScreen, RefusesACodeWithoutItsNameAndATwiceUsedCode)
{
    sql(u"INSERT INTO MITU_MST VALUES (1, '仮設工事', 1, '共通')"_qs);
    const auto before = table();
    open();
    grid()->setCellText(3, 0, u"4"_qs);
    functionKey(1);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"見積科目名"_qs)});
    EXPECT_EQ(at(), u"3,1"_qs);
    grid()->setCellText(3, 0, u"1"_qs);
    grid()->setCellText(3, 1, u"重複"_qs);
    boxes.clear();
    functionKey(1);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0130", u"見積科目№ 1（1行目と4行目）"_qs)});
    EXPECT_EQ(table(), before);
    EXPECT_TRUE(screen->isVisible());
}
