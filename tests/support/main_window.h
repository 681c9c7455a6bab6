// The program's main window on a test's data folder, as the tests that open
// screens from the menu need it: the shipped Message.ini and Takucho.ini, the
// data folder's database and no preview settings left by a test before; at
// the end the window, the print handler and the preview window gone.
#pragma once

#include "platform/db/db.h"
#include "platform/print/printer.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "support/fixture.h"
#include "support/program_data.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace testing_support {

class MainWindowTest : public ::testing::Test {
protected:
    DataFolder folder;
    shell::MessageRecorder boxes;
    std::unique_ptr<shell::Koji_Main> main;

    void SetUp() override
    {
        shell::setProgramFolder(sourcePath(QStringLiteral("data")));
        UseDataFolder(folder);
        shell::previewValues() = {};
    }
    // The main window, once the test's rows are in.
    void openMain() { main = std::make_unique<shell::Koji_Main>(); }
    void TearDown() override
    {
        main.reset();
        print::setPrintHandler({});
        shell::PRN0000::Unload();
        settle();
        shell::previewValues() = {};
        shell::setProgramFolder(QString());
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void exec(const QString& sql) const { db::Database::Open(folder.databasePath()).Execute(sql); }

    // Each screen the menu opens, once, in the menu's order.
    static QStringList menuScreens()
    {
        QStringList codes;
        for (const shell::MenuEntry& e : shell::menuTable())
            if (e.action == shell::MenuAction::Screen && e.screen && !codes.contains(QString::fromLatin1(e.screen)))
                codes << QString::fromLatin1(e.screen);
        return codes;
    }
    // A screen the test made, closed and gone (unless it went by itself).
    static void dropScreen(QPointer<QWidget>& w)
    {
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->close();
            delete w;
        }
        settle();
    }
};

}  // namespace testing_support
