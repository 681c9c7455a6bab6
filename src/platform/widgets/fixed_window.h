// The fixed window of the report, export and maintenance screens: named by
// its screen code, closed for good when it closes, with no minimise or
// maximise button and no resizing. Its buttons stand on the window itself,
// in "ＭＳ 明朝" 11.25 pt at their places; on a window with a function-key
// bar the keys' own buttons (CmdF7, CmdF12 ...) are taken off the bar, which
// is hidden, and F7 and F12 still run them.
//
//     widgets::SetUpFixedWindow(this, {.code = "KJD0050",
//                                      .caption = QStringLiteral("データパス変更"),
//                                      .buttons = {{cmdF(7), {2800, 1680, 1350, 735}}, ...}});
//     ... the window's controls ...
//     widgets::FixWindowSize(this, 7000, 3360);
#pragma once

#include "platform/widgets/units.h"

#include <QString>

#include <vector>

class QPushButton;
class QWidget;

namespace widgets {

struct WindowButton {
    QPushButton* button;
    Place place;
};

struct FixedWindow {
    const char* code;   // the object name
    QString caption{};  // none: the screen sets its own later
    std::vector<WindowButton> buttons{};
    bool wrappedCaptions = false;  // each caption on two lines, the label over its key
    bool deleteOnClose = true;
};

void SetUpFixedWindow(QWidget* window, const FixedWindow& spec);

// The window at its size in twips, fixed there, in the middle of its screen.
void FixWindowSize(QWidget* window, int widthTwips, int heightTwips);

}  // namespace widgets
