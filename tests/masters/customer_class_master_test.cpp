// The customer class master KJM0130: two columns, Enter in the name goes to
// the next row's code.
#include "gridmaster_test_support.h"

#include "masters/customer_class_master.h"

using namespace masters;
using namespace masters_test;

namespace {

class CustomerClassScreen : public ScreenTest {
protected:
    void open()
    {
        screen = std::make_unique<KJM0130>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    widgets::Grid* grid() const { return screen->grid(); }
    // Gives the current cell as "row,col", both counted from 0, so "1,0" is the code cell of the
    // second row.
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    QList<QStringList> table() const { return query(u"SELECT BUNCD, BUNNM FROM KBUN_MST ORDER BY BUNCD"_qs); }

    std::unique_ptr<KJM0130> screen;
};

}  // namespace

TEST_F(CustomerClassScreen, TypedRowsAreSavedAndShownAgain)
{
    open();
    EXPECT_EQ(screen->windowTitle(), u"顧客分類ﾏｽﾀ保守"_qs);
    enter(u"2"_qs);
    enter(u"官公庁"_qs);
    EXPECT_EQ(at(), u"1,0"_qs);
    enter(u"1"_qs);
    enter(u"民間"_qs);
    // A name without a code. Grid row 2 is the third one on screen, hence 3行目 in the message. The
    // two good rows above it are not stored either.
    grid()->setCellText(2, 1, u"コード無し"_qs);
    functionKey(1);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"3行目の分類№"_qs)});
    EXPECT_TRUE(table().isEmpty());

    grid()->setCellText(2, 1, QString());
    // The other half missing: a code without a name, which the message calls 顧客分類 with no row
    // number.
    grid()->setCellText(2, 0, u"9"_qs);
    boxes.clear();
    functionKey(1);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"顧客分類"_qs)});

    grid()->setCellText(2, 0, QString());
    boxes.clear();
    functionKey(1);
    EXPECT_TRUE(boxes.empty());
    // Typed as 2 then 1, the rows come back in code order, so 民間 is at row 0 after reopening.
    EXPECT_EQ(table(), (QList<QStringList>{{"1", "民間"}, {"2", "官公庁"}}));
    open();
    EXPECT_EQ(grid()->cellText(0, 1), u"民間"_qs);
    EXPECT_EQ(grid()->cellText(1, 0), u"2"_qs);
}
