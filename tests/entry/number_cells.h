// A letter typed into a number cell, as the user meets it on any grid
// screen: refused by Enter, by a key that moves on and by the save, the text kept as typed
// and the cursor on the cell, the message naming the column; an empty cell,
// "1,000" and "-5" are numbers and never meet that refusal. Commas: taken
// between groups of three digits, the limit counting the digits alone;
// refused, as a letter is, anywhere else, and told as over the limit where
// typing one digit too many left it ("12,34" of "12,345" at four digits).
#pragma once

#include "masters/gridmaster_test_support.h"
#include "platform/db/db.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/numberformat.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/messages.h"

#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace number_cells {

struct Column {
    int col;
    const char* name;  // what the message calls it
    // The SQL that reads the column's stored value back, one row; none: the
    // column is not stored on the target's row.
    const char* stored = nullptr;
};

struct Target {
    widgets::Grid* grid;
    int row;
    std::function<void()> save;    // as the user starts it: F7, or F1 where 終了 saves
    std::function<void()> fill{};  // the other cells a stored row needs, typed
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

// What a number column's limit counts of a text.
inline int digitsOf(const QString& text) { return static_cast<int>(text.size() - text.count(u',')); }

// The fullest number a column takes, grouped in threes: "12,345,678,901"
// for eleven digits; ten digits where the column has no limit.
inline QString fullest(const widgets::Grid* g, int col)
{
    const int limit = g->colMaxLength(col);
    QString d = QStringLiteral("1234567890123456789").left(limit > 0 ? limit : 10);
    for (qsizetype i = d.size() - 3; i > 0; i -= 3)
        d.insert(i, u',');
    return d;
}

// So many digits grouped in threes as typed from a paper bill: "12,345" for five.
inline QString grouped(int digits)
{
    QString d = QStringLiteral("1234567890123456789").left(digits);
    for (qsizetype i = d.size() - 3; i > 0; i -= 3)
        d.insert(i, u',');
    return d;
}

// The one value the query reads, a whole number.
inline qint64 storedValue(const char* sql)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QString::fromLatin1(sql), 1);
    EXPECT_FALSE(rs.Eof()) << sql;
    return rs.Eof() ? -1 : std::llround(rs.value(0).toDouble());
}

// The caret after the cell's text, as the user puts it there with End.
inline void backToEnd(widgets::Grid* g, int row, int col)
{
    if (g->row() != row || g->col() != col) {
        g->setFocus();
        g->selectCell(row, col);
        QCoreApplication::processEvents();
    }
    masters_test::press(Qt::Key_End);
}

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
        const QString over = shell::GetMessage(shell::kOverLimit, QString::fromUtf8(c.name));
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 20000)) << "left by a key";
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
        // One digit past the limit typed with its commas ("12,345" at four):
        // the last digit is not taken, and what is left ("12,34") is told as
        // over the limit, not as no number, by Enter, by a key that moves on
        // and by the save. A comma is not taken once the digits fill the limit.
        if (const QString past = grouped(limit + 1); limit > 0 && past.contains(u',') && limit < 18) {
            SCOPED_TRACE("one digit past the limit");
            const QString left = past.chopped(1);
            boxes.clear();
            typeInto(g, t.row, c.col, left);
            // A column that moves on once full has left the cell already: Enter
            // meets the refusal as after a letter.
            if (!g->exitAtMaxLength()) {
                // Neither the digit nor a comma after it: the digits are full.
                masters_test::type(past.right(1) + u',');
                EXPECT_EQ(g->cellText(t.row, c.col), left);
            }
            masters_test::press(Qt::Key_Return);
            EXPECT_EQ(texts(), QStringList{over});
            EXPECT_EQ(g->cellText(t.row, c.col), left);
            EXPECT_EQ(at(g), here);

            boxes.clear();
            masters_test::press(t.row == g->items() - 1 ? Qt::Key_Up : Qt::Key_Tab);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 20000)) << "left by a key";
            EXPECT_EQ(texts(), QStringList{over});
            EXPECT_EQ(at(g), here);

            boxes.clear();
            t.save();
            EXPECT_EQ(texts(), QStringList{over});
            EXPECT_EQ(g->cellText(t.row, c.col), left);
            EXPECT_EQ(at(g), here);

            g->setCellText(t.row, c.col, before);
            boxes.clear();
        }
        for (const char* typed : {"", "1,000", "-5"}) {
            const QString text = QString::fromLatin1(typed);
            if (limit > 0 && digitsOf(text) > limit)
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

        // The limit counts the digits alone: the fullest number typed with
        // its grouping commas is kept whole, and one digit more is not taken.
        if (const QString full = fullest(g, c.col); full.contains(u',')) {
            SCOPED_TRACE("the fullest number");
            boxes.clear();
            typeInto(g, t.row, c.col, full);
            // A column that moves on once full has taken it all the same.
            EXPECT_EQ(QString(g->cellText(t.row, c.col)).remove(u','), QString(full).remove(u','));
            if (limit > 0) {
                backToEnd(g, t.row, c.col);
                masters_test::type(QStringLiteral("9"));
                EXPECT_EQ(QString(g->cellText(t.row, c.col)).remove(u','), QString(full).remove(u','));
            }
            masters_test::press(Qt::Key_Return);
            EXPECT_FALSE(texts().contains(refusal));
            EXPECT_EQ(g->cellText(t.row, c.col), QString(full).remove(u','));
            g->setCellText(t.row, c.col, before);
        }
        // A paste one digit past the limit is refused whole, never cut; the
        // fullest number pasted is taken whole.
        if (limit > 0) {
            SCOPED_TRACE("pasted");
            const QString full = fullest(g, c.col);
            boxes.clear();
            typeInto(g, t.row, c.col, QString());
            masters_test::press(Qt::Key_Home);
            masters_test::paste(full + u'0');
            EXPECT_EQ(texts(), QStringList{shell::GetMessage(shell::kOverLimit, QString::fromUtf8(c.name))});
            EXPECT_EQ(g->cellText(t.row, c.col), QString());
            EXPECT_EQ(at(g), here);
            boxes.clear();
            masters_test::paste(full);
            EXPECT_EQ(QString(g->cellText(t.row, c.col)).remove(u','), QString(full).remove(u','));
            EXPECT_TRUE(boxes.empty());
            g->setCellText(t.row, c.col, before);
        }
        // Any other comma is refused as a letter is, never dropped.
        for (const char* typed : {"1,0", "1,23", "12,5", ",5", "1,"}) {
            const QString text = QString::fromLatin1(typed);
            if (limit > 0 && digitsOf(text) > limit)
                continue;
            // A comma after digits that fill the limit is never taken.
            if (limit > 0 && digitsOf(text.left(text.lastIndexOf(u','))) >= limit)
                continue;
            SCOPED_TRACE(typed);
            boxes.clear();
            typeInto(g, t.row, c.col, text);
            masters_test::press(Qt::Key_Return);
            // Its digits filling the limit, its short last group is over it.
            EXPECT_EQ(texts(), QStringList{limit > 0 && digitsOf(text) == limit ? over : refusal});
            EXPECT_EQ(g->cellText(t.row, c.col), text);
            EXPECT_EQ(at(g), here);
            g->setCellText(t.row, c.col, before);
        }
        boxes.clear();
    }

    // The save stores each fullest number typed with its commas whole.
    std::vector<const Column*> stored;
    for (const Column& c : columns)
        if (c.stored)
            stored.push_back(&c);
    if (stored.empty())
        return;
    SCOPED_TRACE("stored");
    if (t.fill)
        t.fill();
    std::vector<qint64> typed;
    for (const Column* c : stored) {
        const QString full = fullest(g, c->col);
        typeInto(g, t.row, c->col, full);
        masters_test::press(Qt::Key_Return);
        typed.push_back(QString(full).remove(u',').toLongLong());
    }
    boxes.clear();
    t.save();
    EXPECT_EQ(texts(), QStringList{});
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(storedValue(stored[i]->stored), typed[i]) << stored[i]->name;
}

}  // namespace number_cells
