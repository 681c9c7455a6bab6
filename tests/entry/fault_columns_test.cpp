// Every entry screen's store names its faults by field, and the screen can
// show each: the layout has a column for every field on the store's list, the
// column that holds the field.
#include "masters/gridmaster_test_support.h"

#include "entry/frame/entry_frame.h"
#include "shell/menu.h"

#include <QHash>

#include <algorithm>
#include <memory>

namespace {

class FaultColumns : public masters_test::ScreenTest {};

TEST_F(FaultColumns, EveryFieldAStoreNamesHasAColumnOnItsScreen)
{
    QStringList screens;
    for (const shell::MenuEntry& e : shell::menuTable()) {
        const QString code = QString::fromLatin1(e.screen ? e.screen : "");
        if (e.action != shell::MenuAction::Screen || !code.startsWith(u"KJI"))
            continue;
        SCOPED_TRACE(e.screen);
        ASSERT_TRUE(shell::isScreenRegistered(code));
        std::unique_ptr<QWidget> w(shell::createScreen(code));
        auto* frame = qobject_cast<entry::EntryFrame*>(w.get());
        ASSERT_NE(frame, nullptr);
        const entry::EntryLayout& layout = frame->layout();
        // Every entry store names its faults by field, never by column.
        EXPECT_FALSE(layout.faultFields.empty()) << "its store names no field";
        for (const char* field : layout.faultFields) {
            const bool mapped = std::any_of(layout.faultColumns.begin(), layout.faultColumns.end(),
                                            [&](const entry::FaultColumn& c) { return c.field == field; });
            EXPECT_TRUE(mapped) << field << " has no column";
        }
        screens << code;
    }
    // The slips, the breakdown, cost assignment, estimates and orders, deposits.
    for (const char* code : {"KJI0001", "KJI0002", "KJI0010", "KJI0011", "KJI0020", "KJI0030", "KJI0040", "KJI0050",
                             "KJI0060", "KJI0070", "KJI0080"})
        EXPECT_TRUE(screens.contains(QString::fromLatin1(code))) << code << " is not met";
}

// Each field a store names is shown at the column that holds it, told by
// the column's caption (a fault shown at another column puts the cursor in
// a cell the user did not get wrong); every field a layout maps is here.
TEST_F(FaultColumns, EveryFieldIsShownAtTheColumnThatHoldsIt)
{
    struct Expected {
        const char* screen;
        const char* field;
        const char16_t* caption;
    };
    const Expected expected[] = {
        {"KJI0001", "KOJICD", u"工事№"},
        {"KJI0001", "ZAIMCD", u"財№"},
        {"KJI0001", "KINGAKU", u"支払金額"},
        {"KJI0001", "Tax", u"消費税"},
        {"KJI0002", "GYOSCD", u"業者№"},
        {"KJI0002", "ZAIMCD", u"財№"},
        {"KJI0002", "KINGAKU", u"支払金額"},
        {"KJI0002", "Tax", u"消費税"},
        // The detailed slips' code column holds the project (KJI0010) or the
        // vendor (KJI0011), and an amount is shown at its quantity.
        {"KJI0010", "KOJICD", u"工事№"},
        {"KJI0010", "GYOSCD", u"工事№"},
        {"KJI0010", "ZAIMCD", u"財"},
        {"KJI0010", "MITUCD", u"見積"},
        {"KJI0010", "YOSANCD", u"予"},
        {"KJI0010", "KAZEI", u"課税"},
        {"KJI0010", "KINGAKU", u"数量"},
        {"KJI0010", "Tax", u"消費税"},
        {"KJI0011", "KOJICD", u"業者№"},
        {"KJI0011", "GYOSCD", u"業者№"},
        {"KJI0011", "ZAIMCD", u"財"},
        {"KJI0011", "MITUCD", u"見積"},
        {"KJI0011", "YOSANCD", u"予"},
        {"KJI0011", "KAZEI", u"課税"},
        {"KJI0011", "KINGAKU", u"数量"},
        {"KJI0011", "Tax", u"消費税"},
        {"KJI0020", "GYOSCD", u"業者№"},
        {"KJI0020", "HARAIBI", u"支払日"},
        {"KJI0020", "KESSAIBI", u"手形決済日"},
        {"KJI0020", "HOUHOU", u"支払"},
        {"KJI0020", "TEGATA", u"支払手形"},
        {"KJI0020", "ANZEN", u"安全会費"},
        {"KJI0020", "KAIHI2", u"会費Ⅱ"},
        {"KJI0020", "TATEKAE", u"立替金"},
        {"KJI0030", "MITUCD", u"見積№"},
        {"KJI0030", "YOSANCD", u"予算"},
        {"KJI0040", "MITUCD", u"見積№"},
        {"KJI0040", "YOSANCD", u"予算"},
        {"KJI0050", "MITUCD", u"見積№"},
        {"KJI0060", "YMD", u"日  付"},
        {"KJI0060", "GYOSCD", u"業者№"},
        {"KJI0060", "MITUCD", u"見積№"},
        {"KJI0060", "KINGAKU", u"注文金額"},
        {"KJI0060", "TEGAWARI", u"手形割合(％)"},
        {"KJI0070", "KOJICD", u"工事№"},
        {"KJI0070", "NYUKB", u"入区"},
        {"KJI0070", "KINGAKU", u"入金額"},
        {"KJI0070", "Tax", u"消費税"},
        {"KJI0070", "NYUYMD", u"入金日"},
        {"KJI0080", "YMD", u"処理月"},
        {"KJI0080", "NYUKB", u"入区"},
        {"KJI0080", "KINGAKU", u"入金額"},
        {"KJI0080", "Tax", u"消費税"},
        {"KJI0080", "NYUYMD", u"入金日"},
    };
    QHash<QString, QString> captions;  // "screen field" -> the caption of its column
    for (const shell::MenuEntry& e : shell::menuTable()) {
        const QString code = QString::fromLatin1(e.screen ? e.screen : "");
        if (e.action != shell::MenuAction::Screen || !code.startsWith(u"KJI"))
            continue;
        std::unique_ptr<QWidget> w(shell::createScreen(code));
        auto* frame = qobject_cast<entry::EntryFrame*>(w.get());
        ASSERT_NE(frame, nullptr) << e.screen;
        const entry::EntryLayout& layout = frame->layout();
        for (const entry::FaultColumn& c : layout.faultColumns) {
            const bool inLayout = c.col >= 0 && c.col < int(layout.columns.size());
            captions.insert(code + u' ' + c.field,
                            inLayout ? layout.columns[size_t(c.col)].caption.trimmed() : QStringLiteral("<none>"));
        }
    }
    for (const Expected& x : expected) {
        const QString key = QString::fromLatin1(x.screen) + u' ' + QString::fromLatin1(x.field);
        EXPECT_EQ(captions.take(key), QString::fromUtf16(x.caption)) << key.toStdString();
    }
    EXPECT_TRUE(captions.isEmpty()) << "fields without an expected column: "
                                    << QStringList(captions.keys()).join(u", ").toStdString();
}

}  // namespace
