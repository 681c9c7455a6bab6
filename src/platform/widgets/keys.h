// Key codes as the screens name them (13 Enter, 112 F1 ...), and the small
// record a key-down or key-up hook hands a screen so it can swallow the key
// by setting its code to 0.
#pragma once

#include <QtGlobal>

class QKeyEvent;

namespace widgets {

namespace Key {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int F1 = 112;  // F1 + n - 1 for Fn, up to F12 = 123
inline constexpr int F12 = 123;
inline constexpr int None = 0;    // a swallowed key
inline constexpr int Other = -1;  // a key with no code of its own (letters typed through the input method)
constexpr int F(int n) { return F1 + n - 1; }
}  // namespace Key

// Shift state bits as the hooks report them.
namespace ShiftState {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
}  // namespace ShiftState

struct KeyArgs {
    int keyCode = Key::Other;
    int shift = 0;
    int qtKey = 0;  // the key as Qt named it

    bool swallowed() const { return keyCode == Key::None; }
    void swallow() { keyCode = Key::None; }
    bool isShift() const { return shift & ShiftState::Shift; }
};

// The code of a Qt key; Backtab counts as Tab with Shift.
int keyCodeOf(int qtKey);
KeyArgs keyArgsOf(const QKeyEvent* event);

}  // namespace widgets
