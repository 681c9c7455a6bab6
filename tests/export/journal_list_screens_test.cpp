// The three journal list screens as a user meets them: the remembered
// period they open on, their keys, the paper question before 印刷 only, and
// the screen gone after every output (a preview, a print, No, no data, an
// error), with only 終了, F12 and the close box remembering the period.
#include "export/journal/journal_list_screens.h"

#include "masters/gridmaster_test_support.h"
#include "platform/print/printer.h"
#include "platform/widgets/units.h"
#include "reports/screen_controls.h"
#include "shell/menu.h"
#include "shell/preview/preview.h"
#include "support/child.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

using namespace reports_test;
using reports::ReportScreen;

namespace {

// Drives three report screens, described by a table of expected values, against a small database
// the fixture fills. A typical test opens a screen through the menu's factory, types a period,
// presses a button or key, then checks the message boxes, the preview pages seen, the print count,
// and that the window is gone. SORT5 in CONS_MST is the witness for what was remembered: it starts
// at a known value and is read back after each way out. Box answers have to be queued before the
// action that asks, because the question comes up during that action.
struct Screen {
    // Compared by address in the first test, so the function has to hand back the same object on
    // each call.
    const reports::ReportScreenSpec& (*spec)();
    const char* code;
    const char16_t* caption;
    // When false, openOn leaves the year alone, and the first test expects the screen to have no
    // number box at all.
    bool yearBox;
    const char16_t* previewCaption;  // with the paper the preview window adds
    const char16_t* paper;           // the paper question's parameter
    // The paper is A4 even for the voucher, whose caption and paper question both say A5; the
    // preview test checks the two separately.
    int orientation;                 // of the document, always on A4
    // UTF-8 here, unlike the UTF-16 captions, and searched for within the row rather than matched
    // whole.
    const char* firstRow;            // in page 1's first row
};

// The order matters: tests pick entries by index, 0 for the summary, 1 for the detail list and 2
// for the vouchers.
const Screen kScreens[] = {
    {&exports::journal::summaryListScreen, "KJD0009", u"財務データ表示  【 A4用紙 】", true,
     u"財務ﾃﾞｰﾀ表示【 A4用紙 】", u"Ａ４用紙", print::Portrait, "2024年度 2024/05月財務ﾃﾞｰﾀﾘｽﾄ|"},
    {&exports::journal::detailListScreen, "KJD0008", u"財務データ表示  【 A4用紙 】", true, u"財務ﾃﾞｰﾀﾘｽﾄ【 A4用紙 】",
     u"Ａ４用紙", print::Landscape, "2024年度 2024/05月財務ﾃﾞｰﾀﾘｽﾄ|"},
    {&exports::journal::transferVoucherScreen, "KJD0007", u"財務データ印刷(伝票形式）", false, u"振替伝票【 A5用紙 】",
     u"Ａ５用紙", print::Portrait, "振  替  伝  票"},
};

class JournalListScreens : public masters_test::ScreenTest {
protected:
    // Raised by the print handler set in SetUp. It starts at 0 for each test, but a loop inside
    // one test has to reset it by hand.
    int printed = 0;

    // Puts the shared preview values back to their defaults, replaces printing with a counter and
    // adds the rows the expectations rest on. The base class goes first, and the rows are added to
    // the database in its data folder.
    void SetUp() override
    {
        ScreenTest::SetUp();
        shell::previewValues() = {};
        print::setPrintHandler([this](const print::PageDocument&) {
            ++printed;
            return true;
        });
        // SORT5 holds a four-digit year followed by a full date: "20232023/11/01" is year 2023 and
        // month 2023/11. One project exists, in year 2024, and both cost lines fall on 2024-05-01
        // under different vendors. So 2024 with 2024/05 has data for all three screens, 2024/06
        // has none, and 2030 has no project.
        exec(u"UPDATE CONS_MST SET SORT5 = '20232023/11/01';"
             "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費'), (5, '労務費');"
             "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (12, '山田建材'), (40, '川口設備');"
             "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES (2024001, 2024, '本町ビル', 1);"
             "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax) VALUES"
             " ('2024-05-01', 12, 2024001, 1, '足場', 1000, 80), ('2024-05-01', 40, 2024001, 5, '配管', 2000, 0)"_qs);
    }
    // The handler captures this fixture, so it is taken out before the fixture goes away. The
    // preview is unloaded next, and the deferred deletes are then run by hand so that no window
    // outlives its test.
    void TearDown() override
    {
        print::setPrintHandler({});
        shell::PRN0000::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::previewValues() = {};
        ScreenTest::TearDown();
    }

    void exec(const QString& statements) const { db::Database::Open(data.databasePath()).Execute(statements); }
    QString sort5() const { return query(u"SELECT SORT5 FROM CONS_MST"_qs).value(0).value(0); }

    // The screen as the menu opens it.
    static QPointer<ReportScreen> open(const Screen& s)
    {
        // The cast gives null for a code that yields some other kind of window. EXPECT is used
        // because gtest's ASSERT cannot stand in a function that returns a value.
        QPointer<ReportScreen> w = qobject_cast<ReportScreen*>(shell::createScreen(QString::fromLatin1(s.code)));
        EXPECT_TRUE(w) << s.code;
        if (w)
            EXPECT_TRUE(masters_test::showActive(w));
        return w;
    }
    // Year is ignored for a screen without a year box, which is why the voucher calls pass 0.
    static QPointer<ReportScreen> openOn(const Screen& s, int year, const QString& month)
    {
        QPointer<ReportScreen> w = open(s);
        if (s.yearBox)
            yearBox(w.data())->setValue(year);
        monthBox(w.data())->setText(month);
        return w;
    }
    // Gone as the user sees it: hidden at once, deleted once events run.
    static bool closed(QPointer<ReportScreen>& w)
    {
        // Visibility is read before the events are sent; afterwards a window that had stayed on
        // screen until its deletion could not be told from one hidden at once. The pointer is
        // taken by reference and turns null when the widget is destroyed, so a hidden but living
        // screen still counts as not closed.
        const bool hidden = !w || !w->isVisible();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return hidden && w.isNull();
    }
    // Left in the test's folder, to be looked at.
    static void shoot(QWidget* w, const QString& name)
    {
        w->grab().save(testing_support::testFile(name + QStringLiteral(".png")));
    }
};

TEST_F(JournalListScreens, OpenOnTheRememberedPeriodAndMoveOnWithTheirKeys)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.code);
        // The recorder is shared by all rounds of the loop, so boxes from the previous screen are
        // dropped first.
        boxes.clear();
        EXPECT_TRUE(shell::isScreenRegistered(QString::fromLatin1(s.code)));
        QPointer<ReportScreen> w = open(s);
        ASSERT_TRUE(w);
        EXPECT_EQ(&w->spec(), &s.spec());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf16(s.caption));
        // The window has whole pixels, so the size in twips can't be exact. At 96 dpi a pixel is
        // 15 twips: 5000 becomes 333 pixels, or 4995 twips, well inside the tolerance of 30.
        EXPECT_NEAR(widgets::pixelsToTwips(w->width(), w), 5000, 30);
        EXPECT_NEAR(widgets::pixelsToTwips(w->height(), w), 3870, 30);
        // From the stored "20232023/11/01": the first four characters go to the year box, and the
        // date after them gives 2023/11.
        EXPECT_EQ(monthBox(w.data())->text(), "2023/11");
        EXPECT_EQ(control<widgets::ImFrame3D>(w.data(), "cfrYM")->caption(), "対象年月.");
        auto* month = monthBox(w.data());
        auto* print = button(w.data(), "CmdF7");
        for (const char* name : {"CmdPrev", "CmdF7", "CmdF12"})
            EXPECT_TRUE(button(w.data(), name)->isVisible()) << name;
        shoot(w, QString::fromLatin1(s.code));

        if (s.yearBox) {
            auto* year = yearBox(w.data());
            EXPECT_EQ(year->value(), 2023);
            EXPECT_EQ(QApplication::focusWidget(), year);
            // Up goes round between the two boxes, without a check.
            year->clear();
            masters_test::press(Qt::Key_Up);
            EXPECT_EQ(QApplication::focusWidget(), month);
            masters_test::press(Qt::Key_Up);
            EXPECT_EQ(QApplication::focusWidget(), year);
            EXPECT_TRUE(boxes.empty());
            // Enter in the empty year box: MSG0010 and the cursor stays.
            masters_test::press(Qt::Key_Return);
            EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
            EXPECT_EQ(QApplication::focusWidget(), year);
            // A run stops there too and the screen stays open.
            boxes.clear();
            // The year box is still empty here, so the run meets the same check as Enter did.
            button(w.data(), "CmdPrev")->click();
            EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
            EXPECT_EQ(QApplication::focusWidget(), year);
            EXPECT_TRUE(w->isVisible());
            // With a year filled in, the same check lets the cursor go on to the month.
            year->setValue(2024);
            masters_test::press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), month);
        } else {
            // Without a year box there is nowhere to go back to, so the month box has the cursor
            // from the start.
            EXPECT_EQ(w->findChild<widgets::ImNumber*>(), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), month);
            masters_test::press(Qt::Key_Up);  // kept in the box
            EXPECT_EQ(QApplication::focusWidget(), month);
        }
        boxes.clear();
        // Down is checked where Up is not: an empty month brings the message and holds the cursor.
        month->clear();
        masters_test::press(Qt::Key_Down);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
        EXPECT_EQ(QApplication::focusWidget(), month);
        month->setText(QStringLiteral("2024/05"));
        masters_test::press(Qt::Key_Return);
        // Enter from the month lands on CmdF7, the print button, not on CmdPrev.
        EXPECT_EQ(QApplication::focusWidget(), print);
        // No output or exit was run, so the screen is still open and the test has to delete it
        // before the next round.
        delete w.data();
    }
}

TEST_F(JournalListScreens, APreviewShowsTheDocumentAndClosesTheScreenRememberingNothing)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.code);
        QPointer<ReportScreen> w = openOn(s, 2024, QStringLiteral("2024/05"));
        boxes.clear();
        // -1 is a start value that fails the later checks if the callback is not reached.
        int orientation = -1, paper = -1;
        const auto seen = testing_support::previewing([&] { button(w.data(), "CmdPrev")->click(); }, w,
                                                      [&](shell::PRN0000* prn, size_t) {
                                                          orientation = prn->vsPrinter().docOrientation();
                                                          paper = prn->vsPrinter().docPaperSize();
                                                          // A fixed size before the picture is taken, so the
                                                          // shots of the three screens can be compared.
                                                          prn->resize(1200, 900);
                                                          shoot(prn, QString::fromLatin1(s.code)
                                                                         + QStringLiteral("_preview"));
                                                      });
        // ASSERT, because the lines below index the first preview.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'\n').toStdString();  // no paper question
        EXPECT_EQ(seen[0].caption, QString::fromUtf16(s.previewCaption));
        EXPECT_TRUE(seen[0].printEnabled);
        ASSERT_FALSE(seen[0].pages.empty());
        EXPECT_TRUE(seen[0].pages[0].value(0).contains(QString::fromUtf8(s.firstRow)))
            << seen[0].pages[0].value(0).toStdString();
        EXPECT_EQ(paper, print::PaperA4);
        EXPECT_EQ(orientation, s.orientation);
        EXPECT_TRUE(closed(w));
        // The screen was run on 2024/05, yet the stored period is still the one from SetUp.
        EXPECT_EQ(sort5(), "20232023/11/01");
        EXPECT_EQ(printed, 0);
    }
    // Two vendors, two vouchers, each its own page.
    QPointer<ReportScreen> w = openOn(kScreens[2], 0, QStringLiteral("2024/05"));
    // The two lines share a date and a project but not a vendor, so they give two vouchers: vendor
    // 12 on page 1, vendor 40 on page 2.
    const auto seen = testing_support::previewing([&] { button(w.data(), "CmdPrev")->click(); }, w);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].pages.size(), 2u);
    EXPECT_TRUE(seen[0].pages[0].join(u'\n').contains(u"山田建材"));
    EXPECT_TRUE(seen[0].pages[1].join(u'\n').contains(u"川口設備"));
}

TEST_F(JournalListScreens, PrintAsksForThePaperFirstAndNoClosesTheScreenWithoutPrinting)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.code);
        const QString question = message("MSG0200", QString::fromUtf16(s.paper));
        // No: nothing printed, the screen gone, nothing remembered.
        QPointer<ReportScreen> w = openOn(s, 2024, QStringLiteral("2024/05"));
        boxes.clear();
        boxes.queueAnswer(shell::AnswerNo);
        masters_test::functionKey(7);
        EXPECT_EQ(boxTexts(), QStringList{question});
        EXPECT_EQ(printed, 0);
        EXPECT_TRUE(closed(w));
        EXPECT_EQ(sort5(), "20232023/11/01");
        // The paper code is set even though the answer was No: 3 for the screen that asks for A5,
        // 1 for the two that ask for A4.
        EXPECT_EQ(shell::previewValues().PaperCode, QString::fromUtf16(s.paper) == u"Ａ５用紙" ? 3 : 1);

        // Yes: printed without a preview, and the screen gone again.
        w = openOn(s, 2024, QStringLiteral("2024/05"));
        boxes.clear();
        boxes.queueAnswer(shell::AnswerYes);
        // The button this time, where the No round used the F7 key; both have to ask the same
        // question.
        const auto seen = testing_support::previewing([&] { button(w.data(), "CmdF7")->click(); }, w);
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(boxTexts(), QStringList{question});
        EXPECT_EQ(printed, 1);
        // Back to 0 so that the next screen's No round can again expect nothing printed.
        printed = 0;
        EXPECT_TRUE(closed(w));
        EXPECT_EQ(sort5(), "20232023/11/01");
    }
}

TEST_F(JournalListScreens, NothingToListSaysSoOnceAndClosesTheScreen)
{
    // Period and outcome for each run. The flag tells whether MSG0070 appears; without it the run
    // ends with no box at all, yet the screen must still close. The summary depends on the year
    // having a project: 2030 has none and gets the message, while 2024 has one whose totals for
    // 2024/06 are 0 and stays silent. The other two go by the month's lines.
    const struct {
        const Screen& screen;
        int year;
        const char* month;
        bool msg0070;
    } cases[] = {
        {kScreens[0], 2030, "2024/05", true},   // no project of the year
        {kScreens[0], 2024, "2024/06", false},  // projects, but every total 0: silent
        {kScreens[1], 2024, "2024/06", true},
        {kScreens[1], 2030, "2024/06", true},
        {kScreens[2], 0, "2024/06", true},
        // The last month a box takes is a month like any other.
        {kScreens[0], 2024, "9999/12", false},
        {kScreens[1], 2024, "9999/12", true},
        {kScreens[2], 0, "9999/12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen.code) + " " + std::to_string(c.year) + " " + c.month);
        QPointer<ReportScreen> w = openOn(c.screen, c.year, QString::fromLatin1(c.month));
        boxes.clear();
        const auto seen = testing_support::previewing([&] { button(w.data(), "CmdPrev")->click(); }, w);
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(boxTexts(), c.msg0070 ? QStringList{message("MSG0070")} : QStringList{});
        EXPECT_TRUE(closed(w));
        EXPECT_EQ(sort5(), "20232023/11/01");
    }
    // The year box only names the list: a year without projects still lists the month's lines.
    QPointer<ReportScreen> w = openOn(kScreens[1], 2003, QStringLiteral("2024/05"));
    const auto seen = testing_support::previewing([&] { button(w.data(), "CmdPrev")->click(); }, w);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].pages[0].value(0).startsWith(u"2003年度 2024/05月財務ﾃﾞｰﾀﾘｽﾄ|"));
}

TEST_F(JournalListScreens, AFaultEndsInTheErrorBoxWithTheDocumentDroppedAndTheScreenClosed)
{
    // An account code without a slot, in the master the three read.
    exec(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (100, '雑費')"_qs);
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.code);
        QPointer<ReportScreen> w = openOn(s, 2024, QStringLiteral("2024/05"));
        boxes.clear();
        const auto seen = testing_support::previewing([&] { button(w.data(), "CmdPrev")->click(); }, w);
        EXPECT_TRUE(seen.empty());
        // Exactly one box: a preview asks no paper question, so the error stands alone.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.last().title, "エラー");
        EXPECT_TRUE(boxes.last().text.contains(u"財務科目マスター") && boxes.last().text.contains(u"100"))
            << boxes.last().text.toStdString();
        // After the fault neither a loaded preview nor a busy cursor may be left behind.
        EXPECT_EQ(shell::PRN0000::loaded(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(closed(w));
        EXPECT_EQ(sort5(), "20232023/11/01");
    }
    // Taken out again so that the second half can fail for one reason only, the held database.
    exec(u"DELETE FROM ZAIM_MST WHERE ZAIMCD = 100"_qs);

    // Another computer holds the database: the printout is refused in the box, nothing printed.
    QPointer<ReportScreen> w = openOn(kScreens[1], 2024, QStringLiteral("2024/05"));
    // A separate process takes the database after the screen is open and filled in, so the fault
    // falls on the printout and not on the opening. The test waits for it to report ready before
    // pressing F7.
    testing_support::Child other({u"hold"_qs, data.databasePath(), u"exclusive"_qs});
    ASSERT_TRUE(other.ready());
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    masters_test::functionKey(7);
    // Two boxes: the paper question, answered Yes, then the error.
    ASSERT_EQ(boxes.boxes().size(), 2u) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.last().title, "エラー");
    EXPECT_TRUE(boxes.last().text.startsWith(u"ほかのユーザー")) << boxes.last().text.toStdString();
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(closed(w));
    // Held until after the closing check, so the screen is shown to go away while the database is
    // still taken.
    other.release();
}

TEST_F(JournalListScreens, EndF12AndTheCloseBoxRememberThePeriod)
{
    // Each says whether the window went.
    const struct {
        const char* name;
        std::function<bool(QPointer<ReportScreen>&)> leave;
    } ways[] = {
        {"終了",
         [](QPointer<ReportScreen>& w) {
             button(w.data(), "CmdF12")->click();
             return closed(w);
         }},
        {"F12",
         [](QPointer<ReportScreen>& w) {
             masters_test::functionKey(12);
             return closed(w);
         }},
        {"the close box",
         [](QPointer<ReportScreen>& w) {
             // The window's own reply to the close event is the result here, and the test deletes
             // the widget itself instead of waiting for a deferred delete.
             const bool let = masters_test::closeBox(w);
             delete w.data();
             return let;
         }},
    };
    // Raised before each run, so the six runs store 2031 to 2036. As each expected value is new, a
    // SORT5 left over from the run before can't pass.
    int year = 2030;
    for (const auto& way : ways) {
        for (const Screen& s : {kScreens[0], kScreens[1]}) {
            SCOPED_TRACE(std::string(way.name) + " " + s.code);
            QPointer<ReportScreen> w = openOn(s, ++year, QStringLiteral("2029/03"));
            EXPECT_TRUE(way.leave(w));
            // The month is stored as its first day: the first run gives "20312029/03/01".
            EXPECT_EQ(sort5(), QString::number(year) + "2029/03/01");
        }
    }
    // The vouchers remember the month and keep the year.
    QPointer<ReportScreen> w = openOn(kScreens[2], 0, QStringLiteral("2028/12"));
    masters_test::functionKey(12);
    EXPECT_TRUE(closed(w));
    // The year is still 2036 from the last run above, so the voucher screen leaves
    // "20362028/12/01": its own month behind a year it has no box for.
    EXPECT_EQ(sort5(), QString::number(year) + "2028/12/01");
    // Closed by the program (the main window's exit): nothing is stored.
    w = openOn(kScreens[0], 1999, QStringLiteral("1999/01"));
    // A close() from code is not a spontaneous event, unlike the user's close box. The 1999 period
    // typed in must not reach SORT5, which keeps the voucher's value.
    w->close();
    EXPECT_TRUE(closed(w));
    EXPECT_EQ(sort5(), QString::number(year) + "2028/12/01");
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'\n').toStdString();
}

}  // namespace
