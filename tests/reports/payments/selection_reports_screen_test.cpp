// 安全会費領収書 and 注文額実行明細 on their selection screens as a user meets
// them: the menu items, a batch print of the month, and an individual run of
// codes typed into the grid.
#include "reports/payments/orders_execution_screen.h"

#include "reports/payments/safety_receipts_screen.h"
#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "platform/print/printer.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "support/page_rows.h"
#include "support/test_folder.h"

#include <QPushButton>
#include <QRadioButton>

using namespace reports::payments;
using namespace reports_test;

namespace {

// Runs the registered screens through their real controls and reads the result back as rows of
// text. SetUp puts two vendors and two projects on file, so that a batch run prints both and an
// individual run can be told apart by what is absent.
class SelectionReportsScreenTest : public masters_test::ScreenTest {
protected:
    shell::MessageRecorder boxes;
    // One entry per print, its pages joined into a single list: printed[0] is a test's first run
    // and printed[1] its second, so the size is asserted before indexing.
    std::vector<QStringList> printed;  // every page's rows of each print

    void SetUp() override
    {
        ScreenTest::SetUp();
        // The handler takes the finished document in place of a printer. It captures this, so
        // TearDown has to take it out before the fixture goes.
        print::setPrintHandler([this](const print::PageDocument& d) {
            QStringList all;
            for (int p = 0; p < d.PageCount(); ++p)
                all << testing_support::pageRows(d, p);
            printed.push_back(all);
            return true;
        });
        // The screens open on year 2024 and month 2024/05 from this value, which is why the tests
        // type neither.
        sql(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20242024/05/01', KAISYANM = '匠建設株式会社'"));
        sql(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM) VALUES (12, '相沢建設', '相沢'), (30, "
                           "'井上工業', '井上')"));
        sql(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, ANZEN) VALUES ('2024-05-01', 12, 10, 1500), "
                           "('2024-05-01', 30, 99, 2000)"));
        sql(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME) VALUES (2024001, 2024, '駅前', "
                           "'駅前ビル新築工事'), (2024002, 2024, '会館', '市民会館改修')"));
        // The orders are dated April and the SEIK_HYO rows below May, the month being run.
        sql(QStringLiteral(
            "INSERT INTO CYUM_HYO (KOJICD, CYUMNO, YMD, GYOSCD, MITUCD, KINGAKU, Tax) VALUES (2024001, 'A-001', "
            "'2024-04-01', 12, 1, 1000, 100), (2024002, 'B-001', '2024-04-01', 30, 1, 2000, 200)"));
        sql(QStringLiteral("INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, MITUCD, KINGAKU, Tax, YOSANCD) VALUES (2024001, "
                           "'2024-05-01', 12, 1, 600, 60, 1), (2024002, '2024-05-01', 30, 1, 700, 70, 1)"));
    }
    void TearDown() override
    {
        print::setPrintHandler({});
        shell::PRN0000::Unload();
        ScreenTest::TearDown();
    }
    void printWithYes(QWidget* w)
    {
        // The answer has to be queued before the key, because the paper question comes up while F7
        // is being handled.
        boxes.queueAnswer(shell::AnswerYes);
        masters_test::showActive(w);
        masters_test::functionKey(7);
    }
};

TEST_F(SelectionReportsScreenTest, TheMenuOpensBoth)
{
    for (const char* code : {"KJP0045", "KJP0070"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(shell::isScreenRegistered(QString::fromLatin1(code)));
        std::unique_ptr<QWidget> w(shell::createScreen(QString::fromLatin1(code)));
        ASSERT_TRUE(w);
        w->show();
        w->grab().save(testing_support::testFile(QStringLiteral("takucho_%1.png").arg(QString::fromLatin1(code))));
    }
}

TEST_F(SelectionReportsScreenTest, ReceiptsOfTheMonthAndOfTwoTypedVendors)
{
    reports::ReportScreen w(safetyReceiptsScreen());
    ASSERT_TRUE(masters_test::showActive(&w));
    printWithYes(&w);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].contains("(0012)|相沢建設|殿"));
    EXPECT_TRUE(printed[0].contains("(0030)|井上工業|殿"));

    // Individual mode comes first: the code grid is disabled in batch mode and could not take the
    // focus or the typed code.
    optSelect(&w, 1)->click();
    codeGrid(&w)->setFocus();
    codeGrid(&w)->selectCell(0, 0);
    masters_test::enter(QStringLiteral("30"));
    printWithYes(&w);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(printed[1].contains("(0030)|井上工業|殿")) << printed[1].join('\n').toStdString();
    // Vendor 12 still has a fee in this month, so its absence shows that the typed code limited
    // the run.
    EXPECT_FALSE(printed[1].contains("(0012)|相沢建設|殿"));
}

TEST_F(SelectionReportsScreenTest, OrdersOfTheYearAndOfATypedProject)
{
    reports::ReportScreen w(ordersExecutionScreen());
    ASSERT_TRUE(masters_test::showActive(&w));
    printWithYes(&w);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].contains("工事名:|2024001.00|駅前ビル新築工事")) << printed[0].join('\n').toStdString();
    EXPECT_TRUE(printed[0].contains("工事名:|2024002.00|市民会館改修"));

    optSelect(&w, 1)->click();
    codeGrid(&w)->setFocus();
    codeGrid(&w)->selectCell(0, 0);
    masters_test::enter(QStringLiteral("2024002"));
    printWithYes(&w);
    ASSERT_EQ(printed.size(), 2u);
    // Joining the rows makes this a substring search; contains on the list itself would match a
    // whole row only.
    EXPECT_FALSE(printed[1].join('\n').contains("駅前ビル新築工事"));
    // The order's 2,000 plus 200 tax gives 2,200; the closing 700 is the KINGAKU of SEIK_HYO
    // without its 70 tax.
    EXPECT_TRUE(printed[1].contains("B-001|0030 井上|0001 |2,000|200|2,200|700"))
        << printed[1].join('\n').toStdString();
}

}  // namespace
