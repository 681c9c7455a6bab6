// The employee master KJM0030 as the office meets it: an employee typed box
// by box with a birthday and a qualification, found again through 社員検索
// and the picker, changed and deleted.
#include "masters/employee_master.h"

#include "masters/search/search_dialogs.h"
#include "platform/widgets/inputbox.h"
#include "recordmaster_fixture.h"

#include <QLabel>
#include <QPushButton>

using namespace masters;

namespace {

// Types into the employee screen as a user would and checks where the focus lands, which messages
// come up and what SYAI_MST holds afterwards. Each test opens its own KJM0030, drives it through
// keys or clicks, and reads the stored row back by its code through employee(), past the screen.
// The tests follow the screen's cycle: a code and Enter open a record, its boxes are filled or
// changed, and F4, F5 or closing the window ends it.
class EmployeeMasterTest : public recordmaster_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Codes 1 and 2 are the qualifications on file, so 9 serves below as an unknown one.
        exec(QStringLiteral("INSERT INTO SIKA_MST (SIKAKUCD, SIKAKUNM) VALUES (1, '一級建築士'), (2, '二級建築士')"));
        ensureZip(QStringLiteral("1000001"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
                  QStringLiteral("千代田"));
    }
    // Gives an empty map when no row has the code, which is how the tests tell a deleted employee
    // from a stored one.
    QVariantMap employee(const QString& code) const
    {
        return row(QStringLiteral("SYAI_MST"), QStringLiteral("SYAICD"), code);
    }
};

TEST_F(EmployeeMasterTest, ANewEmployeeTypedBoxByBoxIsStored)
{
    auto s = open<KJM0030>();
    EXPECT_EQ(s->windowTitle(), u"社員ﾏｽﾀ保守"_qs);
    EXPECT_EQ(focus(), s->txtSyaiCD);

    // Blanks only are no code.
    typeEnter(QStringLiteral("  "));
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0010"))});
    EXPECT_FALSE(s->recordOpen());
    EXPECT_EQ(focus(), s->txtSyaiCD);

    // The leading blank is dropped: the row is read back below as A01.
    retype(QStringLiteral(" A01"));
    enter();
    ASSERT_TRUE(s->recordOpen());
    // F5 deletes, so it stays off for a code that has no stored row yet.
    EXPECT_FALSE(s->cmdF(5)->isEnabled());
    EXPECT_EQ(focus(), s->txtSyaiKana);
    typeEnter(QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"));
    typeEnter(QStringLiteral("山田太郎"));
    typeEnter(QStringLiteral("1000001"));
    // The zip code fills the address by joining the seeded prefecture, city and town. The focus
    // stops on the filled box, so one more Enter is needed to pass it.
    EXPECT_EQ(s->txtAddress->text(), u"東京都千代田区千代田"_qs);
    EXPECT_EQ(focus(), s->txtAddress);
    enter();
    typeEnter(QStringLiteral("03-1234-5678"));
    EXPECT_EQ(focus(), s->cdtBirthDay);
    // Eight digits make a date: 19800115 is stored as 1980-01-15.
    typeEnter(QStringLiteral("19800115"));
    EXPECT_EQ(focus(), s->imnKKIN);
    typeEnter(QStringLiteral("1500000"));
    EXPECT_EQ(s->imnKKIN->text(), u"1,500,000"_qs);

    // The qualification: not on file is named and keeps the focus.
    EXPECT_EQ(focus(), s->imnGCode);
    EXPECT_TRUE(s->cmdF(9)->isEnabled());
    typeEnter(QStringLiteral("9"));
    // shown() gives only what came up since it was last read: the MSG0010 checked above is no
    // longer in the list.
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0060"), QStringLiteral("技術資格"))});
    EXPECT_EQ(focus(), s->imnGCode);
    EXPECT_FALSE(s->cmdF(9)->isEnabled());  // a key was pressed here
    retype(QStringLiteral("1"));
    enter();
    EXPECT_EQ(s->lblGijyutu->text(), u"一級建築士"_qs);
    // An accepted qualification sends the focus to the F4 button, so the next Enter presses it and
    // saves the record.
    EXPECT_EQ(focus(), s->cmdF(4));
    enter();

    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(focus(), s->txtSyaiCD);
    EXPECT_TRUE(s->txtSyaiCD->text().isEmpty());
    const QVariantMap e = employee(QStringLiteral("A01"));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e["SYAICD"].toString(), u"A01"_qs);
    EXPECT_EQ(e["SYAIKANA"].toString(), u"ﾔﾏﾀﾞﾀﾛｳ"_qs);
    EXPECT_EQ(e["SYAINM"].toString(), u"山田太郎"_qs);
    EXPECT_EQ(e["POST"].toString(), u"1000001"_qs);
    EXPECT_EQ(e["ADDRESS"].toString(), u"東京都千代田区千代田"_qs);
    EXPECT_EQ(e["TEL"].toString(), u"03-1234-5678"_qs);
    EXPECT_EQ(e["BIRTHDAY"].toString(), u"1980-01-15"_qs);
    EXPECT_EQ(e["KKIN"].toDouble(), 1500000.0);
    EXPECT_EQ(e["SIKAKUCD"].toInt(), 1);
}

// 購入金額 typed with its commas is stored whole; a comma out of its place
// is refused, never dropped.
TEST_F(EmployeeMasterTest, ThePurchaseAmountTakesGroupingCommasAndRefusesAnyOther)
{
    auto s = open<KJM0030>();
    typeEnter(QStringLiteral("A01"));
    ASSERT_TRUE(s->recordOpen());
    const qint64 typed = typeIntoNumberBox(s->imnKKIN, s->txtSyaiNM, u"購入金額"_qs, 11);
    key(Qt::Key_F4);
    EXPECT_EQ(shown(), QStringList{});
    // KKIN is read as a double and the typed amount is a qint64; the comparison converts the
    // integer, which is exact up to 2^53, about 9.0e15.
    EXPECT_EQ(employee(QStringLiteral("A01"))["KKIN"].toDouble(), typed);
}

TEST_F(EmployeeMasterTest, FoundBySearchDialogAndPickerThenChangedAndDeleted)
{
    // B02 is the counterpart of A01: the search has to leave it out, and the delete at the end has
    // to leave it stored.
    exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAIKANA, SYAINM, BIRTHDAY, KKIN, SIKAKUCD) VALUES "
                        "('A01', 'ﾔﾏﾀﾞ', '山田太郎', '1980-01-15', 0, 1), ('B02', 'ｽｽﾞｷ', '鈴木花子', NULL, 0, 0)"));
    auto s = open<KJM0030>();

    key(Qt::Key_F9);
    auto* dialog = openWindow<KJM0035>();
    ASSERT_NE(dialog, nullptr);
    // setFocus gives a box the keyboard only once its window is active, so this wait has to come
    // before the typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->txtSyaiKana->setFocus();
    type(QStringLiteral("ﾔﾏ"));
    key(Qt::Key_F1);
    settle();
    shell::SRC0000* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"社員検索"_qs);
    ASSERT_EQ(p->list().size(), 1);
    pick(QStringLiteral("A01"));

    EXPECT_EQ(focus(), s->txtSyaiCD);
    EXPECT_EQ(s->txtSyaiCD->text(), u"A01"_qs);
    EXPECT_EQ(s->txtSyaiNM->text(), u"山田太郎"_qs);
    EXPECT_FALSE(s->recordOpen());
    // Picking fills in the code and the name but opens no record; Enter on the code loads the
    // rest.
    enter();
    ASSERT_TRUE(s->recordExists());
    EXPECT_EQ(s->cdtBirthDay->text(), u"1980/01/15"_qs);
    EXPECT_EQ(s->lblGijyutu->text(), u"一級建築士"_qs);

    // The qualification list, offered until a key is pressed in the box.
    QTest::mouseClick(s->imnGCode, Qt::LeftButton);
    ASSERT_TRUE(s->cmdF(9)->isEnabled());
    key(Qt::Key_F9);
    p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"技術資格検索"_qs);
    pick(QStringLiteral("2"));
    // The screen must be the active window again before its focus can be checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    EXPECT_EQ(focus(), s->imnGCode);
    EXPECT_EQ(s->imnGCode->value(), 2);
    EXPECT_EQ(s->lblGijyutu->text(), u"二級建築士"_qs);

    // An emptied date stores Null.
    QTest::mouseClick(s->cdtBirthDay, Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    key(Qt::Key_F4);
    EXPECT_TRUE(shown().isEmpty());
    QVariantMap e = employee(QStringLiteral("A01"));
    EXPECT_EQ(e["SIKAKUCD"].toInt(), 2);
    EXPECT_TRUE(e["BIRTHDAY"].isNull());
    // Still two rows: the changed employee kept its one row and was not added a second time.
    EXPECT_EQ(count(QStringLiteral("SYAI_MST")), 2);

    typeEnter(QStringLiteral("a01"));  // codes match without regard to case, as stored
    ASSERT_TRUE(s->recordExists());
    EXPECT_TRUE(s->cdtBirthDay->text().isEmpty());
    // Queued before F5, because the question MSG0090 is asked and answered while the key is being
    // handled.
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F5);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0090"))});
    EXPECT_TRUE(employee(QStringLiteral("A01")).isEmpty());
    EXPECT_FALSE(employee(QStringLiteral("B02")).isEmpty());
    EXPECT_EQ(focus(), s->txtSyaiCD);
}

TEST_F(EmployeeMasterTest, ANewCodeClosedAtOnceStoresAnEmptyRow)
{
    auto s = open<KJM0030>();
    typeEnter(QStringLiteral("M9"));
    // Qualification 0 clears the name without a message.
    QTest::mouseClick(s->imnGCode, Qt::LeftButton);
    typeEnter(QStringLiteral("0"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(focus(), s->cmdF(4));
    // Closing the window stores the open record just as F4 does, even with no name typed.
    s->close();
    const QVariantMap e = employee(QStringLiteral("M9"));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e["SYAINM"].toString(), QString());
    // An untouched date is stored as Null, while an untouched amount is stored as 0.
    EXPECT_TRUE(e["BIRTHDAY"].isNull());
    EXPECT_EQ(e["KKIN"].toDouble(), 0.0);
    EXPECT_EQ(e["SIKAKUCD"].toInt(), 0);
}

}  // namespace
