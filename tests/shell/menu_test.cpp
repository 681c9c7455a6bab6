// The main menu as the user meets it: every caption in order, items of
// screens not built yet disabled, each screen opened once, the master list
// window captioned by its list, the add-in workbooks and the version box.
#include "shell/menu.h"
#include "platform/db/db.h"
#include "platform/print/printer.h"
#include "shell/about.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "shell/printer.h"
#include "shell/settings.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// One expected menu row. Rows are matched purely by position: row i is compared with the i-th
// entry of the flattened menu, so adding or moving a menu item means changing the table at the
// same place. Depth 0 is a title on the menu bar. A null opens marks titles, submenu parents,
// separators and items that act without a screen code, and the opening test skips those rows. A
// list of 0 means no list code is checked.
struct Caption {
    int depth;
    const char16_t* text;
    const char* opens = nullptr;  // the screen code the item opens
    int list = 0;                 // the list code it gives the master list window
};

// The menu bar as the user reads it, top to bottom; "-" is a separator line.
const Caption kExpected[] = {
    {0, u"ｼｽﾃﾑ設定(&S)"},
    {1, u"基本設定     (&C)", "KJM0110"},
    {1, u"ﾌﾟﾘﾝﾀｰ設定  (&P)"},
    {1, u"財務ﾃﾞｰﾀ作成  (&Z)"},
    {2, u"集計形式"},
    {3, u"データ処理   (&1)", "KJD0001"},
    {3, u"データ表示   (&2)", "KJD0009"},
    {2, u"明細形式"},
    {3, u"データ処理   (&1)", "KJD0002"},
    {3, u"データ表示   (&2)", "KJD0008"},
    {2, u"伝票形式"},
    {3, u"データ処理   (&1)", "KJD0003"},
    {3, u"データ表示   (&2)", "KJD0007"},
    {2, u"税務署調査用データ処理", "KJD0004"},
    {2, u"財務ソフト用データ作成", "KJD0006"},
    {1, u"バージョン    (&V)"},
    {1, u"-"},
    {1, u"ｼｽﾃﾑの終了 (&X)"},
    {0, u"日次入力(&D)"},
    {1, u"工事名・完成月等入力(&1)"},
    {2, u"個別入力処理     (&1)", "KJM0012"},
    {2, u"一覧入力処理     (&2)", "KJM0010"},
    {2, u"出力処理           (&3)", "KJM0011"},
    {1, u"-"},
    {1, u"請求伝票【通常入力】 (&2)"},
    {2, u"業者毎入力    (&1)", "KJI0001"},
    {2, u"工事毎入力    (&2)", "KJI0002"},
    {1, u"請求伝票【詳細入力】 (&3)"},
    {2, u"業者毎入力    (&1)", "KJI0010"},
    {2, u"工事毎入力    (&2)", "KJI0011"},
    {1, u"入金伝票入力          (&4)"},
    {2, u"工事別入力        (&1)", "KJI0080"},
    {2, u"処理日別入力     (&2)", "KJI0070"},
    {2, u"入金明細表出力  (&3)", "KJP0240"},
    {1, u"支払内訳入力          (&5)", "KJI0020"},
    {0, u"月次入力(&C)"},
    {1, u"工事別種目予算入力  (&1)", "KJI0030"},
    {1, u"月別種目予算入力     (&2)", "KJI0040"},
    {1, u"見積書・実行予算入力 (&3)"},
    {2, u"見積書・実行予算 入力  (&1)", "KJI0050"},
    {2, u"見積書・実行予算 出力  (&2)", "KJP0100"},
    {1, u"注文書「予算」入力     (&4)"},
    {2, u"注文書「予算」入力     (&1)", "KJI0060"},
    {2, u"工事注文見積明細     (&2)", "KJP0110"},
    {0, u"月次帳票出力(&V)"},
    {1, u"業者別支払一覧表    (&1)", "KJP0010"},
    {1, u"工事別支払内訳明細 (&2)", "KJP0020"},
    {1, u"支払内訳集計表       (&3)", "KJP0030"},
    {1, u"支払明細書             (&4)"},
    {2, u"支払明細書        (&1)", "KJP0040"},
    {2, u"安全会費領収書  (&2)", "KJP0045"},
    {1, u"-"},
    {1, u"支払調書「表紙」   (&5)", "KJP0050"},
    {1, u"支払実績算定表   (&6)", "KJP0080"},
    {1, u"工事別業者支払実績算定表(&7)", "KJP0082"},
    {1, u"支払調書「明細」   (&8)", "KJP0060"},
    {1, u"-"},
    {1, u"注文額実行明細   (&9)", "KJP0070"},
    {1, u"支払手形集計      (&A)", "KJP0290"},
    {1, u"実行予算先行管理表(&B)", "KJP0081"},
    {1, u"払日別支払計画表   (&C)", "KJP0011"},
    {0, u"累計帳票出力(&T)"},
    {1, u"工事台帳                    (&1)", "KJP0170"},
    {1, u"顧客別工事台帳           (&2)", "KJP0250"},
    {1, u"-"},
    {1, u"月別「工事別台帳」        (&3)", "KJP0150"},
    {1, u"月別「業者別台帳」        (&4)", "KJP0140"},
    {1, u"業工別支払集計表        (&5)", "KJP0180"},
    {1, u"累計業者別工事別台帳  (&6)", "KJP0160"},
    {1, u"-"},
    {1, u"月別「入金明細」           (&7)", "KJP0130"},
    {1, u"完成工事資料              (&8)"},
    {2, u"完成工事入金明細表   (&1)", "KJP0120"},
    {2, u"完成工事支払集計      (&2)", "KJP0200"},
    {2, u"財務大科目集計         (&3)", "KJP0260"},
    {1, u"仕入帳                       (&9)", "KJP0300"},
    {1, u"工事別支払明細台帳     (&A)", "KJP0310"},
    {0, u"資料帳票出力(&W)"},
    {1, u"完成工事実績算定表        (&1)", "KJP0210"},
    {1, u"工事別支払財務科目明細  (&2)", "KJP0190"},
    {1, u"工事別支払見積科目明細  (&3)", "KJP0090"},
    {1, u"指定業者支払集計           (&4)", "KJP0280"},
    {0, u"経審資料作成  (&K)"},
    {1, u"経審データ作成     (&1)", "KSW0010"},
    {1, u"工事経歴書編集    (&2)", "KSI0010"},
    {1, u"工事経歴書出力    (&3)", "KSP0030"},
    {1, u"証明願ﾚｲｱｳﾄ編集 (&4)", "KSI0020"},
    {1, u"工事証明書出力    (&5)", "KSP0010"},
    {1, u"工事証明願出力    (&6)", "KSP0020"},
    {1, u"工事証明発送一覧表 (&7)", "KSP0040"},
    {1, u"DMｼｰﾙ出力         (&8)", "KSP0050"},
    {0, u"ﾏｽﾀ処理(&M)"},
    {1, u"業者ﾏｽﾀ        (&1)"},
    {2, u"入力処理  (&1)", "KJM0020"},
    {2, u"出力処理  (&2)", "KJM9999", 1},
    {1, u"社員ﾏｽﾀ        (&2)"},
    {2, u"入力処理  (&1)", "KJM0030"},
    {2, u"出力処理  (&2)", "KJM9999", 2},
    {1, u"顧客ﾏｽﾀ        (&3)"},
    {2, u"入力処理  (&1)", "KJM0040"},
    {2, u"出力処理  (&2)", "KJM9999", 3},
    {2, u"ＤＭ出力   (&3)", "KSP0060"},
    {1, u"工種ﾏｽﾀ        (&4)"},
    {2, u"入力処理  (&1)", "KJM0050"},
    {2, u"出力処理  (&2)", "KJM9999", 4},
    {1, u"財務大科目ﾏｽﾀ(&5)"},
    {2, u"入力処理  (&1)", "KJM0140"},
    {2, u"出力処理  (&2)", "KJM9999", 11},
    {1, u"財務科目ﾏｽﾀ  (&6)"},
    {2, u"入力処理  (&1)", "KJM0060"},
    {2, u"出力処理  (&2)", "KJM9999", 5},
    {1, u"見積科目ﾏｽﾀ  (&7)"},
    {2, u"入力処理  (&1)", "KJM0070"},
    {2, u"出力処理  (&2)", "KJM9999", 6},
    {1, u"工事場所ﾏｽﾀ  (&8)"},
    {2, u"入力処理  (&1)", "KSM0010"},
    {2, u"出力処理  (&2)", "KJM9999", 8},
    {1, u"技術資格ﾏｽﾀ  (&9)"},
    {2, u"入力処理  (&1)", "KSM0020"},
    {2, u"出力処理  (&2)", "KJM9999", 9},
    {1, u"顧客分類ﾏｽﾀ  (&A)"},
    {2, u"入力処理  (&1)", "KJM0130"},
    {2, u"出力処理  (&2)", "KJM9999", 10},
    {0, u"その他処理(&O)"},
    {1, u"旧ﾃﾞｰﾀ削除     (&1)", "KJD0010"},
    {1, u"-"},
    {1, u"ﾃﾞｰﾀ最適化     (&2)"},
    {1, u"ﾊﾞｯｸｱｯﾌﾟ･ﾘｽﾄｱ(&3)", "KJD0040"},
    {1, u"ﾃﾞｰﾀﾊﾟｽ変更   (&6)", "KJD0050"},
    {0, u"アドイン(&A)"},
    {1, u"拡張１"},
    {1, u"拡張２"},
    {1, u"拡張３"},
    {1, u"拡張４"},
    {1, u"拡張５"},
};

// Flattens a menu depth first: an action is appended, then its whole submenu one level deeper,
// before the next sibling. So 業者ﾏｽﾀ at depth 1 is followed directly by its 入力処理 and 出力処理 at depth
// 2, which is the order the table is written in. Rows are appended to out, so the caller can
// gather several menus in one list.
void walk(const QMenu* menu, int depth, QList<QPair<int, QString>>& out)
{
    for (QAction* action : menu->actions()) {
        // A separator is recorded as "-" instead of being skipped, so its place between the items
        // is compared too and the indexes stay in step with the table.
        out.append({depth, action->isSeparator() ? QStringLiteral("-") : action->text()});
        if (action->menu())
            walk(action->menu(), depth + 1, out);
    }
}

// Reads the live menu bar into the shape of kExpected: each title at depth 0, then its entries
// from depth 1. The submenu pointer is used without a null check, so every entry on the bar must
// have a menu.
QList<QPair<int, QString>> menuOf(shell::Koji_Main& window)
{
    QList<QPair<int, QString>> out;
    for (QAction* top : window.menuBar()->actions()) {
        out.append({0, top->text()});
        walk(top->menu(), 1, out);
    }
    return out;
}

// Every entry's action, in the order of menuOf.
void actionsOf(const QMenu* menu, QList<QAction*>& out)
{
    for (QAction* action : menu->actions()) {
        out.append(action);
        if (action->menu())
            actionsOf(action->menu(), out);
    }
}
// Walks in the same order as menuOf and also keeps titles, submenu parents and separators. That is
// what lets one index name the same entry here, in menuOf and in kExpected; leaving any kind of
// entry out would pair later actions with the wrong rows.
QList<QAction*> actionsOf(shell::Koji_Main& window)
{
    QList<QAction*> out;
    for (QAction* top : window.menuBar()->actions()) {
        out.append(top);
        actionsOf(top->menu(), out);
    }
    return out;
}

// A screen as later screens will be: a top-level widget that the menu opens.
class ProbeScreen : public QWidget {
public:
    // Counts constructions and does not go down when a screen is destroyed, so a reopened screen
    // shows as 2. It is shared by all instances, which is why SetUp sets it back to zero.
    static inline int created = 0;
    ProbeScreen() { ++created; }
    // Stands for the user's unsaved entry: the text survives only if the same object is shown
    // again.
    QString typed;
};

// Screens are registered through free functions, not on a window, so a registration outlives the
// window of the test that made it. TearDown removes the two codes the tests register directly; the
// test that registers every code cleans up for itself.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { ProbeScreen::created = 0; }
    void TearDown() override
    {
        shell::unregisterScreen(QStringLiteral("KJM0020"));
        shell::unregisterScreen(QStringLiteral("KJM9999"));
    }
};

TEST_F(MenuTest, CaptionsAndOrderAreExactlyTheMenusOfTheProgram)
{
    shell::Koji_Main window;
    const auto actual = menuOf(window);
    // This has to stop the test on a mismatch, because the loop indexes kExpected by the size of
    // the actual menu and a longer menu would read past the table's end.
    ASSERT_EQ(actual.size(), static_cast<qsizetype>(std::size(kExpected)));
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].first, kExpected[i].depth);
        EXPECT_EQ(actual[i].second, QString::fromUtf16(kExpected[i].text));
    }
    EXPECT_EQ(window.menuBar()->actions().size(), 10);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("匠帳 Ver3.52"));
}

// Registers a probe for each code in the table, builds the window, then triggers each row's action
// and checks that the screen filed under the expected code was really made by that code's factory.
TEST_F(MenuTest, EveryScreenItemOpensItsOwnScreen)
{
    // Each code answers with a window that says which code made it.
    struct Probes {
        QStringList codes;
        // Runs on every way out, including the early return of a failed ASSERT, so no probe is
        // left for later tests. It is declared before the window and therefore destroyed after it.
        ~Probes()
        {
            for (const QString& code : codes)
                shell::unregisterScreen(code);
        }
    } probes;
    QStringList& probed = probes.codes;
    for (const Caption& c : kExpected) {
        const QString code = QString::fromLatin1(c.opens);
        // Codes can repeat: KJM9999 stands in ten rows, one for each master list, but is
        // registered once.
        if (!c.opens || probed.contains(code))
            continue;
        // The code must be free beforehand, otherwise the clean-up would remove a registration
        // this test did not make.
        ASSERT_FALSE(shell::isScreenRegistered(code)) << c.opens;
        // The code is captured by value because the factory runs long after this loop pass has
        // ended.
        shell::registerScreen(code, [code] {
            auto* w = new QWidget;
            // The mark is set by the factory itself, so it proves which factory ran and not merely
            // which code the window was filed under.
            w->setProperty("madeAs", code);
            return w;
        });
        probed.append(code);
    }
    shell::Koji_Main window;
    const QList<QAction*> actions = actionsOf(window);
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(kExpected)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Caption& c = kExpected[i];
        if (!c.opens)
            continue;
        SCOPED_TRACE(testing::Message() << i << " " << QString::fromUtf16(c.text).toStdString());
        EXPECT_TRUE(actions[i]->isEnabled());
        actions[i]->trigger();
        QWidget* opened = window.openedScreen(QString::fromLatin1(c.opens));
        ASSERT_NE(opened, nullptr) << "expected " << c.opens;
        EXPECT_EQ(opened->property("madeAs").toString(), QString::fromLatin1(c.opens));
        EXPECT_TRUE(opened->isVisible());
        // The shared window tells its lists apart by this property. For example, 出力処理 under
        // 財務大科目ﾏｽﾀ must give 11, while the same caption under 財務科目ﾏｽﾀ must give 5.
        if (c.list)
            EXPECT_EQ(opened->property("listCode").toInt(), c.list);
        opened->close();
        // No event loop runs here, so a deletion put off by close() has to be delivered by hand
        // before the check that the screen is gone. It also means each KJM9999 row starts with a
        // newly made window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.openedScreen(QString::fromLatin1(c.opens)), nullptr);
    }
}

TEST_F(MenuTest, ItemsOfScreensNotBuiltAreDisabledAndOneRegistrationEnablesThem)
{
    shell::Koji_Main window;
    QAction* vendor = window.menuAction(QStringLiteral("mnuMast_Item_Gyos(0)"));
    ASSERT_NE(vendor, nullptr);
    EXPECT_FALSE(vendor->isEnabled());
    // Items that act at once work from the start.
    for (const char* always : {"mnuSystem_Item(1)", "mnuSystem_Item(3)", "mnuSystem_Item(5)", "mnuZuiji_item(2)",
                               "mnuAddin(0)", "mnuAddin(4)"})
        EXPECT_TRUE(window.menuAction(QString::fromLatin1(always))->isEnabled()) << always;

    // Registered after the window was built, so the item can only become enabled through the state
    // update that follows.
    shell::registerScreen(QStringLiteral("KJM0020"), [] { return new ProbeScreen; });
    window.updateMenuState();
    EXPECT_TRUE(vendor->isEnabled());
    // Submenu parents stay usable whatever is registered.
    EXPECT_TRUE(window.menuAction(QStringLiteral("mnuMast_Item(0)"))->isEnabled());
}

TEST_F(MenuTest, ChoosingAnOpenScreenAgainBringsTheSameWindowForward)
{
    shell::registerScreen(QStringLiteral("KJM0020"), [] { return new ProbeScreen; });
    shell::Koji_Main window;
    window.show();
    QAction* vendor = window.menuAction(QStringLiteral("mnuMast_Item_Gyos(0)"));
    vendor->trigger();
    // The cast holds because the factory registered above for this code returns a ProbeScreen.
    auto* first = static_cast<ProbeScreen*>(window.openedScreen(QStringLiteral("KJM0020")));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    first->typed = QStringLiteral("入力中");
    // Minimized on purpose, so that the second choice has to restore the window and not just leave
    // it open.
    first->showMinimized();

    vendor->trigger();
    EXPECT_EQ(ProbeScreen::created, 1);
    EXPECT_EQ(window.openedScreen(QStringLiteral("KJM0020")), first);
    EXPECT_EQ(first->typed, QStringLiteral("入力中"));
    EXPECT_FALSE(first->isMinimized());

    // Closed by the user, the screen loads afresh next time.
    first->close();
    // Delivers the put-off deletion, without which the closed screen could still be found and the
    // next choice would not need a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.openedScreen(QStringLiteral("KJM0020")), nullptr);
    vendor->trigger();
    EXPECT_EQ(ProbeScreen::created, 2);
}

TEST_F(MenuTest, AScreenWhoseLoadFailsSaysWhyAndTheProgramGoesOn)
{
    shell::registerScreen(QStringLiteral("KJM0020"),
                          []() -> QWidget* { throw db::Error(QStringLiteral("no such table: GYOS_MST")); });
    shell::MessageRecorder boxes;
    shell::Koji_Main window;
    window.menuAction(QStringLiteral("mnuMast_Item_Gyos(0)"))->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("エラー"));
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("GYOS_MST")));
    EXPECT_EQ(window.openedScreen(QStringLiteral("KJM0020")), nullptr);
}

// Ten menu items share one window, which stays open throughout, so each choice must change the
// caption of the existing window. The captions also carry the paper size: B4 for 業者ﾏｽﾀ and 顧客ﾏｽﾀ,
// A4 for the others. The list codes in kExpected run from 1 to 11 without 7, which is why 7 is the
// code tried at the end.
TEST_F(MenuTest, MasterListWindowIsOneWindowCaptionedByTheListChosen)
{
    shell::registerScreen(QStringLiteral("KJM9999"), [] { return new ProbeScreen; });
    shell::Koji_Main window;
    window.menuAction(QStringLiteral("mnuMast_Item_Gyos(1)"))->trigger();
    QWidget* list = window.openedScreen(QStringLiteral("KJM9999"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("業者ﾏｽﾀ出力 【 B4用紙 】"));

    window.menuAction(QStringLiteral("mnuMast_Item_Syai(1)"))->trigger();
    EXPECT_EQ(window.openedScreen(QStringLiteral("KJM9999")), list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("社員ﾏｽﾀ出力 【 A4用紙 】"));
    EXPECT_EQ(ProbeScreen::created, 1);

    const struct {
        const char* control;
        const char16_t* caption;
    } lists[] = {
        {"mnuMast_Item_Kkya(1)", u"顧客ﾏｽﾀ出力 【 B4用紙 】"},
        {"mnuMast_Item_Bu(1)", u"工種ﾏｽﾀ出力 【 A4用紙 】"},
        {"mnuMast_Item_Dzaim(1)", u"財務大科目ﾏｽﾀ出力 【 A4用紙 】"},
        {"mnuMast_Item_Zaim(1)", u"財務科目ﾏｽﾀ出力 【 A4用紙 】"},
        {"mnuMast_Item_Mitu(1)", u"見積科目ﾏｽﾀ出力 【 A4用紙 】"},
        {"mnuMast_Item_Basyo(1)", u"工事場所ﾏｽﾀ出力 【 A4用紙 】"},
        {"mnuMast_Item_Sikaku(1)", u"技術資格ﾏｽﾀ出力 【 A4用紙 】"},
        {"mnuMast_Item_kbunrui(1)", u"顧客分類ﾏｽﾀ出力 【 A4用紙 】"},
    };
    for (const auto& l : lists) {
        window.menuAction(QString::fromLatin1(l.control))->trigger();
        EXPECT_EQ(list->windowTitle(), QString::fromUtf16(l.caption)) << l.control;
    }
    // A code without a caption opens nothing.
    EXPECT_TRUE(shell::masterListCaption(7).isEmpty());
}

TEST_F(MenuTest, VersionBoxOpensOnceAndComesForward)
{
    shell::Koji_Main window;
    // No screen is registered for this item; the box is nevertheless looked up through
    // openedScreen, under its own name.
    QAction* version = window.menuAction(QStringLiteral("mnuSystem_Item(3)"));
    version->trigger();
    QWidget* box = window.openedScreen(QStringLiteral("frmAbout"));
    ASSERT_NE(box, nullptr);
    EXPECT_NE(qobject_cast<shell::frmAbout*>(box), nullptr);
    EXPECT_TRUE(box->isVisible());
    version->trigger();
    EXPECT_EQ(window.openedScreen(QStringLiteral("frmAbout")), box);
}

TEST_F(MenuTest, PrinterSetupKeepsTheProgramsPrinterAndCancelChangesNothing)
{
    QPrinter& printer = shell::ProgramPrinter();
    EXPECT_EQ(&printer, &shell::ProgramPrinter());
    // The printer set-up chooses the very printer every document goes to.
    EXPECT_EQ(&printer, &print::programPrinter());
    // Gives the copy count a known value, so that the check after cancelling has something to
    // compare with.
    printer.setCopyCount(1);
    const QString before = printer.printerName();

    shell::Koji_Main window;
    bool shown = false;
    // The trigger does not return while the modal dialog is open, so the answer must be queued
    // first; the timer then fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            // Without this flag the test would pass even if no dialog came up, because the checks
            // in here would simply not run.
            shown = true;
            EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
            dialog->reject();
        }
    });
    window.menuAction(QStringLiteral("mnuSystem_Item(1)"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(&shell::ProgramPrinter(), &printer);
    EXPECT_EQ(printer.printerName(), before);
    EXPECT_EQ(printer.copyCount(), 1);
}

// Receives what would go to the desktop's spreadsheet program.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by name through the URL handler, so it must remain a slot named open that takes a
    // QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

TEST_F(MenuTest, AddinItemsOpenTheirWorkbookBesideTheProgram)
{
    testing_support::DataFolder program;
    shell::setProgramFolder(program.path());
    // Only the second workbook exists. Item numbers start at 0 and file numbers at 1, so
    // mnuAddin(1) finds TAKADD2.xls while mnuAddin(4) looks for TAKADD5.xls and fails. The content
    // need not be a real workbook, since the catcher only notes the address.
    program.writeBytes(QStringLiteral("TAKADD2.xls"), "workbook");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    shell::MessageRecorder boxes;

    shell::Koji_Main window;
    window.menuAction(QStringLiteral("mnuAddin(1)"))->trigger();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), program.file(QStringLiteral("TAKADD2.xls")));
    EXPECT_EQ(shell::AddinFileName(), QStringLiteral("TAKADD2.xls"));
    EXPECT_TRUE(boxes.empty());

    // Chosen twice: the desktop is asked again and shows the copy it has open.
    window.menuAction(QStringLiteral("mnuAddin(1)"))->trigger();
    EXPECT_EQ(catcher.urls.size(), 2);

    // A workbook that is not there is said so, with where it was looked for.
    window.menuAction(QStringLiteral("mnuAddin(4)"))->trigger();
    // Still 2: the missing workbook is reported in a message and is not passed to the desktop.
    EXPECT_EQ(catcher.urls.size(), 2);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("TAKADD5.xls")));

    // The handler is set for the whole process and points to a local object, so it is removed
    // before that object goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    shell::setProgramFolder(QString());
}

}  // namespace

#include "menu_test.moc"
