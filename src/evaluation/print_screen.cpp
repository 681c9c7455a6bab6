// The evaluation print screens' window.
#include "evaluation/print_screen.h"

#include "platform/widgets/caption_button.h"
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

void setUpPrintWindow(widgets::FunctionKeyForm* form, const char* code, const QString& caption)
{
    form->setObjectName(QString::fromLatin1(code));
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    form->setWindowTitle(caption);
}

void placeButtons(widgets::FunctionKeyForm* form, std::initializer_list<ButtonAt> buttons, int top)
{
    for (const ButtonAt& b : buttons) {
        b.button->setParent(form);
        b.button->setAutoDefault(false);
        b.button->setFont(printScreenFont());
        b.button->setText(widgets::wrappedCaption(b.button->text()));
        widgets::placeTwips(b.button, b.left, top, b.width, 735);
        b.button->show();
    }
    form->functionKeyBar()->hide();
}

void loadPrintWindow(widgets::FunctionKeyForm* form, int width, int height)
{
    form->setSizeTwips(width, height);
    form->setFixedSize(form->size());
    widgets::CenterForm(form);
    shell::shared().DataFolderPath = shell::DataFolder();
}

}  // namespace evaluation
