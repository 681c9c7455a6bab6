// Stored texts in grid cells and boxes: what a save writes for a text the
// user left as it was loaded (the value as the file held it) and for one
// the user typed (the text, cut to its column's bytes).
#include "shell/stored_cells.h"

#include "platform/db/db.h"
#include "platform/widgets/grid.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

// The kept value's inside as text, "<none>" for no kept value and
// "<plain>" for a value not kept as stored.
QString keptText(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("<none>");
    if (!db::isAsStored(v))
        return QStringLiteral("<plain>");
    const QVariant inside = db::storedValueOf(v);
    return inside.isNull() ? QStringLiteral("<null>") : inside.toString();
}

// invariant K3
TEST(StoredCells, ACellKeepsItsStoredValueWhileItShowsWhatItWasFilledWith)
{
    widgets::Grid grid;
    grid.setCols(3);
    widgets::AddStripedRows(&grid, 2);
    // As read: the stored text with its blanks and an earlier build's ¥.
    const QVariant name = db::asStored(QStringLiteral("¥山田  "));
    shell::ShowStoredText(&grid, 0, 0, QStringLiteral("¥山田"), name);
    shell::ShowStoredText(&grid, 0, 1, QString(), db::asStored(QVariant()));
    shell::ShowStoredText(&grid, 0, 2, QStringLiteral("typed"), QVariant());
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("¥山田"));
    EXPECT_EQ(keptText(shell::KeptCell(&grid, 0, 0)), QStringLiteral("¥山田  "));
    EXPECT_EQ(keptText(shell::KeptCell(&grid, 0, 1)), QStringLiteral("<null>"));
    EXPECT_EQ(keptText(shell::KeptCell(&grid, 0, 2)), QStringLiteral("<none>"));
    EXPECT_EQ(keptText(shell::KeptCell(&grid, 1, 0)), QStringLiteral("<none>"));
    EXPECT_EQ(keptText(shell::KeptCell(&grid, 5, 0)), QStringLiteral("<none>"));
    // Another text: the typed one is written; the text as loaded again: the stored one.
    grid.setCellText(0, 0, QStringLiteral("￥山田"));
    EXPECT_EQ(keptText(shell::KeptCell(&grid, 0, 0)), QStringLiteral("<none>"));
    grid.setCellText(0, 0, QStringLiteral("¥山田"));
    EXPECT_EQ(keptText(shell::KeptCell(&grid, 0, 0)), QStringLiteral("¥山田  "));
    grid.setCellText(0, 1, QStringLiteral("x"));
    EXPECT_EQ(keptText(shell::KeptCell(&grid, 0, 1)), QStringLiteral("<none>"));
}

// invariant K4
TEST(StoredCells, ASaveWritesTheKeptValueOrTheTextCutToItsBytes)
{
    const QVariant kept = db::asStored(QStringLiteral("¥ＡＢＣＤＥＦ  "));  // over 4 bytes, as stored
    struct Case {
        const char16_t* text;
        bool keep;
        int bytes;
        const char16_t* written;  // nullptr: the kept value
    };
    const Case cases[] = {
        {u"typed", true, 4, nullptr},
        {u"", true, 4, nullptr},
        {u"abcd", false, 4, u"abcd"},
        {u"abcde", false, 4, u"abcd"},
        {u"あい", false, 4, u"あい"},
        {u"aあい", false, 4, u"aあ"},  // い would be the fifth byte: never half of it
        {u"ｱｲｳｴｵ", false, 4, u"ｱｲｳｴ"},
        {u"¥¥¥", false, 4, u"¥¥"},  // a ¥ is stored as ￥, two bytes
        {u"", false, 4, u""},
        {u"abcde", false, 0, u"abcde"},  // no limit
        {u"abcde", false, -1, u"abcde"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(text).arg(c.keep).arg(c.bytes).toStdString());
        const QVariant w = shell::TextToWrite(text, c.keep ? kept : QVariant(), c.bytes);
        if (!c.written) {
            EXPECT_EQ(keptText(w), keptText(kept));
        } else {
            EXPECT_FALSE(db::isAsStored(w));
            EXPECT_EQ(w.toString(), QString::fromUtf16(c.written));
        }
    }
}

// invariant K4
TEST(StoredCells, ABoxShowingItsColumnAsLoadedWritesTheStoredValue)
{
    const QVariantMap loaded{{QStringLiteral("NAME"), QStringLiteral("¥山田  ")},
                             {QStringLiteral("MEMO"), QVariant()},
                             {QStringLiteral("CODE"), 5}};
    const QVariant typed = QStringLiteral("typed");
    struct Case {
        const char16_t* shown;
        const char* column;
        const char16_t* written;  // the kept inside, or "<plain>" for the typed value
    };
    const Case cases[] = {
        {u"¥山田", "NAME", u"¥山田  "},  // shown as db::NzText shows it
        {u"¥山田  ", "NAME", u"<plain>"}, {u"￥山田", "NAME", u"<plain>"}, {u"", "NAME", u"<plain>"},
        {u"", "MEMO", u"<null>"},         {u"x", "MEMO", u"<plain>"},      {u"5", "CODE", u"5"},
        {u"6", "CODE", u"<plain>"},       {u"", "OTHER", u"<plain>"},
    };
    for (const Case& c : cases) {
        const QString shown = QString::fromUtf16(c.shown);
        SCOPED_TRACE(QStringLiteral("%1 [%2]").arg(QString::fromLatin1(c.column), shown).toStdString());
        const QVariant w = shell::BoxTextToWrite(shown, loaded, QString::fromLatin1(c.column), typed);
        EXPECT_EQ(keptText(w), QString::fromUtf16(c.written));
        if (!db::isAsStored(w))
            EXPECT_EQ(w, typed);
        else if (QString::fromLatin1(c.column) == u"CODE")
            EXPECT_EQ(db::storedValueOf(w).typeId(), QMetaType::Int);
    }
}

}  // namespace
