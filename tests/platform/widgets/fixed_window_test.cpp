/*
 * Sets up windows of a fixed size from a description and checks what the user then meets. In the
 * first test a function-key screen gets its F7 button moved from the bar onto the window, and the
 * key must still run the action although the bar is hidden; closing the window must delete it. The
 * second test gives a plain widget the same treatment with wrapping and deletion left off.
 */
#include "platform/widgets/fixed_window.h"

#include "platform/widgets/function_keys.h"
#include "platform/widgets/units.h"
#include "widgets_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

using namespace widgets;

TEST(FixedWindow, TheKeysButtonsStandOnTheWindowAndTheirKeysStillRunThem)
{
    // Made with new and without a parent, because closing the window deletes it.
    auto* form = new FunctionKeyForm(KeyRegime::Report);
    int ran = 0;
    form->setFunctionKey(7, QStringLiteral("  印刷     ( &P ) "), [&] { ++ran; });
    // The caption given to F7 above is the one wrapped here: its outer blanks go and the run
    // before the bracket becomes a line break.
    SetUpFixedWindow(form, {.code = "KXX0010",
                            .caption = QStringLiteral("試験"),
                            .buttons = {{form->cmdF(7), {1200, 600, 1095, 735}}},
                            .wrappedCaptions = true});
    FixWindowSize(form, 5000, 4000);
    ASSERT_TRUE(widgets_test::showActive(form));
    QPushButton* print = form->cmdF(7);
    // The button has to leave the bar: as a child of the hidden bar it could not be visible.
    EXPECT_EQ(print->parentWidget(), form);
    EXPECT_TRUE(print->isVisible());
    EXPECT_FALSE(form->functionKeyBar()->isVisible());
    EXPECT_EQ(print->geometry(), QRect(twipsToPixels(1200, form), twipsToPixels(600, form), twipsToPixels(1095, form),
                                       twipsToPixels(735, form)));
    EXPECT_EQ(print->font().pointSizeF(), 11.25);
    EXPECT_EQ(print->text(), QStringLiteral("印刷\n( &P )"));
    EXPECT_EQ(form->objectName(), QStringLiteral("KXX0010"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("試験"));
    EXPECT_FALSE(form->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->width(), twipsToPixels(5000, form));
    widgets_test::press(Qt::Key_F7);
    EXPECT_EQ(ran, 1);
    // Closed for good.
    QPointer<FunctionKeyForm> alive(form);
    form->close();
    // Deletion on close is only posted, and no event loop runs here, so the deferred delete is
    // delivered by hand. The QPointer turns null once the form is gone; form must not be used
    // after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(FixedWindow, APlainWindowKeepsItsButtonsAndCaptions)
{
    // This window lives on the stack, so it must not delete itself on closing; hence deleteOnClose
    // = false below.
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("終了"), &window);
    SetUpFixedWindow(&window,
                     {.code = "KXX0040", .buttons = {{button, {240, 6060, 1740, 855}}}, .deleteOnClose = false});
    EXPECT_EQ(button->parentWidget(), &window);
    EXPECT_EQ(button->text(), QStringLiteral("終了"));
    EXPECT_EQ(button->height(), twipsToPixels(855, &window));
    EXPECT_FALSE(window.testAttribute(Qt::WA_DeleteOnClose));
}
