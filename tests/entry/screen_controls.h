// The entry screens' controls as a test reaches them: by the object name the
// user's form gives them.
#pragma once

#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QRadioButton>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace entry_test {

// Finds a screen's child widget by object name and type, with one accessor per control so that
// tests need not spell the names as strings.
template <class T>
T* control(const QObject* screen, const char* name)
{
    T* found = screen ? screen->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    // A missing control ends the whole test program, so callers can use the result without a null
    // check.
    if (!found) {
        std::fprintf(stderr, "no control %s on the screen\n", name);
        std::abort();
    }
    return found;
}

// The one name serves as both function name and object name to look up. Taking the address of the
// dereferenced argument lets callers pass raw or smart pointers.
#define ENTRY_TEST_CONTROL(name, Type)         \
    template <class Screen>                    \
    Type* name(const Screen& screen)           \
    {                                          \
        return control<Type>(&*screen, #name); \
    }

ENTRY_TEST_CONTROL(cdtYMD, widgets::ImDate)
ENTRY_TEST_CONTROL(cdtYM, widgets::ImDate)
ENTRY_TEST_CONTROL(imdKESSAIBI, widgets::ImDate)
ENTRY_TEST_CONTROL(cnbKojiCD, widgets::ImNumber)
ENTRY_TEST_CONTROL(cnbGyosCD, widgets::ImNumber)
ENTRY_TEST_CONTROL(imHaraibi, widgets::ImNumber)
ENTRY_TEST_CONTROL(cfrKojiNM, widgets::ImFrame3D)
ENTRY_TEST_CONTROL(cfrGyosCD, widgets::ImFrame3D)
ENTRY_TEST_CONTROL(lblKINGAKU, widgets::ImFrame3D)
ENTRY_TEST_CONTROL(Opt_Genkin, QRadioButton)
ENTRY_TEST_CONTROL(Opt_Furikomi, QRadioButton)
ENTRY_TEST_CONTROL(chkZeiKbn, QCheckBox)
ENTRY_TEST_CONTROL(Label1, QLabel)
ENTRY_TEST_CONTROL(pfgSeik, widgets::Grid)
ENTRY_TEST_CONTROL(pfgSeik2, widgets::Grid)

#undef ENTRY_TEST_CONTROL

}  // namespace entry_test
