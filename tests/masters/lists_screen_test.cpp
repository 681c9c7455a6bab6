// KJM9999 as a user meets it: opened from the menu, codes typed, previewed
// in the modal preview window or printed after the paper question, closed.
#include "masters/lists/master_list_window.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/page_view.h"
#include "platform/print/printer.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/caption_check.h"
#include "support/fixture.h"
#include "support/main_window.h"
#include "support/menu_open.h"
#include "support/program_data.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using masters::KJM9999;
using shell::PRN0000;

namespace {

// One document as the print handler received it. The handler gets only a reference, so paper,
// orientation and page texts are copied out for the test to read after the call.
struct Printed {
    int paper = 0;
    int orientation = 0;
    std::vector<QStringList> pages;
};

// What previewing() saw while the preview window was up. If no window appeared the defaults stay,
// so check shown before reading the caption or indexing pages.
struct Previewed {
    bool shown = false;
    bool modal = false;
    bool hourglass = false;
    QString caption;
    std::vector<QStringList> pages;
};

class ListWindowTest : public testing_support::MainWindowTest {
protected:
    // Grows by one entry for each document sent to the printer and is not emptied within a test,
    // so a second print is found at printed[1].
    std::vector<Printed> printed;

    void SetUp() override
    {
        // The base set-up comes first, then the recorder takes the printer's place, and only then
        // does the main window open. The handler captures this fixture and appends to printed.
        MainWindowTest::SetUp();
        print::setPrintHandler([this](const print::PageDocument& d) {
            Printed p{d.docPaperSize(), d.docOrientation(), {}};
            for (int i = 0; i < d.PageCount(); ++i)
                p.pages.push_back(d.pageTexts(i));
            printed.push_back(p);
            return true;
        });
        openMain();
    }

    // The list window as the menu item of the list opens it, active.
    KJM9999* openFromMenu(const char* item) { return testing_support::openFromMenu<KJM9999>(*main, item, "KJM9999"); }

    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The key goes to whichever widget holds the focus, as a real keyboard would send it, so a
        // test also depends on where the focus has moved. A failed ASSERT leaves only this helper;
        // the calling test carries on.
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
    }

    // A button's letter with Alt: the button clicks itself a moment later.
    static void mnemonic(QPushButton* button, Qt::Key k)
    {
        // The spy has to be listening before the key is sent, because the click may come during
        // the key press itself. The wait of up to 5 seconds is entered only when no click has been
        // counted yet.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        key(k, Qt::AltModifier);
        EXPECT_TRUE(!clicked.isEmpty() || clicked.wait(5000)) << button->objectName().toStdString();
    }

    // Runs `press`; when the preview window comes up, records it and closes
    // it with F12 as the user would.
    Previewed previewing(const std::function<void()>& press)
    {
        Previewed seen;
        // The preview is modal, so `press` may not return until the window closes. The timer still
        // fires inside the window's own event loop and can look at it from there. It is declared
        // after `seen`, so it is destroyed first and never writes to a dead record.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            PRN0000* prn = PRN0000::loaded();
            // A preview window that is loaded but not yet visible is left for a later tick.
            if (!prn || !prn->isVisible())
                return;
            // Stopped before anything is recorded: another tick while the window is closing would
            // append the same pages a second time.
            watch.stop();
            seen.shown = true;
            seen.modal = prn->isModal();
            // Read while the preview is on screen, so it tells whether the wait cursor was still
            // set when the user got the window.
            seen.hourglass = QApplication::overrideCursor() != nullptr;
            seen.caption = prn->windowTitle();
            for (int i = 0; i < prn->vsPrinter().PageCount(); ++i)
                seen.pages.push_back(prn->vsPrinter().pageTexts(i));
            QTest::keyClick(prn->pageView(), Qt::Key_F12);
        });
        watch.start();
        press();
        settle();
        return seen;
    }
};

TEST_F(ListWindowTest, MenuOpensItWithTheListsCaptionAndPreviewShowsTheRange)
{
    // Both %1 marks take the code, so code 5 becomes the row (5, '工種5'). Twelve rows give the
    // range something to leave out.
    for (int code = 1; code <= 12; ++code)
        exec(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (%1, '工種%1')").arg(code));

    KJM9999* w = openFromMenu("mnuMast_Item_Bu(1)");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "工種ﾏｽﾀ出力 【 A4用紙 】");
    EXPECT_TRUE(w->ImStart->text().isEmpty());
    EXPECT_TRUE(w->ImEnd->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->ImStart);
    for (QPushButton* b : {w->CmdPrev, w->CmdF7, w->CmdF12})
        EXPECT_TRUE(testing_support::captionFits(
            b, 2, testing_support::testFile(QStringLiteral("caption_%1.png").arg(b->objectName()))));
    // At 96 dpi a pixel is 15 twips, so the tolerance of 30 allows for two pixels of rounding.
    EXPECT_NEAR(widgets::pixelsToTwips(w->width(), w), 5000, 30);
    EXPECT_NEAR(widgets::pixelsToTwips(w->height(), w), 4700, 30);

    QTest::keyClicks(w->ImStart, QStringLiteral("5"));
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->ImEnd);

    const Previewed seen = previewing([w] { mnemonic(w->CmdPrev, Qt::Key_V); });
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.caption, "工種ﾏｽﾀﾘｽﾄ【 A4用紙 】");
    ASSERT_EQ(seen.pages.size(), 1u);
    EXPECT_EQ(seen.pages[0].mid(0, 1), QStringList{"工種マスタリスト"});
    // A page's texts run in print order: title, run head, then the four header cells, so the first
    // row starts at index 6. Code 5 is printed with two digits.
    EXPECT_EQ(seen.pages[0].mid(6), (QStringList{"05", "工種5"}));  // only code 5
    // Only the start was typed. The empty end counts as below 5 and becomes the start, which makes
    // the range 5 to 5, and the window writes that end back into its box.
    EXPECT_EQ(w->ImEnd->text(), "5");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(w->isVisible());  // the window stays for the next list
    EXPECT_EQ(PRN0000::loaded(), nullptr);

    // Another list from the menu: the same window, re-captioned, boxes as they were.
    EXPECT_EQ(openFromMenu("mnuMast_Item_Gyos(1)"), w);
    EXPECT_EQ(w->windowTitle(), "業者ﾏｽﾀ出力 【 B4用紙 】");
    EXPECT_EQ(w->ImStart->text(), "5");
    EXPECT_EQ(w->ImEnd->text(), "5");
}

TEST_F(ListWindowTest, PrintAsksForThePaperAndSendsTheListStraightToThePrinter)
{
    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM, GYOSNAME) VALUES"
                        " (1, 'ｱ', '相沢', '相沢建設'), (2, 'ｲ', '伊藤', '伊藤工業')"));
    KJM9999* w = openFromMenu("mnuMast_Item_Gyos(1)");
    ASSERT_NE(w, nullptr);

    // No answer is queued here, and the question box's default answer lets the printing go on.
    key(Qt::Key_F7);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "Ｂ４用紙をセットしてください。印刷してよろしいですか？");
    EXPECT_EQ(boxes.last().buttons(), shell::MsgYesNo);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].paper, print::PaperB4);
    EXPECT_EQ(printed[0].orientation, print::Landscape);
    ASSERT_EQ(printed[0].pages.size(), 1u);
    EXPECT_EQ(printed[0].pages[0].value(0), "業者マスタリスト");
    EXPECT_TRUE(printed[0].pages[0].contains("伊藤工業"));
    EXPECT_EQ(shell::previewValues().PaperCode, 2);
    // Nothing was shown, and the hourglass is gone again.
    EXPECT_TRUE(PRN0000::loaded() == nullptr || !PRN0000::loaded()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // No to the paper: nothing happens.
    boxes.clear();
    // Queued before the key press, because the box is asked and answered while the key is being
    // handled.
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F7);
    EXPECT_EQ(boxes.boxes().size(), 1);
    // The count still includes the document printed above; a second one would make it 2.
    EXPECT_EQ(printed.size(), 1u);

    // The button's letter prints too, with a range.
    boxes.clear();
    w->ImStart->setFocus();
    // With only the start typed, the end becomes 2 as well, so the range 2 to 2 leaves out vendor
    // 1, 相沢建設.
    QTest::keyClicks(w->ImStart, QStringLiteral("2"));
    mnemonic(w->CmdF7, Qt::Key_P);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_FALSE(printed[1].pages[0].contains("相沢建設"));
    EXPECT_TRUE(printed[1].pages[0].contains("伊藤工業"));
}

TEST_F(ListWindowTest, NoRecordsSaysSoAndShowsNoPreview)
{
    KJM9999* w = openFromMenu("mnuMast_Item_Dzaim(1)");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "財務大科目ﾏｽﾀ出力 【 A4用紙 】");

    // Printing asks the paper question first, then finds nothing.
    key(Qt::Key_F7);
    // Two boxes in this order show that the paper question is put before the rows are read. The
    // table is empty because this test inserts nothing.
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, "Ａ４用紙をセットしてください。印刷してよろしいですか？");
    EXPECT_EQ(boxes.boxes()[1].text, "該当するデータがありません。");
    EXPECT_TRUE(printed.empty());

    // Previewing only says there is nothing.
    boxes.clear();
    const Previewed seen = previewing([w] { QTest::mouseClick(w->CmdPrev, Qt::LeftButton); });
    EXPECT_FALSE(seen.shown);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "該当するデータがありません。");
    EXPECT_EQ(PRN0000::loaded(), nullptr);
    EXPECT_TRUE(w->isVisible());

    // A database that cannot be read says why; the window goes on.
    boxes.clear();
    // The table goes while the window is already open, so the failure comes from reading the list
    // and not from opening the screen.
    exec(QStringLiteral("DROP TABLE ZDAI_MST"));
    const Previewed failed = previewing([w] { QTest::mouseClick(w->CmdPrev, Qt::LeftButton); });
    EXPECT_FALSE(failed.shown);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "エラー");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ListWindowTest, EmployeeCodesSwapIntoTheEndBoxAndCustomersShowTheHourglassOnlyWhileReading)
{
    // Employee codes are text with leading zeros. The customer's TANTOCD points at employee 0010,
    // whose name 十 is looked for on the customer list below.
    exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0002', '二'), ('0010', '十'), ('0020', '二十');"
                        "INSERT INTO KKYA_MST (KKYACD, KKYANM, TANTOCD) VALUES ('C1', '甲商事', '0010')"));
    KJM9999* w = openFromMenu("mnuMast_Item_Syai(1)");
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(w->ImStart, QStringLiteral("0010"));
    key(Qt::Key_Return);
    // As text 0002 sorts before 0010, so the end is replaced by the start and only employee 0010
    // is printed.
    QTest::keyClicks(w->ImEnd, QStringLiteral("0002"));
    Previewed seen = previewing([w] { QTest::mouseClick(w->CmdPrev, Qt::LeftButton); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "社員ﾏｽﾀﾘｽﾄ【 A4用紙 】");
    EXPECT_EQ(w->ImEnd->text(), "0010");
    EXPECT_TRUE(seen.pages[0].contains("十"));
    // QStringList::contains compares whole texts, so this looks for the cell 二 and would not be
    // met by 二十.
    EXPECT_FALSE(seen.pages[0].contains("二"));

    ASSERT_EQ(openFromMenu("mnuMast_Item_Kkya(1)"), w);
    // The end box still holds 0010 from the employee list. With the start empty the end is
    // ignored, otherwise customer C1, which sorts after 0010, would be left out.
    w->ImStart->clear();
    seen = previewing([w] { QTest::mouseClick(w->CmdPrev, Qt::LeftButton); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "顧客ﾏｽﾀﾘｽﾄ【 B4用紙 】");
    EXPECT_FALSE(seen.hourglass);
    EXPECT_TRUE(seen.pages[0].contains("十"));  // the person in charge by name
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ListWindowTest, F12AndTheCloseLetterCloseTheWindow)
{
    KJM9999* w = openFromMenu("mnuMast_Item_Basyo(1)");
    ASSERT_NE(w, nullptr);
    // Closing may delete the window, so the raw pointer must not be used after F12. The QPointer
    // turns null on deletion, and the check below accepts either a deleted or a hidden window.
    QPointer<KJM9999> alive(w);
    key(Qt::Key_F12);
    settle();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    // The main window has to forget the closed screen, so that the next menu item loads a new one.
    EXPECT_EQ(main->openedScreen(QStringLiteral("KJM9999")), nullptr);

    w = openFromMenu("mnuMast_Item_Sikaku(1)");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "技術資格ﾏｽﾀ出力 【 A4用紙 】");
    EXPECT_TRUE(w->ImStart->text().isEmpty());  // a new load empties the boxes
    alive = w;
    mnemonic(w->CmdF12, Qt::Key_E);
    settle();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_F(ListWindowTest, AWindowWithoutAListPrintsNothing)
{
    // A row is stored so that an empty table cannot be the reason why nothing is printed.
    exec(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '工種')"));
    KJM9999 w;
    // No master list has code 7, so the window gets no caption and its buttons have nothing to
    // run.
    w.setListCode(7);
    EXPECT_TRUE(w.windowTitle().isEmpty());
    w.show();
    const Previewed seen = previewing([&w] { QTest::mouseClick(w.CmdPrev, Qt::LeftButton); });
    EXPECT_FALSE(seen.shown);
    QTest::mouseClick(w.CmdF7, Qt::LeftButton);
    // Neither the paper question nor the message about missing data may appear.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(printed.empty());
}

}  // namespace
