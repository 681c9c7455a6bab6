// The screens of the breakdown, the plan, the summary by method and the bills
// as a user meets them: their menu items, captions and windows, the
// summary's options typed into a run, the bills' two required dates, and the
// plan telling which records it left out.
#include "reports/monthly/bills_payable_screen.h"

#include "reports/monthly/method_summary_screen.h"
#include "reports/monthly/payment_breakdown_screen.h"
#include "reports/monthly/payment_plan_screen.h"
#include "reports/screen_controls.h"

#include "month_data.h"
#include "platform/print/printer.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/today.h"
#include "support/program_data.h"
#include "support/test_folder.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace reports;
using namespace reports::monthly;
using namespace reports_test;

namespace {

// Drives the report screens with keys and clicks and checks what reaches the printer and the
// message boxes. The fixture puts a handler in the printer's place, so a run that prints adds one
// entry to `printed`, the rows of its pages in order, while `boxes` records the texts shown and
// hands out the queued answers. A test fills the tables and queues the answer before the key that
// starts the run. `printed` grows for the whole test, `boxes` until it is cleared, so counts and
// `messages()` depend on what came before.
class PaymentScreensTest : public testing_support::MonthData {
protected:
    shell::MessageRecorder boxes;
    std::vector<QStringList> printed;

    void SetUp() override
    {
        shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
        testing_support::UseDataFolder(folder);
        print::setPrintHandler([this](const print::PageDocument& d) {
            QStringList all;
            for (int p = 0; p < d.PageCount(); ++p)
                all << testing_support::pageRows(d, p);
            printed.push_back(all);
            return true;
        });
        // The value joins the year 2024 with the date 2024/05/01, the month the tests fill and the
        // one the summary's month box shows on opening.
        exec(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20242024/05/01'"));
    }
    void TearDown() override
    {
        // The handler captures this fixture; left in place, a later print would write into an
        // object already destroyed.
        print::setPrintHandler({});
        shell::PRN0000::Unload();
    }
    QStringList messages() const
    {
        QStringList out;
        for (const shell::MessageBoxSpec& b : boxes.boxes())
            out << b.text;
        return out;
    }
    void printWithYes(QWidget* w)
    {
        // The answer goes in first, because the question comes up while keyClick is still running.
        boxes.queueAnswer(shell::AnswerYes);
        QTest::keyClick(w, Qt::Key_F7);
    }
};

TEST_F(PaymentScreensTest, MenuItemsAndWindows)
{
    const struct {
        const char* code;
        const char* caption;
        int heightTwips;
    } screens[] = {
        {"KJP0020", "工事別支払内訳明細  【 B4用紙 】", 4000},
        {"KJP0011", "払日別支払計画表  【 A4用紙 】", 4000},
        {"KJP0030", "支払内訳集計表  【 A4用紙 】", 5000},
        {"KJP0290", "支払手形集計  【 A4用紙 】", 4000},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.code);
        EXPECT_TRUE(shell::isScreenRegistered(QString::fromLatin1(s.code)));
        std::unique_ptr<QWidget> w(shell::createScreen(QString::fromLatin1(s.code)));
        ASSERT_TRUE(w);
        w->show();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(s.caption));
        // Heights are in twips, 15 to a pixel at 96 dpi: 4000 / 15 is 266.7, and the margin of one
        // pixel takes up the rounding to whole pixels.
        EXPECT_NEAR(w->height(), s.heightTwips / 15.0, 1.0);
        w->grab().save(testing_support::testFile(QStringLiteral("h32_%1.png").arg(QString::fromLatin1(s.code))));
    }
}

TEST_F(PaymentScreensTest, TheSummaryPrintsTheChosenMethod)
{
    fillMay();
    reports::ReportScreen w(methodSummaryScreen());
    w.show();
    EXPECT_EQ(monthBox(&w)->text(), "2024/05");
    EXPECT_TRUE(control<QRadioButton>(&w, "Option1")->isChecked());
    QTest::keyClick(monthBox(&w), Qt::Key_Up);  // Up stays in the box and changes nothing
    EXPECT_EQ(w.focusWidget(), monthBox(&w));
    EXPECT_EQ(monthBox(&w)->text(), "2024/05");

    printWithYes(&w);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].contains("3|上田|700|70|770|770|集金|0|0|0|0"));
    EXPECT_FALSE(printed[0].join('\n').contains("振込"));

    QTest::mouseClick(control<QRadioButton>(&w, "Option3"), Qt::LeftButton);
    printWithYes(&w);
    ASSERT_EQ(printed.size(), 2u);
    // Option3 brings both methods. In each total the cells after the third split it up: 1,210 is
    // 1,090 + 100 + 20, and 3,850 is -21,615 + 20,300 + 5,015 + 100 + 50.
    EXPECT_TRUE(printed[1].contains("【集金】|1,100|110|1,210|1,090|100|20|0|0"))
        << printed[1].join('\n').toStdString();
    EXPECT_TRUE(printed[1].contains("【振込】|3,500|350|3,850|-21,615|20,300|5,015|100|50"));
}

TEST_F(PaymentScreensTest, TheBillsNeedBothDates)
{
    const QDate today(2024, 8, 31);
    const shell::FixedToday fixed(today);
    reports::ReportScreen w(billsPayableScreen());
    w.show();
    EXPECT_EQ(control<widgets::ImDate>(&w, "cdtYMStart")->value(), today);
    // Day 30 of a February with 28 days, rolled over into March. QDate::addMonths(6) from 31
    // August would stop at 28 February instead.
    EXPECT_EQ(control<widgets::ImDate>(&w, "cdtYMEnd")->value(), QDate(2025, 3, 2));

    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNAME) VALUES (1, '相沢建設')"));
    header(QStringLiteral("2024-05-01"), {1, 10, 5000, 0, 0, 0, today.toString(Qt::ISODate), 1});
    control<widgets::ImDate>(&w, "cdtYMStart")->clear();
    button(&w, "CmdPrev")->click();
    // One message, no preview window and the focus on the empty box: the missing date ends the run
    // before a document is shown.
    EXPECT_EQ(messages(), QStringList{shell::GetMessage(QStringLiteral("MSG0010"))});
    EXPECT_EQ(shell::PRN0000::loaded(), nullptr);
    EXPECT_EQ(w.focusWidget(), control<widgets::ImDate>(&w, "cdtYMStart"));

    // Cleared because messages() returns all that was recorded, and the same text is expected once
    // more.
    boxes.clear();
    control<widgets::ImDate>(&w, "cdtYMStart")->setValue(today);
    control<widgets::ImDate>(&w, "cdtYMEnd")->clear();
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_EQ(messages(), QStringList{shell::GetMessage(QStringLiteral("MSG0010"))});
    EXPECT_TRUE(printed.empty());

    boxes.clear();
    // Start and end on the same day still find that day's bill, so both limits are inclusive.
    control<widgets::ImDate>(&w, "cdtYMEnd")->setValue(today);
    printWithYes(&w);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].contains(today.toString("yyyy/MM/dd") + "|5,000|2024/05  相沢建設"));
}

TEST_F(PaymentScreensTest, ThePlanTellsWhatItLeftOut)
{
    fillMay();
    // This adds 5,000 and 500 to the table, yet the printed total stays at 4,600 and 460; the note
    // is the sole trace of the line.
    line(QStringLiteral("2024-05-01"), 3, 120, 5000, 500);
    reports::ReportScreen w(paymentPlanScreen());
    w.show();
    printWithYes(&w);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].contains("計|4,600|460|5,060|5,035|100|50|-21,425|21,300"));
    ASSERT_EQ(boxes.boxes().size(), 2u);  // the paper question, then the note
    EXPECT_TRUE(boxes.last().text.contains("業者 3")) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains("払日 120"));
}

TEST_F(PaymentScreensTest, TheBreakdownPrintsOnBFour)
{
    fillMay();
    reports::ReportScreen w(paymentBreakdownScreen());
    w.show();
    // After No the question has been shown but nothing printed, so the single entry counted
    // further down belongs to the Yes.
    boxes.queueAnswer(shell::AnswerNo);
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(boxes.last().text.contains("Ｂ４用紙"));
    printWithYes(&w);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].value(0).startsWith("2024/05月工事別支払内訳明細|"));
    EXPECT_TRUE(printed[0].last().startsWith("【総計】|4,600|460"));
}

}  // namespace
