// Every entry screen can show each fault its store names by a field: the
// layout has a column for every field on the store's list.
#include "masters/gridmaster_test_support.h"

#include "entry/frame/entry_frame.h"
#include "shell/menu.h"

#include <algorithm>
#include <memory>

namespace {

class FaultColumns : public masters_test::ScreenTest {};

TEST_F(FaultColumns, EveryFieldAStoreNamesHasAColumnOnItsScreen)
{
    QStringList naming;  // the screens whose store names fields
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
        for (const char* field : layout.faultFields) {
            const bool mapped = std::any_of(layout.faultColumns.begin(), layout.faultColumns.end(),
                                            [&](const entry::FaultColumn& c) { return c.field == field; });
            EXPECT_TRUE(mapped) << field << " has no column";
        }
        if (!layout.faultFields.empty())
            naming << code;
    }
    EXPECT_EQ(naming, (QStringList{"KJI0001", "KJI0002", "KJI0010", "KJI0011", "KJI0020"}));
}

}  // namespace
