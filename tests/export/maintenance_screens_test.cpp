// The maintenance screens as a user meets them: opened from the menu, keys
// typed into their boxes and grid, their questions answered, and the
// database and the files read back afterwards.
#include "export/maintenance/path_screens.h"
#include "export/maintenance/table_backup.h"
#include "export/maintenance/table_backup_screen.h"
#include "export/maintenance/year_archive_screen.h"
#include "maintenance_support.h"
#include "platform/text/cp932.h"
#include "platform/text/scratch_mount.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/database.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "support/caption_check.h"
#include "support/file_faults.h"
#include "support/menu_open.h"
#include "support/mouse_click.h"
#include "support/real_boxes.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <optional>

using namespace maintenance;
using namespace maintenance_test;

namespace {

// Screens as the user sees them, kept when a shots folder is asked for.
void keepShot(QWidget* w, const char* name) { testing_support::keepShot(w, QString::fromLatin1(name)); }

// A recorded box as the real one shows it, kept the same way.
void keepBoxShot(const shell::MessageBoxSpec& box, const char* name)
{
    // Without a shots folder nothing is put on screen, so an ordinary run does not open a modal
    // box here.
    if (testing_support::shotsFolder().isEmpty())
        return;
    // Queued before the box is opened, because execMessageBox blocks in its own event loop. The
    // zero timer fires inside that loop, when the box is the active modal widget, takes the shot
    // and closes the box so that the call below returns.
    QTimer::singleShot(0, [name] {
        if (QWidget* shown = QApplication::activeModalWidget()) {
            keepShot(shown, name);
            shown->close();
        }
    });
    shell::execMessageBox(box);
}

// Sends the key to whichever widget has the focus, as a keyboard would, so a test that moves the
// focus also moves where its next key lands. A failed ASSERT leaves this helper alone: the failure
// is recorded and the calling test goes on.
void key(Qt::Key k)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, k);
}

void typeText(const QString& text)
{
    // The focus is looked up again for each character, since a key may move it. toLatin1 gives 0
    // for a character outside Latin-1, so only Latin text can be typed this way; Japanese text has
    // to be set through setText or setCellText.
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Adds the steps these tests share to the window fixture: opening a screen through the menu,
// preparing the table backup screen on known rows, and answering a restore's second question.
// `main`, `folder` and `boxes` come from the base; `boxes` records the message boxes and gives
// back the answers queued beforehand, in their order.
class MaintenanceScreens : public MaintenanceWindowTest {
protected:
    template <class Screen>
    Screen* openFromMenu(const char* control, const char* code)
    {
        // The menu's state is brought up to date first, so that the entry is opened against the
        // present state and not the one from before the test's own changes.
        main->updateMenuState();
        return testing_support::openFromMenu<Screen>(*main, control, code);
    }
    // The table backup screen opened on the rows `sql` leaves, with only the
    // table of `row` ticked.
    KJD0040* backupScreenOn(const QString& sql, int row)
    {
        // The rows are written by the file's path, before the screen exists. The workspace then
        // lets go of the file, so that the screen opens it afresh with these rows in it.
        rawExec(folder.databasePath(), sql);
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        auto* w = openFromMenu<KJD0040>("mnuZuiji_item(3)", "KJD0040");
        // A screen that did not open is handed back as null, for the caller to assert on.
        if (w)
            tickOnly(*w, row);
        return w;
    }
    // 読み込み clicked, はい to its first question and `answer` to the
    // restore's own: that box, or none when no such box came.
    std::optional<shell::MessageBoxSpec> restoreQuestion(KJD0040& w, int answer)
    {
        // Earlier boxes are forgotten so that the count below covers this run alone. The answers
        // are used in the order they are queued: はい starts the restore, `answer` goes to the
        // question the restore itself raises.
        boxes.clear();
        boxes.queueAnswer(shell::AnswerYes);
        boxes.queueAnswer(answer);
        testing_support::clickByMouse(w.Command2);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. The failure is
        // recorded here, and the empty optional lets the caller stop before it reads a box that
        // did not come.
        EXPECT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
        // A file that is refused also makes a second box, so the count alone does not tell the two
        // apart. The title and the Yes/No buttons show that it is the restore's own question.
        if (boxes.boxes().size() != 2 || boxes.last().title != QStringLiteral("リストア")
            || boxes.last().buttons() != shell::MsgYesNo)
            return std::nullopt;
        return boxes.last();
    }
    QString texts() const
    {
        // One line of title and text for each recorded box, printed when a count is wrong so that
        // the failure shows which boxes came.
        QStringList out;
        for (const shell::MessageBoxSpec& b : boxes.boxes())
            out << b.title + u':' + b.text;
        return out.join(u'\n');
    }
};

TEST_F(MaintenanceScreens, TheTableBackupScreenTicksNamesAndRunsOnTheFilesTheUserGave)
{
    auto* w = openFromMenu<KJD0040>("mnuZuiji_item(3)", "KJD0040");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ﾊﾞｯｸｱｯﾌﾟ/ﾘｽﾄｱ"));
    EXPECT_EQ(w->ctxBackup->text(), shell::shared().ExportFolder);
    ASSERT_EQ(w->PfgFile->items(), 22);
    // The rows are counted one by one: 21 of the 22 tables start ticked, and the checks below show
    // that the one left out is the last row, the postal codes.
    int ticked = 0;
    for (int r = 0; r < 22; ++r)
        ticked += w->PfgFile->cellChecked(r, KJD0040::TickCol);
    EXPECT_EQ(ticked, 21);
    EXPECT_EQ(w->PfgFile->cellText(21, KJD0040::LabelCol), QStringLiteral("郵便番号マスター"));
    EXPECT_FALSE(w->PfgFile->cellChecked(21, KJD0040::TickCol));
    keepShot(w, "KJD0040");
    EXPECT_TRUE(testing_support::captionFits(w->cmdPath, 1));
    EXPECT_TRUE(testing_support::captionFits(w->Command1, 1));
    // Its second line ends in a full-width bracket, whose ink stands left
    // of its cell: two lines, whole, are what counts.
    const testing_support::RenderedCaption restoreCaption = testing_support::renderCaption(w->Command2);
    EXPECT_EQ(restoreCaption.lines, 2);
    // The ink has to keep 2 pixels clear of each edge. On a button of 100 by 40 it must lie in the
    // 96 by 36 rectangle that starts at (2, 2).
    EXPECT_TRUE(QRect(QPoint(2, 2), restoreCaption.button - QSize(4, 4)).contains(restoreCaption.ink));
    EXPECT_TRUE(testing_support::captionFits(w->Command3, 1));

    // Enter in the folder box: the separator is added, the grid takes over.
    const QString sub = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(sub));
    w->ctxBackup->setFocus();
    // The box opened with the export folder in it, so the whole text is selected for the typed
    // path to replace it and not be added to it.
    w->ctxBackup->selectAll();
    typeText(sub);
    key(Qt::Key_Return);
    EXPECT_EQ(w->ctxBackup->text(), sub + u'/');
    // The focus may be on the grid itself or on an editor inside it; both count as the grid having
    // taken over.
    EXPECT_TRUE(w->PfgFile->hasFocus() || w->PfgFile->isAncestorOf(QApplication::focusWidget()));

    // An emptied file name: MSG0010 "CSVファイル名", the cursor stays in the cell.
    w->PfgFile->selectCell(11, KJD0040::FileCol);  // 建築工種マスター
    // Twenty are more than the 12 characters of BUME_MST.CSV. The surplus falls on an empty cell,
    // and the single box counted below shows that it raises nothing by itself.
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    ASSERT_EQ(boxes.boxes().size(), 1) << texts().toStdString();
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG0010"), QStringLiteral("CSVファイル名")));
    // The cursor has to be still in the refused cell, because the new name is typed next without
    // selecting a cell again.
    EXPECT_EQ(w->PfgFile->row(), 11);
    EXPECT_EQ(w->PfgFile->col(), KJD0040::FileCol);
    // A new name, and Enter goes down a row.
    typeText(QStringLiteral("KOUSYU.CSV"));
    key(Qt::Key_Return);
    EXPECT_EQ(w->PfgFile->cellText(11, KJD0040::FileCol), QStringLiteral("KOUSYU.CSV"));
    EXPECT_EQ(w->PfgFile->row(), 12);
    // Enter in 変換 goes on to the file name of the row.
    w->PfgFile->selectCell(3, KJD0040::TickCol);
    // In the tick column Enter moves sideways, from the tick to the file name of row 3, while in
    // the file name column it went down from row 11 to row 12.
    key(Qt::Key_Return);
    EXPECT_EQ(w->PfgFile->row(), 3);
    EXPECT_EQ(w->PfgFile->col(), KJD0040::FileCol);

    // Only the work-type master stays ticked.
    tickOnly(*w, 11);
    // Its name emptied and left by the mouse: either run refuses it first,
    // at its cell, and nothing is asked or written.
    w->PfgFile->setCellText(11, KJD0040::FileCol, QStringLiteral("  "));
    // The two blanks just set count as no name. setCellText puts them there without a key, so the
    // check made on Enter is passed by and the run has to find the empty name itself.
    for (QPushButton* run : {w->Command1, w->Command2}) {
        boxes.clear();
        // The cursor is put on another row first, so finding it at row 11 afterwards shows that
        // the run moved it to the cell at fault.
        w->PfgFile->selectCell(0, KJD0040::LabelCol);
        testing_support::clickByMouse(run);
        ASSERT_EQ(boxes.boxes().size(), 1) << texts().toStdString();
        EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG0010"), QStringLiteral("CSVファイル名")));
        EXPECT_EQ(w->PfgFile->row(), 11);
        EXPECT_EQ(w->PfgFile->col(), KJD0040::FileCol);
        // The folder is still empty at this point, so a file of either kind, the CSV or the run's
        // record, would show that the run had gone on.
        EXPECT_TRUE(QDir(sub).entryList(QDir::Files).isEmpty());
    }
    w->PfgFile->setCellText(11, KJD0040::FileCol, QStringLiteral("KOUSYU.CSV"));
    // One known row replaces the table's contents, so that the restore further down can be
    // compared with it value by value.
    rawExec(folder.databasePath(),
            QStringLiteral("DELETE FROM BUME_MST; INSERT INTO BUME_MST VALUES (7, '左官', '左', 3);"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());

    // No to either question does nothing.
    boxes.clear();
    boxes.queueAnswer(shell::AnswerNo);
    testing_support::clickByMouse(w->Command1);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG4010"), QStringLiteral("CSVに記入したファイル")));
    EXPECT_TRUE(QDir(sub).entryList(QDir::Files).isEmpty());
    // The screen is as the No left it, so a second click with the other answer runs the same
    // backup.
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->Command1);
    // The file and the record of the run beside it.
    EXPECT_EQ(QDir(sub).entryList(QDir::Files),
              (QStringList{QStringLiteral("KOUSYU.CSV"), QStringLiteral("TAKUCHO_BACKUP.TXT")}));

    // The table is emptied between the backup and the restore, so a row found there afterwards can
    // only have come from the file.
    rawExec(folder.databasePath(), QStringLiteral("DELETE FROM BUME_MST;"));
    boxes.clear();
    boxes.queueAnswer(shell::AnswerNo);
    testing_support::clickByMouse(w->Command2);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG4020"), QStringLiteral("CSVに記入したファイル")));
    EXPECT_TRUE(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")).isEmpty());
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->Command2);
    // Counted since the clear above: one question answered No and one answered Yes. A restore that
    // goes well adds no box of its own.
    EXPECT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
    // Each value is read back with a mark for its stored type, so this checks that 7 and 3
    // returned as integers and the names as text, not merely that they look alike.
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")), QStringList{"i:7|t:左官|t:左|i:3"});

    // A refused file: its own box, titled with its name.
    folder.writeBytes(QStringLiteral("out/KOUSYU.CSV"), "\"BUCD\",\"BUNM\"\r\n 1 ,\"a\", 2 \r\n");
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->Command2);
    // The first box is the usual question, answered Yes; the second is the refusal.
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.last().title, QStringLiteral("KOUSYU.CSVの内容エラー"));
    keepBoxShot(boxes.last(), "KJD0040-refused");
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("2 行目")));
    // The refused file leaves the row of the earlier restore in place, so the table was not
    // emptied ahead of reading the file.
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")), QStringList{"i:7|t:左官|t:左|i:3"});

    // 場所指定: a chosen folder gets its separator; cancelling keeps the box.
    widgets::FolderBrowser old = widgets::setFolderBrowser([&](QWidget*, const QString&) { return folder.path(); });
    testing_support::clickByMouse(w->cmdPath);
    EXPECT_EQ(w->ctxBackup->text(), shell::withTrailingSeparator(widgets::folderResult(folder.path())));
    // An empty string stands for a cancelled dialog, and the folder chosen before has to stay.
    widgets::setFolderBrowser([](QWidget*, const QString&) { return QString(); });
    testing_support::clickByMouse(w->cmdPath);
    EXPECT_EQ(w->ctxBackup->text(), shell::withTrailingSeparator(widgets::folderResult(folder.path())));
    // The browser function is set for the whole program, so the former one is put back for the
    // tests that follow.
    widgets::setFolderBrowser(old);
    testing_support::clickByMouse(w->Command3);
    // Waited for and not checked at once, since a closed screen may leave the main window only
    // when later events are handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->openedScreen(QStringLiteral("KJD0040")) == nullptr; }));
}

// A text stored by an earlier build, one byte over its limit once read
// back: the backup asks before it replaces the earlier file, and No keeps it.
TEST_F(MaintenanceScreens, TheTableBackupAsksBeforeWritingAFileItsRestoreWouldRefuse)
{
    // The second name is a half-width yen sign and 29 letters. Read back, the sign is the
    // full-width one, which takes 2 bytes in CP932: 2 + 29 = 31, one more than the 30 the question
    // names.
    rawExec(folder.databasePath(),
            QStringLiteral("DELETE FROM BUME_MST; INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '建築'), "
                           "(2, '¥' || 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAA');"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QByteArray earlier = "\"BUCD\",\"BUNM\"\r\n 1 ,\"建築\"\r\n";
    folder.writeBytes(QStringLiteral("BUME_MST.CSV"), earlier);
    // Listed after the earlier CSV is in place and before the run, so the comparison at the end
    // would show a work file or a record left behind.
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    auto* w = openFromMenu<KJD0040>("mnuZuiji_item(3)", "KJD0040");
    ASSERT_NE(w, nullptr);
    tickOnly(*w, 11);
    // The first answer starts the backup; the second refuses the question about the text that is
    // too long.
    boxes.queueAnswer(shell::AnswerYes);
    boxes.queueAnswer(shell::AnswerNo);
    testing_support::clickByMouse(w->Command1);
    ASSERT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
    EXPECT_EQ(boxes.last().title, QStringLiteral("バックアップ"));
    EXPECT_TRUE(
        boxes.last().text.contains(QStringLiteral("建築工種マスター（BUME_MST.CSV）の 3 行目、項目 BUNM の値「￥AAAA")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("30 バイト"))) << boxes.last().text.toStdString();
    keepBoxShot(boxes.last(), "KJD0040-question");
    // No: no error box, the earlier file as it was, nothing left beside it.
    QFile f(folder.file(QStringLiteral("BUME_MST.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), files);
}

// Customers another tool stored with an empty closing day: the backup
// writes them as 0 and says so once it is done, naming the field by its
// caption and the rows by their codes.
TEST_F(MaintenanceScreens, TheTableBackupSaysOnceWhichEmptyNumbersItWroteAsZero)
{
    // Row 10 is the customer master. A002 has a proper closing day, 20, between the two empty
    // ones, so the notice must pick out A001 and A003 and leave it alone.
    auto* w = backupScreenOn(QStringLiteral("DELETE FROM KKYA_MST; INSERT INTO KKYA_MST (KKYACD, KKYANM, SIMEBI) "
                                            "VALUES ('A001', '山田工務店', ''), ('A002', '佐藤商事', 20),"
                                            " ('A003', '鈴木建設', '')"),
                             10);
    ASSERT_NE(w, nullptr);
    boxes.queueAnswer(shell::AnswerYes);
    // The second box is a notice with nothing but OK: by then the file is written, and there is no
    // choice left to make.
    boxes.queueAnswer(shell::AnswerOk);
    testing_support::clickByMouse(w->Command1);
    ASSERT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
    EXPECT_EQ(boxes.last().title, QStringLiteral("バックアップ"));
    EXPECT_EQ(boxes.last().buttons(), shell::MsgOk);
    EXPECT_TRUE(boxes.last().text.contains(
        QStringLiteral("顧客マスター（KKYA_MST.CSV）の 締日（SIMEBI）: KKYACD A001、KKYACD A003 の行")))
        << boxes.last().text.toStdString();
    keepBoxShot(boxes.last(), "KJD0040-backup-zeroed");
    QFile f(folder.file(QStringLiteral("KKYA_MST.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Decoded from CP932 before the search. The 0 stands without quotes, as a number does in these
    // files, right after the empty text of the column before it.
    EXPECT_EQ(cp932::decode(f.readAll()).count(QStringLiteral("\"鈴木建設\",\"\", 0 ,")), 1);
}

// Slips the sqlite3 shell imported: an amount with its grouping comma and a
// text in Latin-1. The backup asks in its own box, naming the rows, the
// fields by their captions and the values; Yes writes them in the form the
// restore takes, and the box at the end says so.
TEST_F(MaintenanceScreens, TheTableBackupAsksBeforeItWritesAValueOtherwiseThanStored)
{
    // The bytes 43 61 66 are "Caf"; E9 is é in Latin-1 but does not form a character in UTF-8
    // here, so the value cannot be read as it was meant. The amount '1,234' is text in a number's
    // column. The second row has nothing wrong with it and must not be named.
    auto* w = backupScreenOn(
        QStringLiteral("DELETE FROM SEIK_HYO; INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, NAIYO, KINGAKU) "
                       "VALUES ('2024-05-01', 12, 99, 1, CAST(X'436166E9' AS TEXT), '1,234'),"
                       " ('2024-05-01', 12, 99, 2, '型枠', 500)"),
        0);
    ASSERT_NE(w, nullptr);
    // Three answers for three boxes: the run's usual question, the question about the changed
    // values, and the notice at the end.
    boxes.queueAnswer(shell::AnswerYes);
    boxes.queueAnswer(shell::AnswerYes);
    boxes.queueAnswer(shell::AnswerOk);
    testing_support::clickByMouse(w->Command1);
    ASSERT_EQ(boxes.boxes().size(), 3) << texts().toStdString();
    // Taken by its index, because the last box is the closing notice.
    const shell::MessageBoxSpec question = boxes.boxes()[1];
    EXPECT_EQ(question.title, QStringLiteral("バックアップ"));
    EXPECT_EQ(question.buttons(), shell::MsgYesNo);
    // Each piece is looked for separately, so a failure names the one that is missing. The
    // unreadable byte appears as the replacement character in the old value and as "?" in the new
    // one, and the date is given with slashes although it was stored with hyphens.
    for (const QString& said : {QStringLiteral("請求伝票（SEIK_HYO.CSV）の 支払内容（NAIYO）:\n"
                                               "　GYOSCD 12、YMD 2024/05/01、GYONO 1 の行「Caf\uFFFD」→ 「Caf?」"),
                                QStringLiteral("請求伝票（SEIK_HYO.CSV）の 金額（KINGAKU）:\n"
                                               "　GYOSCD 12、YMD 2024/05/01、GYONO 1 の行「1,234」→ 1234"),
                                QStringLiteral("このように書き換えて書き出しますか？")})
        EXPECT_TRUE(question.text.contains(said)) << question.text.toStdString() << "\nwanted: " << said.toStdString();
    keepBoxShot(question, "KJD0040-backup-changed-question");
    EXPECT_EQ(boxes.last().buttons(), shell::MsgOk);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("GYONO 1 の行「1,234」→ 1234")))
        << boxes.last().text.toStdString();
    // One character in one field, the é; the amount's comma is not part of this count.
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("シフトJISで表せない文字 1 字（1 項目）")))
        << boxes.last().text.toStdString();
    keepBoxShot(boxes.last(), "KJD0040-backup-changed-notice");
    QFile f(folder.file(QStringLiteral("SEIK_HYO.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are compared without decoding, since this stretch of the row is plain ASCII.
    // Columns the INSERT did not name come out as 0 or as empty text, and the amount is written
    // without its comma.
    EXPECT_TRUE(f.readAll().contains("\"2024/05/01\", 12 , 99 , 1 , 0 ,\"Caf?\", 0 , 0 ,\"\", 0 , 1234 ,"));
}

// A slips file a spreadsheet cut at its last row: the restore asks in its
// own box, naming both counts, and No keeps the table as it was.
TEST_F(MaintenanceScreens, TheRestoreAsksBeforeItTakesAFileThatLostRows)
{
    // The recursive query makes 30 slips, GYONO 1 to 30 with amounts 100 to 3000. That gives a row
    // count the shortened file can fall short of.
    auto* w = backupScreenOn(
        QStringLiteral("DELETE FROM SEIK_HYO; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                       "i < 30) INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KINGAKU) "
                       "SELECT '2024-05-01', 1, 99, i, i * 100 FROM n;"),
        0);
    ASSERT_NE(w, nullptr);
    // This backup writes both the CSV and the record of the run. The later question takes its
    // figure of 30 rows from what this backup wrote out.
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->Command1);
    ASSERT_EQ(boxes.boxes().size(), 1) << texts().toStdString();
    QFile f(folder.file(QStringLiteral("SEIK_HYO.CSV")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray cut = f.readAll();
    f.close();
    // Keeps the header and the first 21 rows. The search finds GYONO 21, goes on to the end of
    // that row, and the + 2 keeps its line break, so the file ends cleanly and not in the middle
    // of a row. An amount such as 2100 does not match, because a space has to follow the 21.
    cut.truncate(cut.indexOf("\r\n", cut.indexOf(" 21 ,")) + 2);
    folder.writeBytes(QStringLiteral("SEIK_HYO.CSV"), cut);
    // The amounts are changed after the backup, so a restore that went ahead in spite of the No
    // would bring back 100, 200 and so on and be seen.
    rawExec(folder.databasePath(), QStringLiteral("UPDATE SEIK_HYO SET KINGAKU = 1"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QStringList before = tableRows(folder.databasePath(), QStringLiteral("SEIK_HYO"));

    const std::optional<shell::MessageBoxSpec> asked = restoreQuestion(*w, shell::AnswerNo);
    ASSERT_TRUE(asked) << texts().toStdString();
    EXPECT_TRUE(asked->text.contains(QStringLiteral(
        "請求伝票（SEIK_HYO.CSV）: ファイルの行は 21 行ですが、バックアップで書き出したのは 30 行です。")))
        << asked->text.toStdString();
    keepBoxShot(*asked, "KJD0040-restore-rows");
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("SEIK_HYO")), before);
}

// The backup's record given a line of the user's own: the restore
// names it in its own box and asks whether to go on without its checks; No
// keeps the table as it was, Yes restores.
TEST_F(MaintenanceScreens, TheRestoreAsksBeforeItGoesOnWithoutARecordItCannotRead)
{
    auto* w = backupScreenOn(QStringLiteral("DELETE FROM BUME_MST; INSERT INTO BUME_MST (BUCD, BUNM) VALUES "
                                            "(1, '建築'), (2, '土木')"),
                             11);
    ASSERT_NE(w, nullptr);
    // A backup by the screen itself comes first, so that the record on disk is a real one with
    // nothing but the added line out of place.
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->Command1);
    ASSERT_EQ(boxes.boxes().size(), 1) << texts().toStdString();
    const QString record = folder.file(QStringLiteral("TAKUCHO_BACKUP.TXT"));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = cp932::decode(f.readAll());
    f.close();
    // Decoded, extended and encoded again in CP932, so the lines the backup wrote stay as they
    // were and the added one is the sole difference.
    folder.writeBytes(QStringLiteral("TAKUCHO_BACKUP.TXT"),
                      cp932::encode(text + QStringLiteral("メモ: 月末に取り直す\r\n")));
    // With BUCD 2 gone the table has one row while the file has two, so the count tells a restore
    // that ran from one that did not.
    rawExec(folder.databasePath(), QStringLiteral("DELETE FROM BUME_MST WHERE BUCD = 2"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    const QStringList before = tableRows(folder.databasePath(), QStringLiteral("BUME_MST"));

    const std::optional<shell::MessageBoxSpec> asked = restoreQuestion(*w, shell::AnswerNo);
    ASSERT_TRUE(asked) << texts().toStdString();
    EXPECT_TRUE(asked->text.startsWith(
        QStringLiteral("次のバックアップの記録を読めません。\n\n%1（バックアップが書き込む記録の形になっていません）")
            .arg(QDir::toNativeSeparators(record))))
        << asked->text.toStdString();
    keepBoxShot(*asked, "KJD0040-restore-record");
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("BUME_MST")), before);
    // The same run again with Yes. The question comes a second time, since the No changed neither
    // the record nor the table.
    ASSERT_TRUE(restoreQuestion(*w, shell::AnswerYes)) << texts().toStdString();
    // Two rows again: the deleted BUCD 2 has come back from the file.
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("BUME_MST")), 2);
}

// A customer file a spreadsheet saved back (its codes without their
// leading zeros): the restore asks first in its own box, and No keeps the
// table as it was.
TEST_F(MaintenanceScreens, TheRestoreAsksBeforeItTakesAFileAnotherProgramSaved)
{
    // The code is stored with its leading zeros, 0000091. The saved sheet has it as 91, which
    // would be a different customer code if it were taken as it is.
    rawExec(folder.databasePath(), QStringLiteral("DELETE FROM KKYA_MST; INSERT INTO KKYA_MST (KKYACD, KKYANM) "
                                                  "VALUES ('0000091', '山田工務店')"));
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    QFile sheet(testing_support::sourcePath(QStringLiteral("tests/export/peer/KKYA_MST_ja.CSV")));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    folder.writeBytes(QStringLiteral("KKYA_MST.CSV"), sheet.readAll());
    // Read after the row is in place and before either run; both the question answered No and the
    // refused file below are held against it.
    const QStringList before = tableRows(folder.databasePath(), QStringLiteral("KKYA_MST"));
    auto* w = openFromMenu<KJD0040>("mnuZuiji_item(3)", "KJD0040");
    ASSERT_NE(w, nullptr);
    tickOnly(*w, 10);
    boxes.queueAnswer(shell::AnswerYes);
    boxes.queueAnswer(shell::AnswerNo);
    testing_support::clickByMouse(w->Command2);
    ASSERT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
    EXPECT_EQ(boxes.last().title, QStringLiteral("リストア"));
    EXPECT_EQ(boxes.last().buttons(), shell::MsgYesNo);
    EXPECT_TRUE(
        boxes.last().text.contains(QStringLiteral("顧客マスター（KKYA_MST.CSV）の 2 行目、項目 KKYACD の値「91」")))
        << boxes.last().text.toStdString();
    keepBoxShot(boxes.last(), "KJD0040-restore-question");
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("KKYA_MST")), before);

    // Saved in UTF-8: refused in the file's own box, nothing asked.
    QFile utf8(testing_support::sourcePath(QStringLiteral("tests/export/peer/KBUN_MST_bom.CSV")));
    ASSERT_TRUE(utf8.open(QIODevice::ReadOnly));
    // This file was saved from another table but is put under the customer file's name. The box
    // below still speaks of its byte order mark.
    folder.writeBytes(QStringLiteral("KKYA_MST.CSV"), utf8.readAll());
    boxes.clear();
    // One answer is enough: the refusal that follows is no question.
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->Command2);
    ASSERT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
    EXPECT_EQ(boxes.last().title, QStringLiteral("KKYA_MST.CSVの内容エラー"));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("バイト順マーク"))) << boxes.last().text.toStdString();
    keepBoxShot(boxes.last(), "KJD0040-restore-utf8");
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("KKYA_MST")), before);
}

TEST_F(MaintenanceScreens, AFolderTypedWithoutItsSeparatorStillHoldsTheFiles)
{
    auto* w = openFromMenu<KJD0040>("mnuZuiji_item(3)", "KJD0040");
    ASSERT_NE(w, nullptr);
    const QString sub = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(sub));
    w->ctxBackup->setText(sub);  // no Enter: the button is clicked at once
    tickOnly(*w, 11);
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->Command1);
    // Were the folder and the name simply joined, the file would be outBUME_MST.CSV beside the
    // folder; finding it inside shows that the separator was put in at the run itself.
    EXPECT_TRUE(QFileInfo::exists(QDir(sub).filePath(QStringLiteral("BUME_MST.CSV"))));
    // Text that is no folder is used as it stands: the name follows it.
    w->ctxBackup->setText(folder.file(QStringLiteral("pre_")));
    // The box now holds a path ending in "pre_", where no folder exists. The table's file name is
    // put straight behind it, which gives pre_BUME_MST.CSV in the test folder.
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(w->Command1);
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("pre_BUME_MST.CSV"))));
}

TEST_F(MaintenanceScreens, TheOldYearScreenAsksArchivesAndCloses)
{
    // Two projects in different years: 1.01 belongs to 2003, the year archived below, and 2.01 to
    // 2004, which has to be still there at the end.
    rawExec(folder.databasePath(),
            QStringLiteral(
                "DELETE FROM KOJI_MST; INSERT INTO KOJI_MST (KOJICD, NENDO) VALUES (1.01, 2003), (2.01, 2004);"));
    auto* w = openFromMenu<KJD0010>("mnuZuiji_item(0)", "KJD0010");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("データ削除"));
    EXPECT_FALSE(w->lblMsg->isVisible());
    EXPECT_FALSE(w->pbrCounter->isVisible());
    keepShot(w, "KJD0010");
    EXPECT_TRUE(testing_support::captionFits(w->CmdF7, 2));
    EXPECT_TRUE(testing_support::captionFits(w->CmdF12, 2));

    // An empty year is 0: MSG0010, the year box keeps the focus.
    key(Qt::Key_F7);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG0010")));
    // The focus staying in the year box lets the user type the year at once.
    EXPECT_TRUE(w->cnbNendo->hasFocus());
    // No to the question: nothing.
    w->cnbNendo->setFocus();
    typeText(QStringLiteral("2003"));
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F7);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG1010")));
    // Both projects are still there and no SV file exists, so the No came before the archive as
    // well as before the deletion.
    EXPECT_EQ(rawCount(folder.databasePath(), QStringLiteral("KOJI_MST")), 2);
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("SV*")}).isEmpty());
    // A year without projects: MSG0070, no archive.
    w->cnbNendo->setValue(1999);
    // The question is asked before the year is looked up, so a Yes is needed even for 1999; the
    // message that no project exists comes after it.
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F7);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG0070")));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("SV*")}).isEmpty());
    // Yes: archived, deleted, compacted; the screen closes without a word.
    // The status line and the bar show while it runs.
    int seen = 0;
    // The run happens inside the key press below and closes the screen at its end, so the status
    // line can be looked at only from within. The bar's own signal gives that moment.
    const QMetaObject::Connection watch = QObject::connect(w->pbrCounter, &QProgressBar::valueChanged, [&](int v) {
        // `seen` is raised only when the value is 30, so the checks run at the first such report,
        // and the count expected below, 1, also shows that 30 was reported once.
        if (v == 30 && !seen++) {
            EXPECT_TRUE(w->lblMsg->isVisible());
            EXPECT_EQ(w->lblMsg->text(), QStringLiteral("請求伝票 削除中....."));
            keepShot(w, "KJD0010-run");
        }
    });
    w->cnbNendo->setValue(2003);
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F7);
    // Just the question: a run that goes well adds no closing message.
    EXPECT_EQ(boxes.boxes().size(), 1) << texts().toStdString();
    EXPECT_EQ(seen, 1);
    // The handler holds references to locals of this test, so it is taken off once the run is
    // over.
    QObject::disconnect(watch);
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->openedScreen(QStringLiteral("KJD0010")) == nullptr; }));
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("SV*")}), QStringList{QStringLiteral("SV2003_0.Mdb")});
    // The project of 2004 is the one left. 2.01 has no exact binary form; written with 17
    // significant digits it reads 2.0099999999999998.
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT KOJICD FROM KOJI_MST")),
              QStringList{"r:2.0099999999999998"});
}

// A run killed once its deletion was committed left the year's only copy
// unnamed; the next run for that year names it and says where the year is.
TEST_F(MaintenanceScreens, TheOldYearScreenTellsWhereAKilledRunLeftTheYear)
{
    rawExec(folder.databasePath(),
            QStringLiteral(
                "DELETE FROM KOJI_MST; INSERT INTO KOJI_MST (KOJICD, NENDO) VALUES (1.01, 2003), (2.01, 2004);"));
    // Let go before the child starts, so that this process does not hold the database while
    // another one works on it.
    db::Workspace::Default().ReleaseFile(folder.databasePath());
    QProcess child;
    // The run is done in a process of its own because it has to die halfway; killed in this one,
    // it would take the test with it.
    runChild(child, "archive-killed-after-deletion", {folder.path()});
    // A child that ended normally would have finished its work, and the rest would test nothing.
    // The .part file below is the archive still under its unfinished name.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("SV2003_0.Mdb.part"))));

    auto* w = openFromMenu<KJD0010>("mnuZuiji_item(0)", "KJD0010");
    ASSERT_NE(w, nullptr);
    w->cnbNendo->setFocus();
    typeText(QStringLiteral("2003"));
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F7);
    // The question first, then the message in place of a second archive.
    ASSERT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
    const QString archive = QDir::toNativeSeparators(folder.file(QStringLiteral("SV2003_0.Mdb")));
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("2003年度のデータは、既に %1 に退避して削除してあります。").arg(archive));
    EXPECT_EQ(boxes.last().title, QStringLiteral("メッセージ"));
    // The pattern would match the .part file too, so a single entry shows that the archive was
    // renamed and not copied, and that no second archive was made beside it.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("SV*")}), QStringList{QStringLiteral("SV2003_0.Mdb")});
    // One row, the project of 2003: the file now named is the one that holds the data deleted from
    // the database.
    EXPECT_EQ(rawCount(folder.file(QStringLiteral("SV2003_0.Mdb")), QStringLiteral("SV_KOJI_MST")), 1);
    // The screen stays for another year.
    EXPECT_NE(main->openedScreen(QStringLiteral("KJD0010")), nullptr);
    EXPECT_TRUE(w->cnbNendo->hasFocus());
    EXPECT_FALSE(w->lblMsg->isVisible());
    keepBoxShot(boxes.last(), "KJD0010-already");
}

TEST_F(MaintenanceScreens, TheDataPathScreenPointsTheProgramElsewhereUntilItEnds)
{
    auto* w = openFromMenu<KJD0050>("mnuZuiji_item(4)", "KJD0050");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("データパス変更"));
    EXPECT_TRUE(w->ctxBackup->text().isEmpty());
    keepShot(w, "KJD0050");
    for (QPushButton* b : {w->CmdF4, w->CmdF7, w->CmdF12})
        EXPECT_TRUE(testing_support::captionFits(b, 2)) << b->objectName().toStdString();
    // With the box still empty, F7 is refused, and the message names the field that has to be
    // filled.
    key(Qt::Key_F7);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG0010"), QStringLiteral("データパス変更先")));

    const QString other = folder.file(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QFile::copy(folder.databasePath(), QDir(other).filePath(QStringLiteral("DATA.MDB"))));
    // The copy gets a company name of its own, so a later read shows which of the two files the
    // program works on.
    rawExec(QDir(other).filePath(QStringLiteral("DATA.MDB")),
            QStringLiteral("UPDATE CONS_MST SET KAISYANM = '別会社'"));
    w->ctxBackup->setFocus();
    typeText(other);  // a folder without its separator
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F7);
    // The question shows the full path, with the separator and DATA.MDB added to the folder that
    // was typed. After the No the program still points to the old file.
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG2040"), other + QStringLiteral("/DATA.MDB")));
    EXPECT_EQ(shell::DatabasePath(), folder.databasePath());
    // The typed folder is still in the box, so pressing F7 again with the other answer is enough.
    boxes.queueAnswer(shell::AnswerYes);
    key(Qt::Key_F7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->openedScreen(QStringLiteral("KJD0050")) == nullptr; }));
    EXPECT_EQ(shell::shared().DataFolderPath, other + u'/');
    EXPECT_EQ(shell::shared().DatabaseFileName, QStringLiteral("DATA.MDB"));

    // A screen opened now works on the new file.
    auto* again = openFromMenu<KJD0010>("mnuZuiji_item(0)", "KJD0010");
    ASSERT_NE(again, nullptr);
    // Opening another screen must not set the data folder back to what it was.
    EXPECT_EQ(shell::shared().DataFolderPath, other + u'/');
    db::Database d;
    db::Recordset rs;
    // No path is given here: the query goes to the database the program points to at the moment,
    // so the company name it returns tells the two files apart.
    shell::OpenDataQuery(d, rs, QStringLiteral("SELECT KAISYANM FROM CONS_MST"), db::ReadOnly);
    EXPECT_EQ(db::NzText(rs.value(0)), QStringLiteral("別会社"));
    // Closed from the inside out: the rows, the database, the screen, and last the workspace's
    // hold on the copied file.
    rs.Close();
    d.Close();
    again->close();
    db::Workspace::Default().ReleaseFile(QDir(other).filePath(QStringLiteral("DATA.MDB")));
}

TEST_F(MaintenanceScreens, TheFileDialogStartsInTheExportFolderAndMatchesMdbInAnyCase)
{
    const QString exportFolder = folder.file(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(exportFolder));
    shell::shared().ExportFolder = exportFolder + u'/';
    // The extension is in lower case while the dialog's filter is written *.MDB, so the list shows
    // whether the match depends on case. The text file must be left out.
    folder.writeBytes(QStringLiteral("export/old.mdb"), "x");
    folder.writeBytes(QStringLiteral("export/note.txt"), "x");
    auto w = std::make_unique<KJD0020>();
    // The unique_ptr owns the screen. If closing it also deleted it, the pointer would be left to
    // delete it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->activateWindow();
    // `key` goes to the focus widget of the application, which exists only while one of its
    // windows is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->ctxBackup->setText(QStringLiteral("kept"));
    QString filter, directory, selected;
    QStringList shown, dates;
    bool found = false;
    // Has to be called before the key that opens the dialog, because the dialog blocks until it is
    // closed. The timer fires inside its loop, copies what it shows into the variables above and
    // then accepts or cancels it. `accept` is captured by value, since the call has returned by
    // the time the timer fires.
    auto inspect = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Kept in a variable for the test to assert on, as a failed ASSERT inside the lambda
            // could not end the test.
            found = dialog != nullptr;
            if (!dialog)
                return;
            filter = dialog->selectedNameFilter();
            directory = dialog->directory().absolutePath();
            selected = dialog->selectedFiles().value(0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->findChildren<QAbstractItemView*>().isEmpty(); }));
            if (auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"))) {
                // The file model fills in the background, so the rows are waited for; read at
                // once, the list could still be empty.
                EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }));
                for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                    shown << list->model()->index(r, 0, list->rootIndex()).data().toString();
            }
            // The detail view's dates as a Japanese office reads them.
            if (auto* tree = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView")))
                for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r)
                    dates << tree->model()->index(r, 3, tree->rootIndex()).data().toString();
            // Called by name because accept is protected in QFileDialog. This ends the dialog's
            // loop and lets the key press return.
            QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject");
        });
    };
    inspect(false);
    w->ctxBackup->setFocus();
    key(Qt::Key_F4);
    ASSERT_TRUE(found);
    EXPECT_EQ(filter, QStringLiteral("実行可能ﾌｧｲﾙ (*.MDB)"));
    EXPECT_EQ(directory, exportFolder);
    // DATA.MDB is offered although the export folder holds no file of that name, so it is a
    // suggestion and not something picked from the list.
    EXPECT_EQ(QFileInfo(selected).fileName(), QStringLiteral("DATA.MDB"));
    EXPECT_TRUE(shown.contains(QStringLiteral("old.mdb")));
    EXPECT_FALSE(shown.contains(QStringLiteral("note.txt")));
    // The dates come from column 3 of the detail view, the time of last change. An empty list
    // would let the loop below pass without checking anything.
    ASSERT_FALSE(dates.isEmpty());
    for (const QString& date : dates)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$")).match(date).hasMatch())
            << date.toStdString();
    // Cancelled: the box keeps its text and the focus.
    EXPECT_EQ(w->ctxBackup->text(), QStringLiteral("kept"));
    // Asked of the screen and not of the application, so it tells which box has the focus within
    // this window.
    EXPECT_EQ(w->focusWidget(), w->ctxBackup);
    // The second round accepts what the dialog offers, and the path built from the folder and
    // DATA.MDB replaces the text "kept".
    inspect(true);
    QTest::keyClick(w->ctxBackup, Qt::Key_F4);
    EXPECT_EQ(w->ctxBackup->text(), QDir(exportFolder).filePath(QStringLiteral("DATA.MDB")));
}

TEST_F(MaintenanceScreens, TheFileCopyScreensAreRegisteredOnNoMenuAndAskFirst)
{
    EXPECT_TRUE(shell::isScreenRegistered(QStringLiteral("KJD0020")));
    EXPECT_TRUE(shell::isScreenRegistered(QStringLiteral("KJD0030")));
    for (const shell::MenuEntry& e : shell::menuTable())
        if (e.screen) {
            // Compares the characters and not the pointers. Entries that open no screen have a
            // null here and are passed over.
            EXPECT_STRNE(e.screen, "KJD0020");
            EXPECT_STRNE(e.screen, "KJD0030");
        }

    // The backup: a copy at a folder given without its separator.
    auto backup = std::make_unique<KJD0020>();
    backup->show();
    EXPECT_EQ(backup->windowTitle(), QStringLiteral("データ・バックアップ"));
    keepShot(backup.get(), "KJD0020");
    const QString out = folder.file(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(out));
    backup->ctxBackup->setText(out);
    backup->setAttribute(Qt::WA_DeleteOnClose, false);
    testing_support::clickByMouse(backup->CmdF7);
    // Neither a question nor a closing message comes from a backup that goes well.
    EXPECT_TRUE(boxes.empty()) << texts().toStdString();
    const QString copy = QDir(out).filePath(QStringLiteral("DATA.MDB"));
    // SQLite answers "ok" for a sound database, so the copy is a file that can be opened and not
    // just one of the right name.
    EXPECT_EQ(rawRows(copy, QStringLiteral("PRAGMA quick_check")), QStringList{"t:ok"});
    // The screen closed itself after the run; it can still be asked because deleting on close was
    // switched off.
    EXPECT_FALSE(backup->isVisible());

    // The restore: a missing file, then No, then Yes.
    auto restore = std::make_unique<KJD0030>();
    restore->setAttribute(Qt::WA_DeleteOnClose, false);
    restore->show();
    EXPECT_EQ(restore->windowTitle(), QStringLiteral("データ・リストア"));
    keepShot(restore.get(), "KJD0030");
    restore->ctxBackup->setText(folder.file(QStringLiteral("none.MDB")));
    testing_support::clickByMouse(restore->CmdF7);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG2030"), QStringLiteral("バックアップ元")));
    EXPECT_TRUE(restore->isVisible());
    // The copy is changed after it was made, so the database takes this company name only if the
    // restore really ran.
    rawExec(copy, QStringLiteral("UPDATE CONS_MST SET KAISYANM = '戻した会社'"));
    restore->ctxBackup->setText(copy);
    boxes.queueAnswer(shell::AnswerNo);
    testing_support::clickByMouse(restore->CmdF7);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG2020"), copy));
    EXPECT_NE(rawRows(folder.databasePath(), QStringLiteral("SELECT KAISYANM FROM CONS_MST")),
              QStringList{"t:戻した会社"});
    boxes.queueAnswer(shell::AnswerYes);
    testing_support::clickByMouse(restore->CmdF7);
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT KAISYANM FROM CONS_MST")),
              QStringList{"t:戻した会社"});
    EXPECT_FALSE(restore->isVisible());
}

// No English of the system's or the engine's in a box of the copy screens.
void expectNoEnglish(const QString& text)
{
    // Both spellings of "error" are listed because the search minds case. "takucho-" is there to
    // catch the name of a work file. EXPECT lets the loop go on, so one failure does not hide the
    // next word.
    for (const char* word : {"error", "Error", "disk", "database", "full", "takucho-"})
        EXPECT_FALSE(text.contains(QLatin1String(word))) << word << " in " << text.toStdString();
}

// The copy screens meet a full disk, a failing disk and a folder whose new
// entry the disk did not confirm: each box names the place, says what was
// left as it was, and shows no English nor the work file's name.
TEST_F(MaintenanceScreens, TheFileCopyScreensNameThePlaceAndWhatStaysAsItWas)
{
    using testing_support::FileCall;
    using testing_support::FileFaults;
    // Shows a screen, fills in its path and clicks its run button. The callers queue their answers
    // before this, so the clear here has to forget the recorded boxes and leave the queued answers
    // standing. The screens belong to unique_ptrs, hence no deletion on close.
    const auto run = [&](PathScreen* w, const QString& path) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->ctxBackup->setText(path);
        boxes.clear();
        testing_support::clickByMouse(w->CmdF7);
    };
    // The size as the message should give it: the database's bytes in Japanese form with one
    // decimal, counted in steps of 1024, so 1,572,864 bytes would be 1.5 MB.
    const QString size = QLocale(QLocale::Japanese)
                             .formattedDataSize(QFileInfo(folder.databasePath()).size(), 1,
                                                QLocale::DataSizeTraditionalFormat);
    {
        // The backup onto a full disk, an earlier copy there.
        const QString out = folder.file(QStringLiteral("small"));
        testing_support::ScratchMount disk(out, 1024);
        TAKUCHO_NEED_MOUNT(disk);
        const QString target = QDir(out).filePath(QStringLiteral("BACKUP.MDB"));
        folder.writeBytes(QStringLiteral("small/BACKUP.MDB"), "earlier");
        // Filled only after the earlier copy is written, which would otherwise not find room.
        disk.fill();
        auto backup = std::make_unique<KJD0020>();
        run(backup.get(), target);
        // One box, the error: the backup does not ask about the earlier copy it would replace.
        ASSERT_EQ(boxes.boxes().size(), 1) << texts().toStdString();
        const QString said = boxes.last().text;
        EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
        EXPECT_TRUE(said.startsWith(QStringLiteral("ディスクがいっぱいのため、バックアップができませんでした。")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("フォルダ「%1」のあるディスク").arg(QDir::toNativeSeparators(out))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("%1 以上の空き").arg(size))) << said.toStdString();
        EXPECT_TRUE(said.contains(
            QStringLiteral("バックアップ先の「%1」は前のままです。").arg(QDir::toNativeSeparators(target))))
            << said.toStdString();
        expectNoEnglish(said);
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "earlier");
    }
    const QString out = folder.file(QStringLiteral("copies"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString target = QDir(out).filePath(QStringLiteral("BACKUP.MDB"));
    // The blocks below share this file and depend on their order. It starts as plain text; the
    // block that counts the folder's syncs turns it into a real database copy, and the restores
    // after that read from it.
    folder.writeBytes(QStringLiteral("copies/BACKUP.MDB"), "earlier");
    {
        // The disk refuses the copy's sync: the box comes once the
        // "バックアップ中....." window is gone.
        auto backup = std::make_unique<KJD0020>();
        testing_support::RealBoxes real(QStringLiteral("KJD0020-sync"));
        // Queued before the run, because the real box blocks until a key closes it.
        real.queueKey(Qt::Key_Return);
        FileFaults::failNext(FileCall::Sync, out, EIO);
        run(backup.get(), target);
        // Shows that the run reached the failing call. Disarmed directly after, so the checks that
        // follow do not meet a fault of their own.
        EXPECT_TRUE(FileFaults::fired());
        FileFaults::disarm();
        ASSERT_EQ(real.texts().size(), 1);
        EXPECT_FALSE(real.windowsUnder()[0].contains(QStringLiteral("バックアップ中.....")));
        const QString said = real.texts()[0];
        EXPECT_TRUE(said.startsWith(
            QStringLiteral("「%1」にバックアップできませんでした。").arg(QDir::toNativeSeparators(target))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(
            QStringLiteral("バックアップ先の「%1」は前のままです。").arg(QDir::toNativeSeparators(target))))
            << said.toStdString();
        expectNoEnglish(said);
        // The earlier copy alone is left: the work file of the failed run has been removed.
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("BACKUP.MDB")});
    }
    {
        // The copy took its name; the folder's entry is not confirmed. The
        // engine syncs the folder of a file it makes too: the copy's own
        // sync, after the rename, is the last of a run (counted first).
        auto counted = std::make_unique<KJD0020>();
        // The fault is set for the 1000th sync, far beyond what a run makes, so this one goes
        // through undisturbed and merely counts them.
        FileFaults::failNext(FileCall::FolderSync, out, EIO, 1000);
        run(counted.get(), target);
        const int syncs = FileFaults::count();
        FileFaults::disarm();
        ASSERT_TRUE(boxes.empty()) << texts().toStdString();
        ASSERT_GT(syncs, 0);
        auto backup = std::make_unique<KJD0020>();
        // With a count of 3, the third sync is the one that fails, by which time the copy already
        // has its name. This holds because both runs do the same work on the same target.
        FileFaults::failNext(FileCall::FolderSync, out, EIO, syncs);
        run(backup.get(), target);
        EXPECT_TRUE(FileFaults::fired());
        FileFaults::disarm();
        ASSERT_EQ(boxes.boxes().size(), 1) << texts().toStdString();
        const QString said = boxes.last().text;
        EXPECT_TRUE(said.contains(
            QStringLiteral("「%1」は書き込みましたが、フォルダ「%2」の書き込みをディスクで確かめられませんでした"
                           "（ディスクの読み書きでエラーが起きました）。")
                .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(out))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("停電などがあると"))) << said.toStdString();
        expectNoEnglish(said);
        // The box reports doubt about the folder, not about the contents: the file under the new
        // name is a whole database.
        EXPECT_EQ(rawRows(target, QStringLiteral("PRAGMA quick_check")), QStringList{"t:ok"});
    }
    {
        // The restore from a file the user may not read: every open of it
        // refused (EACCES), as another user's file of mode 0600 is.
        const QStringList before = rawRows(folder.databasePath(), QStringLiteral("SELECT KAISYANM FROM CONS_MST"));
        auto restore = std::make_unique<KJD0030>();
        testing_support::RealBoxes real(QStringLiteral("KJD0030-unreadable"));
        // The first box is the question, answered by its button's caption; Return then closes the
        // error that follows.
        real.queueButton(QStringLiteral("はい(&Y)"));
        real.queueKey(Qt::Key_Return);
        // Armed before the run and disarmed before the checks, so the refusal covers the restore's
        // own opens of the file.
        testing_support::FileLocks::arm(target);
        testing_support::FileLocks::failOpens(EACCES);
        run(restore.get(), target);
        testing_support::FileLocks::disarm();
        ASSERT_EQ(real.texts().size(), 2);
        const QString said = real.texts()[1];
        EXPECT_EQ(said, QStringLiteral("「%1」からリストアできませんでした。\n「%1」を読めません（読み取りの権限がありません）\n\n"
                                       "データベースは元のままです。")
                            .arg(QDir::toNativeSeparators(target)));
        // Index 1 is the error box. By the time it shows, the window telling of the running
        // restore has to be gone.
        EXPECT_FALSE(real.windowsUnder()[1].contains(QStringLiteral("リストア中.....")));
        EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT KAISYANM FROM CONS_MST")), before);
    }
    {
        // The disk refuses the restore's copy beside the database.
        const QStringList before = rawRows(folder.databasePath(), QStringLiteral("SELECT KAISYANM FROM CONS_MST"));
        auto restore = std::make_unique<KJD0030>();
        boxes.queueAnswer(shell::AnswerYes);
        // The fault is placed in the database's own folder, where the restore first writes its
        // copy, and not in the folder it reads from.
        FileFaults::failNext(FileCall::Sync, folder.path(), EIO);
        run(restore.get(), target);
        EXPECT_TRUE(FileFaults::fired());
        FileFaults::disarm();
        ASSERT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
        const QString said = boxes.last().text;
        EXPECT_TRUE(said.startsWith(
            QStringLiteral("「%1」からリストアできませんでした。").arg(QDir::toNativeSeparators(target))))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("データベースは元のままです。"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("WORK"), Qt::CaseInsensitive)) << said.toStdString();
        expectNoEnglish(said);
        EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT KAISYANM FROM CONS_MST")), before);
    }
    {
        // The restore's folder sync after the copy replaced the database.
        auto counted = std::make_unique<KJD0030>();
        boxes.queueAnswer(shell::AnswerYes);
        FileFaults::failNext(FileCall::FolderSync, folder.path(), EIO, 1000);
        // A real restore that succeeds: the database now has the contents of the copy. The single
        // box is the question.
        run(counted.get(), target);
        const int syncs = FileFaults::count();
        FileFaults::disarm();
        ASSERT_EQ(boxes.boxes().size(), 1) << texts().toStdString();
        ASSERT_GT(syncs, 0);
        // The copy is changed between the two runs, since restoring the same contents again would
        // not show whether the second run replaced the database.
        rawExec(target, QStringLiteral("UPDATE CONS_MST SET KAISYANM = '戻した会社'"));
        auto restore = std::make_unique<KJD0030>();
        boxes.queueAnswer(shell::AnswerYes);
        FileFaults::failNext(FileCall::FolderSync, folder.path(), EIO, syncs);
        run(restore.get(), target);
        EXPECT_TRUE(FileFaults::fired());
        FileFaults::disarm();
        ASSERT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
        const QString said = boxes.last().text;
        EXPECT_TRUE(said.contains(
            QStringLiteral("「%1」は書き込みましたが").arg(QDir::toNativeSeparators(folder.databasePath()))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("データベースが復元の前の内容に戻るおそれがあります")))
            << said.toStdString();
        // The new contents are in place in spite of the box, which warns only that they might not
        // outlast a power cut.
        EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT KAISYANM FROM CONS_MST")),
                  QStringList{"t:戻した会社"});
    }
    {
        // The restore onto a full data folder.
        QTemporaryDir dir;
        const QString data = QDir(dir.path()).filePath(QStringLiteral("data"));
        // Declared after the temporary folder and before the screen. Destruction runs the other
        // way round: the screen goes first, then the mount, then the folder it was mounted in.
        testing_support::ScratchMount disk(data, 16 * 1024);
        TAKUCHO_NEED_MOUNT(disk);
        const QString database = QDir(data).filePath(QStringLiteral("DATA.MDB"));
        // The database is copied while there is still room, and the program is pointed to it; the
        // disk is filled only after that.
        ASSERT_TRUE(QFile::copy(folder.databasePath(), database));
        useDatabase(data);
        const QStringList before = rawRows(database, QStringLiteral("SELECT KAISYANM FROM CONS_MST"));
        disk.fill();
        auto restore = std::make_unique<KJD0030>();
        boxes.queueAnswer(shell::AnswerYes);
        run(restore.get(), target);
        // The small disk's database is let go and the program pointed back to the test folder
        // before the checks, so that a failing ASSERT does not leave it on a disk about to vanish.
        db::Workspace::Default().ReleaseFile(database);
        useDatabase(folder.path());
        QFile::remove(QDir(data).filePath(QStringLiteral("filler")));
        ASSERT_EQ(boxes.boxes().size(), 2) << texts().toStdString();
        const QString said = boxes.last().text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("ディスクがいっぱいのため、リストアができませんでした。")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("フォルダ「%1」のあるディスク").arg(QDir::toNativeSeparators(data))))
            << said.toStdString();
        // The room asked for follows the size of the file being restored, not that of the database
        // it would replace.
        EXPECT_TRUE(said.contains(QStringLiteral("%1 以上の空き")
                                      .arg(QLocale(QLocale::Japanese)
                                               .formattedDataSize(QFileInfo(target).size(), 1,
                                                                  QLocale::DataSizeTraditionalFormat))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("データベースは元のままです。"))) << said.toStdString();
        expectNoEnglish(said);
        EXPECT_EQ(rawRows(database, QStringLiteral("SELECT KAISYANM FROM CONS_MST")), before);
    }
}

}  // namespace
