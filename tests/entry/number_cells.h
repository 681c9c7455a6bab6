// A letter typed into a number cell, as the user meets it on any grid
// screen: refused by Enter, by a key that moves on and by the save, the text kept as typed
// and the cursor on the cell, the message naming the column; an empty cell,
// "1,000" and "-5" are numbers and never meet that refusal.
#pragma once

#include "masters/gridmaster_test_support.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/numberformat.h"
#include "shell/forms.h"
#include "shell/messages.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace number_cells {

struct Column {
    int col;
    const char* name;  // what the message calls it
};

struct Target {
    widgets::Grid* grid;
    int row;
    std::function<void()> save;  // as the user starts it: F7, or F1 where 終了 saves
};

inline void typeInto(widgets::Grid* g, int row, int col, const QString& text)
{
    g->setFocus();
    g->selectCell(row, col);
    // The check of the cell left runs first (a screen may run it once the cursor has moved).
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(g->editor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    if (text.isEmpty())
        masters_test::press(Qt::Key_Backspace);
    else
        masters_test::type(text);
}

inline QString at(const widgets::Grid* g) { return QStringLiteral("%1,%2").arg(g->row()).arg(g->col()); }

// The letter where the column takes it: "5O0000" as long as the cell allows.
inline QString letterText(const widgets::Grid* g, int col)
{
    const int limit = g->colMaxLength(col);
    if (limit == 1)
        return QStringLiteral("O");
    return QStringLiteral("5O0000").left(limit > 0 ? limit : 6);
}

inline void check(const Target& t, const std::vector<Column>& columns, shell::MessageRecorder& boxes)
{
    widgets::Grid* g = t.grid;
    const auto texts = [&] {
        QStringList out;
        for (const auto& b : boxes.boxes())
            out << b.text;
        return out;
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(std::string(c.name));
        const QString refusal = shell::GetMessage(shell::kNotANumber, QString::fromUtf8(c.name));
        const QString here = QStringLiteral("%1,%2").arg(t.row).arg(c.col);
        const QString before = g->cellText(t.row, c.col);
        const QString letter = letterText(g, c.col);

        boxes.clear();
        typeInto(g, t.row, c.col, letter);
        masters_test::press(Qt::Key_Return);
        EXPECT_EQ(texts(), QStringList{refusal});
        EXPECT_EQ(g->cellText(t.row, c.col), letter);
        EXPECT_EQ(at(g), here);

        // Left by Tab (by Up from the last row, where Tab has nowhere to go).
        boxes.clear();
        masters_test::press(t.row == g->items() - 1 ? Qt::Key_Up : Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 2000)) << "left by a key";
        EXPECT_EQ(texts(), QStringList{refusal});
        EXPECT_EQ(g->cellText(t.row, c.col), letter);
        EXPECT_EQ(at(g), here);

        boxes.clear();
        t.save();
        EXPECT_EQ(texts(), QStringList{refusal});
        EXPECT_EQ(g->cellText(t.row, c.col), letter);
        EXPECT_EQ(at(g), here);
        EXPECT_TRUE(g->window()->isVisible());

        g->setCellText(t.row, c.col, before);
        const int limit = g->colMaxLength(c.col);
        for (const char* typed : {"", "1,000", "-5"}) {
            const QString text = QString::fromLatin1(typed);
            if (limit > 0 && text.size() > limit)
                continue;
            SCOPED_TRACE(typed);
            boxes.clear();
            typeInto(g, t.row, c.col, text);
            masters_test::press(Qt::Key_Return);
            EXPECT_FALSE(texts().contains(refusal));
            if (text == u"1,000") {
                EXPECT_FALSE(g->cellText(t.row, c.col).contains(u','));
                EXPECT_EQ(widgets::leadingNumber(g->cellText(t.row, c.col)), 1000);
            }
            // Back as it was, for the next column.
            g->setCellText(t.row, c.col, before);
        }
        boxes.clear();
    }
}

}  // namespace number_cells
