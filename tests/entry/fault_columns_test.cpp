// Every entry screen's store names its faults by field, and the screen can
// show each: the layout has a column for every field on the store's list.
#include "masters/gridmaster_test_support.h"

#include "entry/frame/entry_frame.h"
#include "shell/menu.h"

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

}  // namespace
