// A cell's rule runs however the cell is left: an order's date (KJI0060)
// and a deposit's month (KJI0080) moved across the tax rate's revision date
// and left by Enter, Tab, an arrow, a click or straight by 登録 retax their
// row, and the tax read back from the database belongs to the stored date.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/deposits/deposits_by_project.h"
#include "entry/estimates/estimate_entry.h"
#include "entry/slips/detailed_slip.h"
#include "platform/widgets/inputbox.h"

#include <QTableView>

using namespace masters_test;
using namespace entry_test;

namespace {

// Drives the order, deposit and slip grids with real key and mouse events, then compares the tax
// or amount shown in the grid and stored in the database. The fixture seeds the tax rates and
// masters; a test inserts its lines, opens a screen, edits a cell, saves with F7 and queries the
// table. The open screen is held in one shared pointer, and message boxes collect in a list that
// has to be empty after a good save. Typing goes to whatever has the focus, so the order of steps
// matters.
enum class Leave { Enter, Tab, Arrow, Click, Save };

const char* nameOf(Leave l)
{
    switch (l) {
    case Leave::Enter: return "Enter";
    case Leave::Tab: return "Tab";
    case Leave::Arrow: return "arrow";
    case Leave::Click: return "click";
    case Leave::Save: return "F7";
    }
    return "";
}

class CellRules : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // 8 % up to September 2019, 10 % from October.
        sql(u"UPDATE CONS_MST SET OLDTAX = 8, NEWTAX = 10, KAISEIBI = '2019-10-01'"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU) VALUES (101, '本町ビル新築工事', '本町', 5000000)"_qs);
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI) VALUES (1, '山田建設', '山田', 25)"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事')"_qs);
    }

    // Returns a pointer that the fixture's screen member owns, so it dies at the next call. The
    // code is selected before typing so that it replaces what the box held, and Enter loads the
    // lines.
    template <class Screen>
    Screen* openProject(const char* code = "101")
    {
        auto* s = new Screen;
        screen.reset(s);
        EXPECT_TRUE(showActive(s));
        cnbKojiCD(s)->setFocus();
        cnbKojiCD(s)->selectAll();
        enter(QString::fromLatin1(code));
        EXPECT_TRUE(s->dataLoaded());
        return s;
    }
    // The cast is unchecked: it holds only while screen contains an EntryFrame.
    widgets::Grid* grid() const { return static_cast<entry::EntryFrame*>(screen.get())->grid(); }
    // Types into the cell and leaves it the given way (登録 leaves it itself).
    void typeAndLeave(int row, int col, const QString& text, Leave leave, int clickCol)
    {
        grid()->setFocus();
        grid()->selectCell(row, col);
        type(text);
        switch (leave) {
        case Leave::Enter: press(Qt::Key_Return); break;
        case Leave::Tab: press(Qt::Key_Tab); break;
        case Leave::Arrow: press(Qt::Key_Down); break;
        case Leave::Click: {
            QTableView* view = grid()->view();
            // The click lands one row below the edited cell, so it leaves the row as well as the
            // cell. visualRect gives viewport coordinates, which is why the viewport gets the
            // click.
            const QRect r = view->visualRect(view->model()->index(row + 1, clickCol));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
            break;
        }
        // The typed text stays uncommitted here; the caller's F7 has to end the edit itself.
        case Leave::Save: break;
        }
    }

    std::unique_ptr<QWidget> screen;
};

TEST_F(CellRules, AnOrdersChangedDateRetaxesItsRowHoweverTheCellIsLeft)
{
    struct Move {
        const char* from;
        const char* to;
        const char* tax;
    };
    // Each move crosses 1 October 2019 in one direction. The amount is 1000, so the later date
    // gives 1000 x 10 % = 100 and the earlier one 1000 x 8 % = 80.
    for (const Move m : {Move{"2019-09-30", "2019/10/01", "100"}, Move{"2019-10-01", "2019/09/30", "80"}})
        for (Leave leave : {Leave::Enter, Leave::Tab, Leave::Arrow, Leave::Click, Leave::Save}) {
            SCOPED_TRACE(std::string(m.to) + " " + nameOf(leave));
            // All ten passes share one database, and the query at the end expects a single row.
            sql(u"DELETE FROM CYUM_HYO"_qs);
            // The stored tax is the one for the old date: 80 where 100 is expected, and the
            // reverse. A rule that did not run would leave the wrong figure and be noticed.
            sql(u"INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
                " VALUES (101, 1, 'A1', ?, 1, 1, '足場', 1000, ?, 0)"_qs,
                {QString::fromLatin1(m.from), m.tax == QLatin1String("100") ? 80 : 100});
            openProject<entry::estimates::KJI0060>();
            typeAndLeave(0, 1, QString::fromLatin1(m.to), leave, 6);
            // With Save the cell has not been left yet, so only the stored row can show the new
            // tax.
            if (leave != Leave::Save)
                EXPECT_EQ(grid()->cellText(0, 11), QString::fromLatin1(m.tax));  // at once, before the save
            functionKey(7);
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
            EXPECT_EQ(
                query(u"SELECT YMD, CAST(Tax AS INTEGER) FROM CYUM_HYO"_qs),
                (QList<QStringList>{{QString::fromLatin1(m.to).replace(u'/', u'-'), QString::fromLatin1(m.tax)}}));
        }
}

// Enter on the amount gives 2000 x 10 % = 200 and moves on to the tax cell, so 150 is typed
// without selecting a cell. Reading back 150 shows that neither leaving that cell nor saving
// computes the tax again.
TEST_F(CellRules, AnOrdersTaxTypedByHandAfterItsAmountIsKept)
{
    sql(u"INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
        " VALUES (101, 1, 'A1', '2019-10-01', 1, 1, '足場', 1000, 100, 0)"_qs);
    openProject<entry::estimates::KJI0060>();
    grid()->selectCell(0, 6);
    enter(u"2000"_qs);
    EXPECT_EQ(grid()->cellText(0, 11), u"200"_qs);
    type(u"150"_qs);  // the computed tax typed over, left with Tab
    press(Qt::Key_Tab);
    functionKey(7);
    EXPECT_EQ(query(u"SELECT CAST(KINGAKU AS INTEGER), CAST(Tax AS INTEGER) FROM CYUM_HYO"_qs),
              (QList<QStringList>{{u"2000"_qs, u"150"_qs}}));
}

TEST_F(CellRules, ADepositsChangedMonthRetaxesItsRowHoweverTheCellIsLeft)
{
    struct Move {
        const char* from;
        const char* to;
        const char* tax;
    };
    for (const Move m : {Move{"2019-09-01", "2019/10", "100"}, Move{"2019-10-01", "2019/09", "80"}})
        for (Leave leave : {Leave::Enter, Leave::Tab, Leave::Arrow, Leave::Click, Leave::Save}) {
            SCOPED_TRACE(std::string(m.to) + " " + nameOf(leave));
            sql(u"DELETE FROM NYUK_HYO"_qs);
            sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD)"
                " VALUES (?, 1, 101, 1, 1000, ?, NULL)"_qs,
                {QString::fromLatin1(m.from), m.tax == QLatin1String("100") ? 80 : 100});
            openProject<entry::deposits::KJI0080>();
            typeAndLeave(0, 0, QString::fromLatin1(m.to), leave, 3);
            if (leave != Leave::Save)
                EXPECT_EQ(grid()->cellText(0, 4), QString::fromLatin1(m.tax));  // at once, before the save
            functionKey(7);
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
            // A deposit is typed as a month but stored as its first day: 2019/10 becomes
            // 2019-10-01.
            EXPECT_EQ(query(u"SELECT YMD, CAST(Tax AS INTEGER) FROM NYUK_HYO"_qs),
                      (QList<QStringList>{
                          {QString::fromLatin1(m.to).replace(u'/', u'-') + u"-01"_qs, QString::fromLatin1(m.tax)}}));
        }
}

// F5 changes the month without any typing, and the rule has to run all the same: 1000 at 8 % turns
// the tax from 100 into 80. The row above keeps its own 40.
TEST_F(CellRules, ADepositsMonthCopiedFromTheRowAboveRetaxesItsRow)
{
    sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
        " ('2019-09-01', 1, 101, 1, 500, 40, NULL), ('2019-10-01', 2, 101, 1, 1000, 100, NULL)"_qs);
    openProject<entry::deposits::KJI0080>();
    grid()->selectCell(1, 0);
    functionKey(5);  // 複写: 2019/09 from the row above
    EXPECT_EQ(grid()->cellText(1, 4), u"80"_qs);
    functionKey(7);
    EXPECT_EQ(query(u"SELECT YMD, CAST(KINGAKU AS INTEGER), CAST(Tax AS INTEGER) FROM NYUK_HYO ORDER BY GYONO"_qs),
              (QList<QStringList>{{u"2019-09-01"_qs, u"500"_qs, u"40"_qs}, {u"2019-09-01"_qs, u"1000"_qs, u"80"_qs}}));
}

// The frame takes the row, the column and the text of Enter from the one
// current cell, whatever cell last had the focus before a refused save.
TEST_F(CellRules, EnterAfterARefusedSaveWritesIntoItsOwnRowOnly)
{
    using namespace entry::slips::DetailCol;
    sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (3, '外注費')"_qs);
    sql(u"UPDATE GYOS_MST SET ZAIMCD = 3"_qs);
    sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
        " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES"
        " ('2024-05-01', 1, 25, 1, 101, '足場', 3, 1, '式', 1000, 1000, 100, 0, 0, 0, 0)"_qs);
    auto* s = new entry::slips::KJI0010;
    screen.reset(s);
    ASSERT_TRUE(showActive(s));
    cdtYMD(s)->setFocus();
    cdtYMD(s)->setText(u"2024/05"_qs);
    // Enter confirms the month and moves the focus to the vendor box, where the next line types 1.
    enter();
    enter(u"1"_qs);
    ASSERT_TRUE(s->dataLoaded());
    // A line without an amount: the save from a click into the header refuses it.
    grid()->selectCell(1, Code);
    enter(u"101"_qs);
    QTest::mouseClick(cdtYMD(s), Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0050")});
    // Cleared so that the later check for no boxes covers the second save alone.
    boxes.clear();
    EXPECT_TRUE(s->dataLoaded());
    // The cursor is on the refused cell: typed there, the line is whole.
    EXPECT_EQ(QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()), QStringLiteral("1,%1").arg(Quantity));
    // No cell is selected first: this relies on the refused save having put the cursor on the
    // quantity.
    enter(u"2"_qs);
    grid()->selectCell(1, UnitPrice);
    enter(u"300"_qs);
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // The second line holds 2 x 300 = 600, while the first keeps its text and 1000, so no
    // keystroke went into the wrong row.
    EXPECT_EQ(
        query(u"SELECT GYONO, printf('%g', KOJICD), NAIYO, CAST(KINGAKU AS INTEGER) FROM SEIK_HYO ORDER BY GYONO"_qs),
        (QList<QStringList>{{u"1"_qs, u"101"_qs, u"足場"_qs, u"1000"_qs}, {u"2"_qs, u"101"_qs, QString(), u"600"_qs}}));
}

}  // namespace
