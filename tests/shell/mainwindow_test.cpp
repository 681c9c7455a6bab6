// The program as the user first meets it: start-up on a prepared program and
// data folder, the settings it takes from Takucho.ini, the export folder, the
// budget rate, data optimisation on a real file, and exit through every open
// screen's own closing steps.
#include "shell/mainwindow.h"
#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "platform/widgets/units.h"
#include "shell/folder_gate.h"
#include "shell/indexes.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/splash.h"
#include "support/child.h"
#include "support/file_faults.h"
#include "support/fixture.h"
#include "support/faultvfs.h"
#include "support/mouse_click.h"
#include "support/real_boxes.h"
#include "support/test_folder.h"
#include "support/utf16.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <sqlite3.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

// Runs the real start-up inside the test process and then looks at the window, the message boxes,
// the shared values and the bytes of the database. A test writes Takucho.ini, puts the data folder
// into the state it wants, installs a recorder or watcher for boxes, and then calls start(). Child
// processes play the other computers, and injected faults play failing disks and shares. Since the
// program and the test share one process, a test that reads, damages or reopens the database
// between starts first drops the Program and has the workspace release the file.
QByteArray iniBytes(const QString& text) { return cp932::encode(cp932::toCrLf(text + QLatin1Char('\n'))); }

// A second start under the same name ends as a further copy of the running program. Twelve
// hexadecimal digits of a fresh UUID keep each test's start from meeting a copy started by another
// test or by another test process.
QString uniqueServer() { return QStringLiteral("takucho-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12); }

// A program folder (Takucho.ini, Message.ini) and a data folder with a fresh
// database, and a home of its own for the export folder.
class StartUpTest : public ::testing::Test {
protected:
    // HOME decides where the export folder is made, so it points into a temporary folder before a
    // start can write there. The shared values are reset because they belong to the process and
    // would otherwise carry over from an earlier test.
    void SetUp() override
    {
        savedHome_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toUtf8());
        QFile::copy(testing_support::sourcePath(QStringLiteral("data/Message.ini")),
                    program_.file(QStringLiteral("Message.ini")));
        shell::setProgramFolder(program_.path());
        shell::shared() = shell::SharedValues();
    }
    // The environment and the shared values outlive the fixture object, so they are put back by
    // hand; the folders go away with their members.
    void TearDown() override
    {
        shell::setProgramFolder(QString());
        qputenv("HOME", savedHome_);
        shell::shared() = shell::SharedValues();
    }

    // The settings are written as code page 932 with CR LF line ends and a line end after the last
    // line. Tests of other encodings write their bytes directly instead.
    void writeIni(const QString& text) { program_.writeBytes(QStringLiteral("Takucho.ini"), iniBytes(text)); }
    // data_.path() ends with a separator. That matters, because what follows the last separator of
    // DataPath is taken as a file name and dropped.
    void pointAtData() { writeIni(QStringLiteral("[Dataname]\nDataPath=%1").arg(data_.path())); }

    shell::Program start()
    {
        shell::StartOptions options;
        // Without this each start would sit through the splash window's wait of up to two seconds.
        options.splashWait = false;
        // A new name at each call, so a test may start the program several times and be the first
        // copy each time.
        options.serverName = uniqueServer();
        return shell::startProgram(options);
    }

    testing_support::DataFolder program_;  // its DATA.MDB is not the one used
    testing_support::DataFolder data_;
    QTemporaryDir home_;
    QByteArray savedHome_;
};

TEST_F(StartUpTest, StartsMaximisedOnTheDataFolderOfTheSettings)
{
    // DataPath names the database file itself here, and the folder expected further down is the
    // one that holds it.
    writeIni(QStringLiteral("[Caption]\nBackColor=&H00C0FFC0\n[Dataname]\nDataname=DATA.MDB\nDataPath=%1")
                 .arg(data_.databasePath()));
    // The recorder has to exist before the start, or a box would wait for a user.
    shell::MessageRecorder boxes;
    shell::Program program = start();  // how fast: shell_bench
    // An ASSERT, because the window pointer is null when the start has failed and the lines below
    // use it.
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();

    shell::Koji_Main& window = *program.window;
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("匠帳 Ver3.52"));
    // C0FFC0 reads the same in either byte order; that the high byte is blue is shown by the
    // &HFF0000 case in the next test.
    EXPECT_EQ(window.background()->backColor(), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(shell::shared().DataFolderPath, data_.path());
    EXPECT_TRUE(shell::shared().DataPathFromSettings);
    EXPECT_EQ(shell::shared().DatabaseFileName, QStringLiteral("DATA.MDB"));
    EXPECT_EQ(shell::shared().BudgetRate, 0);
    EXPECT_TRUE(boxes.empty());
    // The wait cursor of the start must have been taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The export folder is made at start-up.
    ASSERT_FALSE(shell::shared().ExportFolder.isEmpty());
    EXPECT_TRUE(shell::shared().ExportFolder.contains(QStringLiteral("匠帳DATA")));
    EXPECT_TRUE(QFileInfo(shell::shared().ExportFolder).isDir());
}

TEST_F(StartUpTest, SettingsKeysFollowTheirRules)
{
    // A second database beside DATA.MDB, so a start that took the wrong name would still run and
    // be caught by the file name alone.
    const QString other = data_.file(QStringLiteral("OTHER.MDB"));
    QFile::copy(data_.databasePath(), other);
    // In turn: no colour gives white; section and key names match in any case and a decimal colour
    // works; a colour that is not a number gives black; and &HFF0000 gives blue, as the high byte
    // is blue. In the last case Dataname decides the file, and the IGNORED.MDB at the end of
    // DataPath is cut off to leave the folder.
    const struct {
        const char* ini;  // %1 the data folder
        QColor back;
        const char* file;  // database file name taken
    } cases[] = {
        {"[Dataname]\nDataPath=%1", Qt::white, "DATA.MDB"},
        {"[caption]\nbackcolor=16777215\n[dataname]\ndatapath=%1", Qt::white, "DATA.MDB"},
        {"[Caption]\nBackColor=abc\n[Dataname]\nDataPath=%1", Qt::black, "DATA.MDB"},
        {"[Caption]\nBackColor=&HFF0000\n[Dataname]\nDataname=OTHER.MDB\nDataPath=%1IGNORED.MDB", QColor(0, 0, 0xFF),
         "OTHER.MDB"},
    };
    // The program of one pass is gone before the next writes its settings, so each start reads
    // them afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(QString::fromLatin1(c.ini).arg(data_.path()));
        shell::MessageRecorder boxes;
        shell::Program program = start();
        ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
        EXPECT_EQ(program.window->background()->backColor(), c.back);
        EXPECT_EQ(shell::shared().DatabaseFileName, QString::fromLatin1(c.file));
        EXPECT_EQ(shell::shared().DataFolderPath, data_.path());
    }
}

TEST_F(StartUpTest, WithoutDataPathTheProgramFolderIsTheDataFolder)
{
    writeIni(QStringLiteral("[Caption]\nBackColor=&HFFFFFF"));
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    // The program folder has a DATA.MDB of its own, which is why this start can run at all. The
    // flag tells later code that the folder was not named in the settings.
    EXPECT_EQ(shell::shared().DataFolderPath, program_.path());
    EXPECT_FALSE(shell::shared().DataPathFromSettings);
}

TEST_F(StartUpTest, MissingDatabaseIsToldWithWhereItWasLookedFor)
{
    // DataPath without a trailing separator names the folder above it.
    writeIni(QStringLiteral("[Dataname]\nDataPath=%1nowhere").arg(data_.path() + QStringLiteral("sub/")));
    shell::MessageRecorder boxes;
    shell::Program program = start();
    EXPECT_EQ(program.outcome, shell::Program::Failed);
    // A failed start hands back no window, and the one box has already told the reason.
    EXPECT_EQ(program.window, nullptr);
    // The text "sub/nowhere" is cut after its last separator, so the program looks for
    // sub/DATA.MDB, and that is the path the box has to show.
    EXPECT_EQ(shell::shared().DataFolderPath, data_.path() + QStringLiteral("sub/"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("エラー"));
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(data_.path() + QStringLiteral("sub/DATA.MDB"))))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Takucho.ini")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StartUpTest, BudgetRateIsReadAndANullRateCountsAsZero)
{
    pointAtData();
    {
        // The block closes the test's own handle before the program opens the same file.
        db::Database d = db::Database::Open(data_.databasePath());
        d.Execute(QStringLiteral("UPDATE CONS_MST SET RITU = 72.5"));
    }
    {
        // The first program ends with this block, so the second start really reads the rate again.
        shell::Program program = start();
        ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
        EXPECT_EQ(shell::shared().BudgetRate, 72);  // halves to even
    }
    {
        db::Database d = db::Database::Open(data_.databasePath());
        d.Execute(QStringLiteral("UPDATE CONS_MST SET RITU = NULL"));
    }
    shell::MessageRecorder boxes;
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    // The Null is taken as 0 without a word to the user.
    EXPECT_EQ(shell::shared().BudgetRate, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartUpTest, LogoIsShownAndOneThatIsNotAPictureIsIgnored)
{
    pointAtData();
    // An odd size on purpose: the picture must arrive as 40 by 20, neither scaled nor replaced.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(program_.file(QStringLiteral("logo.jpg")), "JPG"));
    {
        shell::Program program = start();
        ASSERT_EQ(program.outcome, shell::Program::Running);
        EXPECT_EQ(program.window->background()->picture().size(), QSize(40, 20));
    }
    // The file stays in place but no longer decodes. The start must still succeed, with an empty
    // picture and not the earlier one.
    program_.writeBytes(QStringLiteral("logo.jpg"), "not a picture");
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running);
    EXPECT_TRUE(program.window->background()->picture().isNull());
}

TEST_F(StartUpTest, SecondStartBringsTheFirstForwardAndEnds)
{
    pointAtData();
    // Both starts share these options and with them the server name, which start() would have made
    // new for the second.
    shell::StartOptions options;
    options.splashWait = false;
    options.serverName = uniqueServer();
    shell::Program first = shell::startProgram(options);
    ASSERT_EQ(first.outcome, shell::Program::Running);
    // Minimised first, so that being brought forward leaves something to see.
    first.window->showMinimized();

    shell::Program second = shell::startProgram(options);
    EXPECT_EQ(second.outcome, shell::Program::OtherCopyRuns);
    EXPECT_EQ(second.window, nullptr);
    // The second copy's request reaches the first window through the event loop, so the test has
    // to let events run until it takes effect.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first.window->isMinimized(); }));
    EXPECT_FALSE(first.window->isMinimized());
    EXPECT_TRUE(first.window->isVisible());
}

TEST_F(StartUpTest, DataOptimisationCompactsTheDatabase)
{
    pointAtData();
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    {
        db::Database d = db::Database::Open(data_.databasePath());
        // 20000 rows of 500 characters make about 10 MB. Deleting them leaves their pages in the
        // file as free space, which gives the compaction something to remove.
        d.Execute(QStringLiteral("CREATE TABLE BULK (T TEXT)"));
        d.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                 "INSERT INTO BULK SELECT printf('%0500d', i) FROM n"));
        d.Execute(QStringLiteral("DELETE FROM BULK"));
    }
    // Measured after the deletion, so what disappears later is the free space and not the rows.
    const qint64 before = QFileInfo(data_.databasePath()).size();
    QAction* optimise = program.window->menuAction(QStringLiteral("mnuZuiji_item(2)"));

    shell::MessageRecorder boxes;
    // The answer No comes first: the question is shown and the file keeps its size.
    boxes.queueAnswer(shell::AnswerNo);
    optimise->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("データ最適化処理")));
    EXPECT_EQ(QFileInfo(data_.databasePath()).size(), before);

    // The recorder is emptied so that the next count covers the second run alone.
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    optimise->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);  // the question only: no error box
    // The 10 MB of deleted rows are given back.
    EXPECT_LT(QFileInfo(data_.databasePath()).size(), before - 9000000);
    // The compacted copy is built under this name and then takes the database's place, so after a
    // good run no file of that name is left.
    EXPECT_FALSE(QFile::exists(data_.file(QStringLiteral("WORK.Mdb"))));
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
    db::Database d = db::Database::Open(data_.databasePath());
    // The smaller file must still be the office's database, with its tables.
    EXPECT_TRUE(d.TableExists(QStringLiteral("CONS_MST")));
}

TEST_F(StartUpTest, DataOptimisationThatFailsSaysWhy)
{
    pointAtData();
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running);
    // Taking the database away while the program runs makes the compaction fail after the user has
    // agreed to it.
    ASSERT_TRUE(QFile::rename(data_.databasePath(), data_.file(QStringLiteral("MOVED.MDB"))));
    shell::MessageRecorder boxes;
    program.window->menuAction(QStringLiteral("mnuZuiji_item(2)"))->trigger();
    // The question and then the error. The progress window must be closed on this path too.
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.last().title, QStringLiteral("エラー"));
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
}

// ﾃﾞｰﾀ最適化 on a disk that refuses its work copy's write or sync, or the
// rename that would put the copy in the database's place: the
// "最適化中....." window is gone before the box, which says why in the
// user's words (the copy by its data folder, never WORK.Mdb) and that the
// database is as it was; it is, byte for byte, and no copy is left.
TEST_F(StartUpTest, DataOptimisationOnAFailingDiskSaysTheDatabaseIsAsItWas)
{
    using testing_support::FaultKind;
    using testing_support::FaultVfs;
    using testing_support::FileCall;
    using testing_support::FileFaults;
    // SQLite ties a connection to its file layer when it is opened, so the layer that can fail is
    // installed before the start opens the database.
    FaultVfs::install();
    pointAtData();
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    QAction* optimise = program.window->menuAction(QStringLiteral("mnuZuiji_item(2)"));
    const QString path = data_.databasePath();
    // The workspace lets go of the file before it is read. Under POSIX rules, closing any
    // descriptor of a file drops the locks the process holds on it, so reading it beside an open
    // connection would not be harmless.
    const auto bytes = [&] {
        db::Workspace::Default().ReleaseFile(path);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The syncs of the data folder's files in a whole run: the engine's of
    // the copy, then the copy's own before its rename.
    FileFaults::failNext(FileCall::Sync, data_.path(), EIO, 1000);
    {
        // A rehearsal with the fault set at the thousandth sync, which is never reached: the run
        // succeeds, and the syncs on its way are counted.
        shell::MessageRecorder boxes;
        boxes.queueAnswer(shell::AnswerYes);
        optimise->trigger();
        ASSERT_EQ(boxes.boxes().size(), 1);
    }
    // Read before disarming. The number is used below to aim at the last sync of a run, which is
    // the copy's own.
    const int syncs = FileFaults::count();
    FileFaults::disarm();
    // With a single sync, the engine's case and the copy's own case below would be the same one.
    ASSERT_GT(syncs, 1);

    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(data_.path()));
    const QString unchanged = QStringLiteral("データベースは最適化する前のままです（そのまま使えます）。");
    // Each fault is armed by a function, so that it takes effect just before its run and not while
    // the table is built. The first two fail inside the engine and share a text; the last two fail
    // in the program's own steps and name the data folder or the database file.
    const struct {
        const char* what;
        std::function<void()> arm;
        QString said;
    } cases[] = {
        {"the copy's write", [] { FaultVfs::arm(FaultKind::Write, 1); },
         QStringLiteral("データ ファイルへの書き込みに失敗しました。何も保存していません。")},
        {"the engine's sync of the copy", [&] { FileFaults::failNext(FileCall::Sync, data_.path(), EIO); },
         QStringLiteral("データ ファイルへの書き込みに失敗しました。何も保存していません。")},
        {"the copy's own sync", [&] { FileFaults::failNext(FileCall::Sync, data_.path(), EIO, syncs); },
         QStringLiteral("データ フォルダ「%1」の作業用の写しをディスクに書き込めません（ディスクの読み書きでエラーが起きました）")
             .arg(folder)},
        {"the rename", [&] { FileFaults::failNext(FileCall::Rename, data_.path(), EIO); },
         QStringLiteral("「%1」を置き換えられません（ディスクの読み書きでエラーが起きました）")
             .arg(QDir::toNativeSeparators(path))},
    };
    int shot = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = bytes();
        // Real boxes instead of the recorder, because the test also needs to know which windows
        // stand under a box. The running number gives each case a name of its own.
        testing_support::RealBoxes real(QStringLiteral("optimise-%1").arg(++shot));
        // The two queued answers go to the two boxes in order: Yes to the question, Enter to the
        // error.
        real.queueButton(QStringLiteral("はい(&Y)"));
        real.queueKey(Qt::Key_Return);
        // Armed after the bytes were read, so nothing but the compaction can use up the fault.
        c.arm();
        optimise->trigger();
        // Without this check a fault that never happened would leave the run untested.
        EXPECT_TRUE(FaultVfs::fired() || FileFaults::fired());
        FaultVfs::disarm();
        FileFaults::disarm();
        ASSERT_EQ(real.texts().size(), 2);
        EXPECT_EQ(real.boxes()[1].title, shell::kErrorTitle);
        const QString said = real.texts()[1];
        EXPECT_TRUE(said.startsWith(c.said)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(u"\n\n"_qs + unchanged)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("WORK"), Qt::CaseInsensitive)) << said.toStdString();
        // The list at index 1 belongs to the error box. The progress window must have gone by
        // then, or it would stand behind the box as if work were still going on.
        EXPECT_FALSE(real.windowsUnder()[1].contains(QStringLiteral("最適化中.....")))
            << real.windowsUnder()[1].join(u'|').toStdString();
        // The database is replaced in the last step, by the rename, so a failure up to and
        // including that step leaves it unchanged byte for byte.
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(QFileInfo::exists(data_.file(QStringLiteral("WORK.Mdb"))));
    }
}

TEST_F(StartUpTest, ADamagedLockedOrReadOnlyDataFileIsToldInJapaneseAndLeftAsItWas)
{
    pointAtData();
    const QString path = data_.databasePath();
    auto bytes = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // The ASSERT leaves just this function, not the test.
    auto write = [&](const QByteArray& b) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    };
    const QByteArray fresh = bytes();
    // The read-only file is the one case in which the program still runs; it tells the user and
    // goes on. The others end the start with one box.
    const struct {
        const char* what;
        const char* says;  // in the box
        bool runs;
    } cases[] = {
        {"zero bytes", "データ ファイルが空か", false},
        {"truncated", "データ ファイル", false},
        {"text", "データ ファイルが空か", false},
        {"locked", "ほかのユーザーがデータを保存中", false},
        {"read-only", "読み取り専用", true},
        {"no CONS_MST", "表 CONS_MST がありません", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        // Each pass begins with the undamaged bytes, so one kind of damage does not build on
        // another.
        write(fresh);
        std::unique_ptr<testing_support::Child> other;
        if (what == "zero bytes")
            write({});
        // The first 8192 bytes keep SQLite's header, so the file still looks like a database
        // although most of it is missing.
        if (what == "truncated")
            write(fresh.left(8192));
        if (what == "text")
            write(cp932::encode(QStringLiteral("工事台帳の控え\r\n").repeated(300)));
        if (what == "locked") {
            // The lock is held by another process because POSIX file locks do not conflict within
            // one process.
            other = std::make_unique<testing_support::Child>(QStringList{"hold", path, "exclusive"});
            ASSERT_TRUE(other->ready());
        }
        if (what == "read-only")
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (what == "no CONS_MST")
            db::Database::Open(path).Execute(QStringLiteral("DROP TABLE CONS_MST"));
        // Released before the bytes are noted, so that the start below opens the file as it is now
        // and not through a connection from before the damage.
        db::Workspace::Default().ReleaseFile(path);
        const QByteArray damaged = bytes();

        shell::MessageRecorder boxes;
        // Held past the lock wait: the box offers to try again; the user ends the start.
        if (what == "locked")
            boxes.queueAnswer(shell::AnswerCancel);
        shell::Program program = start();
        EXPECT_EQ(program.outcome == shell::Program::Running, c.runs) << program.error.toStdString();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(c.says))) << boxes.last().text.toStdString();
        // A lock can go away, so this box offers to try again where the others simply tell.
        if (what == "locked")
            EXPECT_EQ(boxes.last().buttons(), shell::MsgRetryCancel);
        // The program goes first, then the connection, then the other process's lock; after that
        // the file is compared with its state before the start.
        program = shell::Program();
        db::Workspace::Default().ReleaseFile(path);
        if (other)
            other->release();
        EXPECT_EQ(bytes(), damaged);
        // Made writable again, since the next pass overwrites the file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Settings an editor saved as UTF-8, with its byte-order mark or without (an
// ordinary editor's default), LF line ends: the start takes values of ASCII
// as written and a missing key as its default, and refuses a Japanese
// folder, naming the file and the key and saying how to save it, rather
// than open what the bytes would read as in code page 932.
TEST_F(StartUpTest, SettingsSavedAsUtf8AreReadAndTheirJapaneseValuesRefusedNamingTheKey)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    // The Japanese comment makes the file more than plain ASCII, so even the version without a
    // mark can be recognised as UTF-8. Being a comment, it must not cause a refusal.
    const QByteArray comment = QStringLiteral("; 匠帳の設定\n").toUtf8();
    const QByteArray ascii = QStringLiteral("[Dataname]\nDataPath=%1\n").arg(data_.path()).toUtf8();
    // The same two starts with and without the mark: first values in ASCII, which are taken, then
    // a Japanese folder, which is refused.
    for (const QByteArray& mark : {bom, QByteArray()}) {
        SCOPED_TRACE(mark.isEmpty() ? "without a mark" : "with a mark");
        {
            program_.writeBytes(QStringLiteral("Takucho.ini"), mark + comment + ascii);
            shell::MessageRecorder boxes;
            shell::Program program = start();
            ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
            EXPECT_EQ(shell::shared().DataFolderPath, data_.path());
            EXPECT_EQ(shell::shared().DatabaseFileName, QStringLiteral("DATA.MDB"));  // no Dataname key
            EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
        }
        program_.writeBytes(QStringLiteral("Takucho.ini"),
                            mark + comment
                                + QStringLiteral("[Dataname]\nDataPath=%1日本/\n").arg(data_.path()).toUtf8());
        shell::MessageRecorder boxes;
        shell::Program program = start();
        EXPECT_EQ(program.outcome, shell::Program::Failed);
        ASSERT_EQ(boxes.boxes().size(), 1);
        for (const QString& said :
             {program_.file(QStringLiteral("Takucho.ini")), QStringLiteral("[Dataname] DataPath"),
              QStringLiteral("UTF-8 で保存されています"), QStringLiteral("Shift-JIS で保存し直してください")})
            EXPECT_TRUE(boxes.last().text.contains(said))
                << boxes.last().text.toStdString() << "\nwanted: " << said.toStdString();
        // This is what the UTF-8 bytes of 日本 look like when read as code page 932. The box must
        // not show the user a folder name that was never written.
        EXPECT_FALSE(boxes.last().text.contains(QStringLiteral("譌･譛ｬ")));
    }
    // Bytes that are neither: the same advice.
    program_.writeBytes(QStringLiteral("Takucho.ini"), "[Dataname]\nDataPath=/srv/\x81\x20/\n");
    // The byte 0x81 starts a character of two bytes in code page 932, but 0x20 cannot be its
    // second, and 0x81 alone is not UTF-8 either. The box therefore must not claim that the file
    // was saved as UTF-8.
    shell::MessageRecorder boxes;
    EXPECT_EQ(start().outcome, shell::Program::Failed);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("[Dataname] DataPath")));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Shift-JIS で保存し直してください")));
    EXPECT_FALSE(boxes.last().text.contains(QStringLiteral("UTF-8")));
}

// Settings an editor saved as "Unicode" (UTF-16, either byte order, with
// its mark or without, as iconv -t UTF-16LE writes it), LF line ends: the
// start reads them as they were saved, as it reads Message.ini, and opens
// the Japanese folder they name without a word, never the program folder's
// database as a file without DataPath. UTF-16 that does not read is refused
// naming the file, the key and how to save it.
TEST_F(StartUpTest, SettingsSavedAsUtf16AreReadAsSavedInEitherByteOrder)
{
    // The folder exists and receives a database, so a start that read the name correctly has
    // something to open.
    const QString folder = data_.path() + u"日本/"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(data_.databasePath(), folder + u"DATA.MDB"_qs));
    // The program folder's own database is what a file read as keyless would open.
    ASSERT_TRUE(QFileInfo::exists(program_.databasePath()));
    const QString text = QStringLiteral("; 匠帳の設定\n[Dataname]\nDataPath=%1\n").arg(folder);
    for (const bool mark : {true, false}) {
        // One function for both kinds of file, so the loop over byte orders is the same with and
        // without the mark.
        const auto saved = [mark](const QString& t, bool bigEndian) {
            return mark ? testing_support::utf16WithMark(t, bigEndian)
                        : testing_support::utf16WithoutMark(t, bigEndian);
        };
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "UTF-16 BE" : "UTF-16 LE")
                                            << (mark ? " with its mark" : " without a mark"));
            program_.writeBytes(QStringLiteral("Takucho.ini"), saved(text, bigEndian));
            shell::MessageRecorder boxes;
            shell::Program program = start();
            ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
            // The folder is the decisive check: reading the file as keyless would also run, but on
            // the program folder's database.
            EXPECT_EQ(shell::shared().DataFolderPath, folder);
            EXPECT_EQ(shell::shared().DatabaseFileName, QStringLiteral("DATA.MDB"));  // no Dataname key
            EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
            // The next pass opens the same file, so this one lets go of it first.
            program = shell::Program();
            db::Workspace::Default().ReleaseFile(folder + u"DATA.MDB"_qs);
        }
        // A lone surrogate in the folder's name.
        SCOPED_TRACE(mark ? "a lone surrogate, with its mark" : "a lone surrogate, without a mark");
        QByteArray lone = saved(text, false);
        // E5 65 is 日 in little-endian order, and 00 D8 put before it is the high surrogate D800,
        // which has no low one after it. The lengths are given because the text begins with a zero
        // byte, at which a plain C string would end.
        lone.insert(lone.indexOf(QByteArray("\xE5\x65", 2)), QByteArray("\x00\xD8", 2));
        program_.writeBytes(QStringLiteral("Takucho.ini"), lone);
        shell::MessageRecorder boxes;
        EXPECT_EQ(start().outcome, shell::Program::Failed);
        ASSERT_EQ(boxes.boxes().size(), 1);
        for (const QString& said : {program_.file(QStringLiteral("Takucho.ini")),
                                    QStringLiteral("[Dataname] DataPath に UTF-16 として読めない文字があります"),
                                    QStringLiteral("Shift-JIS で保存し直してください")})
            EXPECT_TRUE(boxes.last().text.contains(said))
                << boxes.last().text.toStdString() << "\nwanted: " << said.toStdString();
    }
}

TEST_F(StartUpTest, FallingBackFromADataPathThatCouldNotBeReadSaysSo)
{
    // A header without its "]": the DataPath under it belongs to no section.
    writeIni(QStringLiteral("[Dataname\nDataPath=%1").arg(data_.path()));
    // The program folder has a database, so the start goes on there. It must say so, or the user
    // would enter data into the wrong file without noticing.
    shell::MessageRecorder boxes;
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    EXPECT_EQ(shell::shared().DataFolderPath, program_.path());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("DataPath"))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("プログラムのフォルダ")));
}

TEST_F(StartUpTest, ALeftoverWorkFileOfAKilledCompactionIsRemovedAtStart)
{
    pointAtData();
    // The journal is left behind as well. It has to go with its file: a journal that stayed could
    // be applied to a later work file of the same name.
    data_.writeBytes(QStringLiteral("WORK.Mdb"), "half a compaction");
    data_.writeBytes(QStringLiteral("WORK.Mdb-journal"), "its journal");
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data_.file(QStringLiteral("WORK.Mdb"))));
    EXPECT_FALSE(QFileInfo::exists(data_.file(QStringLiteral("WORK.Mdb-journal"))));
}

// An office's database as the version before left it: the indexes the
// per-project sums read before this version's, and some of its data.
void makeEarlierOffice(const QString& path)
{
    sqlite3* h = nullptr;
    // Opened through SQLite itself and not the program's own layer, so preparing the file cannot
    // trigger anything that layer does on opening.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* err = nullptr;
    // Two indexes are dropped and two with other names are created, so the upgrade has to add and
    // to remove. The rows include a project code with decimals, which must come through unchanged.
    EXPECT_EQ(
        sqlite3_exec(h,
                     "DROP INDEX SEIK_HYO_KOJICD_AMOUNTS; DROP INDEX NYUK_HYO_KOJICD_AMOUNTS;"
                     "CREATE INDEX SEIK_HYO_KOJICD_YMD ON SEIK_HYO (KOJICD, YMD);"
                     "CREATE INDEX NYUK_HYO_KOJICD_YMD ON NYUK_HYO (KOJICD, YMD);"
                     "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KINGAKU) VALUES (2024001, 2024, '本町邸', 3000000),"
                     " (2024001.01, 2024, '本町邸 追加', 400000);"
                     "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, KINGAKU, Tax)"
                     " VALUES ('2024-05-01', 1, 99, 1, 2024001, '仮設工事', 1, 120000, 12000),"
                     " ('2024-05-01', 1, 99, 2, 2024001.01, '土工事', 3, 80000, 8000);"
                     "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax)"
                     " VALUES ('2024-06-01', 1, 2024001, 1, 500000, 50000);",
                     nullptr, nullptr, &err),
        SQLITE_OK)
        << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

// One text per row of each table (then of each index's definition, when
// asked), read with a connection of its own.
QStringList readBack(const QString& path, bool tables)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    // A statement that cannot be prepared returns its error text as the single row, so a
    // comparison then fails with the reason in view instead of matching an empty list.
    const auto rows = [&](const QByteArray& sql) {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return QStringList{QString::fromUtf8(sqlite3_errmsg(h))};
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            // Each cell starts with SQLite's number for its storage type, such as 1 for an
            // integer, 2 for a float and 5 for Null. An integer that had become a float would thus
            // count as a difference.
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cells << QStringLiteral("%1:%2")
                             .arg(sqlite3_column_type(st, i))
                             .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            out << cells.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        return out;
    };
    QStringList out;
    if (tables) {
        // The names come back through the same function and carry its type prefix, "3:KOJI_MST"
        // for instance, so the part after the colon is what goes into the next statement. Ordering
        // by rowid keeps two readings comparable.
        for (const QString& t : rows("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"
                                     " ORDER BY name"))
            out << t << rows("SELECT * FROM " + t.section(QLatin1Char(':'), 1).toUtf8() + " ORDER BY rowid");
    } else {
        // Indexes that SQLite makes by itself for keys have no SQL text and are left out.
        out = rows("SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    }
    sqlite3_close(h);
    return out;
}

TEST_F(StartUpTest, AnOfficeOfTheVersionBeforeHasThisVersionsIndexesAfterItsNextStartAndTheSameData)
{
    pointAtData();
    const QString path = data_.databasePath();
    // Taken from the new database before it is set back, as the state the upgrade has to reach.
    const QStringList fresh = readBack(path, false);
    makeEarlierOffice(path);
    const QStringList data = readBack(path, true);
    // Makes sure that the preparation really changed the indexes; otherwise the comparison after
    // the start would prove nothing.
    ASSERT_NE(readBack(path, false), fresh);
    {
        shell::MessageRecorder boxes;
        shell::Program program = start();
        ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
        EXPECT_TRUE(boxes.empty());
        program = shell::Program();
        db::Workspace::Default().ReleaseFile(path);
    }
    EXPECT_EQ(readBack(path, false), fresh);
    EXPECT_EQ(readBack(path, true), data);
    // The database template must hold the same indexes as an upgraded office, so that new and old
    // offices do not drift apart.
    EXPECT_EQ(readBack(QStringLiteral(TAKUCHO_TEMPLATE_DB), false), fresh);

    // Up to date, the next start writes nothing.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray upgraded = file.readAll();
    file.close();
    shell::Program again = start();
    ASSERT_EQ(again.outcome, shell::Program::Running) << again.error.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte by byte, which would also show a rewrite that left the same contents.
    EXPECT_EQ(file.readAll(), upgraded);
}

TEST_F(StartUpTest, AnOfficeOfTheVersionBeforeThatIsReadOnlyOrReadOrSavedElsewhereStartsAsItIs)
{
    pointAtData();
    const QString path = data_.databasePath();
    makeEarlierOffice(path);
    const QStringList earlier = readBack(path, false);
    // The lock wait is a setting of the whole process, so its value is kept and put back in each
    // pass.
    const int wait = db::busyTimeoutMs();
    // In the first pass the file's permissions forbid writing; in the others a child process holds
    // it for writing or for reading. In all three the index step cannot be done, and the start
    // must go on without it.
    for (const char* how : {"read-only", "write", "read"}) {
        SCOPED_TRACE(how);
        const bool readOnly = std::string(how) == "read-only";
        std::unique_ptr<testing_support::Child> other;
        if (readOnly) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            other = std::make_unique<testing_support::Child>(QStringList{"hold", path, QString::fromLatin1(how)});
            ASSERT_TRUE(other->ready());
            // Had the start waited for the lock, it would have waited long.
            db::setBusyTimeoutMs(120000);
        }
        QElapsedTimer clock;
        clock.start();
        shell::MessageRecorder boxes;
        shell::Program program = start();
        // The wait was raised to two minutes, so ending within one shows that the step did not
        // queue for the lock.
        EXPECT_LT(clock.elapsed(), 60000);
        db::setBusyTimeoutMs(wait);
        EXPECT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
        // The read-only notice as before, and nothing else.
        EXPECT_EQ(boxes.boxes().size(), readOnly ? 1 : 0);
        // The old indexes are still there in full: the step was left out, not done in part.
        EXPECT_EQ(readBack(path, false), earlier);
        program = shell::Program();
        db::Workspace::Default().ReleaseFile(path);
        if (other)
            other->release();
        // Done in every pass, though it matters after the read-only one, whose permissions would
        // otherwise spoil the next.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The step on an office with lines enough that it takes a moment: the
// progress window names it while it runs, and is gone once the start is done.
TEST_F(StartUpTest, TheIndexStepOfAnOfficeOfTheVersionBeforeShowsItsProgressWindowWhileItRuns)
{
    pointAtData();
    const QString path = data_.databasePath();
    makeEarlierOffice(path);
    // 200,000 lines spread over 300 projects give the index step enough work for its window to be
    // seen.
    db::Database::Open(path).Execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)"
                       " INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax)"
                       " SELECT '2024-05-01', 2, 99, i, 2024001 + i % 300, 1, i, i / 10 FROM n"));
    db::Workspace::Default().ReleaseFile(path);
    QStringList captions;
    QTimer watch;
    // An interval of 0 fires whenever the event loop gets a turn, so the window can be caught
    // while start() has not yet returned. Each caption is kept once, and a window that exists but
    // is hidden does not count.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shell::ex0000* w = shell::ProgressWindow::current();
            w && w->isVisible() && !captions.contains(w->windowTitle()))
            captions << w->windowTitle();
    });
    watch.start(0);
    shell::MessageRecorder boxes;
    shell::Program program = start();
    watch.stop();
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    EXPECT_TRUE(boxes.empty());
    // Exactly one caption: the index step named itself, and no other step showed a window during
    // the start.
    EXPECT_EQ(captions, QStringList{QStringLiteral("データの索引を更新中（初回のみ）.....")});
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
    program = shell::Program();
    db::Workspace::Default().ReleaseFile(path);
    EXPECT_EQ(readBack(path, false), readBack(QStringLiteral(TAKUCHO_TEMPLATE_DB), false));
}

// Another computer's step holds the file past the lock wait: this start is
// told as a screen is, within the wait, and goes on once the step is done.
TEST_F(StartUpTest, AStartWhileAnotherComputersIndexStepHoldsTheFileIsToldAndGoesOnOnceItIsDone)
{
    pointAtData();
    const QString path = data_.databasePath();
    makeEarlierOffice(path);
    const QString indexes = QString::fromUtf8(shell::kIndexesSql);
    // The child runs the same index statements in another process and keeps the file locked until
    // it is told to finish.
    testing_support::Child step({QStringLiteral("upgrade"), path, indexes});
    ASSERT_TRUE(step.ready());
    QElapsedTimer clock;
    clock.start();
    qint64 toldAfter = -1;
    QList<shell::MessageBoxSpec> boxes;
    // A presenter of the test's own instead of the recorder, because the other computer has to
    // finish while the box is open, before Retry is answered. The earlier presenter is returned
    // and is put back below.
    const shell::MessagePresenter before = shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
        boxes << box;
        // Only the first box is timed; -1 means that none has come yet.
        if (toldAfter < 0)
            toldAfter = clock.elapsed();
        // The user waits until the other computer's step is done, then tries again.
        step.p.write("\n");
        EXPECT_TRUE(step.says("upgraded"));
        return int(shell::AnswerRetry);
    });
    shell::Program program = start();
    // Put back before the ASSERT, which may leave the test while the function still refers to its
    // local variables.
    shell::setMessagePresenter(before);
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral("エラー"));
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("ほかのユーザーがデータを保存中か最適化中のため")))
        << boxes[0].text.toStdString();
    // The box may come after the lock wait and not before it; the 50 ms allow for the clock's
    // inaccuracy.
    EXPECT_GE(toldAfter, db::busyTimeoutMs() - 50);
    EXPECT_LT(toldAfter, db::busyTimeoutMs() + 60000);  // the wait ends
    program = shell::Program();
    db::Workspace::Default().ReleaseFile(path);
    step.release();
    EXPECT_EQ(readBack(path, false), readBack(QStringLiteral(TAKUCHO_TEMPLATE_DB), false));
}

// --- the start and the data folder's presence file ---

// Whether this process has a descriptor open on the file.
bool openHere(const QString& path)
{
    // Device and inode identify the file itself, so it is recognised whatever name it was opened
    // by.
    struct stat file = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // The entries are links, and links to sockets or pipes are listed just under System, hence
    // both filters. The stat below follows each link to what is open behind it.
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        struct stat st = {};
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 && st.st_dev == file.st_dev
            && st.st_ino == file.st_ino)
            return true;
    }
    return false;
}

// The box a start waits in while a step runs in the folder: `seen` runs
// once for each time it comes up.
class WaitBoxWatch {
public:
    explicit WaitBoxWatch(std::function<void(QMessageBox&)> seen) : seen_(std::move(seen))
    {
        // start() does not return while the box is up, so the test reaches it from a timer that
        // runs in the box's own event loop. The object name keeps other boxes from being taken for
        // it.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("StepRunning") || box == last_)
                return;
            // Remembered before the callback runs, because the callback may let events through and
            // the timer would otherwise report the same box again.
            last_ = box;
            ++times;
            seen_(*box);
        });
        timer_.start(20);
    }
    int times = 0;

private:
    std::function<void(QMessageBox&)> seen_;
    // The pointer clears itself when the box is destroyed, so a later box at the same address
    // still counts as a new one.
    QPointer<QMessageBox> last_;
    QTimer timer_;
};

class PresenceStart : public StartUpTest {
protected:
    // As a program starts: marked nowhere (another test's start may have
    // left this process marked in its folder).
    void SetUp() override
    {
        // The base comes first since it sets the folders; then the mark is removed, which belongs
        // to the process and not to the fixture.
        StartUpTest::SetUp();
        platform::system::FolderPresence::process().unmark();
    }
    void TearDown() override
    {
        // The faults end before the mark is removed, so that unmarking works on the real file
        // again.
        testing_support::FileLocks::disarm();
        platform::system::FolderPresence::process().unmark();
        StartUpTest::TearDown();
    }
    // Another computer's step holding the data folder.
    std::unique_ptr<testing_support::Child> step(const QString& name = QStringLiteral("データ最適化"))
    {
        auto c = std::make_unique<testing_support::Child>(testing_support::instanceChild(),
                                                          QStringList{QStringLiteral("gate"), data_.databasePath(),
                                                                      name, QStringLiteral("PC-G")});
        // "alone" means that the child found nobody else and now holds the folder. A start made
        // from here on has to meet its step.
        EXPECT_EQ(c->line(), QStringLiteral("alone"));
        return c;
    }
};

// Enter, the habit after a box that only tells, does not end the start.
TEST_F(PresenceStart, AStartMeetingAStepUnderWayWaitsThroughEnterAndGoesOnOnceTheStepHasEnded)
{
    pointAtData();
    // The child takes the folder before the watch and the start are set up, so the start is sure
    // to find it busy.
    const auto other = step();
    bool upAfterEnter = false;
    QString text;
    QStringList buttons;
    WaitBoxWatch watch([&](QMessageBox& box) {
        testing_support::keepShot(&box, QStringLiteral("StepRunning-start"));
        text = box.text();
        for (QAbstractButton* b : box.buttons())
            buttons << b->text();
        // Enter goes to the box and to the widget with the focus, as a focused button would
        // otherwise receive it first. The box has to stay open after both.
        QTest::keyClick(&box, Qt::Key_Return);
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, Qt::Key_Return);
        upAfterEnter = box.isVisible();
        // The other step ends while the box is still up. Nobody presses its button, so start() can
        // return only because the box notices that the folder is free.
        other->tell();
        EXPECT_EQ(other->line(), QStringLiteral("let go"));
    });
    shell::Program program = start();
    EXPECT_EQ(watch.times, 1);
    EXPECT_TRUE(upAfterEnter);
    EXPECT_EQ(text, shell::StepRunningText(QStringLiteral("PC-G"), QStringLiteral("データ最適化")));
    // The single button is the one that gives up; going on needs no button.
    EXPECT_EQ(buttons, QStringList{QStringLiteral("待たずに終了")});
    ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
    // The folder knows this copy now.
    testing_support::Child next(testing_support::instanceChild(),
                                {QStringLiteral("gate"), data_.databasePath(), QStringLiteral("旧データ削除"),
                                 QStringLiteral("PC-3")});
    // A second step from another computer now meets this copy and is told its computer and user,
    // so the start did mark itself after the wait.
    EXPECT_EQ(next.line(), QStringLiteral("others: %1/%2").arg(shell::ComputerName(), shell::UserName()));
}

TEST_F(PresenceStart, AStartWhoseUserChoosesNotToWaitEndsWithoutOpeningTheDatabaseOrKeepingASlot)
{
    pointAtData();
    const auto other = step();
    WaitBoxWatch watch([&](QMessageBox& box) {
        ASSERT_EQ(box.buttons().size(), 1);
        testing_support::clickByMouse(box.buttons().constFirst());
    });
    shell::Program program = start();
    EXPECT_EQ(watch.times, 1);
    // Failed, but with an empty error: ending was the user's choice, so there is nothing to
    // report.
    EXPECT_EQ(program.outcome, shell::Program::Failed);
    EXPECT_TRUE(program.error.isEmpty()) << program.error.toStdString();
    // The database was never left open, and below, no mark either.
    EXPECT_FALSE(openHere(data_.databasePath()));
    EXPECT_FALSE(platform::system::FolderPresence::process().marked());
    other->tell();
    ASSERT_EQ(other->line(), QStringLiteral("let go"));
    testing_support::Child next(testing_support::instanceChild(),
                                {QStringLiteral("gate"), data_.databasePath(), QStringLiteral("旧データ削除"),
                                 QStringLiteral("PC-3")});
    // The next step finds itself alone, which shows from the outside that the ended start holds no
    // place in the folder.
    EXPECT_EQ(next.line(), QStringLiteral("alone"));
}

// invariant G3: a folder that takes no mark is never waited for; one this
// computer cannot mark itself in is told once, and its steps are refused.
TEST_F(PresenceStart, AStartThatCannotMarkItselfNeverWaitsAndSaysSoOnce)
{
    namespace sys = platform::system;
    using testing_support::FileLocks;
    pointAtData();
    const QString file = sys::presenceFile(data_.databasePath());
    // The two cases fail at different calls. In the first the presence file cannot be opened,
    // which passes in silence; in the second it opens but cannot be locked, which the user is
    // told.
    const struct {
        const char* name;
        int openError, lockError;
        bool told;
    } cases[] = {
        {"a read-only folder", EROFS, 0, false},
        {"a share without working locks", 0, ENOLCK, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileLocks::arm(file);
        FileLocks::failOpens(c.openError);
        FileLocks::failLocks(c.lockError);
        // No box is expected. If one came, the click would close it, so the test would fail by its
        // count instead of hanging.
        WaitBoxWatch watch([](QMessageBox& box) { testing_support::clickByMouse(box.buttons().value(0)); });
        // MarkPresence is called by itself first, so the test sets the shared values that a start
        // would have taken from the settings.
        shell::shared().DataFolderPath = data_.path();
        shell::shared().DataPathFromSettings = true;
        QString told;
        EXPECT_TRUE(shell::MarkPresence(shell::MarkAt::Start, &told));
        // Where the file could not be opened there is nothing to lock, so no request is counted;
        // otherwise there is one, without repeated tries.
        EXPECT_EQ(FileLocks::requests(0), c.lockError != 0 ? 1 : 0);
        EXPECT_EQ(watch.times, 0);
        const sys::PresenceFault fault = sys::FolderPresence::process().fault();
        EXPECT_EQ(told, c.told ? shell::CannotMarkText(fault) : QString());
        if (c.told) {
            EXPECT_EQ(fault.call, sys::PresenceFault::Call::Lock);
            EXPECT_EQ(fault.error, ENOLCK);
        }
        // The whole start: told once, after the window; a step refused.
        shell::MessageRecorder boxes;
        // Now the same through the whole start. The text must be the one MarkPresence gave, once,
        // and the program runs in either case.
        shell::Program program = start();
        ASSERT_EQ(program.outcome, shell::Program::Running) << program.error.toStdString();
        EXPECT_EQ(watch.times, 0);
        QStringList texts;
        for (const shell::MessageBoxSpec& b : boxes.boxes())
            texts << b.text;
        EXPECT_EQ(texts, c.told ? QStringList{told} : QStringList());
        // On the share without locks a step that needs the folder to itself is refused, as nobody
        // could tell whether others are in it. In the read-only folder it is not refused.
        EXPECT_EQ(shell::FolderAlone(QStringLiteral("データ最適化")).refused(), c.told);
        // The program ends while the faults still apply; then they are lifted and the mark is
        // cleared for the next case.
        program = shell::Program();
        FileLocks::disarm();
        sys::FolderPresence::process().unmark();
    }
}

TEST(Splash, IsTheFramelessWindowOfItsSize)
{
    shell::tt0000 splash;
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The size is given in twips, 1440 to the inch: at 96 pixels an inch 4455 becomes 297 and 3855
    // becomes 257. Asking for the same widget keeps the test right on other screens.
    EXPECT_EQ(splash.width(), widgets::twipsToPixels(4455, &splash));
    EXPECT_EQ(splash.height(), widgets::twipsToPixels(3855, &splash));
}

// The wait on a clock of the test's own: it ends when the whole seconds have
// moved on two, however the sleeps fall short of what was asked.
TEST(Splash, WaitsUntilTheClockHasMovedTwoWholeSeconds)
{
    // The wait counts changes of the second and not 2000 ms. Starting at .999 the first change
    // comes after 1 ms and the second after another 1000, hence 1001; starting on a full second it
    // takes the whole 2000.
    const struct {
        qint64 start;     // milliseconds of the epoch
        qint64 sleepCap;  // the longest one sleep lasts; 0 for as long as asked
        qint64 waited;
    } cases[] = {
        {1'700'000'000'000, 0, 2000}, {1'700'000'000'999, 0, 1001},
        {1'700'000'000'500, 0, 1500}, {1'700'000'000'000, 300, 2000},  // woken early: sleeps again for the rest
        {1'699'919'999'999, 0, 1001},  // the last moment of a day (UTC): not until the next day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " cap " << c.sleepCap);
        qint64 now = c.start;
        int sleeps = 0;
        shell::waitSplashClock([&] { return now; },
                               [&](qint64 ms) {
                                   // A sleep of nothing would turn the wait into a busy loop, and
                                   // on this clock it would never end.
                                   EXPECT_GT(ms, 0);
                                   // Only the sleeps move the clock. With the cap of 300 the wait
                                   // of 2000 takes six sleeps of 300 and one of 200.
                                   now += c.sleepCap > 0 ? std::min(ms, c.sleepCap) : ms;
                                   ++sleeps;
                               });
        EXPECT_EQ(now - c.start, c.waited);
        EXPECT_GE(sleeps, 1);
    }
}

// A screen with closing steps: it stores its input when closed, or refuses.
class ClosingScreen : public QWidget {
public:
    static inline QStringList log;
    static inline bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        log.append(refuse ? QStringLiteral("refused") : QStringLiteral("stored"));
        // Ignoring the event keeps the screen open, and that is how the main window learns that
        // the exit was refused.
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

class ExitTest : public StartUpTest {
protected:
    void SetUp() override
    {
        StartUpTest::SetUp();
        // Static values outlive a test, so the log and the switch start afresh each time.
        ClosingScreen::log.clear();
        ClosingScreen::refuse = false;
        // The menu opens screens by these codes, so the two entries used below produce
        // ClosingScreen objects.
        shell::registerScreen(QStringLiteral("KJI0001"), [] { return new ClosingScreen; });
        shell::registerScreen(QStringLiteral("KJM0050"), [] { return new ClosingScreen; });
        pointAtData();
    }
    void TearDown() override
    {
        // Unregistered so that later tests in the process do not get these screens from the menu.
        shell::unregisterScreen(QStringLiteral("KJI0001"));
        shell::unregisterScreen(QStringLiteral("KJM0050"));
        StartUpTest::TearDown();
    }
};

TEST_F(ExitTest, ExitRunsEveryOpenScreensClosingSteps)
{
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running);
    shell::Koji_Main& window = *program.window;
    window.menuAction(QStringLiteral("mnuDInput_Item_Tuujyo(0)"))->trigger();
    window.menuAction(QStringLiteral("mnuMast_Item_Bu(0)"))->trigger();
    ASSERT_NE(window.openedScreen(QStringLiteral("KJI0001")), nullptr);

    window.menuAction(QStringLiteral("mnuSystem_Item(5)"))->trigger();
    // Two open screens, two entries: each ran its closeEvent once.
    EXPECT_EQ(ClosingScreen::log, QStringList({QStringLiteral("stored"), QStringLiteral("stored")}));
    // Closed screens are deleted by a posted event, which would wait for an event loop that the
    // test does not run, so it is delivered by hand. After that the window must no longer know the
    // screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.openedScreen(QStringLiteral("KJI0001")), nullptr);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ExitTest, AScreenThatRefusesToCloseCancelsTheExit)
{
    shell::Program program = start();
    ASSERT_EQ(program.outcome, shell::Program::Running);
    shell::Koji_Main& window = *program.window;
    window.menuAction(QStringLiteral("mnuDInput_Item_Tuujyo(0)"))->trigger();
    // Set after the screen was opened, since it is read at the time of closing.
    ClosingScreen::refuse = true;

    // By the menu and by the close box alike.
    window.menuAction(QStringLiteral("mnuSystem_Item(5)"))->trigger();
    EXPECT_TRUE(window.isVisible());
    // close() returns false when the window refused the event, so the close box follows the same
    // rule as the menu entry.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    QWidget* slip = window.openedScreen(QStringLiteral("KJI0001"));
    ASSERT_NE(slip, nullptr);
    EXPECT_TRUE(slip->isVisible());
    // Two attempts, one entry each: the screen was asked again at the second and had not been
    // dropped after the first.
    EXPECT_EQ(ClosingScreen::log.size(), 2);

    // An exit that was refused must not block later ones; as soon as the screen agrees, the window
    // closes.
    ClosingScreen::refuse = false;
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ClosingScreen::log.last(), QStringLiteral("stored"));
}

}  // namespace
