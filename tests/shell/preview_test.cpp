// The preview window as a report and its user meet it.
#include "shell/preview/preview.h"

#include "platform/print/page_view.h"
#include "platform/print/printer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using shell::PRN0000;

// Drives the preview window with real key and mouse events and checks its caption, paging, zoom,
// printing, closing and layout. The fixture swaps the print handler for one that counts pages, so
// nothing reaches a printer. A test first builds a document with draw(), then passes showing() a
// callback that acts while the window is modal; results are copied into locals and checked after
// it closes. The loaded window, the preview values and the print handler are shared by the whole
// process, so TearDown puts all three back.
class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::previewValues() = {};
        print::setPrintHandler([this](const print::PageDocument& d) {
            printedPages += d.PageCount();
            return true;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it has to go before the fixture is destroyed.
        print::setPrintHandler({});
        PRN0000::Unload();
        // No event loop runs between tests, so deferred deletions are carried out here rather than
        // left for a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::previewValues() = {};
    }

    // A report of `pages` pages, previewed: loads the window and draws.
    PRN0000* draw(int pages, const QString& caption = QStringLiteral("工種ﾏｽﾀﾘｽﾄ"))
    {
        PRN0000* prn = PRN0000::Load();
        prn->setWindowTitle(caption);
        print::PageDocument& vp = prn->vsPrinter();
        // Load() returns a window that is already loaded, with whatever settings it had, hence the
        // reset. It also turns preview off, so setPreview(true) must follow it; otherwise EndDoc()
        // would print at once.
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        vp.setPaperSize(9);
        vp.StartDoc();
        for (int p = 1; p <= pages; ++p) {
            // StartDoc() already provides page 1: three pages need only two NewPage() calls.
            if (p > 1)
                vp.NewPage();
            vp.Text(QStringLiteral("頁%1\r").arg(p));
        }
        vp.EndDoc();
        return prn;
    }

    // Shows the window modally and runs `whileShown` inside it; the window
    // is closed afterwards if it is still open.
    void showing(PRN0000* prn, const std::function<void(PRN0000*)>& whileShown)
    {
        bool ran = false;
        // Queued before ShowModal() blocks, so it fires inside the modal loop. Capturing locals by
        // reference works because this frame stays alive until ShowModal() returns.
        QTimer::singleShot(0, prn, [&, prn] {
            whileShown(prn);
            ran = true;
            // The callback may have closed the window itself, as F7 does after printing, and then
            // there is nothing left to reject.
            if (PRN0000::loaded() == prn && prn->isVisible())
                prn->reject();
        });
        prn->ShowModal();
        EXPECT_TRUE(ran);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void key(PRN0000* prn, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(prn->pageView(), k, m);
    }

    int printedPages = 0;
};

TEST(ResetPrinter, PutsTheProgramDefaultsBack)
{
    print::PageDocument vp;
    vp.setFontName("Arial");
    vp.setFontSize(20);
    vp.setMarginTop(0);
    vp.setTableBorder(7);
    vp.setTableSep("\t\n");
    vp.setZoom(150);
    vp.setPreview(true);
    vp.setOrientation(1);
    vp.setSpaceBefore(120);
    vp.setIndentLeft(2000);
    shell::ResetPrinter(vp);
    EXPECT_EQ(vp.FontName(), "ＭＳ ゴシック");
    EXPECT_EQ(vp.FontSize(), 10);
    EXPECT_EQ(vp.MarginTop(), 1008);
    EXPECT_EQ(vp.MarginLeft(), 0);
    EXPECT_EQ(vp.TableBorder(), 0);
    EXPECT_EQ(vp.TableSep(), "|;");
    EXPECT_EQ(vp.Zoom(), 100);
    EXPECT_FALSE(vp.Preview());
    EXPECT_EQ(vp.Orientation(), 0);
    EXPECT_EQ(vp.SpaceBefore(), 20);
    EXPECT_EQ(vp.SpaceAfter(), 20);
    EXPECT_EQ(vp.IndentLeft(), 0);
    EXPECT_EQ(vp.PenWidth(), 10);
    // 2147483660 is above the largest signed 32-bit value, 2147483647, so it is compared as a
    // 64-bit number.
    EXPECT_EQ(vp.byName("EmptyColor").toLongLong(), 2147483660LL);
    EXPECT_EQ(vp.byName("HdrFontName").toString(), "ＭＳ 明朝");
    EXPECT_FALSE(vp.isDocOpen());  // setting CurrentX/Y starts nothing
}

TEST(PaperLabel, OnlyTheThreePaperCodesCarryOne)
{
    EXPECT_EQ(shell::paperLabel(1), "【 A4用紙 】");
    EXPECT_EQ(shell::paperLabel(2), "【 B4用紙 】");
    EXPECT_EQ(shell::paperLabel(3), "【 A5用紙 】");
    EXPECT_EQ(shell::paperLabel(9), "");
    EXPECT_EQ(shell::paperLabel(13), "");
    EXPECT_EQ(shell::paperLabel(0), "");
}

TEST_F(PreviewWindow, CaptionCarriesThePaperWhileShown)
{
    // The label follows PaperCode, not the paper size 9 that draw() sets on the document.
    shell::previewValues().PaperCode = 1;
    PRN0000* prn = draw(1);
    EXPECT_EQ(PRN0000::Load(), prn);  // loaded once
    QString shown;
    showing(prn, [&](PRN0000* w) { shown = w->windowTitle(); });
    EXPECT_EQ(shown, "工種ﾏｽﾀﾘｽﾄ【 A4用紙 】");
    EXPECT_EQ(PRN0000::loaded(), nullptr);  // closing unloads

    shell::previewValues().PaperCode = 13;
    prn = draw(1, "工事経歴書");
    showing(prn, [&](PRN0000* w) { shown = w->windowTitle(); });
    EXPECT_EQ(shown, "工事経歴書");
}

TEST_F(PreviewWindow, PagingKeysStayInsideTheDocument)
{
    PRN0000* prn = draw(3);
    std::vector<int> seen;
    showing(prn, [&](PRN0000* w) {
        print::PageDocument& vp = w->vsPrinter();
        seen.push_back(vp.PreviewPage());
        key(w, Qt::Key_F2);
        seen.push_back(vp.PreviewPage());
        key(w, Qt::Key_F3);
        key(w, Qt::Key_F3, Qt::ShiftModifier);  // Shift is not looked at
        seen.push_back(vp.PreviewPage());
        key(w, Qt::Key_F3);
        seen.push_back(vp.PreviewPage());
        key(w, Qt::Key_F1);
        seen.push_back(vp.PreviewPage());
        key(w, Qt::Key_F4);
        seen.push_back(vp.PreviewPage());
        QTest::mouseClick(w->CmdPrevPage, Qt::LeftButton);
        seen.push_back(vp.PreviewPage());
        QTest::mouseClick(w->CmdTopPage, Qt::LeftButton);
        seen.push_back(vp.PreviewPage());
    });
    // In order: start on 1, F2 stays on 1, two F3 reach 3, another F3 stays on 3, F1 goes to 1, F4
    // to 3, the previous button to 2 and the top button to 1.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 3, 3, 1, 3, 2, 1}));
}

TEST_F(PreviewWindow, ZoomStepsByTenBetweenFiftyAndTwoHundred)
{
    PRN0000* prn = draw(1);
    int low = 0, high = 0, afterMouse = 0;
    showing(prn, [&](PRN0000* w) {
        print::PageDocument& vp = w->vsPrinter();
        // From 100, five steps reach 50 and the other three must change nothing; unchecked they
        // would end at 20. Of the twenty steps up, fifteen reach 200 and five must do nothing.
        for (int i = 0; i < 8; ++i)
            key(w, Qt::Key_F5);
        low = vp.Zoom();
        for (int i = 0; i < 20; ++i)
            key(w, Qt::Key_F6);
        high = vp.Zoom();
        vp.setZoom(55);  // as the mouse may leave it
        // 55 goes to 45, not 50: a full step is taken from any value still above the limit, and
        // the result is not clamped.
        QTest::mouseClick(w->CmdSmall, Qt::LeftButton);
        afterMouse = vp.Zoom();
    });
    EXPECT_EQ(low, 50);
    EXPECT_EQ(high, 200);
    EXPECT_EQ(afterMouse, 45);
}

TEST_F(PreviewWindow, PrintingSendsTheWholeDocumentAndCloses)
{
    PRN0000* prn = draw(2);
    bool closed = false;
    showing(prn, [&](PRN0000* w) {
        EXPECT_TRUE(w->CmdPrint->isEnabled());
        key(w, Qt::Key_F7);
        // Read inside the callback, before showing() could close the window, so it proves that F7
        // did.
        closed = !w->isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(printedPages, 2);
}

TEST_F(PreviewWindow, ViewOnlyReportOffersNoPrinting)
{
    // A direct print leaves the window loaded with printing offered ...
    PRN0000* prn = PRN0000::Load();
    // The reset leaves preview off, so EndDoc() below prints the single page directly and the
    // count becomes 1.
    shell::ResetPrinter(prn->vsPrinter());
    prn->vsPrinter().StartDoc();
    prn->vsPrinter().Text("direct\r");
    prn->vsPrinter().EndDoc();
    EXPECT_EQ(printedPages, 1);
    EXPECT_TRUE(prn->CmdPrint->isEnabled());

    // ... and a view-only report that finds it loaded still gets none.
    shell::previewValues().PreviewPrintEnabled = false;
    // draw() gets the same window back, its print button still enabled, so the flag has to take
    // effect on a window loaded earlier.
    prn = draw(2, "工事証明願い");
    bool enabled = true, stillOpen = false;
    int page = 0;
    showing(prn, [&](PRN0000* w) {
        enabled = w->CmdPrint->isEnabled();
        key(w, Qt::Key_F7);
        stillOpen = w->isVisible();
        key(w, Qt::Key_Escape);
        // Combined with the earlier result, so the window must have survived both F7 and Escape.
        stillOpen = stillOpen && w->isVisible();
        key(w, Qt::Key_F3);
        page = w->vsPrinter().PreviewPage();
        key(w, Qt::Key_F12);
    });
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(page, 2);
    // Still the one page of the direct print: F7 added nothing.
    EXPECT_EQ(printedPages, 1);
}

TEST_F(PreviewWindow, PageControlFillsTheWindowAndNeverGoesNegative)
{
    PRN0000* prn = draw(1);
    prn->resize(800, 600);
    // Qt holds back the resize event of a hidden widget until it is shown, so the test sends it
    // itself.
    QResizeEvent big(QSize(800, 600), QSize());
    QApplication::sendEvent(prn, &big);
    const QRect g = prn->pageView()->geometry();
    // For 800 by 600 the control lies near 6.7, 46.7 and measures about 766.7 by 546.7; the
    // tolerance of 1 absorbs rounding to whole pixels.
    EXPECT_NEAR(g.left(), 100 / 15.0, 1);
    EXPECT_NEAR(g.top(), 700 / 15.0, 1);
    EXPECT_NEAR(g.width(), 800 - 500 / 15.0, 1);
    EXPECT_NEAR(g.height(), 600 - 800 / 15.0, 1);
    // Here the same sums give about -3.3 wide and -13.3 high, which must become 0.
    prn->resize(30, 40);
    QResizeEvent small(QSize(30, 40), QSize());
    QApplication::sendEvent(prn, &small);
    EXPECT_EQ(prn->pageView()->height(), 0);
    EXPECT_EQ(prn->pageView()->width(), 0);
}

}  // namespace
