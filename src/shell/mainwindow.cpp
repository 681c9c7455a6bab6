#include "shell/mainwindow.h"

#include "platform/system/single_instance.h"
#include "platform/text/workfile.h"
#include "platform/widgets/units.h"
#include "shell/about.h"
#include "shell/database.h"
#include "shell/dberror.h"
#include "shell/folder_gate.h"
#include "shell/forms.h"
#include "shell/indexes.h"
#include "shell/messages.h"
#include "shell/printer.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/splash.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

namespace shell {

MainBackground::MainBackground(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MDIClient"));
    setAutoFillBackground(false);
}

void MainBackground::setBackColor(const QColor& color)
{
    color_ = color;
    update();
}

void MainBackground::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void MainBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), color_);
    if (!picture_.isNull()) {
        const QSize size = picture_.deviceIndependentSize().toSize();
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), picture_);
    }
}

Koji_Main::Koji_Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Koji_Main"));
    setWindowTitle(kMainCaption);
    background_ = new MainBackground(this);
    setCentralWidget(background_);
    registerScreen(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    buildMenu();
}

Koji_Main::~Koji_Main()
{
    // Screens are windows of their own; none outlives the program's main window.
    for (auto& [code, window] : screens_)
        delete window.data();
}

void Koji_Main::buildMenu()
{
    QMenu* parents[4] = {};
    for (const MenuEntry& entry : menuTable()) {
        const QString caption = QString::fromUtf16(entry.caption);
        const QString control = QString::fromLatin1(entry.control);
        if (entry.depth == 0) {
            parents[0] = menuBar()->addMenu(caption);
            parents[0]->setObjectName(control);
            actions_.insert(control, parents[0]->menuAction());
            continue;
        }
        QMenu* owner = parents[entry.depth - 1];
        if (entry.action == MenuAction::Separator) {
            QAction* line = owner->addSeparator();
            line->setObjectName(control);
            actions_.insert(control, line);
            continue;
        }
        if (entry.action == MenuAction::Submenu) {
            QMenu* sub = owner->addMenu(caption);
            sub->setObjectName(control);
            parents[entry.depth] = sub;
            actions_.insert(control, sub->menuAction());
            continue;
        }
        QAction* action = owner->addAction(caption);
        action->setObjectName(control);
        actions_.insert(control, action);
        connect(action, &QAction::triggered, this, [this, &entry] { trigger(entry); });
    }
    // Screens may register after the window is built (a test, a late library).
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &Koji_Main::updateMenuState);
    updateMenuState();
}

void Koji_Main::updateMenuState()
{
    for (const MenuEntry& entry : menuTable()) {
        if (entry.action != MenuAction::Screen && entry.action != MenuAction::MasterList)
            continue;
        if (QAction* action = actions_.value(QString::fromLatin1(entry.control)))
            action->setEnabled(isScreenRegistered(QString::fromLatin1(entry.screen)));
    }
}

QAction* Koji_Main::menuAction(const QString& control) const { return actions_.value(control); }

void Koji_Main::trigger(const MenuEntry& entry)
{
    // A screen whose load fails, or an action that fails, says why and the
    // program goes on.
    RunWithErrorBox([&] { runAction(entry); });
}

void Koji_Main::runAction(const MenuEntry& entry)
{
    switch (entry.action) {
    case MenuAction::Screen: openScreen(QString::fromLatin1(entry.screen)); break;
    case MenuAction::MasterList: OpenMasterList(entry.arg); break;
    case MenuAction::PrinterSetup: printerSetup(); break;
    case MenuAction::Version: openScreen(QStringLiteral("frmAbout")); break;
    case MenuAction::Optimize: optimizeDatabase(); break;
    case MenuAction::Addin: openAddin(entry.arg); break;
    case MenuAction::Exit: exitProgram(); break;
    case MenuAction::Submenu:
    case MenuAction::Separator: break;
    }
}

QWidget* Koji_Main::openedScreen(const QString& code) const
{
    for (const auto& [open, window] : screens_)
        if (open == code && window)
            return window.data();
    return nullptr;
}

QWidget* Koji_Main::openScreen(const QString& code)
{
    QWidget* window = openedScreen(code);
    if (!window) {
        window = createScreen(code);
        if (!window)
            return nullptr;
        window->setAttribute(Qt::WA_DeleteOnClose);
        screens_.erase(std::remove_if(screens_.begin(), screens_.end(),
                                      [](const auto& s) { return s.second.isNull(); }),
                       screens_.end());
        screens_.append({code, window});
    }
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void Koji_Main::OpenMasterList(int listCode)
{
    const QString caption = masterListCaption(listCode);
    if (caption.isEmpty())
        return;
    const QString code = QStringLiteral("KJM9999");
    QWidget* list = openedScreen(code);
    if (!list) {
        list = createScreen(code);
        if (!list)
            return;
        list->setAttribute(Qt::WA_DeleteOnClose);
        screens_.append({code, list});
    }
    // The list window takes its list by code.
    list->setProperty("listCode", listCode);
    list->setWindowTitle(caption);
    openScreen(code);
}

bool Koji_Main::closeOtherWindows()
{
    // Menu screens first, in the order they were opened, each through its own
    // close: a screen that stores on close stores, one that refuses stops us.
    const auto opened = screens_;
    for (const auto& [code, window] : opened) {
        if (window && !window->close()) {
            // In front, with the cursor where its refusal put it.
            if (window) {
                window->raise();
                window->activateWindow();
            }
            return false;
        }
    }
    // Then whatever else is up (the code picker, a preview).
    const auto others = QApplication::topLevelWidgets();
    for (QWidget* w : others) {
        if (w == this || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::Desktop)
            continue;
        if (!w->close())
            return false;
    }
    return true;
}

bool Koji_Main::exitProgram()
{
    if (!closeOtherWindows())
        return false;
    // The add-in workbook belongs to the spreadsheet program; we only forget it.
    AddinFileName().clear();
    exitDone_ = true;
    close();
    return true;
}

void Koji_Main::closeEvent(QCloseEvent* event)
{
    if (exitDone_) {
        event->accept();
        return;
    }
    if (!closeOtherWindows()) {
        event->ignore();
        return;
    }
    AddinFileName().clear();
    exitDone_ = true;
    event->accept();
}

bool Koji_Main::load(QString* error)
{
    setWindowState(windowState() | Qt::WindowMaximized);
    SharedValues& values = shared();
    values.DataPathFromSettings = false;
    values.DataPathChanged = false;
    values.DataFolderPath = DataFolder();
    values.DatabaseFileName = QStringLiteral("DATA.MDB");
    setWindowTitle(kMainCaption);

    // A logo that is not a picture is left out rather than ending the start.
    const QString logoPath = ProgramFolder() + QStringLiteral("logo.jpg");
    if (QFileInfo(logoPath).isFile()) {
        QImage logo;
        if (logo.load(logoPath))
            background_->setPicture(logo);
    }

    const QString iniPath = ProgramFolder() + kSettingsFileName;
    const InstallationSettings settings = ReadSettings(iniPath);
    if (!settings.error.isEmpty()) {
        *error = QStringLiteral("設定ファイルを読めません。\n%1\n\n%2")
                     .arg(QDir::toNativeSeparators(iniPath), settings.error);
        return false;
    }
    background_->setBackColor(BackColor(settings));
    ApplySettings(settings);
    MakeFolders(values.ExportFolder);
    startNotices_.clear();
    if (!settings.notice.isEmpty())
        startNotices_ << settings.notice;
    // The folder knows this program has it open before the database is
    // first used; while a maintenance step runs there the start waits.
    // One that cannot mark itself there says so once, after the window.
    QString cannotMark;
    if (!MarkPresence(MarkAt::Start, &cannotMark)) {
        error->clear();
        return false;
    }
    if (!cannotMark.isEmpty())
        startNotices_ << cannotMark;
    // What a killed or failed compaction left behind, unless one runs now.
    db::removeLeftoverWork(DataFolder(), values.DatabaseFileName);
    // The page copy a killed backup of this computer left, the database's size.
    workfile::removeLeftovers(QDir::tempPath());
    // A database made by an earlier version gets this one's indexes, once:
    // at every start, since the optimisation may never be run. One that is
    // read-only, or that another computer reads or saves, starts as it is.
    UpgradeIndexes();

    try {
        // Another computer's index step or compaction holds the file longer
        // than the lock wait: told as every screen tells it, and tried again
        // while the user asks, so that this start goes on once the file is free.
        for (;;) {
            try {
                LoadRitu();
                break;
            } catch (const db::Error& e) {
                if (!IsLockError(e))
                    throw;
                // The box with the normal pointer, the start's hourglass after it.
                const bool hourglass = QApplication::overrideCursor() != nullptr;
                if (hourglass)
                    QApplication::restoreOverrideCursor();
                const int answer = MsgBox(ErrorText(e), MsgRetryCancel + MsgInformation, kErrorTitle);
                if (hourglass)
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                if (answer != AnswerRetry) {
                    error->clear();
                    return false;
                }
            }
        }
    } catch (const db::Error& e) {
        const QString why = settings.dataPath
                                ? QStringLiteral("%1 の [Dataname] DataPath が指すフォルダです").arg(kSettingsFileName)
                                : QStringLiteral("%1 に DataPath がないため、プログラムのフォルダを探しました")
                                      .arg(kSettingsFileName);
        *error = QStringLiteral("データベースを開けません。\n\n探した場所: %1\n（%2）\n設定ファイル: %3\n\n%4")
                     .arg(QDir::toNativeSeparators(DatabasePath()), why, QDir::toNativeSeparators(iniPath),
                          ErrorText(e));
        return false;
    }
    const QFileInfo file(DatabasePath());
    const bool marked = !(file.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    if (marked || !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable())
        startNotices_ << QStringLiteral(
                             "データ ファイル %1 は読み取り専用です（ファイルかフォルダに書き込めません）。\n"
                             "データを見ることはできますが、登録・変更はできません。")
                             .arg(QDir::toNativeSeparators(DatabasePath()));
    return true;
}

void Koji_Main::printerSetup() { ChoosePrinter(this); }

void Koji_Main::optimizeDatabase()
{
    if (ShowMessage(QStringLiteral("MSG4000"), MsgYesNo, QStringLiteral("データ最適化処理")) == AnswerNo)
        return;
    FolderAlone alone(QStringLiteral("データ最適化"));
    if (!alone.askOrTell())
        return;
    ProgressWindow progress(Progress::Optimizing);
    // Alone on the folder: also the indexes a start could not make.
    db::upgradeIndexes(DatabasePath(), QString::fromUtf8(kIndexesSql));
    QString error;
    const bool ok = OptimizeDatabase(DataFolder(), &error);
    alone.release();
    // The box tells how it ended: no window says it is still running.
    progress.close();
    if (!ok)
        ShowErrorBox(error);
}

bool Koji_Main::openAddin(int n)
{
    AddinFileName() = addinFileName(n);
    const QString path = ProgramFolder() + AddinFileName();
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("%1 が見つかりません。").arg(QDir::toNativeSeparators(path)), MsgOk | MsgInformation,
               kErrorTitle);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        MsgBox(QStringLiteral("%1 を開けません。表計算ソフトが登録されていないか、起動できません。")
                   .arg(QDir::toNativeSeparators(path)),
               MsgOk | MsgInformation, kErrorTitle);
        return false;
    }
    return true;
}

void Koji_Main::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

namespace {

// The program's icon: the first character of its name on a slate square.
QIcon programIcon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x2a, 0x4a, 0x75));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
        QFont font(QStringLiteral("IPAMincho"));
        font.setPixelSize(side * 3 / 4);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("匠"));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

Program::Program() = default;
Program::Program(Program&&) noexcept = default;
Program& Program::operator=(Program&&) noexcept = default;
Program::~Program()
{
    window.reset();
    guard.reset();
}

Program startProgram(const StartOptions& options)
{
    Program program;
    const QString name = options.serverName.isEmpty() ? platform::system::SingleInstanceGuard::defaultServerName()
                                                      : options.serverName;
    program.guard = std::make_unique<platform::system::SingleInstanceGuard>(name);
    // Before any window: a second copy shows nothing of its own.
    if (!program.guard->claim()) {
        program.outcome = Program::OtherCopyRuns;
        return program;
    }

    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(programIcon());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    auto splash = std::make_unique<tt0000>();
    splash->show();
    splash->repaint();
    if (options.splashWait)
        waitSplashClock();

    auto window = std::make_unique<Koji_Main>();
    QString error;
    bool loaded = false;
    try {
        loaded = window->load(&error);
    } catch (const std::exception& e) {
        error = QStringLiteral("起動できません。\n\n%1").arg(QString::fromLocal8Bit(e.what()));
    }
    splash.reset();
    if (!loaded) {
        QApplication::restoreOverrideCursor();
        program.outcome = Program::Failed;
        program.error = error;
        // Empty when the user ended the start in a box of its own.
        if (!error.isEmpty())
            MsgBox(error, MsgOk | MsgCritical, kErrorTitle);
        return program;
    }
    QObject::connect(program.guard.get(), &platform::system::SingleInstanceGuard::activationRequested, window.get(),
                     &Koji_Main::bringToFront);
    // Filling the screen first keeps the window full-size where no window
    // manager carries out the maximising.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    QApplication::restoreOverrideCursor();
    for (const QString& notice : window->startNotices())
        MsgBox(notice, MsgOk | MsgExclamation, kErrorTitle);
    program.window = std::move(window);
    program.outcome = Program::Running;
    return program;
}

int runProgram(const StartOptions& options)
{
    Program program = startProgram(options);
    switch (program.outcome) {
    case Program::OtherCopyRuns: return 0;
    case Program::Failed: return 1;
    case Program::Running: break;
    }
    return QApplication::exec();
}

}  // namespace shell
