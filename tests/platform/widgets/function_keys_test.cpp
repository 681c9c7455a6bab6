/*
 * Drives function-key screens with simulated keys and clicks and checks which action runs, which
 * box sees the key and where the cursor ends. A key meets the screen's own formKeyDown first, then
 * the key bar, whose regime decides whether to run, drop or pass it on, and then the focused box.
 * The Screen helper records actions in ran and passed-on keys in seen, so both lists together tell
 * the three outcomes apart. Tests that replace the date refusal handler or the folder browser put
 * the old one back, since those are shared by the whole process.
 */
#include "platform/widgets/function_keys.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "widgets_test_support.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace widgets;
using widgets_test::press;
using widgets_test::showActive;
using widgets_test::type;

namespace {

// A screen of three boxes in a row; every action and every key a box sees
// is written down.
class Screen : public FunctionKeyForm {
public:
    explicit Screen(KeyRegime regime) : FunctionKeyForm(regime)
    {
        setSizeTwips(12000, 8000);
        for (int i = 0; i < 3; ++i) {
            auto* box = new ImText(this);
            placeTwips(box, 600, 300 + i * 450, 2400, 345);
            // Written as box:key code, where F1 is 112, so F8 in the first box gives "0:119".
            connect(box, &ImBox::keyDown, this,
                    [this, i](KeyArgs* k) { seen << QStringLiteral("%1:%2").arg(i).arg(k->keyCode); });
            boxes << box;
        }
        // Entry screens get all twelve actions, report screens F7, F9 and F12, and search dialogs
        // those three and F1.
        for (int n = 1; n <= 12; ++n)
            if (regime == KeyRegime::Entry || n == 7 || n == 9 || n == 12 || (regime == KeyRegime::Search && n == 1))
                setFunctionKey(n, QStringLiteral("F%1").arg(n), [this, n] { ran << n; });
        setInputOrder({boxes[0], boxes[1], boxes[2]});
    }
    void focus(int i)
    {
        // Needs the screen shown and active already; the events are then run so that the focus
        // change has settled before the next key.
        boxes[i]->setFocus();
        QApplication::processEvents();
    }
    // Gives -1 when the focus is on something other than one of the three boxes, such as a button.
    int at() const { return boxes.indexOf(qobject_cast<ImText*>(QApplication::focusWidget())); }

    QList<ImText*> boxes;
    QList<int> ran;
    QStringList seen;
};

}  // namespace

TEST(FunctionKeys, EntryScreensRunF1AlwaysAndTheOthersWhileEnabled)
{
    Screen s(KeyRegime::Entry);
    ASSERT_TRUE(showActive(&s));
    s.focus(0);
    // Disabling the bar spares F1, so a way out of the screen remains.
    s.enableFunctionKeys(false);
    EXPECT_TRUE(s.cmdF(1)->isEnabled());
    EXPECT_FALSE(s.cmdF(12)->isEnabled());
    press(Qt::Key_F3);
    press(Qt::Key_F1);
    EXPECT_EQ(s.ran, QList<int>{1});
    EXPECT_TRUE(s.seen.isEmpty());  // F3 never reached the box
    s.cmdF(9)->setEnabled(true);
    press(Qt::Key_F9);
    s.cmdF(3)->click();  // a disabled button does nothing either
    EXPECT_EQ(s.ran, (QList<int>{1, 9}));

    // The invoice-slip screens let F8, F11 and F12 through to the control.
    s.setKeyMapping(8, KeyMapping::PassOn);
    // The button is enabled on purpose: PassOn must win over an enabled button, so the action
    // stays unrun and the box gets the key.
    s.cmdF(8)->setEnabled(true);
    press(Qt::Key_F8);
    EXPECT_EQ(s.ran, (QList<int>{1, 9}));
    EXPECT_EQ(s.seen, QStringList{QStringLiteral("0:119")});
}

TEST(FunctionKeys, ReportScreensRunF7AndF12WhateverTheirStateAndF9WhileEnabled)
{
    Screen s(KeyRegime::Report);
    ASSERT_TRUE(showActive(&s));
    s.focus(1);
    EXPECT_TRUE(s.cmdF(3)->isHidden());
    EXPECT_FALSE(s.cmdF(7)->isHidden());
    s.cmdF(7)->setEnabled(false);
    s.cmdF(9)->setEnabled(false);
    press(Qt::Key_F7);
    press(Qt::Key_F9);
    press(Qt::Key_F3);  // not mapped: the box has it
    s.cmdF(9)->setEnabled(true);
    press(Qt::Key_F9);
    press(Qt::Key_F12);
    EXPECT_EQ(s.ran, (QList<int>{7, 9, 12}));
    // Only F3 (112 + 2 = 114) reached the box. F9 pressed while disabled is not in the list: it
    // was dropped, not passed on.
    EXPECT_EQ(s.seen, QStringList{QStringLiteral("1:114")});

    // A screen without 検索 lets F9 through; Enter on a focused button presses it.
    Screen t(KeyRegime::Report);
    // A null action takes F9 off the bar, so the key goes to the box as 120.
    t.setFunctionKey(9, QString(), nullptr);
    ASSERT_TRUE(showActive(&t));
    t.focus(0);
    press(Qt::Key_F9);
    EXPECT_EQ(t.seen, QStringList{QStringLiteral("0:120")});
    t.cmdF(7)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(t.ran, QList<int>{7});
}

TEST(FunctionKeys, SearchDialogsRunF1AndEscape)
{
    Screen s(KeyRegime::Search);
    int escapes = 0;
    s.setEscapeAction([&] { ++escapes; });
    ASSERT_TRUE(showActive(&s));
    s.focus(0);
    press(Qt::Key_Escape);
    press(Qt::Key_F1);
    // Screen gives F7 an action in this regime too, so an unchanged ran shows that the regime, not
    // a lack of action, stops the key.
    press(Qt::Key_F7);  // the dialog has no F7: its action is not for the key
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(s.ran, QList<int>{1});
}

TEST(FunctionKeys, TheScreenMayTakeAKeyBeforeTheBar)
{
    Screen s(KeyRegime::Entry);
    // Swallowing F2 here keeps it from the bar; F4, left alone, still runs.
    QObject::connect(&s, &FunctionKeyForm::formKeyDown, &s, [](KeyArgs* k) {
        if (k->keyCode == Key::F(2))
            k->swallow();
    });
    ASSERT_TRUE(showActive(&s));
    s.focus(2);
    press(Qt::Key_F2);
    press(Qt::Key_F4);
    EXPECT_EQ(s.ran, QList<int>{4});
}

TEST(InputNavigation, EnterTabAndDownMoveOnUpMovesBackShiftIsIgnored)
{
    Screen s(KeyRegime::Entry);
    ASSERT_TRUE(showActive(&s));
    s.focus(0);
    press(Qt::Key_Return);
    EXPECT_EQ(s.at(), 1);
    press(Qt::Key_Up);
    EXPECT_EQ(s.at(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(s.at(), 1);
    press(Qt::Key_Up);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(s.at(), 1);
    // Qt reports Shift+Tab as Backtab; it moves forward here, from box 1 to box 2.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(s.at(), 2);
    press(Qt::Key_Return);  // the last input keeps the focus
    EXPECT_EQ(s.at(), 2);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    // From box 2 the first two presses reach box 0; the third has nowhere to go and leaves the
    // cursor there.
    press(Qt::Key_Up);
    EXPECT_EQ(s.at(), 0);
    type(QStringLiteral("ab"));
    EXPECT_EQ(s.boxes[0]->text(), QStringLiteral("ab"));  // other keys go to the box
}

TEST(InputNavigation, AFailedCheckKeepsTheFocusAndDisabledInputsAreSkipped)
{
    Screen s(KeyRegime::Entry);
    bool pass = false;
    int checks = 0;
    s.setEnterCheck(s.boxes[0], [&] {
        ++checks;
        return pass;
    });
    ASSERT_TRUE(showActive(&s));
    s.focus(0);
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    EXPECT_EQ(s.at(), 0);
    // Enter and Tab each ran the check once, and its false kept the cursor in place.
    EXPECT_EQ(checks, 2);
    pass = true;
    s.boxes[1]->setEnabled(false);
    press(Qt::Key_Down);
    EXPECT_EQ(s.at(), 2);
    press(Qt::Key_Up);
    EXPECT_EQ(s.at(), 0);

    // A check that puts the cursor somewhere itself is left alone.
    s.boxes[1]->setEnabled(true);
    // This replaces the earlier check. Box 1 is enabled again, so ending in box 2 proves that the
    // normal step did not follow the check's own move.
    s.setEnterCheck(s.boxes[0], [&] {
        s.boxes[2]->setFocus();
        return true;
    });
    press(Qt::Key_Return);
    EXPECT_EQ(s.at(), 2);

    // Explicit targets: Up stays in box 1, Right moves on as Enter does.
    s.setPreviousInput(s.boxes[1], nullptr);
    s.addEnterKey(s.boxes[1], Key::Right);
    s.focus(1);
    press(Qt::Key_Up);
    EXPECT_EQ(s.at(), 1);
    press(Qt::Key_Right);
    EXPECT_EQ(s.at(), 2);
}

TEST(FormHelpers, CentreMarkFocusImeAndFolders)
{
    // 15000 x 9900 twips on a screen of 12000 x 9000.
    EXPECT_EQ(centeredTopLeft(12000, 9000, 15000, 9900), QPoint(-1500, -450));
    // Half the difference on each axis: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240. A
    // window larger than the screen gets negative coordinates, as above.
    EXPECT_EQ(centeredTopLeft(1920, 1080, 800, 600), QPoint(560, 240));

    ImText box;
    box.setText(QStringLiteral("山田  "));
    // Mode 1 colours the box and selects its text without the trailing blanks; mode 2 turns the
    // colour back to white.
    MarkFocus(&box, 1);
    EXPECT_EQ(box.backColor(), VbColor::LightCyan);
    EXPECT_EQ(box.selectedText(), QStringLiteral("山田"));
    MarkFocus(&box, 2);
    EXPECT_EQ(box.backColor(), VbColor::White);

    SetImeMode(&box, ImeMode::Off);
    EXPECT_EQ(box.imeMode(), ImeMode::Off);
    EXPECT_TRUE(box.inputMethodHints() & Qt::ImhLatinOnly);

    // The trailing slash is cut except from the root, which would otherwise become empty, the
    // result that stands for no folder chosen.
    EXPECT_EQ(folderResult(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(folderResult(QStringLiteral("/home/work/")), QStringLiteral("/home/work"));
    EXPECT_EQ(folderResult(QString()), QString());
    FolderBrowser old = setFolderBrowser([](QWidget*, const QString& title) {
        EXPECT_EQ(title, QStringLiteral("フォルダの選択"));
        return QStringLiteral("/tmp/backup/");
    });
    EXPECT_EQ(BrowseFolder(nullptr), QStringLiteral("/tmp/backup"));
    setFolderBrowser([](QWidget*, const QString&) { return QString(); });
    EXPECT_EQ(BrowseFolder(nullptr), QString());
    setFolderBrowser(old);

    EXPECT_EQ(fromVbColor(0xBBFFBB), QColor(0xBB, 0xFF, 0xBB));
    // Red is the lowest byte and blue the highest. 0xBBFFBB reads the same both ways, so this is
    // the case that fixes the order.
    EXPECT_EQ(fromVbColor(0x0000FF), QColor(Qt::red));
    EXPECT_EQ(toVbColor(QColor(0xE0, 0xE0, 0xE0)), 0xE0E0E0);
}

TEST(FunctionKeys, ADateBoxHoldingNoDateKeepsTheCursorAndTheKeysAction)
{
    Screen s(KeyRegime::Entry);
    auto* date = new ImDate(&s);
    date->setFormat(QStringLiteral("yyyy/mm"));
    placeTwips(date, 600, 2000, 2400, 345);
    int told = 0;
    const ImDate::RefusalHandler before = ImDate::setRefusalHandler([&](ImDate*) { ++told; });
    ASSERT_TRUE(showActive(&s));
    date->setFocus();
    QApplication::processEvents();
    // Month 13 makes the text no date.
    type(QStringLiteral("202613"));
    press(Qt::Key_F7);
    s.cmdF(5)->click();
    // The key and the click are each refused once, and neither runs its action.
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(s.ran.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), date);
    date->setText(QStringLiteral("2026/12"));
    press(Qt::Key_F7);
    EXPECT_EQ(s.ran, QList<int>{7});
    // The handler refers to the local told, so it must not outlive this test.
    ImDate::setRefusalHandler(before);
}

TEST(FunctionKeys, TheFocusOnAButtonThatLeavesTheScreenRefusesNoDateUntilItGoesOn)
{
    Screen s(KeyRegime::Entry);
    s.setLeavesScreen(1);
    // The answer true says that the action of F1 leaves dates unchecked.
    s.setLeavesDatesUnchecked(1, [] { return true; });
    auto* date = new ImDate(&s);
    placeTwips(date, 600, 2000, 2400, 345);
    int told = 0;
    const ImDate::RefusalHandler before = ImDate::setRefusalHandler([&](ImDate*) { ++told; });
    ASSERT_TRUE(showActive(&s));
    const auto typeImpossible = [&] {
        date->setFocus();
        date->clear();
        type(QStringLiteral("202613"));
    };
    // The wait lets events run while the button is held, so a refusal on the focus change comes
    // before the release. A null point means the middle of the widget, which makes a click; (-20,
    // -20) is outside it and makes none.
    const auto hold = [](QWidget* w, QPoint releaseAt) {
        QTest::mousePress(w, Qt::LeftButton);
        QTest::qWait(150);
        QTest::mouseRelease(w, Qt::LeftButton, {}, releaseAt);
        QApplication::processEvents();
    };

    // Pressed and let go beside it: no click, and nothing said yet.
    typeImpossible();
    hold(s.cmdF(1), QPoint(-20, -20));
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(s.ran.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), s.cmdF(1));
    // The cursor going on to another box refuses then.
    QTest::mouseClick(s.boxes[1], Qt::LeftButton);
    QApplication::processEvents();
    // The refusal put off at F1 comes now, and the cursor returns to the date box rather than
    // staying in box 1.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(QApplication::focusWidget(), date);

    // A button that runs work refuses as the focus reaches it.
    typeImpossible();
    hold(s.cmdF(7), QPoint());
    // The press on F7 moves the focus, which refuses the date at once and takes the cursor back,
    // so the release does not run the action.
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(s.ran.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), date);

    // 終了 clicked runs its action, which here leaves dates unchecked.
    hold(s.cmdF(1), QPoint());
    // The date box still holds the impossible date, yet the count stays at 2 and the action runs.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(s.ran, QList<int>{1});
    ImDate::setRefusalHandler(before);
}
