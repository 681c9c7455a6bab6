/*
 * Prepares a window in two steps that enclose the making of its controls. SetUpFixedWindow sets
 * its attributes and flags and takes in the buttons; FixWindowSize then locks the size and centres
 * the window by it.
 */
#include "platform/widgets/fixed_window.h"

#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/function_keys.h"

#include <QPushButton>

namespace widgets {

void SetUpFixedWindow(QWidget* window, const FixedWindow& spec)
{
    window->setObjectName(QString::fromLatin1(spec.code));
    if (!spec.caption.isEmpty())
        window->setWindowTitle(spec.caption);
    if (spec.deleteOnClose)
        window->setAttribute(Qt::WA_DeleteOnClose);
    // This replaces the whole flag set, and Qt hides a window whose flags change, so it belongs
    // before the first show.
    window->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const QFont mincho = screenFont(QStringLiteral("ＭＳ 明朝"), 11.25);
    for (const WindowButton& b : spec.buttons) {
        if (b.button->parentWidget() != window)
            b.button->setParent(window);
        b.button->setFont(mincho);
        if (spec.wrappedCaptions)
            b.button->setText(wrappedCaption(b.button->text()));
        placeTwips(b.button, b.place);
        // setParent hides the button it moves, so it has to be shown again.
        b.button->show();
    }
    // Buttons the spec does not list vanish with the bar; the moved ones stay reachable through
    // cmdF.
    if (auto* form = qobject_cast<FunctionKeyForm*>(window))
        form->functionKeyBar()->hide();
}

void FixWindowSize(QWidget* window, int widthTwips, int heightTwips)
{
    window->resize(twipsToPixels(widthTwips, window), twipsToPixels(heightTwips, window));
    window->setFixedSize(window->size());
    CenterForm(window);
}

}  // namespace widgets
