// ｼｽﾃﾑの終了 over every screen of the menu that saves: each opened from the
// main window, typed into, then the exit; the file read back holds what was
// typed, as that screen's own 終了 stores it. Every other screen of the menu
// is a report or export screen, or one that keeps nothing, and just closes.
// A screen whose 終了 refuses stops the exit there with the program and the
// screens not yet closed open.
#include "export/export_frame.h"
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "reports/frame/report_screen.h"
#include "shell/menu.h"
#include "shell/textprompt.h"
#include "support/main_window.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <set>

namespace {

struct Cell {
    int row;
    int col;
    const char* text;
};

// A screen that saves: the boxes typed in entry order (each with Enter), the
// cells typed (each with Enter), the box typed over last (no Enter), and
// what the file then holds.
struct Saving {
    const char* code;
    std::vector<std::pair<const char*, const char*>> header;
    std::vector<Cell> cells;
    std::pair<const char*, const char*> box;
    const char* read;
    const char* stored;
};

const Saving kSaving[] = {
    {"KJM0110", {}, {}, {"txtAddress", "京都市"}, "SELECT ADDRESS FROM CONS_MST", "京都市"},
    {"KJM0012", {{"imnKOJICD", "101"}}, {}, {"imtKOJINM", "本町改"}, "SELECT KOJINM FROM KOJI_MST", "本町改"},
    {"KJM0010", {{"cnbYear", "2024"}}, {{0, 1, "本町改"}}, {}, "SELECT KOJINM FROM KOJI_MST", "本町改"},
    {"KJI0001", {{"cdtYMD", "202405"}, {"cnbGyosCD", "1"}}, {{0, 4, "2000"}}, {}, "SELECT KINGAKU FROM SEIK_HYO",
     "2000"},
    {"KJI0002", {{"cdtYMD", "202405"}, {"cnbGyosCD", "101"}}, {{0, 4, "2000"}}, {}, "SELECT KINGAKU FROM SEIK_HYO",
     "2000"},
    {"KJI0010", {{"cdtYMD", "202405"}, {"cnbGyosCD", "1"}}, {{0, 12, "2"}}, {}, "SELECT KINGAKU FROM SEIK_HYO",
     "2000"},
    {"KJI0011", {{"cdtYMD", "202405"}, {"cnbGyosCD", "101"}}, {{0, 12, "2"}}, {}, "SELECT KINGAKU FROM SEIK_HYO",
     "2000"},
    {"KJI0080", {{"cnbKojiCD", "101"}}, {{0, 3, "2000"}}, {}, "SELECT KINGAKU FROM NYUK_HYO", "2000"},
    {"KJI0070", {{"cdtYMD", "202405"}}, {{0, 4, "2000"}}, {}, "SELECT KINGAKU FROM NYUK_HYO", "2000"},
    {"KJI0020", {{"cdtYMD", "202405"}}, {{0, 3, "500"}}, {}, "SELECT TEGATA FROM SIHA_HYO", "500"},
    {"KJI0030", {{"cnbKojiCD", "101"}}, {{0, 2, "9"}, {0, 0, "1"}}, {}, "SELECT MITUCD || ':' || YOSANCD FROM SEIK_HYO",
     "1:9"},
    {"KJI0040", {{"cdtYM", "202405"}}, {{0, 9, "9"}, {0, 2, "1"}}, {}, "SELECT MITUCD || ':' || YOSANCD FROM SEIK_HYO",
     "1:9"},
    {"KJI0050", {{"cnbKojiCD", "101"}}, {{0, 2, "5000"}}, {}, "SELECT KINGAKU FROM MITU_HYO", "5000"},
    {"KJI0060", {{"cnbKojiCD", "101"}}, {{0, 6, "2000"}}, {}, "SELECT KINGAKU FROM CYUM_HYO", "2000"},
    {"KSI0010", {}, {{0, 14, "9"}}, {}, "SELECT PC FROM KEIS_HYO", "9"},
    {"KSI0020", {}, {}, {}, "SELECT MEMO FROM MEMO_MST", "前の本文\r\n追伸"},
    {"KJM0020", {{"cnbGyosCD", "1"}}, {}, {"txtTel", "03-2222"}, "SELECT TEL FROM GYOS_MST", "03-2222"},
    {"KJM0030", {{"txtSyaiCD", "E7"}}, {}, {"txtTel", "03-2222"}, "SELECT TEL FROM SYAI_MST", "03-2222"},
    {"KJM0040", {{"txtKkyaCD", "K001"}}, {}, {"txtTel", "03-2222"}, "SELECT TEL FROM KKYA_MST", "03-2222"},
    {"KJM0050", {}, {{0, 1, "土木改"}}, {}, "SELECT BUNM FROM BUME_MST", "土木改"},
    {"KJM0140", {}, {{0, 1, "工事原価改"}}, {}, "SELECT DAINM FROM ZDAI_MST", "工事原価改"},
    {"KJM0060", {}, {{0, 1, "外注改"}}, {}, "SELECT ZAIMNM FROM ZAIM_MST", "外注改"},
    {"KJM0070", {}, {{0, 1, "仮設改"}}, {}, "SELECT MITUNM FROM MITU_MST", "仮設改"},
    {"KSM0010", {}, {{0, 1, "本町改"}}, {}, "SELECT BASYONM FROM BASY_MST", "本町改"},
    {"KSM0020", {}, {{0, 1, "建築士改"}}, {}, "SELECT SIKAKUNM FROM SIKA_MST", "建築士改"},
    {"KJM0130", {}, {{0, 1, "法人改"}}, {}, "SELECT BUNNM FROM KBUN_MST", "法人改"},
};

// The screens outside the report and export frames that keep nothing of
// their own to store: the project list's printing, the history report, the
// backup and the data path.
const std::set<QString> kKeepNothing{u"KJM0011"_qs, u"KSP0030"_qs, u"KJD0040"_qs, u"KJD0050"_qs};

class ProgramExit : public testing_support::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        seed();
        // The yearly list asks for a search text on opening: none.
        shell::setTextPromptPresenter([](const QString&, const QString&, const QString&) {
            return std::optional<QString>(QString());
        });
    }
    // The rows every screen of the table loads, afresh.
    void seed() const
    {
        exec(u"DELETE FROM GYOS_MST; DELETE FROM KOJI_MST; DELETE FROM BUME_MST; DELETE FROM ZDAI_MST;"
             "DELETE FROM ZAIM_MST; DELETE FROM MITU_MST; DELETE FROM BASY_MST; DELETE FROM SIKA_MST;"
             "DELETE FROM KBUN_MST; DELETE FROM SYAI_MST; DELETE FROM KKYA_MST; DELETE FROM SEIK_HYO;"
             "DELETE FROM SIHA_HYO; DELETE FROM NYUK_HYO; DELETE FROM MITU_HYO; DELETE FROM CYUM_HYO;"
             "DELETE FROM KEIS_HYO;"
             "INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD, TEL) VALUES"
             " (1, '株式会社山田建設', '山田建設', 25, 2, 3, 0, '03-1111');"
             "INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU, NENDO, BUCD) VALUES"
             " (101, '本町邸新築工事', '本町邸', 5000000, 2024, 1);"
             "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '建築');"
             "INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, '工事原価');"
             "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD) VALUES (3, '外注費', 1);"
             "INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事');"
             "INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (3, '本町');"
             "INSERT INTO SIKA_MST (SIKAKUCD, SIKAKUNM) VALUES (1, '建築士');"
             "INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (1, '法人');"
             "INSERT INTO SYAI_MST (SYAICD, SYAINM, TEL) VALUES ('E7', '山田太郎', '03-1111');"
             "INSERT INTO KKYA_MST (KKYACD, KKYANM, TEL) VALUES ('K001', '甲建設', '03-1111');"
             "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
             " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES"
             " ('2024-05-01', 1, 25, 1, 101, '足場', 3, 1, '式', 1000, 1000, 100, 0, 0, 0, 0);"
             "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
             " VALUES ('2024-05-01', 1, 25, 0, 0, 0, 0, NULL, 2);"
             "INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
             " VALUES ('2024-05-01', 1, 101, 1, 1000, 100, '2024-05-20');"
             "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI) VALUES (101, 1, 1000, 800, 0);"
             "INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
             " VALUES (101, 1, 'A1', '2024-05-10', 1, 1, '足場', 1000, 100, 0);"
             "INSERT INTO KEIS_HYO (KNO, NENDO, KKYACD, BUCD, KOJI, KOJICD, KOJINAME, KINGAKU, PC, KEISKB)"
             " VALUES (1, 2024, 'K001', 1, 101, 101, '本町ビル', 1000, 7, 1);"
             "UPDATE MEMO_MST SET MEMO = '前の本文'"_qs);
    }
    void TearDown() override
    {
        shell::setTextPromptPresenter({});
        MainWindowTest::TearDown();
    }
    QString one(const char* sql) const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, QString::fromUtf8(sql), db::ReadOnly);
        return rs.Eof() ? u"(none)"_qs : rs.value(0).toString();
    }
    // The main window up, and the screen opened from it as its menu item does.
    QWidget* openOnMain(const QString& code)
    {
        if (!main) {
            openMain();
            main->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        }
        QWidget* w = main->openScreen(code);
        EXPECT_TRUE(w && masters_test::showActive(w));
        masters_test::screenUnderTest() = w;
        return w;
    }
    // Types into the screen as the user does.
    static void typeInto(QWidget* w, const Saving& s)
    {
        for (const auto& [name, text] : s.header) {
            auto* b = w->findChild<widgets::ImBox*>(QString::fromLatin1(name));
            ASSERT_TRUE(b) << name;
            b->setFocus();
            b->selectAll();
            masters_test::enter(QString::fromUtf8(text));
        }
        for (const Cell& c : s.cells) {
            auto* g = w->findChild<widgets::Grid*>();
            ASSERT_TRUE(g && g->isEnabled());
            g->setFocus();
            g->selectCell(c.row, c.col);
            masters_test::type(QString::fromUtf8(c.text));
            masters_test::press(Qt::Key_Return);
        }
        if (s.box.first) {
            auto* b = w->findChild<widgets::ImText*>(QString::fromLatin1(s.box.first));
            ASSERT_TRUE(b && b->isEnabled()) << s.box.first;
            b->setFocus();
            b->selectAll();
            masters_test::type(QString::fromUtf8(s.box.second));
        }
        if (auto* letter = w->findChild<QPlainTextEdit*>()) {
            letter->setFocus();
            masters_test::press(Qt::Key_End, Qt::ControlModifier);
            masters_test::press(Qt::Key_Return);
            masters_test::type(u"追伸"_qs);
        }
    }
};

TEST_F(ProgramExit, EveryScreenThatSavesStoresWhatWasTypedAndTheOthersJustClose)
{
    std::set<QString> saving;
    for (const Saving& s : kSaving) {
        SCOPED_TRACE(s.code);
        const QString code = QString::fromLatin1(s.code);
        saving.insert(code);
        seed();
        const QString before = one(s.read);
        QPointer<QWidget> w = openOnMain(code);
        ASSERT_TRUE(w);
        typeInto(w, s);
        ASSERT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
        ASSERT_EQ(one(s.read), before);  // nothing stored yet
        main->menuAction(u"mnuSystem_Item(5)"_qs)->trigger();
        settle();
        EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
        EXPECT_FALSE(w);
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(one(s.read), QString::fromUtf8(s.stored));
        boxes.clear();
        main.reset();
        settle();
    }
    // Every other screen of the menu just closes at the exit.
    for (const QString& code : menuScreens()) {
        if (saving.contains(code))
            continue;
        SCOPED_TRACE(code.toStdString());
        QPointer<QWidget> w = openOnMain(code);
        ASSERT_TRUE(w);
        EXPECT_TRUE(qobject_cast<reports::ReportScreen*>(w) || qobject_cast<exports::ExportScreen*>(w)
                    || kKeepNothing.contains(code))
            << "a screen that may save, missing from the table above";
        EXPECT_TRUE(main->exitProgram());
        settle();
        EXPECT_FALSE(w);
        EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
        boxes.clear();
        main.reset();
        settle();
    }
}

// 基本設定 open first with its 消費税 emptied, the letter typed after it:
// the exit stops at 基本設定's refusal; it and the letter, not yet closed,
// stay open with what they hold, and nothing is stored. Once 基本設定 is
// put right, the exit stores both.
TEST_F(ProgramExit, AScreenWhoseSaveIsRefusedStopsTheExitThere)
{
    QPointer<QWidget> constants = openOnMain(u"KJM0110"_qs);
    auto* tax = constants->findChild<widgets::ImNumber*>(u"cnbNewTax"_qs);
    ASSERT_TRUE(tax);
    tax->setFocus();
    tax->selectAll();
    masters_test::press(Qt::Key_Delete);
    QPointer<QWidget> letter = openOnMain(u"KSI0020"_qs);
    typeInto(letter, kSaving[15]);
    const QString newTax = one("SELECT NEWTAX FROM CONS_MST");
    EXPECT_FALSE(main->exitProgram());
    settle();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, shell::GetMessage(u"MSG0010"_qs));
    EXPECT_TRUE(main->isVisible());
    ASSERT_TRUE(constants && letter);
    EXPECT_TRUE(constants->isVisible() && letter->isVisible());
    EXPECT_EQ(letter->findChild<QPlainTextEdit*>()->toPlainText(), u"前の本文\n追伸"_qs);
    EXPECT_EQ(one("SELECT NEWTAX FROM CONS_MST"), newTax);
    EXPECT_EQ(one("SELECT MEMO FROM MEMO_MST"), u"前の本文"_qs);

    // The screen that stopped it in front, the cursor where its refusal put it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(constants.data()));
    boxes.clear();
    ASSERT_EQ(QApplication::focusWidget(), tax);
    masters_test::type(u"10"_qs);
    ASSERT_EQ(tax->value(), 10);
    EXPECT_TRUE(main->exitProgram());
    settle();
    EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
    EXPECT_FALSE(constants || letter);
    EXPECT_EQ(one("SELECT NEWTAX FROM CONS_MST"), u"10"_qs);
    EXPECT_EQ(one("SELECT MEMO FROM MEMO_MST"), u"前の本文\r\n追伸"_qs);
}

}  // namespace
