// The ledger screens as a user meets them: KJP0170 opened from the menu,
// the year and month typed, the three ledgers previewed one after another
// or printed after the paper question, the messages of an empty box or an
// empty year, an error in the middle of a run, a forced preview that never
// prints, and the remembered year and month.
#include "reports/ledgers/construction_ledgers.h"

#include "reports/screen_controls.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/page_view.h"
#include "platform/print/printer.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/main_window.h"
#include "support/menu_open.h"
#include "support/program_data.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sqlite3.h>

#include <functional>

using reports::ReportScreen;
using namespace reports_test;
using shell::PRN0000;

namespace {

// Values are copied out of each preview while it is still up, because the window is closed before
// the tests check them; hourglass is true when an override cursor was set at that moment.
struct Shown {
    QString caption;
    bool printEnabled = false;
    bool hourglass = false;
    std::vector<QStringList> pages;
};

// The fixture gives the tests a small database, a print handler in place of a printer, and a
// watcher for preview windows. The print handler fills printed and previewing() returns what was
// shown, so a test can tell a ledger that was printed from one that was only previewed.
class LedgerScreenTest : public testing_support::MainWindowTest {
protected:
    // One entry for each accepted document, then one for each page, then the texts of that page:
    // printed[2][0] is the first page of the third document.
    std::vector<std::vector<QStringList>> printed;
    // While this is true the handler reports failure before recording anything, so printed does
    // not grow.
    bool printerRefuses = false;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        print::setPrintHandler([this](const print::PageDocument& d) {
            if (printerRefuses)
                return false;
            std::vector<QStringList> pages;
            for (int i = 0; i < d.PageCount(); ++i)
                pages.push_back(d.pageTexts(i));
            printed.push_back(pages);
            return true;
        });
        // 101 has a completion date and 102 has none, so each falls into a different one of the
        // two partial ledgers. SORT5 holds the year followed by the first day of the month: 2024
        // and 2024/05/01 run together. The 750 in SEIK_HYO against the 1500 of project 102 gives
        // the 50.0 checked below.
        exec(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20242024/05/01';"
                            "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KANSEIYM, KINGAKU, ZIKKOKIN) VALUES"
                            " (101, 2024, 1, '本町', '2024-05-01', 1000, 800),"
                            " (102, 2024, 2, '中央', NULL, 2000, 1500);"
                            "INSERT INTO SEIK_HYO (YMD, KOJICD, KINGAKU) VALUES ('2024-05-01', 102, 750)"));
        // The screen's file registers it; naming its table links it in.
        ASSERT_STREQ(reports::kjp0170().code, "KJP0170");
        // The period, the projects and the print handler are in place before the main window
        // opens, so a screen opened from it meets them from the start.
        openMain();
    }
    // Reads through a connection of its own, so the tests see what has reached the database file
    // and not what a screen still holds in its boxes.
    QString sort5() const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, QStringLiteral("SELECT SORT5 FROM CONS_MST"), db::ReadOnly);
        return db::NzText(rs.value(0));
    }

    ReportScreen* openFromMenu()
    {
        return testing_support::openFromMenu<ReportScreen>(*main, "mnuRui_Item(0)", "KJP0170");
    }

    // The key goes to whatever holds the focus, so the caller's last setFocus or the screen's own
    // move decides who receives it. Without a focus widget the assertion leaves this helper only;
    // the calling test carries on with the failure recorded.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
    }

    // Runs `press`; every preview window that comes up is recorded, then
    // `inPreview` runs in it (F12 by default closes it as the user would).
    std::vector<Shown> previewing(const std::function<void()>& press,
                                  const std::function<void(PRN0000*, size_t)>& inPreview = {})
    {
        std::vector<Shown> seen;
        QTimer watch;
        watch.setInterval(5);
        // The check runs from the event loop every 5 ms, so it can act on a preview while the
        // click or key that opened it is still being handled inside press().
        QObject::connect(&watch, &QTimer::timeout, [&] {
            PRN0000* prn = PRN0000::loaded();
            // A preview window can be loaded yet hidden, left by an earlier run; it is passed over
            // until it is visible and active.
            if (!prn || !prn->isVisible() || !prn->isActiveWindow())
                return;
            Shown s{prn->windowTitle(), prn->CmdPrint->isEnabled(), QApplication::overrideCursor() != nullptr, {}};
            for (int i = 0; i < prn->vsPrinter().PageCount(); ++i)
                s.pages.push_back(prn->vsPrinter().pageTexts(i));
            seen.push_back(s);
            // The preview has already been added to the list, so the number handed over counts
            // from 1.
            if (inPreview)
                inPreview(prn, seen.size());
            // inPreview may have closed the window itself, so the loaded pointer is compared
            // before prn is used again. Closing it here also keeps the next tick from recording
            // the same preview twice.
            if (PRN0000::loaded() == prn && prn->isVisible())
                QTest::keyClick(prn->pageView(), Qt::Key_F12);
        });
        watch.start();
        press();
        settle();
        return seen;
    }
};

TEST_F(LedgerScreenTest, OpensWithTheRememberedPeriodAndPreviewsTheThreeLedgersInTurn)
{
    ReportScreen* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "工事台帳  【 B4用紙 】");
    EXPECT_EQ(yearBox(w)->value(), 2024);
    EXPECT_EQ(monthBox(w)->text(), "2024/05");
    // The width comes back from whole pixels, so it can miss the designed twips by a little; 30
    // twips are allowed.
    EXPECT_NEAR(widgets::pixelsToTwips(w->width(), w), 5820, 30);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(chkOption(w, i)->isChecked());
    w->grab().save(testing_support::testFile(QStringLiteral("hledger_KJP0170.png")));

    const auto seen = previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); },
                                 [](PRN0000* prn, size_t n) {
                                     if (n == 3)
                                         prn->grab().save(
                                             testing_support::testFile(QStringLiteral("hledger_PRN0000.png")));
                                 });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, "工事台帳【 B4用紙 】");
    EXPECT_EQ(seen[1].caption, "工事台帳(完成工事)【 B4用紙 】");
    EXPECT_EQ(seen[2].caption, "工事台帳(未完成工事)【 B4用紙 】");
    for (const Shown& s : seen) {
        EXPECT_TRUE(s.printEnabled);
        EXPECT_FALSE(s.hourglass);
        ASSERT_EQ(s.pages.size(), 1u);
    }
    EXPECT_EQ(seen[0].pages[0].value(0), "2024年度 工事台帳 2024/05月現在");
    EXPECT_TRUE(seen[1].pages[0].contains("101.00"));
    EXPECT_FALSE(seen[1].pages[0].contains("102.00"));
    EXPECT_TRUE(seen[2].pages[0].contains("50.0"));  // 750 of a budget of 1,500
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(printed.empty());
    // This asks for the focus inside the ledger window, which holds even if that window is not the
    // active one.
    EXPECT_EQ(w->focusWidget(), yearBox(w));
}

TEST_F(LedgerScreenTest, PrintAsksForThePaperOnceAndOnlyAYesPrints)
{
    ReportScreen* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    key(Qt::Key_F7);
    // No answer was queued for this box, and the three documents printed below show that it then
    // counts as a Yes.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "Ｂ４用紙をセットしてください。印刷してよろしいですか？");
    EXPECT_EQ(boxes.last().buttons(), shell::MsgYesNo);
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[2][0].value(0), "2024年度 工事台帳(未完成工事) 2024/05月現在");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(PRN0000::loaded() == nullptr || !PRN0000::loaded()->isVisible());

    boxes.clear();
    boxes.queueAnswer(shell::AnswerNo);
    // The cursor starts in the month box so that finding it in the year box afterwards proves the
    // screen moved it, even though the answer was No.
    monthBox(w)->setFocus();
    key(Qt::Key_F7);
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(printed.size(), 3u);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(w));

    // Without its catalogue the question cannot be asked: nothing is printed.
    boxes.clear();
    QTemporaryDir empty;
    // The program folder now points at an empty directory, so the text of the paper question
    // cannot be found there. The count of printed documents must stay at the 3 of the first run.
    shell::setProgramFolder(empty.path() + QLatin1Char('/'));
    key(Qt::Key_F7);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "ＰＧエラー");
    EXPECT_EQ(printed.size(), 3u);
}

TEST_F(LedgerScreenTest, EmptyBoxesAndNothingToPrintAreSaid)
{
    ReportScreen* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    const QString required = QStringLiteral("必須項目が入力されていません。　");

    yearBox(w)->clear();
    // With the focus away from the year, the check below shows that the refusal brings the cursor
    // back to the empty box.
    monthBox(w)->setFocus();
    QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, required);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(w));

    boxes.clear();
    yearBox(w)->setValue(2024);
    monthBox(w)->clear();
    key(Qt::Key_F7);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, required);
    EXPECT_EQ(QApplication::focusWidget(), monthBox(w));

    // A year without projects: one MSG0070 after the three ledgers.
    boxes.clear();
    yearBox(w)->setValue(2030);
    monthBox(w)->setText(QStringLiteral("2030/05"));
    EXPECT_TRUE(previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }).empty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "該当するデータがありません。");

    // Nothing ticked: the same.
    boxes.clear();
    // 2024 has projects again, so the message now comes from the unticked boxes and not from an
    // empty year.
    yearBox(w)->setValue(2024);
    for (int i = 0; i < 3; ++i)
        chkOption(w, i)->setChecked(false);
    EXPECT_TRUE(previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }).empty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "該当するデータがありません。");
}

TEST_F(LedgerScreenTest, ADatabaseLockedMidRunEndsItWithTheErrorBox)
{
    ReportScreen* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    // While the first preview is open another program takes the file.
    sqlite3* other = nullptr;
    // The lock has to come from a second connection, as another program's would; this one is
    // opened for reading and writing so that it can take an exclusive lock.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(folder.databasePath()).constData(), &other, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    const auto seen = previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); },
                                 [other](PRN0000*, size_t n) {
                                     // Taken while the first preview is up, the lock meets the run
                                     // when it goes on to the second ledger, hence one preview
                                     // seen and one error box.
                                     if (n == 1)
                                         sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
                                 });
    // The lock is given up and nothing has been written, so later use of the file finds it as it
    // was.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_EQ(seen.size(), 1u);
    ASSERT_EQ(boxes.boxes().size(), 1);  // no MSG0070 after it
    EXPECT_EQ(boxes.last().title, "エラー");
    EXPECT_TRUE(boxes.last().text.contains(u"（詳細: データベースのエラー番号"_qs)) << boxes.last().text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(PRN0000::loaded(), nullptr);
    EXPECT_EQ(w->windowTitle(), "工事台帳  【 B4用紙 】");
    EXPECT_EQ(w->focusWidget(), yearBox(w));
}

TEST_F(LedgerScreenTest, APrinterThatRefusesEndsTheRunWithTheErrorBox)
{
    ReportScreen* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    printerRefuses = true;
    key(Qt::Key_F7);
    ASSERT_EQ(boxes.boxes().size(), 2);  // the paper, then the printer: one document tried
    EXPECT_EQ(boxes.last().title, "エラー");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Either no preview window is loaded, or the one that is holds no pages of the refused
    // document.
    EXPECT_TRUE(PRN0000::loaded() == nullptr || PRN0000::loaded()->vsPrinter().PageCount() == 0);
}

// A screen whose ledgers are always previewed (as the per-customer and the
// cumulative ledger screens are).
const reports::ReportScreenSpec& forcedScreen()
{
    // Being static, the specification outlives every screen built from the returned reference. It
    // has a single ledger, so a run shows one preview.
    static const reports::ReportScreenSpec spec = reports::ledgerScreen(
        "KJPTEST", u"試験台帳  【 B4用紙 】",
        {{0, u"工事台帳",
          [](reports::ReportRun& run) { return reports::printProjectLedger(reports::constructionLedger(), run); }}},
        {.forcedPreview = true});
    return spec;
}

// The preview window and its values are shared between screens. The test prints from one screen,
// forces a preview from another, then previews from the first again, to show that the print ban
// lasts for the forced run only.
TEST_F(LedgerScreenTest, AForcedPreviewNeverPrintsEvenAfterADirectPrintLeftThePreviewLoaded)
{
    ReportScreen* ledgers = openFromMenu();
    ASSERT_NE(ledgers, nullptr);
    key(Qt::Key_F7);
    ASSERT_EQ(printed.size(), 3u);
    // A preview window left loaded and hidden, its 印刷 on, as another report may leave it.
    ASSERT_TRUE(PRN0000::Load()->CmdPrint->isEnabled());
    boxes.clear();

    auto* forced = new ReportScreen(forcedScreen());
    forced->show();
    forced->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(forced));
    const auto seen = previewing([] { key(Qt::Key_F7); },
                                 [](PRN0000* prn, size_t) {
                                     // Both ways of printing from the preview are tried, the key
                                     // and the button; printed must stay at the 3 documents of the
                                     // direct print.
                                     QTest::keyClick(prn->pageView(), Qt::Key_F7);
                                     QTest::mouseClick(prn->CmdPrint, Qt::LeftButton);
                                 });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].printEnabled);
    EXPECT_TRUE(boxes.empty());  // no paper question
    EXPECT_EQ(printed.size(), 3u);
    // The shared setting is on again after the forced run, which the ledger screen's own previews
    // below depend on.
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
    forced->close();
    settle();

    // The other screens' previews print again.
    ledgers->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ledgers));
    const auto again = previewing([ledgers] { QTest::mouseClick(button(ledgers, "CmdPrev"), Qt::LeftButton); });
    ASSERT_EQ(again.size(), 3u);
    EXPECT_TRUE(again[0].printEnabled);
}

TEST_F(LedgerScreenTest, KeysRunYearMonthAndPrintAndTheBoxesInACircle)
{
    ReportScreen* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(w));
    key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(w));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), monthBox(w));
    key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(w));
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), button(w, "CmdF7"));

    chkOption(w, 0)->setFocus();
    key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), monthBox(w));
    chkOption(w, 1)->setFocus();
    key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), chkOption(w, 0));
    // The cursor stands on the first tick box here: Down takes it to the second, Enter to the
    // third, and Tab from there round to the year.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), chkOption(w, 2));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(w));
    chkOption(w, 1)->setFocus();
    key(Qt::Key_Space);
    EXPECT_FALSE(chkOption(w, 1)->isChecked());

    // An empty year keeps the cursor.
    yearBox(w)->setFocus();
    yearBox(w)->clear();
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(w));
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(LedgerScreenTest, TheProgramsExitStoresNothing)
{
    ReportScreen* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    // The year is changed first so that a store would show: SORT5 would then begin with 2026.
    yearBox(w)->setValue(2026);
    EXPECT_TRUE(main->exitProgram());
    settle();
    EXPECT_EQ(sort5(), "20242024/05/01");
}

TEST_F(LedgerScreenTest, F12StoresAndCloses)
{
    ReportScreen* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    monthBox(w)->setText(QStringLiteral("2024/09"));
    key(Qt::Key_F12);
    settle();
    EXPECT_EQ(main->openedScreen(QStringLiteral("KJP0170")), nullptr);
    // Only the month was edited, so the leading 2024 stays and the date part becomes 2024/09/01.
    EXPECT_EQ(sort5(), "20242024/09/01");

    // The next opening shows what was stored.
    w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(monthBox(w)->text(), "2024/09");
}

TEST_F(LedgerScreenTest, WithoutAConstantsRowEndAndTheCloseBoxTellNothing)
{
    // A new office's database: nowhere to keep the period, and no box about it.
    exec(QStringLiteral("DELETE FROM CONS_MST"));
    for (const char* code : {"KJP0170", "KJP0250"}) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(code) + (byKey ? " F12" : " the close box"));
            // Created directly and not through the menu, so the test deletes it. The QPointer
            // turns null once the screen is destroyed, which tells whether F12 has already done
            // that.
            QPointer<QWidget> w = shell::createScreen(QString::fromLatin1(code));
            ASSERT_TRUE(w);
            w->show();
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
            yearBox(w.data())->setValue(2026);
            if (byKey) {
                key(Qt::Key_F12);
            } else {
                QCloseEvent event;
                // Qt marks events from the window system as spontaneous, and a close made by the
                // program is not. Setting the mark makes this event look like a click on the close
                // box.
                QSpontaneKeyEvent::setSpontaneous(&event);
                qApp->notify(w, &event);
                EXPECT_TRUE(event.isAccepted());
            }
            settle();
            EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
            if (byKey)
                EXPECT_TRUE(w.isNull());
            // After F12 the pointer is null and this does nothing. After the close event, which
            // was delivered straight to the widget, it removes the screen before the next round.
            delete w.data();
            db::Database d = db::Database::Open(folder.databasePath());
            // The table is still empty, so neither way of closing added a row to hold the period.
            EXPECT_TRUE(db::Recordset(d, QStringLiteral("SELECT 1 FROM CONS_MST"), db::ReadOnly).Eof());
        }
    }
}

}  // namespace
