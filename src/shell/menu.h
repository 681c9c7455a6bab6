// The main menu as one table, and the registry through which each screen
// makes its menu items work.
//
// A screen registers itself with one line in its own .cpp file:
//
//   TAKUCHO_REGISTER_SCREEN(KJM0050);            // new KJM0050() opens it
//   TAKUCHO_REGISTER_SCREEN_WITH(KJM9999, [] { return new KJM9999; });
//
// Every menu item whose screen is registered is enabled and opens that screen
// modeless, once; choosing it again brings the open window to the front.
// Items whose screens are not registered stay in the menu, disabled.
//
// The screen is a top-level widget without parent, deleted when it closes.
// Exit closes every open screen with QWidget::close(), so a screen's
// closeEvent runs its closing steps (store, ask) and may refuse by ignoring
// the event, which cancels the exit.
#pragma once

#include <QString>

#include <functional>
#include <span>

class QWidget;

namespace shell {

enum class MenuAction {
    Submenu,  // a top-level menu or a submenu parent
    Separator,
    Screen,      // opens `screen`
    MasterList,  // opens KJM9999 with the caption of list code `arg`
    PrinterSetup,
    Version,   // the version box frmAbout
    Optimize,  // data optimisation
    Addin,     // add-in workbook number `arg`
    Exit,
};

struct MenuEntry {
    int depth;            // 0 top-level menu, 1 its entry, 2 submenu entry, 3 sub-submenu entry
    const char* control;  // the entry's name, e.g. "mnuMast_Item_Gyos(1)"
    const char16_t* caption;
    MenuAction action;
    const char* screen;  // screen code for Screen and MasterList
    int arg;             // list code or add-in number
};

// Every entry of the menu bar in order, depth first.
std::span<const MenuEntry> menuTable();

// The caption KJM9999 is given for a list code; empty for a code without one.
QString masterListCaption(int listCode);

// The add-in workbook of number n (1 to 5): "TAKADD<n>.xls".
QString addinFileName(int n);
// The workbook last chosen from the add-in menu.
QString& AddinFileName();

using ScreenFactory = std::function<QWidget*()>;

// Makes the menu item(s) of `code` work. A later registration replaces an
// earlier one.
void registerScreen(const QString& code, ScreenFactory factory);
void unregisterScreen(const QString& code);
bool isScreenRegistered(const QString& code);
// A new window of the screen, or nullptr when none is registered.
QWidget* createScreen(const QString& code);

struct ScreenRegistration {
    ScreenRegistration(const char* code, ScreenFactory factory)
    {
        registerScreen(QString::fromLatin1(code), std::move(factory));
    }
};

}  // namespace shell

#define TAKUCHO_REGISTER_SCREEN_WITH(Code, ...) \
    static const ::shell::ScreenRegistration takucho_screen_registration_##Code(#Code, __VA_ARGS__)
#define TAKUCHO_REGISTER_SCREEN(Class) TAKUCHO_REGISTER_SCREEN_WITH(Class, []() -> QWidget* { return new Class; })
