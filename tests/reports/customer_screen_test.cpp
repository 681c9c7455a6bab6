// KJP0250 as a user meets it: opened from the menu, customers designated by
// code (in any letter case), by the picker, refused when not on file or
// already designated; 検索 and the grid off together; the run with its
// designation checked again, always previewed; and the ledger screens'
// close box storing the year and month.
#include "reports/ledgers/construction_ledgers.h"

#include "reports/ledgers/customer_ledgers.h"
#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "platform/print/page_document.h"
#include "platform/print/page_view.h"
#include "platform/print/printer.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/mainwindow.h"
#include "shell/picker.h"
#include "shell/preview/preview.h"
#include "support/main_window.h"
#include "support/menu_open.h"
#include "support/page_rows.h"
#include "support/program_data.h"
#include "support/test_folder.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

using reports::ReportScreen;
using namespace reports_test;
using shell::PRN0000;

namespace {

struct Shown {
    QString caption;
    bool printEnabled = false;
    QStringList rows;  // the first page's lines
};

class CustomerScreenTest : public testing_support::MainWindowTest {
protected:
    int printed = 0;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        print::setPrintHandler([this](const print::PageDocument&) {
            ++printed;
            return true;
        });
        db::Database::Open(folder.databasePath())
            .Execute(QStringLiteral(
                "UPDATE CONS_MST SET SORT5 = '20242024/05/01';"
                "INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('ABC', '甲建設'), ('B01', '乙商事'), ('C02', '丙工業');"
                "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KKYACD, KANSEIYM, KINGAKU) VALUES"
                " (201, 2024, 1, '本町', 'ABC', '2024-05-01', 1000),"
                " (202, 2024, 1, '中央', 'abc', NULL, 2000),"
                " (203, 2024, 1, '桜台', 'B01', NULL, 3000)"));
        ASSERT_STREQ(reports::kjp0250().code, "KJP0250");
        ASSERT_STREQ(reports::kjp0170().code, "KJP0170");
        openMain();
    }
    void TearDown() override
    {
        if (shell::SRC0000* p = shell::SRC0000::openPicker())
            p->close();
        MainWindowTest::TearDown();
    }
    QString sort5() const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, QStringLiteral("SELECT SORT5 FROM CONS_MST"), db::ReadOnly);
        return db::NzText(rs.value(0));
    }
    QStringList texts()
    {
        QStringList t;
        for (const auto& b : boxes.boxes())
            t << b.text;
        boxes.clear();
        return t;
    }

    reports::ReportScreen* open(int item, const char* code)
    {
        const QByteArray control = "mnuRui_Item(" + QByteArray::number(item) + ')';
        return testing_support::openFromMenu<reports::ReportScreen>(*main, control.constData(), code);
    }
    ReportScreen* open() { return qobject_cast<ReportScreen*>(open(1, "KJP0250")); }

    // Puts the cursor in a code cell as a click would, and types there.
    static void enterCode(ReportScreen* w, int row, const QString& code)
    {
        control<widgets::Grid>(w, "pfgGyos")->setFocus();
        control<widgets::Grid>(w, "pfgGyos")->selectCell(row, 0);
        settle();
        if (QWidget* e = control<widgets::Grid>(w, "pfgGyos")->editor())
            static_cast<QLineEdit*>(e)->clear();
        masters_test::enter(code);
        settle();
    }

    // Every preview window that comes up, closed as the user would.
    std::vector<Shown> previewing(const std::function<void()>& press)
    {
        std::vector<Shown> seen;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            PRN0000* prn = PRN0000::loaded();
            if (!prn || !prn->isVisible() || !prn->isActiveWindow())
                return;
            seen.push_back({prn->windowTitle(), prn->CmdPrint->isEnabled(),
                            testing_support::pageRows(prn->vsPrinter(), 0)});
            if (seen.size() == 1)
                prn->grab().save(testing_support::testFile(QStringLiteral("h27_KJP0250_preview.png")));
            QTest::keyClick(prn->pageView(), Qt::Key_F12);
        });
        watch.start();
        press();
        settle();
        return seen;
    }
};

TEST_F(CustomerScreenTest, OpensWithAllCustomersChosenAndSearchOffUntilACodeCellHasTheCursor)
{
    ReportScreen* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "顧客別工事台帳  【 B4用紙 】");
    EXPECT_NEAR(widgets::pixelsToTwips(w->width(), w), 10620, 30);
    EXPECT_EQ(yearBox(w)->value(), 2024);
    EXPECT_TRUE(optSelect(w, 0)->isChecked());
    EXPECT_FALSE(optSelect(w, 1)->isChecked());
    EXPECT_TRUE(control<widgets::Grid>(w, "pfgGyos")->isEnabled());
    EXPECT_FALSE(button(w, "CmdF9")->isEnabled());
    EXPECT_EQ(control<widgets::Grid>(w, "pfgGyos")->items(), 5);
    EXPECT_EQ(control<widgets::Grid>(w, "pfgGyos")->cellText(widgets::Grid::HeaderRow, 0), "顧客№");
    EXPECT_EQ(control<widgets::Grid>(w, "pfgGyos")->cellText(4, widgets::Grid::RowHeaderCol), "5");
    EXPECT_EQ(control<widgets::Grid>(w, "pfgGyos")->rowBackColor(1), 0xBBFFBB);
    w->grab().save(testing_support::testFile(QStringLiteral("h27_KJP0250.png")));

    control<widgets::Grid>(w, "pfgGyos")->setFocus();
    control<widgets::Grid>(w, "pfgGyos")->selectCell(2, 0);
    settle();
    EXPECT_TRUE(button(w, "CmdF9")->isEnabled());
    masters_test::press(Qt::Key_F9);  // not a key of this screen
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);

    // Unticking the first ledger turns its whole area off; ticking it turns it on, 検索 staying off.
    chkOption(w, 0)->setFocus();
    masters_test::press(Qt::Key_Space);
    EXPECT_FALSE(chkOption(w, 0)->isChecked());
    for (QWidget* c :
         std::initializer_list<QWidget*>{control<QLabel>(w, "lblSetumei"), control<QGroupBox>(w, "frmSitei"),
                                         optSelect(w, 0), optSelect(w, 1), control<widgets::Grid>(w, "pfgGyos"),
                                         button(w, "CmdF9")})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    masters_test::press(Qt::Key_Space);
    for (QWidget* c :
         std::initializer_list<QWidget*>{control<QLabel>(w, "lblSetumei"), control<QGroupBox>(w, "frmSitei"),
                                         optSelect(w, 0), optSelect(w, 1), control<widgets::Grid>(w, "pfgGyos")})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(button(w, "CmdF9")->isEnabled());

    // Leaving the first box by Enter says what it rules, as a click does: 検索 off.
    control<widgets::Grid>(w, "pfgGyos")->setFocus();
    control<widgets::Grid>(w, "pfgGyos")->selectCell(1, 0);
    settle();
    ASSERT_TRUE(button(w, "CmdF9")->isEnabled());
    chkOption(w, 0)->setFocus();
    masters_test::press(Qt::Key_Return);
    EXPECT_FALSE(button(w, "CmdF9")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), chkOption(w, 1));

    // 全顧客 turns the grid off, and 検索 with it.
    control<widgets::Grid>(w, "pfgGyos")->setFocus();
    control<widgets::Grid>(w, "pfgGyos")->selectCell(0, 0);
    settle();
    ASSERT_TRUE(button(w, "CmdF9")->isEnabled());
    QTest::mouseClick(optSelect(w, 0), Qt::LeftButton);
    EXPECT_FALSE(control<widgets::Grid>(w, "pfgGyos")->isEnabled());
    EXPECT_FALSE(button(w, "CmdF9")->isEnabled());
    QTest::mouseClick(optSelect(w, 1), Qt::LeftButton);
    EXPECT_TRUE(control<widgets::Grid>(w, "pfgGyos")->isEnabled());

    // What the grid itself reports is shown as its text.
    control<widgets::Grid>(w, "pfgGyos")
        ->raiseError(QStringLiteral("セルに入力できません。"), QStringLiteral("pfgGyos"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "メッセージ");
    EXPECT_EQ(boxes.last().text, "セルに入力できません。");
}

TEST_F(CustomerScreenTest, WithAllCustomersChosenNoCellOfTheGridStandsOut)
{
    // The grid takes codes for later, but with 全顧客 none of its cells is
    // shown as current until the cursor goes into it; turned off, it shows none.
    ReportScreen* w = open();
    ASSERT_NE(w, nullptr);
    auto* g = control<widgets::Grid>(w, "pfgGyos");
    ASSERT_TRUE(optSelect(w, 0)->isChecked());
    EXPECT_TRUE(g->isEnabled());
    EXPECT_FALSE(showsHighlight(g));
    w->grab().save(testing_support::testFile(QStringLiteral("KJP0250_all_customers.png")));
    // A cell the cursor was put in stays marked once it has gone on, and the pixels show it.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {},
                      g->view()->visualRect(g->view()->model()->index(2, 0)).center());
    settle();
    EXPECT_EQ(g->row(), 2);
    yearBox(w)->setFocus();
    settle();
    EXPECT_TRUE(showsHighlight(g));
    // 全顧客 clicked turns the grid off: nothing marked.
    QTest::mouseClick(optSelect(w, 0), Qt::LeftButton);
    EXPECT_FALSE(g->isEnabled());
    EXPECT_FALSE(showsHighlight(g));
    // The first ledger unticked and ticked again: the grid on, nothing marked.
    chkOption(w, 0)->setFocus();
    masters_test::press(Qt::Key_Space);
    masters_test::press(Qt::Key_Space);
    EXPECT_TRUE(g->isEnabled());
    EXPECT_FALSE(showsHighlight(g));
    // Tab into the grid brings the cursor back to the cell it had.
    g->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(g->row(), 2);
    EXPECT_EQ(g->col(), 0);
    EXPECT_NE(g->editor(), nullptr);
}

TEST_F(CustomerScreenTest, CodesTypedAreLookedUpWrittenAsStoredAndRefusedWhenUnknownOrTwice)
{
    ReportScreen* w = open();
    ASSERT_NE(w, nullptr);
    widgets::Grid* g = control<widgets::Grid>(w, "pfgGyos");
    const QString unknown = QStringLiteral("入力されたコードは登録されていません。　顧客№");
    const QString twice = QStringLiteral("顧客№が重複しています。");

    // "abc" finds ABC and is written as stored; Enter moves to the next row.
    enterCode(w, 0, QStringLiteral("abc"));
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(g->cellText(0, 0), "ABC");
    EXPECT_EQ(g->cellText(0, 1), "甲建設");
    EXPECT_EQ(g->row(), 1);

    // A code not on file over a good one: the message, the old name gone, the cursor kept.
    enterCode(w, 0, QStringLiteral("Z99"));
    EXPECT_EQ(texts(), QStringList{unknown});
    EXPECT_EQ(g->cellText(0, 0), "Z99");
    EXPECT_EQ(g->cellText(0, 1), "");
    EXPECT_EQ(g->row(), 0);
    EXPECT_EQ(QApplication::focusWidget()->window(), w);

    // Empty: code and name emptied, no message, on to the next row.
    g->setCellText(1, 1, QStringLiteral("残り"));
    enterCode(w, 1, QString());
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(g->cellText(1, 1), "");
    EXPECT_EQ(g->row(), 2);

    // Duplicates: once for each other row holding the code, the name filled all the same.
    enterCode(w, 0, QStringLiteral("B01"));
    enterCode(w, 1, QStringLiteral("b01"));
    EXPECT_EQ(texts(), QStringList{twice});
    EXPECT_EQ(g->cellText(1, 1), "乙商事");
    EXPECT_EQ(g->row(), 1);
    enterCode(w, 2, QStringLiteral("B01"));
    EXPECT_EQ(texts(), (QStringList{twice, twice}));
    EXPECT_EQ(g->row(), 2);
    // Tab after a refusal keeps the cursor as well.
    enterCode(w, 3, QStringLiteral("Q1"));
    texts();
    masters_test::press(Qt::Key_Tab);
    EXPECT_EQ(texts(), QStringList{unknown});
    EXPECT_EQ(g->row(), 3);
    EXPECT_EQ(g->col(), 0);
}

TEST_F(CustomerScreenTest, TheSearchWritesTheStoredCodeAndAPickIntoATurnedOffGridIsIgnored)
{
    ReportScreen* w = open();
    ASSERT_NE(w, nullptr);
    widgets::Grid* g = control<widgets::Grid>(w, "pfgGyos");
    enterCode(w, 0, QStringLiteral("B01"));
    g->selectCell(3, 0);
    settle();
    button(w, "CmdF9")->click();
    shell::SRC0000* p = shell::SRC0000::openPicker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "顧客検索");
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    // ABC, B01, C02: the second row. Already designated: no message until Enter.
    QTest::keyClick(p->codeList(), Qt::Key_Down);
    QTest::keyClick(p->codeList(), Qt::Key_Return);
    settle();
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
    EXPECT_EQ(g->cellText(3, 0), "B01");
    EXPECT_EQ(g->cellText(3, 1), "乙商事");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(g->row(), 3);

    // 全顧客 chosen while the picker is open: the pick lands nowhere.
    g->selectCell(4, 0);
    settle();
    button(w, "CmdF9")->click();
    p = shell::SRC0000::openPicker();
    ASSERT_NE(p, nullptr);
    QTest::mouseClick(optSelect(w, 0), Qt::LeftButton);
    EXPECT_FALSE(button(w, "CmdF9")->isEnabled());
    p->decide();
    settle();
    EXPECT_EQ(g->cellText(4, 0), "");
    EXPECT_EQ(g->cellText(4, 1), "");
    button(w, "CmdF9")->click();  // off: nothing opens
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
}

TEST_F(CustomerScreenTest, TheRunIsAlwaysAPreviewAndTheDesignationRestrictsTheFirstLedgerOnly)
{
    ReportScreen* w = open();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(optSelect(w, 1), Qt::LeftButton);
    enterCode(w, 0, QStringLiteral("abc"));
    // 印刷 shows the previews too, without the paper question, and they never print.
    const auto seen = previewing([] { masters_test::press(Qt::Key_F7); });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, "顧客別工事台帳【 B4用紙 】");
    EXPECT_EQ(seen[1].caption, "顧客別工事台帳(完成工事)【 B4用紙 】");
    EXPECT_EQ(seen[2].caption, "顧客別工事台帳(未完成工事)【 B4用紙 】");
    for (const Shown& s : seen)
        EXPECT_FALSE(s.printEnabled);
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(printed, 0);
    // ABC's two projects (one stored as "abc") under one 【計】; B01 only in the ledger of uncompleted works.
    const QString first = seen[0].rows.join(u'\n');
    EXPECT_TRUE(first.contains("201.00") && first.contains("202.00")) << first.toStdString();
    EXPECT_FALSE(first.contains("203.00"));
    EXPECT_EQ(seen[0].rows.filter("【計】").size(), 1);
    EXPECT_TRUE(seen[2].rows.join(u'\n').contains("203.00"));
    EXPECT_EQ(w->focusWidget(), yearBox(w));
}

TEST_F(CustomerScreenTest, ADesignationThatIsNotOnFileOrPassesNothingPrintsNothing)
{
    ReportScreen* w = open();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(optSelect(w, 1), Qt::LeftButton);
    enterCode(w, 0, QStringLiteral("ABC"));
    // Typed over without Enter: the run checks the codes again and stops.
    control<widgets::Grid>(w, "pfgGyos")->setCellText(1, 0, QStringLiteral("Z99"));
    control<widgets::Grid>(w, "pfgGyos")->setCellText(1, 1, QStringLiteral("乙商事"));
    EXPECT_TRUE(previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }).empty());
    EXPECT_EQ(texts(), QStringList{"入力されたコードは登録されていません。　顧客№"});
    EXPECT_EQ(control<widgets::Grid>(w, "pfgGyos")->cellText(1, 1), "");
    EXPECT_EQ(QApplication::focusWidget(), control<widgets::Grid>(w, "pfgGyos")->editor()
                                               ? control<widgets::Grid>(w, "pfgGyos")->editor()
                                               : control<widgets::Grid>(w, "pfgGyos"));
    EXPECT_EQ(control<widgets::Grid>(w, "pfgGyos")->row(), 1);

    // A customer without projects: the first ledger drops its document; alone, MSG0070.
    control<widgets::Grid>(w, "pfgGyos")->setCellText(1, 0, QString());
    control<widgets::Grid>(w, "pfgGyos")->setCellText(0, 0, QStringLiteral("C02"));
    chkOption(w, 1)->setChecked(false);
    chkOption(w, 2)->setChecked(false);
    EXPECT_TRUE(previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }).empty());
    EXPECT_EQ(texts(), QStringList{"該当するデータがありません。"});
    EXPECT_EQ(PRN0000::loaded(), nullptr);

    // 全顧客: the codes standing in the grid change nothing.
    control<widgets::Grid>(w, "pfgGyos")->setCellText(0, 0, QStringLiteral("Z99"));
    QTest::mouseClick(optSelect(w, 0), Qt::LeftButton);
    const auto seen = previewing([w] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rows.filter("【計】").size(), 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CustomerScreenTest, TheCloseBoxStoresTheYearAndMonthOnBothScreensThatKeepThem)
{
    const struct {
        int item;
        const char* code;
    } screens[] = {{0, "KJP0170"}, {1, "KJP0250"}};
    int month = 6;
    for (const auto& s : screens) {
        SCOPED_TRACE(s.code);
        reports::ReportScreen* w = open(s.item, s.code);
        ASSERT_NE(w, nullptr);
        yearBox(w)->setValue(2025);
        monthBox(w)->setText(QStringLiteral("2025/%1").arg(month, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(masters_test::closeBox(w));
        EXPECT_EQ(sort5(), QStringLiteral("20252025/%1/01").arg(month, 2, 10, QLatin1Char('0')));
        w->close();
        settle();
        ++month;
    }
    // The next screen opened shows what the last one stored.
    reports::ReportScreen* w = open(0, "KJP0170");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(monthBox(w)->text(), "2025/07");
    EXPECT_EQ(yearBox(w)->value(), 2025);
}

}  // namespace
