#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "support/menu_paste.h"
#include "widgets_test_support.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QVBoxLayout>

using namespace widgets;
using widgets_test::press;
using widgets_test::showActive;
using widgets_test::type;

namespace {

// A window with the boxes under test, the first one focused.
class Boxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(number), static_cast<QWidget*>(date),
                           static_cast<QWidget*>(other)})
            layout->addWidget(w);
        ASSERT_TRUE(showActive(&window));
    }
    void focus(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    QWidget window;
    ImText* text = new ImText;
    ImNumber* number = new ImNumber;
    ImDate* date = new ImDate;
    ImText* other = new ImText;
};

}  // namespace

TEST_F(Boxes, TextRefusesWhatCodePage932CannotHoldAndTypingPastTheByteLimit)
{
    text->setMaxLength(6);
    focus(text);
    type(QStringLiteral("あい"));
    type(QStringLiteral("鷗"));  // no code-page-932 form
    type(QStringLiteral("😀"));
    EXPECT_EQ(text->text(), QStringLiteral("あい"));
    type(QStringLiteral("a"));   // 5 bytes
    type(QStringLiteral("う"));  // would be 7: refused whole, never half
    EXPECT_EQ(text->text(), QStringLiteral("あいa"));
    type(QStringLiteral("ｶ"));  // half-width katakana is one byte
    EXPECT_EQ(text->text(), QStringLiteral("あいaｶ"));
    type(QStringLiteral("b"));
    EXPECT_EQ(text->text(), QStringLiteral("あいaｶ"));
}

// ¥ is stored as the full-width ￥: the box counts the two bytes the
// column will.
TEST_F(Boxes, TextCountsAYenSignAsTheTwoBytesItIsStoredIn)
{
    text->setMaxLength(3);
    focus(text);
    type(QStringLiteral("¥"));
    type(QStringLiteral("¥"));
    EXPECT_EQ(text->text(), QStringLiteral("¥"));
    type(QStringLiteral("a"));
    EXPECT_EQ(text->text(), QStringLiteral("¥a"));
}

TEST_F(Boxes, TextRefusesAPasteOrInputMethodTextThatDoesNotFitWhole)
{
    text->setMaxLength(8);
    focus(text);
    text->insert(QStringLiteral("ab"));
    text->insert(QStringLiteral("かきく"));  // 2 + 6 = 8 fits
    EXPECT_EQ(text->text(), QStringLiteral("abかきく"));
    text->clear();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("工事台帳入力"));  // 12 bytes
    QApplication::sendEvent(text, &commit);
    EXPECT_EQ(text->text(), QString());
    QInputMethodEvent fits;
    fits.setCommitString(QStringLiteral("工事台帳"));
    QApplication::sendEvent(text, &fits);
    EXPECT_EQ(text->text(), QStringLiteral("工事台帳"));
}

// A paste takes the leading part that fits, as typing stops at the limit:
// a double-byte character is never split.
TEST_F(Boxes, TextTakesThePartOfAPasteThatFits)
{
    text->setMaxLength(9);
    focus(text);
    widgets_test::paste(QString(1000, u'業'));
    EXPECT_EQ(text->text(), QStringLiteral("業業業業"));
    text->setSelection(1, 2);  // a paste replaces the selection
    widgets_test::paste(QStringLiteral("ab工事"));
    EXPECT_EQ(text->text(), QStringLiteral("業ab工業"));
    text->clear();
    int told = 0;
    const ImText::LeftOutHandler before = ImText::setLeftOutHandler([&](ImText*) { ++told; });
    widgets_test::paste(QStringLiteral("鷗外"));  // 鷗 has no code-page-932 form: left out, as typed
    EXPECT_EQ(text->text(), QStringLiteral("外"));
    EXPECT_EQ(told, 1);
    ImText::setLeftOutHandler(before);
    text->clear();
    text->setMaxLength(0);
    widgets_test::paste(QString(300, u'a'));
    EXPECT_EQ(text->text().size(), 300);
}

// The context menu's paste goes through the box's own paste, as the keys'
// does: the line end dropped, what the code page lacks left out and told.
TEST_F(Boxes, TheContextMenusPasteIsTheBoxsOwn)
{
    int told = 0;
    const ImText::LeftOutHandler before = ImText::setLeftOutHandler([&](ImText*) { ++told; });
    text->setMaxLength(16);
    focus(text);
    QGuiApplication::clipboard()->setText(QStringLiteral("鷗外\r\n"));
    QAction* paste = testing_support::contextMenuPaste(text, "QLineEdit");
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    EXPECT_EQ(text->text(), QStringLiteral("外"));
    EXPECT_EQ(told, 1);
    ImText::setLeftOutHandler(before);
}

// A spreadsheet copies a cell as its text and CR LF: a one-line box takes
// the text without its line end, a break or a tab inside as one blank, and
// leaves out what typing would refuse, saying so once.
TEST_F(Boxes, APasteIsOneLineAndTakesWhatTypingTheSameWould)
{
    QList<ImText*> told;
    const ImText::LeftOutHandler before = ImText::setLeftOutHandler([&](ImText* box) { told << box; });
    text->setMaxLength(16);
    focus(text);
    const struct {
        QString pasted, taken;
        int told;
    } cases[] = {
        {QStringLiteral("貼付\r\n"), QStringLiteral("貼付"), 0},
        {QStringLiteral("貼付\n"), QStringLiteral("貼付"), 0},
        {QStringLiteral("a\tb\r\nc\rd\ne\r\n"), QStringLiteral("a b c d e"), 0},
        {QStringLiteral("\r\n\r\n"), QStringLiteral(" "), 0},
        {QStringLiteral("𠮷野😀"), QStringLiteral("野"), 1},
        {QStringLiteral("𠮷😀\r\n"), QString(), 1},
        // Left out first, then cut to the limit: 16 bytes of 野.
        {QStringLiteral("😀") + QString(20, u'野'), QString(8, u'野'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        text->clear();
        told.clear();
        widgets_test::paste(c.pasted);
        EXPECT_EQ(text->text(), c.taken);
        EXPECT_EQ(told.size(), c.told);
        if (!told.isEmpty())
            EXPECT_EQ(told[0], text);
    }
    // Typing the same keeps the same.
    text->clear();
    type(QStringLiteral("𠮷野😀"));
    EXPECT_EQ(text->text(), QStringLiteral("野"));
    ImText::setLeftOutHandler(before);
}

// A text dropped from another program is a paste: a text box takes what
// fits, a number box takes a number whole or refuses it and tells why.
TEST_F(Boxes, ADropIsAPaste)
{
    QList<ImNumber::Refusal> told;
    const ImNumber::RefusalHandler before = ImNumber::setRefusalHandler([&](ImNumber*, ImNumber::Refusal why) {
        told.append(why);
    });
    text->setMaxLength(9);
    widgets_test::drop(text, QString(1000, u'業'));
    EXPECT_EQ(text->text(), QStringLiteral("業業業業"));
    number->setRange(0, 99999999999);
    number->setFormat(QStringLiteral("##########0"), QStringLiteral("##,###,###,##0"));
    focus(number);
    widgets_test::drop(number, QStringLiteral("123,456,789,012"));  // twelve digits: never a part of it
    widgets_test::drop(number, QStringLiteral("12万"));
    EXPECT_EQ(number->QLineEdit::text(), QString());
    EXPECT_EQ(told, (QList<ImNumber::Refusal>{ImNumber::Refusal::OverLimit, ImNumber::Refusal::NotANumber}));
    widgets_test::drop(number, QStringLiteral("12,345,678,901"));
    EXPECT_EQ(number->value(), 12345678901);
    EXPECT_EQ(told.size(), 2);
    ImNumber::setRefusalHandler(before);
}

TEST_F(Boxes, KeyDownHookSeesTheKeyFirstAndMaySwallowIt)
{
    focus(text);
    QList<int> seen;
    QObject::connect(text, &ImBox::keyDown, text, [&](KeyArgs* k) {
        seen.append(k->keyCode);
        if (k->keyCode == 'X' || k->keyCode == Key::Tab)
            k->keyCode = 0;
    });
    type(QStringLiteral("aXb"));
    press(Qt::Key_Tab);
    press(Qt::Key_F5);
    EXPECT_EQ(text->text(), QStringLiteral("ab"));
    EXPECT_EQ(QApplication::focusWidget(), text);  // the swallowed Tab moved nothing
    EXPECT_EQ(seen, (QList<int>{'A', 'X', 'B', Key::Tab, Key::F(5)}));
}

TEST_F(Boxes, ALeftBoxIsWhiteAndReportsItsFocus)
{
    focus(other);
    int got = 0, lost = 0;
    QObject::connect(text, &ImBox::gotFocus, text, [&] { ++got; });
    QObject::connect(text, &ImBox::lostFocus, text, [&] { ++lost; });
    focus(text);
    EXPECT_EQ(got, 1);
    EXPECT_NE(text->backColor(), VbColor::White);
    focus(other);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(text->backColor(), VbColor::White);
    EXPECT_EQ(text->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
}

TEST_F(Boxes, NumberKeepsToItsRangeAndDecimals)
{
    number->setRange(0, 99);
    number->setFormat(QStringLiteral("#0"));
    focus(number);
    type(QStringLiteral("-100"));  // no minus below a range from 0; 100 past 99
    EXPECT_EQ(number->value(), 10);
    number->clear();
    number->setRange(-9999, 9999);
    number->setFormat(QStringLiteral("####"));
    type(QStringLiteral("-12345"));
    EXPECT_EQ(number->value(), -1234);
    number->setRange(0, 9999999.99);
    number->setFormat(QStringLiteral("######0.00"));
    number->clear();
    type(QStringLiteral("12.345"));
    EXPECT_DOUBLE_EQ(number->value(), 12.34);
}

TEST_F(Boxes, NumberShowsItsDisplayFormatOnceTheCursorLeaves)
{
    number->setRange(0, 99999999999);
    number->setFormat(QStringLiteral("##########0"), QStringLiteral("##,###,###,##0"));
    focus(number);
    type(QStringLiteral("1234567"));
    focus(other);
    EXPECT_EQ(number->QLineEdit::text(), QStringLiteral("1,234,567"));
    EXPECT_EQ(number->value(), 1234567);
    focus(number);
    EXPECT_EQ(number->QLineEdit::text(), QStringLiteral("1234567"));

    // A code box: 0 written clears it, an empty box reads 0.
    number->setFormat(QStringLiteral("####"));
    focus(other);
    number->setValue(0);
    EXPECT_EQ(number->QLineEdit::text(), QString());
    EXPECT_EQ(number->value(), 0);
    number->clear();
    EXPECT_TRUE(number->isEmpty());
    EXPECT_EQ(number->value(), 0);
    // A code written into the box as text (the picker does) is its value.
    number->setText(QStringLiteral("105"));
    EXPECT_EQ(number->value(), 105);
    focus(number);
    EXPECT_EQ(number->value(), 105);
    focus(other);
    number->setFormat(QStringLiteral("###0"), QStringLiteral("0000"));
    number->setValue(5);
    EXPECT_EQ(number->QLineEdit::text(), QStringLiteral("0005"));
}

// Commas go between groups of three digits and count against nothing; one
// out of its place makes no number, and the box cannot be left with it. A
// paste is taken whole or refused and told.
TEST_F(Boxes, NumberTakesGroupingCommasAndRefusesAnyOther)
{
    QList<std::pair<QString, ImNumber::Refusal>> told;
    const ImNumber::RefusalHandler before = ImNumber::setRefusalHandler([&](ImNumber* box, ImNumber::Refusal why) {
        told.append({box->shownCaption(), why});
    });
    number->setRange(0, 99999999999);
    number->setFormat(QStringLiteral("##########0"), QStringLiteral("##,###,###,##0"));
    number->setCaption(QStringLiteral("契 約 金"));
    focus(number);
    type(QStringLiteral("12,345,678,9019"));  // the twelfth digit passes the range
    EXPECT_EQ(number->QLineEdit::text(), QStringLiteral("12,345,678,901"));
    EXPECT_EQ(number->value(), 12345678901);
    press(Qt::Key_Tab);
    EXPECT_TRUE(told.isEmpty());
    focus(other);
    EXPECT_EQ(number->value(), 12345678901);
    EXPECT_EQ(number->QLineEdit::text(), QStringLiteral("12,345,678,901"));

    const QList<std::pair<QString, ImNumber::Refusal>> notANumber{
        {QStringLiteral("契 約 金"), ImNumber::Refusal::NotANumber}};
    for (const char* typed : {"1,0", "1,23", "12,5", ",5", "1,", "1,234,5"}) {
        SCOPED_TRACE(typed);
        number->clear();
        focus(number);
        type(QString::fromLatin1(typed));
        told.clear();
        press(Qt::Key_Return);
        EXPECT_EQ(told, notANumber);
        EXPECT_EQ(QApplication::focusWidget(), number);
        // A click elsewhere: the cursor comes back once the focus has moved.
        told.clear();
        other->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == number && !told.isEmpty(); }));
        EXPECT_EQ(told, notANumber);
        EXPECT_EQ(number->QLineEdit::text(), QString::fromLatin1(typed));  // kept for correction
        // A function key's action waits for it too.
        told.clear();
        EXPECT_TRUE(RefuseInvalidDates(&window));
        EXPECT_EQ(told, notANumber);
    }
    // Corrected, it lets the cursor go.
    press(Qt::Key_End);
    type(QStringLiteral("00"));
    EXPECT_FALSE(number->holdsInvalidNumber());
    focus(other);
    EXPECT_EQ(number->value(), 1234500);

    told.clear();
    number->clear();
    focus(number);
    widgets_test::paste(QStringLiteral("123,456,789,012"));  // twelve digits: never a part of it
    widgets_test::paste(QStringLiteral("12万"));
    EXPECT_EQ(number->QLineEdit::text(), QString());
    EXPECT_EQ(told, (QList<std::pair<QString, ImNumber::Refusal>>{
                        {QStringLiteral("契 約 金"), ImNumber::Refusal::OverLimit},
                        {QStringLiteral("契 約 金"), ImNumber::Refusal::NotANumber}}));
    widgets_test::paste(QStringLiteral("1,234,567,890\r\n"));  // as a copied sheet cell brings it
    EXPECT_EQ(number->value(), 1234567890);
    EXPECT_EQ(told.size(), 2);
    ImNumber::setRefusalHandler(before);
}

// One digit past the range typed with its commas ("12,345" where four digits
// go): the last digit is not taken, and what it leaves ("12,34") is told as
// over the limit by Enter, a click elsewhere and a function key alike; a
// comma is not taken once the digits fill the range. Other bad groupings
// stay no number.
TEST_F(Boxes, NumberToldOverItsLimitWhereOneDigitTooManyLeftItsLastGroupShort)
{
    QList<ImNumber::Refusal> told;
    const ImNumber::RefusalHandler before =
        ImNumber::setRefusalHandler([&](ImNumber*, ImNumber::Refusal why) { told.append(why); });
    const auto groupedDigits = [](int n) {
        QString d = QStringLiteral("123456789012").left(n);
        for (qsizetype i = d.size() - 3; i > 0; i -= 3)
            d.insert(i, u',');
        return d;
    };
    const struct {
        int digits;
        double max;
    } limits[] = {{4, 9999}, {7, 9999999}, {11, 99999999999}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.digits);
        number->setRange(0, l.max);
        number->setFormat(QStringLiteral("##########0"), QStringLiteral("##,###,###,##0"));
        const QString past = groupedDigits(l.digits + 1);
        const QString left = past.chopped(1);
        number->clear();
        focus(number);
        type(past);
        EXPECT_EQ(number->QLineEdit::text(), left);
        told.clear();
        press(Qt::Key_Return);
        EXPECT_EQ(told, QList<ImNumber::Refusal>{ImNumber::Refusal::OverLimit});
        EXPECT_EQ(QApplication::focusWidget(), number);
        told.clear();
        other->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == number && !told.isEmpty(); }));
        EXPECT_EQ(told, QList<ImNumber::Refusal>{ImNumber::Refusal::OverLimit});
        told.clear();
        EXPECT_TRUE(RefuseInvalidDates(&window));
        EXPECT_EQ(told, QList<ImNumber::Refusal>{ImNumber::Refusal::OverLimit});
        EXPECT_EQ(number->QLineEdit::text(), left);

        // The digits full: a comma more is not taken; the number goes.
        number->clear();
        focus(number);
        const QString full = groupedDigits(l.digits);
        type(full + u',');
        EXPECT_EQ(number->QLineEdit::text(), full);
        told.clear();
        focus(other);
        EXPECT_TRUE(told.isEmpty());
        EXPECT_EQ(number->value(), QString(full).remove(u',').toDouble());

        // Short of the range, a comma out of its place is no number.
        number->clear();
        focus(number);
        type(QStringLiteral("1,0"));
        told.clear();
        press(Qt::Key_Return);
        EXPECT_EQ(told, QList<ImNumber::Refusal>{ImNumber::Refusal::NotANumber});
        number->clear();
    }
    focus(other);
    ImNumber::setRefusalHandler(before);
}

TEST_F(Boxes, MonthBoxGivesItsDateAsANumberAndItsText)
{
    date->setFormat(QStringLiteral("yyyy/mm"));
    EXPECT_EQ(date->number(), 0);
    EXPECT_EQ(date->text(), QString());
    date->setNumber(20240517);
    EXPECT_EQ(date->text(), QStringLiteral("2024/05"));
    EXPECT_EQ(date->number(), 20240501);  // a month is its first day
    date->setText(QStringLiteral("2005/3"));
    EXPECT_EQ(date->number(), 20050301);
    // Written with a day, the day must be one of the month.
    date->setText(QStringLiteral("2026/11/30"));
    EXPECT_EQ(date->number(), 20261101);
    date->setText(QStringLiteral("2026/11/31"));
    EXPECT_EQ(date->number(), 0);
    date->setNumber(0);
    EXPECT_EQ(date->number(), 0);
    EXPECT_FALSE(date->value().isValid());

    focus(date);
    type(QStringLiteral("202412"));
    EXPECT_EQ(date->number(), 20241201);
    EXPECT_EQ(date->text(), QStringLiteral("2024/12"));
    date->clear();
    type(QStringLiteral("202413"));  // no such month
    EXPECT_EQ(date->number(), 0);
}

TEST_F(Boxes, DateBoxTakesWholeDatesOnly)
{
    date->setFormat(QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(date->QLineEdit::displayText(), QStringLiteral("____/__/__"));
    date->setValue(QDate(2014, 4, 1));
    EXPECT_EQ(date->number(), 20140401);
    EXPECT_EQ(date->text(), QStringLiteral("2014/04/01"));
    focus(date);
    date->clear();
    type(QStringLiteral("2024022"));  // incomplete
    EXPECT_EQ(date->number(), 0) << date->QLineEdit::text().toStdString() << date->cursorPosition();
    type(QStringLiteral("9"));
    EXPECT_EQ(date->number(), 20240229) << date->QLineEdit::text().toStdString() << " " << date->cursorPosition();
    date->clear();
    type(QStringLiteral("20230229"));  // not a leap year
    EXPECT_EQ(date->number(), 0);
}

TEST_F(Boxes, ADateThatDoesNotExistCannotLeaveItsBox)
{
    QStringList told;
    const ImDate::RefusalHandler before = ImDate::setRefusalHandler([&](ImDate* box) { told << box->displayName(); });
    date->setFormat(QStringLiteral("yyyy/mm/dd"));
    date->setCaption(QStringLiteral("着工年月日"));
    focus(date);
    type(QStringLiteral("20260230"));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Up})
        press(key);
    EXPECT_EQ(told.size(), 4);
    EXPECT_EQ(QApplication::focusWidget(), date);
    // A click into another box: the cursor comes back once the focus has moved.
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == date && told.size() == 5; }));
    EXPECT_EQ(told.last(), QStringLiteral("着工年月日"));
    EXPECT_EQ(date->QLineEdit::text(), QStringLiteral("2026/02/30"));  // kept for correction

    // Corrected, or emptied, the box lets the cursor go.
    date->clear();
    press(Qt::Key_Tab);
    EXPECT_EQ(told.size(), 5);
    focus(date);
    type(QStringLiteral("20260228"));
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(date->number(), 20260228);

    // A month box in a captioned frame is called by the frame's caption, as shown.
    auto* frame = new ImFrame3D(&window);
    frame->setCaption(QStringLiteral("出力対象年月."));
    auto* month = new ImDate(frame);
    EXPECT_EQ(month->displayName(), QStringLiteral("出力対象年月."));
    month->setText(QString());
    EXPECT_FALSE(month->holdsInvalidDate());
    ImDate::setRefusalHandler(before);
}

TEST(Memo, RefusesPastItsByteLimitCountingLineEndsAsCrLf)
{
    QWidget window;
    auto* memo = new ImMemo(&window);
    memo->setMaxLength(7);
    ASSERT_TRUE(showActive(&window));
    memo->setFocus();
    QApplication::processEvents();
    type(QStringLiteral("あい"));
    press(Qt::Key_Return);       // CR LF: 6 bytes
    type(QStringLiteral("う"));  // 8: refused
    type(QStringLiteral("鷗"));
    type(QStringLiteral("a"));
    EXPECT_EQ(memo->text(), QStringLiteral("あい\na"));
}

TEST(Memo, TakesThePartOfAPasteThatFits)
{
    QWidget window;
    auto* memo = new ImMemo(&window);
    memo->setMaxLength(9);
    ASSERT_TRUE(showActive(&window));
    memo->setFocus();
    QApplication::processEvents();
    widgets_test::paste(QStringLiteral("あい\nうえお"));  // CR LF counts two
    EXPECT_EQ(memo->text(), QStringLiteral("あい\nう"));
}

TEST(Frame3D, ShowsItsCaption)
{
    ImFrame3D frame;
    frame.setCaption(QStringLiteral("株式会社 山田建設"));
    EXPECT_EQ(frame.caption(), QStringLiteral("株式会社 山田建設"));
    EXPECT_EQ(frame.property("Caption").toString(), QStringLiteral("株式会社 山田建設"));
}

TEST(ScreenFocus, ABoxFocusedWhileItsWindowWasInactiveGetsItsGotFocusOnActivation)
{
    QWidget a, b;
    auto* layout = new QVBoxLayout(&a);
    auto* first = new ImNumber;
    auto* second = new ImText;
    layout->addWidget(first);
    layout->addWidget(second);
    QStringList events;
    QObject::connect(first, &ImBox::gotFocus, &a, [&] { events << "first got"; });
    QObject::connect(first, &ImBox::lostFocus, &a, [&] { events << "first lost"; });
    QObject::connect(second, &ImBox::gotFocus, &a, [&] { events << "second got"; });
    first->setFocus();  // before the window opens, as a screen's load does
    ASSERT_TRUE(showActive(&a));
    EXPECT_EQ(events, QStringList{"first got"});
    EXPECT_TRUE(first->hasScreenFocus());

    // Another window comes and goes: no focus change of the screen's.
    ASSERT_TRUE(showActive(&b));
    ASSERT_TRUE(showActive(&a));
    EXPECT_EQ(events, QStringList{"first got"});

    // The cursor moved while the window was inactive (a picker handing back).
    ASSERT_TRUE(showActive(&b));
    second->setFocus();
    ASSERT_TRUE(showActive(&a));
    EXPECT_EQ(events, (QStringList{"first got", "first lost", "second got"}));
    EXPECT_EQ(first->backColor(), VbColor::White);
    EXPECT_FALSE(first->hasScreenFocus());
}
