/*
 * Checks what is typed or pasted into line, number, date and multi-line boxes, and holds the
 * cursor in a box left with a malformed number or date. A key goes to keyDown, then the navigator,
 * then the paste check, then Qt's own handling; number and date boxes test for a refusal before
 * all of these. Focus is tracked per window, so switching to another program neither commits nor
 * leaves a box. A box left by a click goes through focusLeft() and LeftRefusal, which calls the
 * refusal from the event loop. refusing_ keeps focus changes made during a refusal from starting
 * another.
 */
#include "platform/widgets/inputbox.h"

#include "platform/text/cp932.h"
#include "platform/widgets/installed_handler.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/paste.h"
#include "platform/widgets/units.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

#include <cmath>
#include <utility>

namespace widgets {

namespace {

// Focus that comes and goes with the whole window (another program, a
// menu) is no focus change of the screen's.
bool screenFocusChange(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

// A limit of 0 or less drops the byte count alone; a character with no code-page-932 form is
// refused even then.
bool fitsBytes(const QString& text, int maxBytes)
{
    if (!cp932::isEncodable(text))
        return false;
    return maxBytes <= 0 || cp932::byteLength(text) <= maxBytes;
}

class Cp932Validator : public QValidator {
public:
    Cp932Validator(const int* maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}
    State validate(QString& input, int&) const override { return fitsBytes(input, *maxBytes_) ? Acceptable : Invalid; }

private:
    // Points at the box's own limit and is read at each validation, so a changed limit counts from
    // the next edit without a new validator. The int must outlive the validator.
    const int* maxBytes_;
};

}  // namespace

void applyImeMode(QWidget* widget, int mode)
{
    Qt::InputMethodHints hints = widget->inputMethodHints();
    // Cleared first, so that a widget going from Off to Hiragana does not keep the Latin hints of
    // the earlier mode. Modes without a case below end with none of the three.
    hints &= ~(Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhHiddenText);
    switch (mode) {
    case ImeMode::Off: hints |= Qt::ImhPreferLatin | Qt::ImhLatinOnly; break;
    case ImeMode::Disable: hints |= Qt::ImhLatinOnly; break;
    default: break;
    }
    widget->setInputMethodHints(hints);
    widget->setAttribute(Qt::WA_InputMethodEnabled, mode != ImeMode::Disable);
    // The input method asks the focused widget for its hints when the focus arrives; a change made
    // while the widget holds the focus has to be announced.
    if (widget->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImHints | Qt::ImEnabled);
}

// --- ImBox ---

ImBox::ImBox(QWidget* parent) : QLineEdit(parent), leftRefusal_(new LeftRefusal(this, [this] { refuseHeld(); }))
{
    setBackColor(VbColor::White);
}

void ImBox::setCaption(const QString& caption)
{
    caption_ = caption;
    updateMargins();
    update();
}

void ImBox::updateMargins()
{
    // A caption 40 pixels wide gives a margin of 50. paintEvent reads the margin back: it fills 46
    // pixels from x = 2 and starts the text at 5, leaving 43 for the 40.
    const int left = caption_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption_) + 10;
    setTextMargins(left, 0, 0, 0);
}

void ImBox::changeEvent(QEvent* event)
{
    // The margin was measured with the old font and would cut the caption or leave a gap.
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMargins();
}

// A negative colour paints white, though backColor() still returns the number given. The disabled
// palette group is left alone, so a disabled box keeps its own look.
void ImBox::setBackColor(int bgr)
{
    backColor_ = bgr;
    QPalette p = palette();
    const QColor c = bgr < 0 ? QColor(Qt::white) : fromVbColor(bgr);
    p.setColor(QPalette::Active, QPalette::Base, c);
    p.setColor(QPalette::Inactive, QPalette::Base, c);
    setPalette(p);
}

void ImBox::setImeMode(int mode)
{
    imeMode_ = mode;
    applyImeMode(this, mode);
}

bool ImBox::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Handled ahead of QLineEdit::event so that the screen sees Tab too, before Qt turns it
        // into a focus move. The navigator gets the same KeyArgs the keyDown handlers had, and is
        // not asked once they swallowed the key.
        KeyArgs k = keyArgsOf(static_cast<QKeyEvent*>(event));
        emit keyDown(&k);
        if (k.swallowed() || (navigator_ && navigator_(k))) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        KeyArgs k = keyArgsOf(static_cast<QKeyEvent*>(event));
        emit keyUp(&k);
        if (k.swallowed()) {
            event->accept();
            return true;
        }
    }
    if (takePaste(this, event, [this](const QString& text) { pasteText(text); }))
        return true;
    return QLineEdit::event(event);
}

QString ImBox::shownCaption() const
{
    QString name = name_.trimmed().isEmpty() ? caption() : name_;
    // Walks outward from the box and stops at the window. A frame whose caption is blank does not
    // end the search: the next frame outside it is tried.
    for (const QWidget* w = parentWidget(); name.trimmed().isEmpty() && w && !w->isWindow(); w = w->parentWidget())
        if (const auto* frame = qobject_cast<const ImFrame3D*>(w))
            name = frame->caption();
    return name;
}

// Which box of each window holds the screen's focus. The window's own
// activation (opening, another window closing) is no focus change of the
// screen's, but a box first focused then, or a control focused while the
// window was inactive, is.
namespace {

// Keyed by window, since each window keeps its own cursor place. The QPointer turns null when its
// box is destroyed, so an entry has to be tested before use.
QHash<const QWidget*, QPointer<ImBox>>& screenFocusOwners()
{
    static QHash<const QWidget*, QPointer<ImBox>> owners;
    return owners;
}

void watchFocusChanges()
{
    // The static's initializer connects on the first call and not again, however many boxes take
    // the focus.
    static const bool once = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            // No focus widget means the program itself lost the focus; the owner keeps its place
            // for the return.
            if (!now)
                return;
            const auto it = screenFocusOwners().constFind(now->window());
            // A box that lost the focus with its window stayed the owner and gets no second
            // focus-out when another control takes the focus on return. This call is what makes it
            // leave.
            if (it != screenFocusOwners().constEnd() && *it && *it != now)
                (*it)->leaveScreenFocus();
        });
        return true;
    }();
    Q_UNUSED(once);
}

}  // namespace

void ImBox::enterScreenFocus()
{
    if (screenFocus_)
        return;
    watchFocusChanges();
    QPointer<ImBox>& owner = screenFocusOwners()[window()];
    // The former owner leaves before this box enters, so its lostFocus comes ahead of this box's
    // gotFocus.
    if (owner && owner != this)
        owner->leaveScreenFocus();
    owner = this;
    screenFocus_ = true;
    // Must precede selectAll(): a number box rewrites its text here, which would drop a selection
    // made earlier.
    focusEntered();
    setBackColor(VbColor::LightCyan);
    selectAll();
    // A click places the cursor after focusIn; select again once it is done.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
    emit gotFocus();
}

void ImBox::leaveScreenFocus()
{
    // A normal focus change arrives twice, by focusOutEvent and by the focusChanged watch. The
    // flag, cleared before anything else runs, makes the second call do nothing, so lostFocus is
    // emitted once.
    if (!screenFocus_)
        return;
    screenFocus_ = false;
    // Runs before lostFocus so that its handlers read the value a number box has just committed.
    focusLeft();
    setBackColor(VbColor::White);
    emit lostFocus();
}

// --- LeftRefusal ---

LeftRefusal::LeftRefusal(QObject* parent, std::function<void()> refuse) : QObject(parent), refuse_(std::move(refuse)) {}

// Decides when the refusal comes: at the next turn of the event loop if the focus went to an
// ordinary control, another window or nowhere; otherwise it waits on focusWatch_ until the focus
// moves on from the leaving button. An earlier watch is dropped first, so two never run together.
void LeftRefusal::start(QWidget* control)
{
    control_ = control;
    due_ = true;
    disconnect(focusWatch_);
    // A press on 終了 keeps its click: a box shown now would take the
    // release. The button's action refuses as its key does.
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != control->window() || !leavesScreen(now)) {
        raiseWhenSettled();
        return;
    }
    // The button is captured just to be compared, never dereferenced, so it may be destroyed while
    // the watch stands.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this, button = now](QWidget*, QWidget* next) {
        // Another window (a message, the picker) leaves the button where it was.
        if (!control_ || !next || next == button || next->window() != control_->window())
            return;
        disconnect(focusWatch_);
        if (next == control_ || control_->isAncestorOf(next))
            due_ = false;  // back in the control, which refuses when it is left again
        else if (due_)
            raiseWhenSettled();
    });
}

// A timer already queued by raiseWhenSettled cannot be recalled, but it finds due_ false and does
// nothing.
void LeftRefusal::stop()
{
    due_ = false;
    disconnect(focusWatch_);
}

void LeftRefusal::raiseWhenSettled()
{
    // The focus is changing hands: the refusal follows once it has.
    QTimer::singleShot(0, this, [this] {
        // A window closed meanwhile (終了 of a screen with nothing loaded) has nothing to refuse.
        if (!control_ || !control_->window()->isVisible())
            due_ = false;
        // Read when the timer fires, not when it was set: a refusal made meanwhile by a key or
        // function key has called stop(), and the user is not told twice.
        if (due_)
            refuse_();
    });
}

void ImBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Window activation counts here although focusOutEvent ignores it: a box first focused as its
    // window opens must enter, and one that never left returns early from enterScreenFocus.
    if (event->reason() != Qt::PopupFocusReason)
        enterScreenFocus();
}

void ImBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (screenFocusChange(event))
        leaveScreenFocus();
}

void ImBox::paintEvent(QPaintEvent* event)
{
    // The line edit draws first and the caption goes over its left margin, which updateMargins
    // keeps free of text.
    QLineEdit::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    const int w = textMargins().left();
    QRect r(2, 2, w - 4, height() - 4);
    painter.fillRect(r, palette().color(QPalette::Button));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

// --- ImText ---

ImText::ImText(QWidget* parent) : ImBox(parent) { setValidator(new Cp932Validator(&maxBytes_, this)); }

// Text already in the box is not measured again; the validator meets the new limit at the next
// edit.
void ImText::setMaxLength(int bytes) { maxBytes_ = bytes; }

ImText::LeftOutHandler ImText::setLeftOutHandler(LeftOutHandler handler)
{
    return installHandler(std::move(handler));
}

void ImText::pasteText(const QString& text)
{
    // The room for the paste is the limit less the bytes that stay once the selection is gone.
    // With a limit of 10 and 6 bytes outside the selection, 4 are left: two double-byte
    // characters. The handler runs after the insert, so it finds the box already changed.
    bool leftOut = false;
    const QString line = pastedLine(text, &leftOut);
    // What typing would take: the paste up to where the limit stops it.
    insert(maxBytes_ <= 0 ? line
                          : fittingPart(line, maxBytes_ - cp932::byteLength(textWithInsert(this, QString())), true));
    if (leftOut)
        if (const LeftOutHandler& handler = installedHandler<LeftOutHandler>())
            handler(this);
}

// --- ImNumber ---

class NumberValidator : public QValidator {
public:
    explicit NumberValidator(ImNumber* box) : QValidator(box), box_(box) {}
    // Answers with Acceptable or Invalid, never Intermediate: a half-typed text such as "-" has to
    // pass as it is, and a refused edit leaves the text unchanged.
    State validate(QString& input, int&) const override
    {
        // What is shown outside typing (grouped, formatted) is not typed.
        if (!box_->editing_)
            return Acceptable;
        // Once the digits fill the range, a comma would group nothing more.
        if (box_->digitsFull(input) && addsComma(box_->committed_, input))
            return Invalid;
        return box_->acceptable(input) ? Acceptable : Invalid;
    }

private:
    ImNumber* box_;
};

ImNumber::ImNumber(QWidget* parent) : ImBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberValidator(this));
    // A text set from outside (a picker writing a code) is the new value.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Recorded ahead of the return below, so that render()'s own texts count too. Otherwise
        // the validator would compare the next edit with an outdated text.
        committed_ = t;
        if (rendering_ || editing_)
            return;
        empty_ = t.trimmed().isEmpty();
        value_ = empty_ ? 0 : leadingNumber(QString(t).remove(u','));
    });
}

int ImNumber::decimals() const { return std::max(formatDecimals(format_), formatDecimals(display_)); }

namespace {

// What a number box lets be typed: a sign, digits and commas, a point and
// decimals.
bool numberShape(const QString& text)
{
    // Every part is optional, so what stands on the way to a number ("-", ".", "12.") matches as
    // well.
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9,]*(\\.[0-9]*)?$"));
    return shape.match(text).hasMatch();
}

}  // namespace

// Judges a text that may still grow. With a range of 100 to 500, "1" passes because more digits
// can reach 100, while "600" is refused. A value between zero and a positive minimum is therefore
// let through.
bool ImNumber::acceptable(const QString& typed) const
{
    if (typed.isEmpty())
        return true;
    if (!numberShape(typed))
        return false;
    // The range and the decimals count the digits, never a comma.
    const QString text = QString(typed).remove(u',');
    if (text.startsWith(u'-') && min_ >= 0)
        return false;
    // "1.25" has 4 - 1 - 1 = 2 decimals. A bare point counts 0, so "1." passes even in a box
    // without decimals.
    if (const qsizetype dot = text.indexOf(u'.'); dot >= 0 && text.size() - dot - 1 > decimals())
        return false;
    const double v = leadingNumber(text);
    // More digits only move away from zero: refuse once past the range.
    if (v > max_ && v > 0)
        return false;
    if (v < min_ && v < 0)
        return false;
    return true;
}

bool ImNumber::digitsFull(const QString& text) const
{
    // The whole digits, against those of the range's end on the text's side.
    QString whole = QString(text).remove(u',').trimmed();
    const bool negative = whole.startsWith(u'-');
    if (negative || whole.startsWith(u'+'))
        whole.remove(0, 1);
    whole = whole.left(whole.indexOf(u'.') < 0 ? whole.size() : whole.indexOf(u'.'));
    // The sign picks the end of the range. With a maximum of 9999, "12,34" has four whole digits
    // against four and is full; "1,23" has three and is not.
    const double bound = std::floor(std::fabs(negative ? min_ : max_));
    // A bound below 1 has no whole digits to compare with, and near 9.0e15 a double stops holding
    // each whole number exactly. In both cases the text is never called full.
    if (whole.isEmpty() || !(bound >= 1) || bound > 9.0e15)
        return false;
    return whole.size() >= QString::number(qint64(bound)).size();
}

// While the cursor is in the box the number is read from the typed text, as focusLeft will read
// it, so key handlers see what is typed before it is committed. Blank text reads 0; isEmpty()
// tells it from a typed 0.
double ImNumber::value() const
{
    if (!editing_)
        return value_;
    const QString t = QLineEdit::text();
    return t.trimmed().isEmpty() ? 0 : leadingNumber(withoutGroupingCommas(t));
}

bool ImNumber::isEmpty() const { return editing_ ? QLineEdit::text().trimmed().isEmpty() : empty_; }

// Takes the number without testing the range. value_ keeps decimals the display format does not
// show, until the box is entered and the text becomes the value.
void ImNumber::setValue(double value)
{
    value_ = value;
    empty_ = false;
    render();
}

void ImNumber::clear()
{
    value_ = 0;
    empty_ = true;
    render();
}

void ImNumber::render()
{
    const bool was = rendering_;
    // Tells the textChanged handler that this text comes from value_. Without it the formatted
    // text would be parsed back and decimals the format drops would be lost. The old flag is
    // restored, not cleared, so a nested call does not end the outer one's cover.
    rendering_ = true;
    if (empty_) {
        QLineEdit::clear();
    } else {
        // The cursor's form has no commas even if the typing format does: 1234 is edited as "1234"
        // and may be shown elsewhere as "1,234".
        const QString fmt = editing_ ? QString(format_).remove(u',') : displayFormat();
        QLineEdit::setText(formatNumber(value_, fmt));
    }
    rendering_ = was;
}

// The number already held is neither tested nor cut; the range applies to later typing and
// pasting.
void ImNumber::setRange(double minValue, double maxValue)
{
    min_ = minValue;
    max_ = maxValue;
}

void ImNumber::setFormat(const QString& typing, const QString& display)
{
    format_ = typing;
    display_ = display;
    render();
}

void ImNumber::focusEntered()
{
    // Still editing means the box was left holding a refused text. Rendering now would replace
    // what the user typed with the old value_.
    if (!editing_) {
        editing_ = true;
        render();
    }
}

void ImNumber::focusLeft()
{
    if (!editing_)
        return;
    if (holdsInvalidNumber()) {
        // Kept as typed.
        if (!refusing_ && window()->isVisible())
            refuseOnceLeft();
        // editing_ stays true on purpose: holdsInvalidNumber() needs it when the refusal is
        // raised, and value() goes on reading the typed text.
        return;
    }
    const QString t = QLineEdit::text();
    empty_ = t.trimmed().isEmpty();
    value_ = empty_ ? 0 : leadingNumber(withoutGroupingCommas(t));
    editing_ = false;
    render();
}

void ImNumber::pasteText(const QString& text)
{
    // A number goes in whole or not at all: a part of it is another amount.
    // The line end a copied sheet cell brings is no part of it.
    const QString number = text.trimmed();
    // The whole resulting text is judged, not the pasted part: "5" may fit alone but not after
    // "999". A text shaped like a number is told as OverLimit, which includes "-5" where the range
    // starts at 0; "12a" is NotANumber.
    const QString after = textWithInsert(this, number);
    if (acceptable(after)) {
        insert(number);
        return;
    }
    if (const RefusalHandler& handler = installedHandler<RefusalHandler>())
        handler(this, numberShape(after) ? Refusal::OverLimit : Refusal::NotANumber);
}

// --- ImDate ---

ImDate::ImDate(QWidget* parent) : ImBox(parent) { setFormat(QStringLiteral("yyyy/mm")); }

void ImDate::setFormat(const QString& format)
{
    // Read while the old month_ and mask still apply. Going from month to date, 2024/05 becomes
    // 2024/05/01; going back drops the day.
    const QDate d = value();
    // The length alone decides: up to 7 characters, as in "yyyy/mm", is a month.
    month_ = format.size() <= 7;
    setInputMask(month_ ? QStringLiteral("0000/00;_") : QStringLiteral("0000/00/00;_"));
    setValue(d);
}

namespace {

QString digitsOf(const QString& s)
{
    QString d;
    for (QChar c : s)
        if (c.unicode() >= '0' && c.unicode() <= '9')
            d += c;
    return d;
}

}  // namespace

QDate ImDate::value() const
{
    const QString d = digitsOf(QLineEdit::text());
    // Every place of the mask must be filled. "2024/0" gives five digits, not six, and is no
    // month; an empty box gives the same invalid date, which holdsInvalidDate() tells apart.
    if (d.size() != (month_ ? 6 : 8))
        return {};
    const int y = d.left(4).toInt();
    const int m = d.mid(4, 2).toInt();
    const int day = month_ ? 1 : d.mid(6, 2).toInt();
    if (y < 1)
        return {};
    return QDate(y, m, day);
}

int ImDate::number() const
{
    const QDate d = value();
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

void ImDate::setValue(const QDate& date)
{
    if (!date.isValid()) {
        QLineEdit::setText(QString());
        // Puts the cursor on the first place of the mask, so typing starts at the year.
        setCursorPosition(0);
        return;
    }
    QLineEdit::setText(date.toString(month_ ? QStringLiteral("yyyy/MM") : QStringLiteral("yyyy/MM/dd")));
}

void ImDate::setNumber(int yyyymmdd)
{
    if (yyyymmdd <= 0) {
        setValue({});
        return;
    }
    // 20240515 splits into 2024, 202405 % 100 = 5 and 15. A month box ignores the day; in a date
    // box a day the calendar lacks, such as 20240230, empties the box.
    setValue(QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, month_ ? 1 : yyyymmdd % 100));
}

QString ImDate::text() const
{
    const QDate d = value();
    return d.isValid() ? d.toString(month_ ? QStringLiteral("yyyy/MM") : QStringLiteral("yyyy/MM/dd")) : QString();
}

QDate parseBoxDate(const QString& text, bool month)
{
    // The separators are optional and the month takes two digits if it can: "20245" is May, but
    // "2024501" reads as month 50, day 1 and is refused.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})[/\\-.]?(\\d{1,2})(?:[/\\-.]?(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    const int mon = m.captured(2).toInt();
    const int day = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    // A month written with a day is that month only when the day is one of it.
    if (!QDate(year, mon, day).isValid())
        return {};
    return QDate(year, mon, month ? 1 : day);
}

void ImDate::setText(const QString& text) { setValue(parseBoxDate(text, month_)); }

void ImDate::clear() { setValue({}); }

namespace {

bool isLeavingKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab
           || key == Qt::Key_Down || key == Qt::Key_Up;
}

}  // namespace

ImDate::RefusalHandler ImDate::setRefusalHandler(RefusalHandler handler)
{
    return installHandler(std::move(handler));
}

// An untouched mask holds no digit and is not invalid, so an empty box can be left.
bool ImDate::holdsInvalidDate() const { return !digitsOf(QLineEdit::text()).isEmpty() && !value().isValid(); }

bool ImDate::refuseInvalidDate()
{
    // Comes first so that a refusal still queued from a click is not raised after this one.
    leftRefusal_->stop();
    if (refusing_ || !holdsInvalidDate())
        return false;
    refusing_ = true;
    if (const RefusalHandler handler = installedHandler<RefusalHandler>())
        handler(this);
    // The handler may have opened a window of its own. The focus is taken back while refusing_ is
    // still set, so focusLeft starts nothing on the way. The result is true even with no handler
    // installed.
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
    refusing_ = false;
    return true;
}

QString ImDate::displayName() const
{
    const QString name = shownCaption();
    if (name.trimmed().isEmpty())
        return month_ ? QStringLiteral("年月") : QStringLiteral("日付");
    return name;
}

bool ImDate::event(QEvent* event)
{
    // Tested ahead of ImBox::event, so a refused key reaches neither keyDown nor the navigator.
    // Ctrl and Alt combinations are not taken as leaving; Shift+Tab is, as Backtab.
    if (event->type() == QEvent::KeyPress && isLeavingKey(static_cast<QKeyEvent*>(event)->key())
        && !(static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && refuseInvalidDate()) {
        event->accept();
        return true;
    }
    return ImBox::event(event);
}

void ImDate::focusLeft()
{
    // Nothing is committed here, since value() reads the text each time. A window already hidden
    // raises no refusal.
    if (!refusing_ && holdsInvalidDate() && window()->isVisible())
        refuseOnceLeft();
}

// Kept as a dynamic property, so any widget can carry it without a class of its own; one never
// marked reads false.
void SetLeavesScreen(QWidget* button, bool leaves) { button->setProperty("leavesScreen", leaves); }

bool leavesScreen(const QWidget* widget) { return widget->property("leavesScreen").toBool(); }

bool RefuseInvalidDates(QWidget* window)
{
    // A function key does not move the focus, so its box still has the screen focus; after a click
    // the box has lost it and is known by refusalDue(). The first box that refuses ends the
    // search, so one refusal is told per action.
    for (ImDate* box : window->findChildren<ImDate*>())
        if ((box->hasScreenFocus() || box->refusalDue()) && box->isVisible() && box->refuseInvalidDate())
            return true;
    for (ImNumber* box : window->findChildren<ImNumber*>())
        if ((box->hasScreenFocus() || box->refusalDue()) && box->isVisible() && box->refuseInvalidNumber())
            return true;
    return false;
}

// --- the number box's refusal ---

ImNumber::RefusalHandler ImNumber::setRefusalHandler(RefusalHandler handler)
{
    return installHandler(std::move(handler));
}

bool ImNumber::holdsInvalidNumber() const
{
    // Nothing else the box takes is refused as no number: "-" alone reads 0.
    const QString t = QLineEdit::text();
    return editing_ && t.contains(u',') && !typedNumber(t);
}

bool ImNumber::refuseInvalidNumber()
{
    leftRefusal_->stop();
    if (refusing_ || !holdsInvalidNumber())
        return false;
    refusing_ = true;
    // "12,34" where "12,345" was typed: the fifth digit was over the range.
    const QString t = QLineEdit::text();
    // In a box up to 9999, "12,34" fills all four digits with a short last group and is OverLimit.
    // "1,0" has two digits of four and is NotANumber.
    const Refusal why = digitsFull(t) && groupCutShort(t) ? Refusal::OverLimit : Refusal::NotANumber;
    if (const RefusalHandler handler = installedHandler<RefusalHandler>())
        handler(this, why);
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
    refusing_ = false;
    return true;
}

bool ImNumber::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isLeavingKey(static_cast<QKeyEvent*>(event)->key())
        && !(static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && refuseInvalidNumber()) {
        event->accept();
        return true;
    }
    return ImBox::event(event);
}

// --- ImMemo ---

ImMemo::ImMemo(QWidget* parent) : QPlainTextEdit(parent) {}

bool ImMemo::fits(const QString& inserted) const
{
    // Only what goes in is refused for its characters: a text stored so by
    // another tool stays editable, and its store names what it holds.
    if (!cp932::isEncodable(QString(inserted).remove(u'\n')))
        return false;
    if (maxBytes_ <= 0)
        return true;
    const QTextCursor c = textCursor();
    // The selection's positions are used as offsets into this text, so it must be replaced in
    // before any length changes. The CR LF count comes last: "ab", a break and "cd" take 6 bytes.
    QString all = toPlainText();
    all.replace(c.selectionStart(), c.selectionEnd() - c.selectionStart(), inserted);
    all.replace(QChar::ParagraphSeparator, u'\n');
    // Lines are kept with CR LF.
    return cp932::byteLength(cp932::toCrLf(all)) <= maxBytes_;
}

bool ImMemo::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        KeyArgs k = keyArgsOf(static_cast<QKeyEvent*>(event));
        emit keyDown(&k);
        // Return is not offered to a navigator as in the line boxes: unless the screen swallows
        // it, it breaks the line.
        if (k.swallowed()) {
            event->accept();
            return true;
        }
    }
    if (takeTextPaste(this, event, [this](const QString& text) { pasteText(text); }))
        return true;
    return QPlainTextEdit::event(event);
}

bool ImMemo::viewportEvent(QEvent* event)
{
    if (takeTextPaste(this, event, [this](const QString& text) { pasteText(text); }))
        return true;
    return QPlainTextEdit::viewportEvent(event);
}

void ImMemo::keyPressEvent(QKeyEvent* event)
{
    QString t = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        t = QStringLiteral("\n");
    // Keys whose text is a control character, such as Backspace, skip the test, so a text over its
    // limit can still be shortened. Surrogates are named because half a pair does not count as
    // printable.
    if (!t.isEmpty() && (t[0].isPrint() || t[0].isSurrogate() || t == QLatin1String("\n")) && !fits(t)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ImMemo::inputMethodEvent(QInputMethodEvent* event)
{
    // The commit is dropped whole, yet the event still goes on, so that the edit clears the
    // composition it was showing.
    if (!event->commitString().isEmpty() && !fits(event->commitString()))
        event->setCommitString(QString());
    QPlainTextEdit::inputMethodEvent(event);
}

ImMemo::LeftOutHandler ImMemo::setLeftOutHandler(LeftOutHandler handler)
{
    return installHandler(std::move(handler));
}

void ImMemo::pasteText(const QString& pasted)
{
    bool leftOut = false;
    const QString text = pastedText(pasted, &leftOut);
    // What typing would take: the paste up to where the limit stops it.
    qsizetype fitting = text.size();
    if (!fits(text)) {
        qsizetype over = text.size();
        fitting = 0;
        // Halves the gap between a length that fits and one that does not. With 10 characters of
        // which 6 fit, it tries 5 (fits), 7 (does not) and 6 (fits), and stops at 6.
        while (over - fitting > 1) {
            const qsizetype n = (fitting + over) / 2;
            (fits(text.left(n)) ? fitting : over) = n;
        }
        // The cut may fall between the halves of a surrogate pair; the lone first half is left
        // out.
        if (fitting > 0 && text[fitting - 1].isHighSurrogate())
            --fitting;
    }
    // If nothing fits, the text and the selection stay as they were.
    if (fitting > 0)
        insertPlainText(text.left(fitting));
    if (leftOut)
        if (const LeftOutHandler& handler = installedHandler<LeftOutHandler>())
            handler(this, cp932::charactersWithoutForm(pasted));
}

bool ImMemo::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void ImMemo::insertFromMimeData(const QMimeData* source)
{
    // Whatever still reaches the edit's own insert (a drag of its own text)
    // goes in as a paste.
    if (source && source->hasText())
        pasteText(source->text());
}

void ImMemo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // The flag outlasts a window switch, since focusOutEvent ignores that reason, so gotFocus is
    // not emitted again on return.
    if (event->reason() != Qt::PopupFocusReason && !screenFocus_) {
        screenFocus_ = true;
        emit gotFocus();
    }
}

void ImMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (screenFocusChange(event) && screenFocus_) {
        screenFocus_ = false;
        emit lostFocus();
    }
}

// --- ImFrame3D ---

ImFrame3D::ImFrame3D(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void ImFrame3D::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void ImFrame3D::setCaptionAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void ImFrame3D::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // With TextSingleLine a line break in the caption is drawn as a space, so the text stays on
    // one line.
    painter.drawText(contentsRect().adjusted(4, 2, -4, -2), static_cast<int>(alignment_) | Qt::TextSingleLine,
                     caption_);
}

}  // namespace widgets
