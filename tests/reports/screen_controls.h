// How the report screen tests reach a screen's controls: by the object names
// the screens give them, as a user finds them by their places.
#pragma once

#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "reports/frame/report_screen.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace reports_test {

inline const QWidget* widgetOf(const QWidget* w) { return w; }
template <class T>
const QWidget* widgetOf(const std::unique_ptr<T>& w)
{
    return w.get();
}

template <class T = QWidget, class S>
T* control(const S& screen, const char* name)
{
    const QWidget* s = widgetOf(screen);
    T* w = s ? s->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << "no control " << name;
    return w;
}

template <class S>
widgets::ImNumber* yearBox(const S& s)
{
    return control<widgets::ImNumber>(s, "cnbNendo");
}
template <class S>
widgets::ImDate* monthBox(const S& s)
{
    return control<widgets::ImDate>(s, "cdtYM");
}
template <class S>
QPushButton* button(const S& s, const char* name)
{
    return control<QPushButton>(s, name);
}
template <class S>
QCheckBox* chkOption(const S& s, int i)
{
    return control<QCheckBox>(s, QStringLiteral("ChkOption(%1)").arg(i).toLatin1().constData());
}
template <class S>
QRadioButton* optSelect(const S& s, int i)
{
    return control<QRadioButton>(s, QStringLiteral("optSelect(%1)").arg(i).toLatin1().constData());
}
// The screen's code grid, whatever it is named.
template <class S>
widgets::Grid* codeGrid(const S& screen)
{
    const QWidget* s = widgetOf(screen);
    auto* g = s ? s->findChild<widgets::Grid*>() : nullptr;
    EXPECT_NE(g, nullptr) << "no code grid";
    return g;
}

}  // namespace reports_test
