// The shared helpers every screen calls on itself and its controls:
// centring, the focus colour, switching the function-key bar, the input
// method and folder browsing.
#pragma once

#include "platform/widgets/units.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <initializer_list>
#include <span>
#include <variant>

class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

namespace widgets {

class ImDate;
class ImFrame3D;
class ImNumber;
class ImText;

// A control of a screen, as a line of its control table: the member it is
// made into (its type is the kind of control; a button is a CaptionButton),
// its object name, its format ("yyyy/mm", "####"; the text of a label, group
// box, option or button), the caption of a box (inside it at its left) or a
// frame, its place and size in twips (none: placed later; no size: as large
// as its text), and a number box's range (both 0: the box's own). The rest,
// by name where a line needs it.
struct ControlSpec {
    std::variant<ImDate**, ImNumber**, ImText**, ImFrame3D**, QLabel**, QGroupBox**, QRadioButton**, QPushButton**,
                 QProgressBar**>
        member;
    const char* objectName = "";
    QString format{};
    QString caption{};
    Place twips{};
    double min = 0;
    double max = 0;
    QString displayFormat{};   // a number box's, where it is not its format
    int ime = 0;               // a box's input method mode (ImeMode); 0: no control
    const char* in = nullptr;  // the control that holds it, by object name, made before it; none: the form
    double mincho = 0;         // "ＭＳ 明朝" in points; 0: the form's font
    bool bold = false;
    Qt::Alignment align{};  // a label's text or a frame's caption; none: its own
    int back = -1;          // a label bordered and filled with this colour (&HBBGGRR); -1: neither
    bool wrap = false;      // a label's text wrapped at its width
    QString name{};         // what messages call a box its caption or frame does not name whole
};

// Makes the controls, in the table's order. A screen's table is data of its
// own, a file-level function of the screen that returns it.
void AddControls(QWidget* form, std::span<const ControlSpec> controls);
inline void AddControls(QWidget* form, std::initializer_list<ControlSpec> controls)
{
    AddControls(form, std::span<const ControlSpec>(controls.begin(), controls.size()));
}

// The tab order: each control after the one before it.
void SetTabOrder(std::initializer_list<QWidget*> order);

// Where CenterForm puts a window, in twips: top (screen height - window
// height) / 2, left likewise; negative for a window larger than the screen.
QPoint centeredTopLeft(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// Places the form in the middle of its screen, its outer size as it is now.
void CenterForm(QWidget* form);

// Flag 1: light cyan, and the text up to its trailing blanks selected;
// any other flag: white.
void MarkFocus(QWidget* control, int flag);

// Enables or disables the buttons CmdF2 .. CmdF12 of the form, found by
// name; CmdF1 is never touched.
void EnableFunctionKeys(QWidget* form, bool enabled);

// Sets the control's input method mode (ImeMode::Off, Hiragana ...).
void SetImeMode(QWidget* control, int mode);

// The folder the user picked, or "" when cancelled. No trailing separator
// except for a root.
QString BrowseFolder(QWidget* form);

// The dialog behind BrowseFolder, replaceable so tests never block on it.
// Returns the one installed before; an empty one restores the real dialog.
using FolderBrowser = std::function<QString(QWidget* owner, const QString& title)>;
FolderBrowser setFolderBrowser(FolderBrowser browser);

// The list of a file or folder chooser with its dates in Japanese
// ("2026/12/17 9:05"), whatever the system's locale says.
void ShowDatesInJapanese(QFileDialog* dialog);

// A picked path as BrowseFolder returns it.
QString folderResult(const QString& path);

// The window's horizontal rule `Line1` from left to right at top (twips),
// as the screens draw one above their function-key bar.
QFrame* AddRule(QWidget* form, int leftTwips, int topTwips, int rightTwips);

}  // namespace widgets
