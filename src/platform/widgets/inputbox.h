// The input boxes of every entry, master and report screen: text boxes with
// code-page-932 byte limits, number boxes with ranges and display formats,
// month and date boxes, a multi-line text box and the captioned 3D frame.
//
// Every box hands its key-down and key-up to the screen first (keyDown /
// keyUp with a KeyArgs the screen may swallow by setting keyCode to 0), then
// to the window's input navigation, then to itself. A box the cursor has
// left is white again.
#pragma once

#include "platform/widgets/keys.h"

#include <QDate>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

namespace widgets {

// Japanese input method modes of boxes and grid columns.
namespace ImeMode {
inline constexpr int NoControl = 0;
inline constexpr int On = 1;
inline constexpr int Off = 2;
inline constexpr int Disable = 3;
inline constexpr int Hiragana = 4;
inline constexpr int Katakana = 5;
inline constexpr int KatakanaHalf = 6;
}  // namespace ImeMode

// Applies an input method mode to any widget as Qt input-method hints.
void applyImeMode(QWidget* widget, int mode);

// The refusal of a control (a box, a grid's cell) left holding what it
// refuses: raised once the focus has changed hands. The focus moving to a
// button that leaves the screen (SetLeavesScreen) raises nothing by itself:
// that button's action decides, as its key does; the focus going on from it
// to anything but the control raises it then. Nothing is raised once the
// control's window is closed.
class LeftRefusal : public QObject {
public:
    LeftRefusal(QObject* parent, std::function<void()> refuse);
    void start(QWidget* control);  // the control was just left
    void stop();                   // nothing is due any more
    bool isDue() const { return due_; }

private:
    void raiseWhenSettled();
    std::function<void()> refuse_;
    QPointer<QWidget> control_;
    bool due_ = false;
    QMetaObject::Connection focusWatch_;  // while a button that leaves the screen holds the focus
};

// What the common base gives every box.
class ImBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int IMEMode READ imeMode WRITE setImeMode)
public:
    explicit ImBox(QWidget* parent = nullptr);

    // The caption shown inside the box at its left ("業者№").
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    int backColor() const { return backColor_; }  // &HBBGGRR
    void setBackColor(int bgr);

    int imeMode() const { return imeMode_; }
    void setImeMode(int mode);

    // Called when the screen left a key-down alone; true takes the key. The
    // window's input navigation installs itself here.
    using Navigator = std::function<bool(KeyArgs&)>;
    void setNavigator(Navigator navigator) { navigator_ = std::move(navigator); }

    // True from the box's got-focus to its lost-focus: it is where the
    // screen's cursor is, even while its window is not the active one.
    bool hasScreenFocus() const { return screenFocus_; }
    void leaveScreenFocus();

    // What names the box on its screen: its name (setName), else its
    // caption, else the caption of the frame it sits in; "" for none. As
    // shown, layout blanks and all: a message names the box through the
    // shell's one rule (shell::CaptionName).
    QString shownCaption() const;
    // The name of a box that neither its caption nor a frame it sits in says
    // whole: one where a frame or label beside it names it ("業者№",
    // "住所2"), one with none the screen names otherwise ("処理月"), one
    // whose caption is its place among others ("１." of "印章１").
    void setName(const QString& name) { name_ = name; }

    // Left by a click holding what it refuses: the refusal is still to come.
    bool refusalDue() const { return leftRefusal_->isDue(); }

signals:
    void keyDown(widgets::KeyArgs* key);
    void keyUp(widgets::KeyArgs* key);
    void gotFocus();
    void lostFocus();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void focusEntered() {}
    virtual void focusLeft() {}
    // Left holding what the box refuses: the refusal (refuseHeld) follows as
    // LeftRefusal raises it.
    void refuseOnceLeft() { leftRefusal_->start(this); }
    // Refuses what the box holds now: false when it holds nothing refused.
    virtual bool refuseHeld() { return false; }
    LeftRefusal* leftRefusal_;
    bool refusing_ = false;
    // A paste (by its keys, the context menu or the middle button): the text
    // goes in as it stands unless the box has a rule of its own.
    virtual void pasteText(const QString& text) { insert(text); }

private:
    void updateMargins();
    void enterScreenFocus();
    bool screenFocus_ = false;

    QString caption_;
    QString name_;
    int backColor_ = 0xFFFFFF;
    int imeMode_ = ImeMode::NoControl;
    Navigator navigator_;
};

// A text box. MaxLength counts code-page-932 bytes (0: no limit); a
// character with no code-page-932 form, or typing past the limit, is refused
// whole. A paste goes in as typing it would (pastedLine): one line, without
// the characters typing refuses, then its leading part that fits, a
// double-byte character never split.
class ImText : public ImBox {
    Q_OBJECT
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
public:
    explicit ImText(QWidget* parent = nullptr);
    int maxLength() const { return maxBytes_; }
    void setMaxLength(int bytes);

    // What the program shows once a paste left characters out; the one
    // installed before is returned. Without one the box says nothing.
    using LeftOutHandler = std::function<void(ImText* box)>;
    static LeftOutHandler setLeftOutHandler(LeftOutHandler handler);

protected:
    void pasteText(const QString& text) override;

private:
    int maxBytes_ = 0;
};

// A number box: Value is the number (0 for an empty box); the range refuses
// typing beyond it; Format is the typing form ("###0", "######0.00"), the
// display format the form shown when the cursor is elsewhere ("0000",
// "##,###,###,##0"; the typing form when none is given).
//
// Commas may be typed while the whole digits leave room in the range; the
// range counts the digits alone. A comma that is not between groups of
// three digits counted from the point ("1,0", "1,", ",5") makes no number:
// leaving the box by a key, a click elsewhere or a function key is refused,
// the refusal handler tells the user (over the limit where the digits fill
// the range and the last group is short, "12,34" left of "12,345"), and the
// cursor stays; a click on a button that leaves the screen is that button's
// to decide (ImBox::refuseOnceLeft). A paste goes in whole or is refused and
// told, never cut.
class ImNumber : public ImBox {
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue)
public:
    explicit ImNumber(QWidget* parent = nullptr);

    // Why a box refused: what it holds is no number, or a paste would take it
    // past its range or decimals.
    enum class Refusal { NotANumber, OverLimit };
    // What the program shows for a refusal; the one installed before is
    // returned. Without one the box refuses silently.
    using RefusalHandler = std::function<void(ImNumber* box, Refusal why)>;
    static RefusalHandler setRefusalHandler(RefusalHandler handler);
    // A comma typed out of its place.
    bool holdsInvalidNumber() const;
    // Refuses it: the handler, then the cursor back in the box. False when
    // the box holds none.
    bool refuseInvalidNumber();

    double value() const;
    void setValue(double value);
    bool isEmpty() const;  // nothing typed: Value reads 0
    void clear();

    void setRange(double minValue, double maxValue);
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setFormat(const QString& typing, const QString& display = QString());
    QString format() const { return format_; }
    QString displayFormat() const { return display_.isEmpty() ? format_ : display_; }
    int decimals() const;

protected:
    bool event(QEvent* event) override;
    void focusEntered() override;
    void focusLeft() override;
    bool refuseHeld() override { return refuseInvalidNumber(); }
    void pasteText(const QString& text) override;

private:
    void render();
    bool acceptable(const QString& text) const;
    // The text's whole digits are as many as the range allows.
    bool digitsFull(const QString& text) const;
    friend class NumberValidator;

    double value_ = 0;
    bool empty_ = true;
    bool rendering_ = false;

    double min_ = -999999999999.0;
    double max_ = 999999999999.0;
    QString format_;
    QString display_;
    bool editing_ = false;
    QString committed_;  // the text before an edit, which the validator sees only as it will be
};

// A month or date box, "yyyy/mm" or "yyyy/mm/dd". Number is the date as
// yyyymmdd (a month as its first day), 0 while the box is empty; Text is the
// shown date, "" when there is none.
//
// The box never lets a date that does not exist go (2026/02/30, 2026/13, a
// month half typed): leaving it by a key, a click elsewhere or a function
// key is refused, the refusal handler tells the user, and the cursor stays;
// a click on a button that leaves the screen is that button's to decide
// (ImBox::refuseOnceLeft).
class ImDate : public ImBox {
    Q_OBJECT
    Q_PROPERTY(int Number READ number WRITE setNumber)
public:
    explicit ImDate(QWidget* parent = nullptr);

    // What the program shows for a refused box; the one installed before
    // is returned. Without one the box refuses silently.
    using RefusalHandler = std::function<void(ImDate* box)>;
    static RefusalHandler setRefusalHandler(RefusalHandler handler);
    // Something is typed that is no date or month.
    bool holdsInvalidDate() const;
    // Refuses the box's invalid date: the handler, then the cursor back in
    // the box. False when it holds none.
    bool refuseInvalidDate();
    // What names the box: its shown caption, else "年月" or "日付".
    QString displayName() const;

    void setFormat(const QString& format);  // "yyyy/mm" or "yyyy/mm/dd"
    QString format() const { return month_ ? QStringLiteral("yyyy/mm") : QStringLiteral("yyyy/mm/dd"); }

    int number() const;
    void setNumber(int yyyymmdd);  // 0 empties the box
    QDate value() const;           // invalid when empty
    void setValue(const QDate& date);
    QString text() const;
    void setText(const QString& text);  // "2024/05", "2024/05/01", "20240501"; "" empties
    void clear();

protected:
    bool event(QEvent* event) override;
    void focusLeft() override;
    bool refuseHeld() override { return refuseInvalidDate(); }

private:
    bool month_ = true;
};

// Marks a button that leaves the screen (終了): the focus moving to it
// raises no box's refusal.
void SetLeavesScreen(QWidget* button, bool leaves = true);
bool leavesScreen(const QWidget* widget);

// A date or month as a date box takes it: "2024/05", "202405", "2024-5",
// "2024/05/01", "20240501"; a month is the first of its month. Invalid for
// any other text and for a month or day the calendar lacks ("2026/13",
// "2026/11/31" also as a month).
QDate parseBoxDate(const QString& text, bool month);

// Before a function key's action: the date box of the window that holds the
// cursor, or has just lost it, refuses its invalid date, and a number box
// its comma out of place. True when one did (the action does not run).
bool RefuseInvalidDates(QWidget* window);

// A multi-line text box (letter texts), with the byte limit and the
// code-page-932 refusal of ImText. A paste goes through the program's own
// (takeTextPaste): the clipboard's text with its line breaks, without the
// characters typing refuses (told once by the left-out handler), then its
// leading part that fits; nothing when the clipboard holds no text. The
// edit's own paste of the clipboard's data never runs.
class ImMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(int MaxLength READ maxLength WRITE setMaxLength)
public:
    explicit ImMemo(QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    int maxLength() const { return maxBytes_; }
    void setMaxLength(int bytes) { maxBytes_ = bytes; }
    // What a message calls the box ("証明願いの文章").
    QString captionName() const { return captionName_; }
    void setCaptionName(const QString& name) { captionName_ = name; }

    // What the program shows once a paste left characters out (each of
    // them once, in their order); the one installed before is returned.
    // Without one the box says nothing.
    using LeftOutHandler = std::function<void(ImMemo* box, const QStringList& leftOut)>;
    static LeftOutHandler setLeftOutHandler(LeftOutHandler handler);

    // Inserts what typing would take of a pasted text at the cursor (over
    // the selection).
    void pasteText(const QString& text);

signals:
    void keyDown(widgets::KeyArgs* key);
    void gotFocus();
    void lostFocus();

protected:
    bool event(QEvent* event) override;
    // The mouse, the context menu and drops arrive at the viewport.
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool fits(const QString& inserted) const;  // with the selection replaced
    int maxBytes_ = 0;
    bool screenFocus_ = false;
    QString captionName_;
};

// A sunken 3D frame: a captioned container, or a display whose Caption shows
// a looked-up name.
class ImFrame3D : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
public:
    explicit ImFrame3D(QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setCaptionAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace widgets
