// KJP0010 as a user meets it: the month box's Enter, an empty month, a month
// without lines, the paper question, a direct print, a constants row that
// cannot be read, and its menu item.
#include "reports/monthly/vendor_payment_list_screen.h"

#include "reports/screen_controls.h"
#include "shell/today.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/printer.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/program_data.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace reports;
using namespace reports::monthly;
using namespace reports_test;

namespace {

class MonthScreenTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    shell::MessageRecorder boxes;
    std::vector<QStringList> printed;

    void SetUp() override
    {
        shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
        testing_support::UseDataFolder(folder);
        print::setPrintHandler([this](const print::PageDocument& d) {
            printed.push_back(d.pageTexts(0));
            return true;
        });
    }
    void TearDown() override
    {
        print::setPrintHandler({});
        shell::PRN0000::Unload();
    }
    void exec(const QString& sql) const { db::Database::Open(folder.databasePath()).Execute(sql); }
    QStringList messages() const
    {
        QStringList out;
        for (const shell::MessageBoxSpec& b : boxes.boxes())
            out << b.text;
        return out;
    }
};

TEST_F(MonthScreenTest, EmptyMonthNoLinesAndADirectPrint)
{
    EXPECT_TRUE(shell::isScreenRegistered(QStringLiteral("KJP0010")));
    exec(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20242024/05/01'"));
    auto w = std::make_unique<reports::ReportScreen>(vendorPaymentListScreen());
    w->show();
    EXPECT_EQ(w->windowTitle(), "業者別支払一覧表  【 A4用紙 】");
    EXPECT_EQ(monthBox(w.get())->text(), "2024/05");

    // An empty month: MSG0010 on Enter, the focus still goes to 印刷.
    monthBox(w.get())->clear();
    monthBox(w.get())->setFocus();
    QTest::keyClick(monthBox(w.get()), Qt::Key_Return);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(messages().value(0), shell::GetMessage(QStringLiteral("MSG0010")));
    EXPECT_EQ(w->focusWidget(), button(w.get(), "CmdF7"));

    // A month without lines: MSG0070, no preview window.
    boxes.clear();
    monthBox(w.get())->setText(QStringLiteral("2024/05"));
    button(w.get(), "CmdPrev")->click();
    EXPECT_EQ(messages(), QStringList{shell::GetMessage(QStringLiteral("MSG0070"))});
    EXPECT_EQ(shell::PRN0000::loaded(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // 印刷: No prints nothing, Yes prints.
    exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU, Tax)"
                        " VALUES ('2024-05-01', 1, 2024001, 5, 100, 10)"));
    boxes.clear();
    boxes.queueAnswer(shell::AnswerNo);
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_TRUE(printed.empty());
    boxes.queueAnswer(shell::AnswerYes);
    QTest::keyClick(w.get(), Qt::Key_F7);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].value(0), "2024/05月業者別支払一覧表");
    EXPECT_EQ(w->focusWidget(), monthBox(w.get()));
}

TEST_F(MonthScreenTest, NoConstantsRowOpensOnThisMonth)
{
    exec(QStringLiteral("DELETE FROM CONS_MST"));
    const shell::FixedToday today(QDate(2024, 12, 31));
    reports::ReportScreen w(vendorPaymentListScreen());
    EXPECT_EQ(monthBox(&w)->text(), QStringLiteral("2024/12"));
}

TEST_F(MonthScreenTest, ADatabaseErrorMidRunShowsTheErrorBox)
{
    reports::ReportScreen w(vendorPaymentListScreen());
    w.show();
    monthBox(&w)->setText(QStringLiteral("2024/05"));
    exec(QStringLiteral("DROP TABLE SEIK_HYO"));
    button(&w, "CmdPrev")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_EQ(shell::PRN0000::loaded(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MonthScreenTest, APrinterThatRefusesIsTold)
{
    // A real refusal: the program's printer writes into a folder that is not there.
    print::setPrintHandler({});
    QPrinter& printer = shell::ProgramPrinter();
    const QString before = printer.outputFileName();
    printer.setOutputFileName(QStringLiteral("/no/such/folder/list.pdf"));
    exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU, Tax)"
                        " VALUES ('2024-05-01', 1, 2024001, 5, 100, 10)"));
    reports::ReportScreen w(vendorPaymentListScreen());
    w.show();
    monthBox(&w)->setText(QStringLiteral("2024/05"));
    boxes.queueAnswer(shell::AnswerYes);
    QTest::keyClick(&w, Qt::Key_F7);
    printer.setOutputFileName(before);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(boxes.last().text.contains(u"/no/such/folder/list.pdf"_qs)) << boxes.last().text.toStdString();
    EXPECT_EQ(shell::PRN0000::loaded(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
