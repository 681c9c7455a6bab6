// Every entry screen while another copy of the program holds DATA.MDB past
// the busy wait: a header load, an Enter in a code cell and 登録 each show
// the "エラー" box, the screen and what was typed stay, and once the other
// copy lets go the same keys load and save.
#include "masters/gridmaster_test_support.h"

#include "entry/frame/entry_frame.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "support/child.h"

#include <QLineEdit>

#include <functional>

using namespace masters_test;

namespace {

struct Cell {
    int row = -1;
    int col = -1;
    const char* text = "";
};

struct ScreenCase {
    const char* code;
    // The header boxes in entry order and what each gets typed into it.
    std::vector<std::pair<const char*, const char*>> header;
    Cell edit;           // typed and confirmed with Enter
    Cell lookup;         // a code cell whose Enter reads the database (row -1: none)
    const char* stored;  // what the edit stores, read back
    const char* expected;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.code; }

const ScreenCase kScreens[] = {
    {"KJI0001",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "1"}},
     {0, 4, "2000"},
     {0, 0, "101"},
     "SELECT KINGAKU FROM SEIK_HYO",
     "2000"},
    {"KJI0002",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "101"}},
     {0, 4, "2000"},
     {0, 0, "1"},
     "SELECT KINGAKU FROM SEIK_HYO",
     "2000"},
    {"KJI0010",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "1"}},
     {0, 12, "2"},
     {0, 0, "101"},
     "SELECT KINGAKU FROM SEIK_HYO",
     "2000"},
    {"KJI0011",
     {{"cdtYMD", "202405"}, {"cnbGyosCD", "101"}},
     {0, 12, "2"},
     {0, 0, "1"},
     "SELECT KINGAKU FROM SEIK_HYO",
     "2000"},
    {"KJI0020", {{"cdtYMD", "202405"}}, {0, 3, "500"}, {0, 0, "1"}, "SELECT TEGATA FROM SIHA_HYO", "500"},
    {"KJI0030",
     {{"cnbKojiCD", "101"}},
     {0, 2, "9"},
     {0, 0, "1"},
     "SELECT MITUCD || ':' || YOSANCD FROM SEIK_HYO",
     "1:9"},
    {"KJI0040",
     {{"cdtYM", "202405"}},
     {0, 9, "9"},
     {0, 2, "1"},
     "SELECT MITUCD || ':' || YOSANCD FROM SEIK_HYO",
     "1:9"},
    {"KJI0050", {{"cnbKojiCD", "101"}}, {0, 2, "5000"}, {0, 0, "1"}, "SELECT KINGAKU FROM MITU_HYO", "5000"},
    {"KJI0060", {{"cnbKojiCD", "101"}}, {0, 6, "2000"}, {0, 2, "1"}, "SELECT KINGAKU FROM CYUM_HYO", "2000"},
    {"KJI0070", {{"cdtYMD", "202405"}}, {0, 4, "2000"}, {0, 0, "101"}, "SELECT KINGAKU FROM NYUK_HYO", "2000"},
    // Nothing of its grid reads the database: its header box is the lookup.
    {"KJI0080", {{"cnbKojiCD", "101"}}, {0, 3, "2000"}, {}, "SELECT KINGAKU FROM NYUK_HYO", "2000"},
};

class LockedFile : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD) VALUES"
            " (1, '株式会社山田建設', '山田建設', 25, 2, 3, 0)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU) VALUES (101, '本町邸新築工事', '本町邸', 5000000)"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (3, '外注費')"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事')"_qs);
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
            " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES"
            " ('2024-05-01', 1, 25, 1, 101, '足場', 3, 1, '式', 1000, 1000, 100, 0, 0, 0, 0)"_qs);
        sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
            " VALUES ('2024-05-01', 1, 25, 0, 0, 0, 0, NULL, 2)"_qs);
        sql(u"INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
            " VALUES (101, 1, 'A1', '2024-05-10', 1, 1, '足場', 1000, 100, 0)"_qs);
        sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
            " VALUES ('2024-05-01', 1, 101, 1, 1000, 100, '2024-05-20')"_qs);
    }

    template <class Box>
    Box* box(const char* name) const
    {
        return screen->findChild<Box*>(QString::fromLatin1(name));
    }
    // The one box since the last look: the "エラー" box with the data layer's words.
    void expectErrorBox(const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(boxes.last().title, u"エラー"_qs);
        EXPECT_TRUE(boxes.last().text.contains(u"ほかのユーザー"_qs)) << boxes.last().text.toStdString();
        boxes.clear();
    }

    std::unique_ptr<QWidget> screen;
};

class LockedDatabase : public LockedFile, public ::testing::WithParamInterface<ScreenCase> {
protected:
    entry::EntryFrame* open()
    {
        screen.reset(shell::createScreen(QString::fromLatin1(GetParam().code)));
        auto* frame = qobject_cast<entry::EntryFrame*>(screen.get());
        EXPECT_TRUE(frame && showActive(frame));
        return frame;
    }
    // Each header box typed as the user does; Enter in the last one loads.
    void typeHeader()
    {
        for (const auto& [name, text] : GetParam().header) {
            auto* b = box<widgets::ImBox>(name);
            ASSERT_TRUE(b) << name;
            b->setFocus();
            b->selectAll();
            enter(QString::fromUtf8(text));
        }
    }
    void enterAt(widgets::Grid* g, const Cell& c)
    {
        g->setFocus();
        g->selectCell(c.row, c.col);
        type(QString::fromUtf8(c.text));
        press(Qt::Key_Return);
    }
    QString stored() const
    {
        const QList<QStringList> r = query(QString::fromUtf8(GetParam().stored));
        return r.isEmpty() ? QString() : r.first().join(u'|');
    }
};

TEST_P(LockedDatabase, TheErrorBoxKeepsTheScreenItsEditsAndTheCursor)
{
    const ScreenCase& c = GetParam();
    entry::EntryFrame* s = open();
    ASSERT_TRUE(s);
    widgets::Grid* g = s->grid();
    const QString lastBox = QString::fromLatin1(c.header.back().first);
    {
        testing_support::Child other({u"hold"_qs, data.databasePath(), u"exclusive"_qs});
        ASSERT_TRUE(other.ready());
        typeHeader();
        expectErrorBox("header load");
        EXPECT_FALSE(s->dataLoaded());
        EXPECT_EQ(focused()->objectName(), lastBox);
        other.release();
    }
    press(Qt::Key_Return);  // the same Enter again
    ASSERT_TRUE(s->dataLoaded()) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    enterAt(g, c.edit);
    ASSERT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    const QString edited = g->cellText(c.edit.row, c.edit.col);
    // The user's action is over: the program's reads have let the file go.
    QApplication::processEvents();
    {
        testing_support::Child other({u"hold"_qs, data.databasePath(), u"exclusive"_qs});
        ASSERT_TRUE(other.ready());
        if (c.lookup.row >= 0) {
            enterAt(g, c.lookup);
            expectErrorBox("Enter in a code cell");
            EXPECT_EQ(QStringLiteral("%1,%2").arg(g->row()).arg(g->col()),
                      QStringLiteral("%1,%2").arg(c.lookup.row).arg(c.lookup.col));
            EXPECT_EQ(g->cellText(c.lookup.row, c.lookup.col), QString::fromUtf8(c.lookup.text));
        }
        functionKey(7);
        expectErrorBox("登録");
        EXPECT_TRUE(s->dataLoaded());
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(g->cellText(c.edit.row, c.edit.col), edited);
        other.release();
    }
    if (c.lookup.row >= 0)
        press(Qt::Key_Return);  // the lookup once more, now that it can read
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(s->dataLoaded());
    EXPECT_EQ(stored(), QString::fromUtf8(c.expected));
}

// A cell left by Tab runs its rule quietly; when the database cannot be
// read, the box comes once the cursor has moved, and the cursor goes back
// to the cell, whose rule is still to run.
TEST_F(LockedFile, ACodeCellLeftByTabIsToldOnceTheCursorMovedAndRunsAgain)
{
    screen.reset(shell::createScreen(u"KJI0010"_qs));
    auto* s = qobject_cast<entry::EntryFrame*>(screen.get());
    ASSERT_TRUE(s && showActive(s));
    auto* month = box<widgets::ImBox>("cdtYMD");
    month->setFocus();
    month->selectAll();
    enter(u"202405"_qs);
    enter(u"1"_qs);
    ASSERT_TRUE(s->dataLoaded());
    widgets::Grid* g = s->grid();
    g->selectCell(1, 0);
    type(u"101"_qs);
    QApplication::processEvents();
    {
        testing_support::Child other({u"hold"_qs, data.databasePath(), u"exclusive"_qs});
        ASSERT_TRUE(other.ready());
        press(Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 20000));
        expectErrorBox("a code cell left by Tab");
        EXPECT_EQ(QStringLiteral("%1,%2").arg(g->row()).arg(g->col()), u"1,0"_qs);
        EXPECT_EQ(g->cellText(1, 1), QString());
        other.release();
    }
    press(Qt::Key_Tab);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(g->cellText(1, 1), u"本町邸"_qs);
}

INSTANTIATE_TEST_SUITE_P(EveryEntryScreen, LockedDatabase, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.code); });

}  // namespace
