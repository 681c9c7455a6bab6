/*
 * Turns a Qt key event into the code and shift bits that a key hook reads. keyArgsOf has keyCodeOf
 * translate the key and adds the modifiers; nothing is kept between calls.
 */
#include "platform/widgets/keys.h"

#include <QKeyEvent>

namespace widgets {

int keyCodeOf(int qtKey)
{
    // Both ranges run without gaps, so the offset carries over: F5 gives 112 + 4 = 116. F13 and
    // above end as Other.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return Key::F1 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;  // Qt uses the ASCII codes for these
    switch (qtKey) {
    case Qt::Key_Backspace: return Key::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Return;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_PageUp: return Key::PageUp;
    case Qt::Key_PageDown: return Key::PageDown;
    case Qt::Key_End: return Key::End;
    case Qt::Key_Home: return Key::Home;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Insert: return Key::Insert;
    case Qt::Key_Delete: return Key::Delete;
    // Not 0, which would read as swallowed.
    default: return Key::Other;
    }
}

KeyArgs keyArgsOf(const QKeyEvent* event)
{
    KeyArgs k;
    k.qtKey = event->key();
    k.keyCode = keyCodeOf(event->key());
    const Qt::KeyboardModifiers m = event->modifiers();
    // By code alone Backtab and Tab are the same, so Shift is set for Backtab even when the
    // modifiers lack it.
    if (m & Qt::ShiftModifier || event->key() == Qt::Key_Backtab)
        k.shift |= ShiftState::Shift;
    if (m & Qt::ControlModifier)
        k.shift |= ShiftState::Ctrl;
    if (m & Qt::AltModifier)
        k.shift |= ShiftState::Alt;
    return k;
}

}  // namespace widgets
