// The project list printer KJM0011 as the office meets it: the conditions
// typed, the preview shown, the paper question before a print, no data.
#include "projects/project_list_printer.h"

#include "platform/print/page_document.h"
#include "platform/print/page_view.h"
#include "platform/print/printer.h"
#include "platform/widgets/inputbox.h"
#include "projects_fixture.h"
#include "shell/menu.h"
#include "shell/preview/preview.h"
#include "shell/textprompt.h"
#include "support/preview_shown.h"

#include <QPushButton>

#include <utility>

using namespace projects;

namespace {

// A print from the screen ends in the handler set here, which keeps its pages, paper and
// orientation in the members below; a preview is read by previewing() instead. The test can so
// tell what was shown from what was printed.
class ProjectListPrinterTest : public projects_test::ProjectScreenTest {
protected:
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        print::setPrintHandler([this](const print::PageDocument& d) {
            printedPaper = d.docPaperSize();
            printedOrientation = d.docOrientation();
            // One entry per page, added to those of earlier prints: nothing empties the list
            // between two prints of a test.
            for (int i = 0; i < d.PageCount(); ++i)
                printed << d.pageTexts(i);
            return true;
        });
        // The conditions pick different pairs: the text ビル finds 120 and 1234567.5, the year 2005
        // finds 130 and 1234567.5.
        addProject(120, 2004, u"駅前ビル"_qs);
        addProject(130, 2005, u"学校"_qs);
        addProject(1234567.5, 2005, u"大きな番号のビル"_qs);
    }
    void TearDown() override
    {
        // The handler holds this fixture's pointer, so it has to go before the fixture does.
        print::setPrintHandler({});
        shell::setTextPromptPresenter({});
        shell::PRN0000::Unload();
        ProjectScreenTest::TearDown();
    }
    // Runs `press` and reads the preview's pages when it comes up, then closes it.
    QList<QStringList> previewing(const std::function<void()>& press)
    {
        QList<QStringList> pages;
        bool read = false;
        testing_support::whilePreviewsShow(press, [&](shell::PRN0000& prn) {
            // exchange gives back the old value: false on the first call, which reads the pages,
            // true on a later one, which returns before they are added twice.
            if (std::exchange(read, true))
                return;
            caption = prn.windowTitle();
            for (int i = 0; i < prn.vsPrinter().PageCount(); ++i)
                pages << prn.vsPrinter().pageTexts(i);
            // Sent last, since the key closes the preview whose pages are read above.
            QTest::keyClick(prn.pageView(), Qt::Key_F12);
        });
        settle();
        // The offscreen platform gives no window the activation back.
        if (QWidget* w = QApplication::topLevelAt(0, 0); !QApplication::activeWindow() && w)
            w->activateWindow();
        return pages;
    }
    // The focus checks and key presses that follow a preview need the screen's window active
    // again, so this waits until it is.
    static void reactivate(QWidget* w)
    {
        QApplication::setActiveWindow(w);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        settle();
    }
    QList<QStringList> printed;
    int printedPaper = 0, printedOrientation = -1;
    QString caption;
};

TEST_F(ProjectListPrinterTest, PreviewAndPrintOfTheTypedConditions)
{
    EXPECT_TRUE(shell::isScreenRegistered(QStringLiteral("KJM0011")));
    shell::setTextPromptPresenter([](const QString&, const QString& title, const QString&) {
        EXPECT_EQ(title, u"工事名検索"_qs);
        return std::optional<QString>(u"ビル"_qs);
    });
    auto s = open<KJM0011>();
    EXPECT_EQ(s->windowTitle(), u"工事名出力  【 B4用紙 】"_qs);
    EXPECT_EQ(focus(), s->cnbYear);
    enter();  // year 0: the name text is asked for
    EXPECT_EQ(s->nameSearchText(), u"ビル"_qs);
    EXPECT_EQ(focus(), s->cnbYear);

    // With year 0 only the name text narrows the list: 130 is 学校 and stays out, whatever its year.
    QList<QStringList> pages = previewing([&] { s->CmdPrev->click(); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(caption, u"工事ﾏｽﾀﾘｽﾄ【 B4用紙 】"_qs);
    EXPECT_EQ(pages[0].first(), u"工事マスタリスト(全件)"_qs);
    EXPECT_TRUE(pages[0].contains(u"120.00"_qs));
    EXPECT_TRUE(pages[0].contains(u"1234567.50"_qs));
    EXPECT_FALSE(pages[0].contains(u"130.00"_qs));
    // The preview alone must not reach the print handler.
    EXPECT_TRUE(printed.isEmpty());
    reactivate(s.get());
    EXPECT_EQ(focus(), s->cnbYear);

    // A code range beyond 99999.99, its end below the start: that one code.
    QTest::mouseClick(s->cnbStart, Qt::LeftButton);
    retype(u"1234567.5"_qs);
    QTest::mouseClick(s->cnbEnd, Qt::LeftButton);
    retype(u"5"_qs);
    QTest::mouseClick(s->cnbYear, Qt::LeftButton);
    retype(u"2005"_qs);
    key(Qt::Key_Tab);
    // A year other than 0 leaves no name text, so the ビル asked for earlier does not narrow the
    // print below.
    EXPECT_TRUE(s->nameSearchText().isEmpty());
    // The answer serves the first F1 only. No leaves nothing printed and the focus on the year;
    // the second F1 has no answer queued and goes on to print.
    boxes.queueAnswer(shell::AnswerNo);
    key(Qt::Key_F1);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0200"), QStringLiteral("Ｂ４用紙"))});
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(focus(), s->cnbYear);
    key(Qt::Key_F1);
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0200"), QStringLiteral("Ｂ４用紙"))});
    // The end typed as 5 lies below the start and now reads as the start.
    EXPECT_DOUBLE_EQ(s->cnbEnd->value(), 1234567.5);
    // Stops the test on any other count, as the checks below read printed[0].
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printedPaper, print::PaperB4);
    EXPECT_EQ(printedOrientation, print::Landscape);
    EXPECT_EQ(printed[0].first(), u"2005年度 工事マスタリスト"_qs);
    EXPECT_TRUE(printed[0].contains(u"1234567.50"_qs));
    // 130 is of 2005 too, so it is the code range that keeps it out.
    EXPECT_FALSE(printed[0].contains(u"130.00"_qs));

    // Nothing selected: MSG0070 and no preview.
    QTest::mouseClick(s->cnbYear, Qt::LeftButton);
    // No project is of 2030, so no preview comes up and previewing() returns its list empty.
    retype(u"2030"_qs);
    key(Qt::Key_Tab);
    EXPECT_TRUE(previewing([&] { s->CmdPrev->click(); }).isEmpty());
    EXPECT_EQ(shown(), QStringList{message(QStringLiteral("MSG0070"))});
    reactivate(s.get());
    key(Qt::Key_Escape);
    EXPECT_FALSE(s->isVisible());
}

}  // namespace
