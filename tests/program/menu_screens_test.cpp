// The program's menu against the screens the program itself registers: every
// item that names a screen, a master list's too, is enabled and opens that
// screen alone, on a fresh database.
#include "shell/menu.h"

#include "support/main_window.h"
#include "support/menu_open.h"

namespace {

class ProgramMenu : public testing_support::MainWindowTest {};

TEST_F(ProgramMenu, EveryItemOfAScreenOpensItsRegisteredScreen)
{
    openMain();
    for (const shell::MenuEntry& e : shell::menuTable()) {
        if (e.action != shell::MenuAction::Screen && e.action != shell::MenuAction::MasterList)
            continue;
        SCOPED_TRACE(e.control);
        EXPECT_TRUE(shell::isScreenRegistered(QString::fromLatin1(e.screen))) << e.screen;
        boxes.clear();
        EXPECT_TRUE(testing_support::opensScreen(*main, e.control, e.screen));
        for (const auto& b : boxes.boxes())
            EXPECT_NE(b.title, "エラー") << b.text.toStdString();
    }
}

}  // namespace
