// The project report screen as a user meets it: codes typed into the ten
// rows, the checks on Enter and before output, the paper question, no
// data, and the selection emptied after every output.
#include "masters/gridmaster_test_support.h"

#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "platform/widgets/grid.h"
#include "reports/projects/project_report_screens.h"
#include "reports/screen_controls.h"
#include "shell/mainwindow.h"
#include "shell/preview/preview.h"
#include "support/menu_open.h"
#include "support/test_folder.h"

#include <QAction>
#include <QPushButton>

using namespace masters_test;
using namespace reports::projects;
using namespace reports_test;

namespace {

// Types project codes into the deposit screen's grid and checks what Enter and F7 make of them.
// SetUp stores projects 101 and 102 but a deposit for 101 alone, so 102 is a valid code with
// nothing to print. The print handler stands in for the printer and stores the texts of each
// document in printed, while message boxes are read through boxes. The tests on the grid call
// open() first, since enter() and grid() need the screen shown with the cursor in its first cell.
class ProjectReportScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The lambda holds this, so TearDown has to clear it before the fixture goes. The pages of
        // a document are flattened into one list, which makes printed.size() a count of documents.
        print::setPrintHandler([this](const print::PageDocument& d) {
            QStringList texts;
            for (int i = 0; i < d.PageCount(); ++i)
                texts << d.pageTexts(i);
            printed << texts;
            return true;
        });
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME) VALUES (101, 2024, '本町', '本町ビル新築工事'),"
            " (102, 2024, '駅前', '駅前店舗改装')"_qs);
        sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
            " ('2004-05-01', 1, 101, 2, 200000, 10000, '2004-05-20')"_qs);
    }
    void TearDown() override
    {
        // The screen goes first, while the handler and the database it was opened with are still
        // in place.
        screen.reset();
        print::setPrintHandler({});
        shell::PRN0000::Unload();
        ScreenTest::TearDown();
    }
    void open()
    {
        screen = std::make_unique<reports::ReportScreen>(depositScreen());
        ASSERT_TRUE(showActive(screen.get()));
        control<widgets::Grid>(screen, "pfgKoji")->setFocus();
        control<widgets::Grid>(screen, "pfgKoji")->selectCell(0, 0);
    }
    widgets::Grid* grid() const { return control<widgets::Grid>(screen, "pfgKoji"); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    // Reads column 0 of every row, blanks included, so that a fully emptied grid equals ten empty
    // strings.
    QStringList codes() const
    {
        QStringList out;
        for (int r = 0; r < grid()->items(); ++r)
            out << grid()->cellText(r, 0);
        return out;
    }

    std::unique_ptr<reports::ReportScreen> screen;
    QList<QStringList> printed;
};

TEST_F(ProjectReportScreenTest, CodesAreLookedUpAndHeldOnceEach)
{
    open();
    EXPECT_EQ(grid()->items(), 10);
    EXPECT_EQ(grid()->cellText(9, widgets::Grid::RowHeaderCol), u"10"_qs);
    enter(u"101"_qs);
    EXPECT_EQ(grid()->cellText(0, 1), u"本町"_qs);
    EXPECT_EQ(at(), u"1,0"_qs);
    // 999 is not in KOJI_MST: the message names the column and the cursor stays on the row.
    enter(u"999"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"工事№"_qs)});
    EXPECT_EQ(at(), u"1,0"_qs);
    boxes.clear();
    // Row 0 already holds 101. The text 101.00 differs from it but is the same number, and is
    // refused as a duplicate.
    grid()->setText(u"101.00"_qs);
    enter();
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0130", u"工事№"_qs)});
    EXPECT_EQ(at(), u"1,0"_qs);
    // 0 or a text without a number empties the row.
    boxes.clear();
    grid()->setText(u"abc"_qs);
    enter();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(grid()->cellText(1, 0), QString());
    EXPECT_EQ(at(), u"2,0"_qs);
    screen->grab().save(testing_support::testFile(u"h24_KJP0240.png"_qs));

    // At output: a pair of one code refuses it, once for each row of the pair.
    grid()->setCellText(4, 0, u"101"_qs);
    boxes.clear();
    functionKey(7);
    EXPECT_EQ(boxTexts(), (QStringList{message("MSG0130", u"工事№"_qs), message("MSG0130", u"工事№"_qs)}));
    // The cursor is left on row 4, the later row of the pair.
    EXPECT_EQ(at(), u"4,0"_qs);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(grid()->cellText(0, 0), u"101"_qs);  // the selection kept
}

TEST_F(ProjectReportScreenTest, PrintingAsksThePaperFirstAndEmptiesTheSelectionAfterwards)
{
    open();
    enter(u"102"_qs);
    enter(u"101"_qs);
    // No to the paper question ends the output before anything is drawn, and the two codes stay
    // for another try.
    boxes.queueAnswer(shell::AnswerNo);
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0200", u"Ａ４用紙"_qs)});
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(codes().mid(0, 2), (QStringList{u"102"_qs, u"101"_qs}));

    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    functionKey(7);
    ASSERT_EQ(printed.size(), 1);  // 102 has no deposits: one page, 101's
    EXPECT_TRUE(printed[0].contains(u"入金明細表"_qs));
    EXPECT_TRUE(printed[0].contains(u"2004/05/20"_qs));
    EXPECT_EQ(codes(), QStringList(10, QString()));

    // Nothing to print: the paper question, then MSG0070; the grid reset too.
    boxes.clear();
    enter(u"102"_qs);
    // Two boxes come up in this run, so the answer is set as the default and not queued for one
    // box.
    boxes.setDefaultAnswer(shell::AnswerYes);
    functionKey(7);
    EXPECT_EQ(boxTexts(), (QStringList{message("MSG0200", u"Ａ４用紙"_qs), message("MSG0070")}));
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(codes(), QStringList(10, QString()));
}

TEST_F(ProjectReportScreenTest, TheMenuOpensTheProjectReportScreens)
{
    ASSERT_EQ(estimateBudgetList().code, std::string_view("KJP0100"));
    shell::Koji_Main main;
    for (const char* item : {"mnuDInput_Item_Nyukin(2)", "mnuMInput_Item_Mitu(1)", "mnuMInput_Item_Cyumon(1)"}) {
        QAction* action = main.menuAction(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isEnabled()) << item;
    }
    // The three items are checked for being enabled; this one is also opened, and its screen
    // compared by code and title.
    EXPECT_TRUE(testing_support::opensScreen(main, "mnuMInput_Item_Cyumon(1)", "KJP0110",
                                             "工事注文見積明細   【 B4用紙 】"));
}

}  // namespace
