// The main window Koji_Main with the whole menu, and the program's start-up:
// the single-instance guard, the splash, the main window's load and exit.
#pragma once

#include "shell/menu.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;

namespace platform::system {
class SingleInstanceGuard;
}

namespace shell {

inline const QString kMainCaption = QStringLiteral("匠帳 Ver3.52");

// The client area of the main window: its back colour and logo picture.
class MainBackground : public QWidget {
    Q_OBJECT
public:
    explicit MainBackground(QWidget* parent = nullptr);
    void setBackColor(const QColor& color);
    void setPicture(const QImage& picture);
    QColor backColor() const { return color_; }
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::white;
    QImage picture_;
};

class Koji_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit Koji_Main(QWidget* parent = nullptr);
    ~Koji_Main() override;

    // The load after the guard: settings, folders, logo, export folder, the
    // index step and the budget rate. False, with what went wrong and where
    // it looked, when the database cannot be read; false with no text when
    // the user ended the start at the box of a file another computer holds.
    bool load(QString* error);
    // What the load wants the user to know although the program goes on
    // (a DataPath it could not read, a read-only data file).
    const QStringList& startNotices() const { return startNotices_; }

    // Opens the screen modeless, or brings its open window to the front.
    // nullptr when the screen is not registered.
    QWidget* openScreen(const QString& code);
    QWidget* openedScreen(const QString& code) const;
    void OpenMasterList(int listCode);

    // Exit: closes every other window through its own closing steps; false,
    // with everything still open from the refusing window on, when one of
    // them refuses. On success the main window closes too.
    bool exitProgram();

    void printerSetup();
    void optimizeDatabase();
    bool openAddin(int n);

    // A second copy asked for us: restore, raise and activate.
    void bringToFront();

    // The QAction of a menu entry by its control name, e.g. "mnuSystem_Item(5)".
    QAction* menuAction(const QString& control) const;
    // Enables the items whose screens are registered.
    void updateMenuState();

    MainBackground* background() const { return background_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void trigger(const MenuEntry& entry);
    void runAction(const MenuEntry& entry);
    bool closeOtherWindows();

    MainBackground* background_;
    QHash<QString, QAction*> actions_;
    QList<QPair<QString, QPointer<QWidget>>> screens_;  // in the order they were opened
    bool exitDone_ = false;
    QStringList startNotices_;
};

struct StartOptions {
    bool splashWait = true;  // tests skip the clock wait of the splash
    QString serverName;      // the guard's socket; empty: the per-user name
};

// What start-up leaves running.
struct Program {
    enum Outcome { Running, OtherCopyRuns, Failed };
    Outcome outcome = Failed;
    QString error;  // shown to the user for Failed; empty when the user ended the start
    std::unique_ptr<platform::system::SingleInstanceGuard> guard;
    std::unique_ptr<Koji_Main> window;

    Program();
    Program(Program&&) noexcept;
    Program& operator=(Program&&) noexcept;
    ~Program();
};

// Guard, splash and its wait, the main window's load, then the main window
// shown maximised. A failed load has told the user why.
Program startProgram(const StartOptions& options = {});

// startProgram, then the event loop until the program ends; the exit code.
int runProgram(const StartOptions& options = {});

}  // namespace shell
