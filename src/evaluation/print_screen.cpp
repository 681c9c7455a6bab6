// The evaluation print screens' window.
#include "evaluation/print_screen.h"

#include "platform/widgets/fixed_window.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "shell/settings.h"
#include "shell/shared.h"

#include <QPushButton>

namespace evaluation {

QFont printScreenFont(double points)
{
    return widgets::screenFont(QStringLiteral("ＭＳ 明朝"), points);
}

void setUpPrintWindow(widgets::FunctionKeyForm* form, const char* code, const QString& caption,
                      std::initializer_list<ButtonAt> buttons, int top)
{
    std::vector<widgets::WindowButton> placed;
    for (const ButtonAt& b : buttons) {
        // In a Qt dialog an auto-default button can take an Enter pressed in another control, so
        // the property is turned off on each button.
        b.button->setAutoDefault(false);
        // Left, top, width and height in twips: a button given as {2115, 1200} with top 5655 lands
        // at {2115, 5655, 1200, 735}.
        placed.push_back({b.button, {b.left, top, b.width, 735}});
    }
    widgets::SetUpFixedWindow(form, {.code = code, .caption = caption, .buttons = placed, .wrappedCaptions = true});
}

void loadPrintWindow(widgets::FunctionKeyForm* form, int width, int height)
{
    widgets::FixWindowSize(form, width, height);
    // Set again at each load, replacing whatever path the shared state held before.
    shell::shared().DataFolderPath = shell::DataFolder();
}

}  // namespace evaluation
