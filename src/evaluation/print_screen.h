// What the evaluation print screens share: the fixed window, the Mincho
// font of their controls, the button row placed in twips, and the load.
#pragma once

#include "platform/widgets/function_keys.h"

#include <QFont>

#include <initializer_list>

class QPushButton;

namespace evaluation {

QFont printScreenFont(double points = 11.25);

struct ButtonAt {
    QPushButton* button;
    int left, width;   // twips
};
// The fixed window with its object name and caption, its buttons on the
// form at one height, 735 twips high; the function-key bar hidden.
void setUpPrintWindow(widgets::FunctionKeyForm* form, const char* code, const QString& caption,
                      std::initializer_list<ButtonAt> buttons, int top);

// The size in twips, centred, and the data folder refreshed.
void loadPrintWindow(widgets::FunctionKeyForm* form, int width, int height);

}  // namespace evaluation
