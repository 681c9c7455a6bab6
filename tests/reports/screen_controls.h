// How the report screen tests reach a screen's controls: by the object names
// the screens give them, as a user finds them by their places.
#pragma once

#include "masters/gridmaster_test_support.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "reports/frame/report_screen.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>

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

// 2024 and 2024/05 in whichever period boxes the screen has, 2024/05/01 to
// 2024/12/31 in its date boxes.
inline void setPeriod(reports::ReportScreen* s)
{
    if (auto* year = s->findChild<widgets::ImNumber*>(QStringLiteral("cnbNendo")))
        year->setValue(2024);
    if (auto* month = s->findChild<widgets::ImDate*>(QStringLiteral("cdtYM")))
        month->setText(QStringLiteral("2024/05"));
    if (auto* from = s->findChild<widgets::ImDate*>(QStringLiteral("cdtYMStart")))
        from->setValue(QDate(2024, 5, 1));
    if (auto* to = s->findChild<widgets::ImDate*>(QStringLiteral("cdtYMEnd")))
        to->setValue(QDate(2024, 12, 31));
    if (auto* issued = s->findChild<widgets::ImDate*>(QStringLiteral("ImDate")))
        issued->setValue(QDate(2024, 5, 31));
}

// A code typed into the first row of the grid, 個別出力 first where there is
// a choice; none: nothing.
inline void typeCode(reports::ReportScreen* s, const char* code)
{
    if (!code)
        return;
    if (auto* individual = s->findChild<QRadioButton*>(QStringLiteral("optSelect(1)")))
        individual->click();
    widgets::Grid* grid = codeGrid(s);
    grid->setFocus();
    grid->selectCell(0, 0);
    masters_test::enter(QString::fromUtf8(code));
}

// Whether the grid, as drawn, shows a cell in the highlight colour: a
// current cell standing out.
inline bool showsHighlight(widgets::Grid* grid)
{
    const QImage drawn = grid->view()->viewport()->grab().toImage();
    QSet<QRgb> highlights;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        highlights.insert(grid->view()->palette().color(g, QPalette::Highlight).rgb());
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (highlights.contains(drawn.pixel(x, y)))
                return true;
    return false;
}

}  // namespace reports_test
