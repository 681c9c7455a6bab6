// What the vendor, employee and customer masters share on screen: the rule
// above the function-key bar, and text boxes that take the byte limits of
// the columns they store into from the schema.
#include "masters/customer_master.h"
#include "masters/employee_master.h"
#include "masters/vendor_master.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "recordmaster_fixture.h"
#include "support/test_folder.h"

#include <QFrame>
#include <QPushButton>

using namespace masters;

namespace {

class RecordMasterLayout : public recordmaster_test::ScreenTest {
protected:
    template <class Screen>
    void expectRuleAt(int topTwips, const char* png)
    {
        auto s = open<Screen>();
        ASSERT_NE(s->Line1, nullptr);
        EXPECT_EQ(s->Line1->objectName(), "Line1");
        EXPECT_TRUE(s->Line1->isVisible());
        EXPECT_EQ(s->Line1->frameShape(), QFrame::HLine);
        EXPECT_NEAR(widgets::pixelsToTwips(s->Line1->y(), s.get()), topTwips, 15);
        EXPECT_NEAR(widgets::pixelsToTwips(s->Line1->width(), s.get()), 12000, 15);
        // Above the bar, clear of it.
        EXPECT_LT(s->Line1->geometry().bottom(), s->cmdF(1)->mapTo(s.get(), QPoint(0, 0)).y());
        s->grab().save(testing_support::testFile(QString::fromLatin1(png)));
    }
};

TEST_F(RecordMasterLayout, EachDrawsItsRuleAboveTheFunctionKeys)
{
    expectRuleAt<KJM0020>(7185, "line1_KJM0020.png");
    expectRuleAt<KJM0030>(6700, "line1_KJM0030.png");
    expectRuleAt<KJM0040>(6700, "line1_KJM0040.png");
}

TEST_F(RecordMasterLayout, TextBoxesTakeTheirLimitsFromTheSchema)
{
    {
        auto s = open<KJM0040>();
        EXPECT_EQ(s->txtKkyaCD->maxLength(), 7);
        EXPECT_EQ(s->txtAddr1->maxLength(), 36);
        EXPECT_EQ(s->txtEMail->maxLength(), 30);
    }
    // A column declared narrower is what the box then takes, and the
    // address filled from the postal code is cut to it.
    exec(QStringLiteral("ALTER TABLE SYAI_MST RENAME TO SYAI_OLD;"
                        "CREATE TABLE SYAI_MST (SYAICD TEXT(4), SYAIKANA TEXT(10), SYAINM TEXT(6), POST TEXT(8),"
                        " ADDRESS TEXT(10), TEL TEXT(12), BIRTHDAY DATE, KKIN REAL, SIKAKUCD INTEGER)"));
    ensureZip(QStringLiteral("1000001"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
              QStringLiteral("千代田"));
    auto s = open<KJM0030>();
    EXPECT_EQ(s->txtSyaiCD->maxLength(), 4);
    EXPECT_EQ(s->txtSyaiNM->maxLength(), 6);
    EXPECT_EQ(s->txtAddress->maxLength(), 10);
    typeEnter(QStringLiteral("A01"));
    ASSERT_TRUE(s->recordOpen());
    enter();
    enter();
    typeEnter(QStringLiteral("1000001"));
    EXPECT_EQ(s->txtAddress->text(), u"東京都千代"_qs);
}

}  // namespace
