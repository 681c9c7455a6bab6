// Every number column of every entry screen and code master: a letter, or a
// comma out of its place, is refused however the cell is left and by the
// save, never read as another amount; an empty cell, "1,000" and "-5" are
// numbers; the limit counts no comma, and the save stores the fullest number
// typed with its commas whole.
#include "entry/number_cells.h"
#include "entry/screen_controls.h"

#include "entry/costs/cost_assignment.h"
#include "entry/deposits/deposits_by_month.h"
#include "entry/deposits/deposits_by_project.h"
#include "entry/estimates/estimate_entry.h"
#include "entry/frame/entry_frame.h"
#include "entry/slips/detailed_slip.h"
#include "entry/slips/payment_breakdown.h"
#include "entry/slips/project_slip.h"
#include "entry/slips/vendor_slip.h"
#include "masters/customer_class_master.h"
#include "masters/estimate_item_master.h"
#include "masters/financial_account_master.h"
#include "masters/major_account_master.h"
#include "masters/worktype_master.h"

using namespace masters_test;
using namespace entry_test;

namespace {

// Holds the screen under test and the master rows its cells refer to. A test opens a screen with
// show(), fills its header with month() and code(), then hands entryTarget() or masterTarget() to
// number_cells::check, which does the typing and compares the messages collected in boxes.
class NumberCells : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Vendor 1, project 101, account 3 and estimate item 1 are the codes the tests below type
        // into headers and fill cells, so a change to a number here has to be followed there.
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES"
            " (1, '株式会社山田建設', '山田建設', 25, 2, 3)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU, NENDO) VALUES (101, '本町ビル新築工事', '本町', 5000000, 2024)"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (3, '外注費')"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事')"_qs);
        storedLines();
    }
    // One stored line of project 101 in May 2024, the assignment screens
    // show it; nothing else stored, whatever a screen before saved.
    void storedLines()
    {
        // The read-back queries take the first row they meet, and several have no WHERE: KJI0070
        // and KJI0080 both read KINGAKU from NYUK_HYO. A row left by the one would be read as the
        // other's, so these tables are emptied between screens.
        for (const char* table : {"SEIK_HYO", "SIHA_HYO", "MITU_HYO", "CYUM_HYO", "NYUK_HYO"})
            sql(u"DELETE FROM "_qs + QString::fromLatin1(table));
        // Amount and unit price are exactly 1000, so the queries with "KINGAKU > 1000" or "TANKA >
        // 1000" pass over this line and find the one the screen saved.
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
            " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES ('2024-05-01', 1, 25, 1, 101, '足場', 3, 1, '', 1000, 1000,"
            " 100, 1, 0, 0, 0)"_qs);
    }
    void TearDown() override
    {
        // The screen goes before the base fixture is torn down; left to the member's own
        // destructor it would outlive what ScreenTest::TearDown() takes away.
        screen.reset();
        ScreenTest::TearDown();
    }

public:
    // The returned pointer is only borrowed: screen owns the widget, and the next show() or
    // screen.reset() deletes it.
    template <class S>
    S* show()
    {
        auto* s = new S;
        screen.reset(s);
        // EXPECT, not ASSERT: googletest's ASSERT macros return without a value, which a function
        // with a result cannot do. The same holds in entryTarget().
        EXPECT_TRUE(showActive(s));
        return s;
    }
    static void month(widgets::ImDate* box)
    {
        box->setFocus();
        box->setText(u"2024/05"_qs);
        enter();
    }
    // What the box holds is selected first, so that the typed code replaces it and is not added to
    // it.
    static void code(widgets::ImNumber* box, const char* text)
    {
        box->setFocus();
        box->selectAll();
        enter(QString::fromLatin1(text));
    }
    // Call it only with an entry screen open: the cast is unchecked. dataLoaded() tells whether
    // the header typed before really brought up the grid whose row 0 is to be tested.
    number_cells::Target entryTarget(std::function<void()> fill) const
    {
        auto* s = static_cast<entry::EntryFrame*>(screen.get());
        EXPECT_TRUE(s->dataLoaded());
        return {s->grid(), 0, [] { functionKey(7); }, std::move(fill)};
    }
    // Cells typed and confirmed one after another, as a stored row needs them.
    std::function<void()> cells(std::vector<std::pair<int, const char*>> typed) const
    {
        // The grid is taken now, not when the fill runs, so the screen must be open already and
        // must stay open as long as the returned function is used. The typed cells are copied into
        // it.
        auto* g = static_cast<entry::EntryFrame*>(screen.get())->grid();
        return [g, typed] {
            for (const auto& [col, text] : typed) {
                number_cells::typeInto(g, 0, col, QString::fromUtf8(text));
                enter();
            }
        };
    }
    // For screens derived from GridMaster, again by an unchecked cast. They save by F1 where the
    // entry screens use F7, and no fill is given, so the stored pass works on row 0 as it stands.
    number_cells::Target masterTarget() const
    {
        auto* s = static_cast<masters::GridMaster*>(screen.get());
        return {s->grid(), 0, [] { functionKey(1); }};
    }

    std::unique_ptr<QWidget> screen;
};

// Each table entry opens its screen and fills the header, names the number columns by index and
// message name, and gives SQL for those whose saved value is read back.
TEST_F(NumberCells, EveryEntryScreen)
{
    using namespace entry;
    const struct {
        const char* code;
        std::function<void(NumberCells&)> open;
        std::vector<number_cells::Column> columns;
        // Typed just before the stored pass, since check() puts each cell back as it was after its
        // trials. For KJI0001 that is project 101 in column 0 and account 3 in column 2; the
        // fullest amount and tax follow, and then F7.
        std::vector<std::pair<int, const char*>> fill{};  // what a stored row needs besides
    } screens[] = {
        {"KJI0001",
         [](NumberCells& t) {
             auto* s = t.show<slips::KJI0001>();
             month(cdtYMD(s));
             code(cnbGyosCD(s), "1");
         },
         {{0, "工事№"},
          {2, "財№"},
          {4, "支払金額", "SELECT KINGAKU FROM SEIK_HYO WHERE GYOSCD = 1 AND KINGAKU > 1000"},
          {5, "消費税", "SELECT Tax FROM SEIK_HYO WHERE GYOSCD = 1 AND KINGAKU > 1000"},
          {8, "課税"}},
         {{0, "101"}, {2, "3"}}},
        {"KJI0002",
         [](NumberCells& t) {
             auto* s = t.show<slips::KJI0002>();
             month(cdtYMD(s));
             // On this screen the box takes the project, not the vendor: the queries below look
             // for KOJICD = 101, and the vendor is a column of the grid.
             code(cnbGyosCD(s), "101");
         },
         {{0, "業者№"},
          {2, "財№"},
          {4, "支払金額", "SELECT KINGAKU FROM SEIK_HYO WHERE KOJICD = 101 AND KINGAKU > 1000"},
          {5, "消費税", "SELECT Tax FROM SEIK_HYO WHERE KOJICD = 101 AND KINGAKU > 1000"},
          {8, "課税"},
          {10, "払日"}},
         {{0, "1"}, {2, "3"}}},
        {"KJI0010",
         [](NumberCells& t) {
             auto* s = t.show<slips::KJI0010>();
             month(cdtYMD(s));
             code(cnbGyosCD(s), "1");
         },
         {{0, "工事№"},
          {5, "課税"},
          {6, "財"},
          {8, "見積"},
          {10, "予"},
          {12, "数量"},
          {14, "単価", "SELECT TANKA FROM SEIK_HYO WHERE TANKA > 1000"},
          {15, "消費税", "SELECT Tax FROM SEIK_HYO WHERE TANKA > 1000"},
          {16, "立替金", "SELECT TATEKAE FROM SEIK_HYO WHERE TANKA > 1000"}},
         {{0, "101"}, {6, "3"}, {12, "1"}}},
        {"KJI0011",
         [](NumberCells& t) {
             auto* s = t.show<slips::KJI0011>();
             month(cdtYMD(s));
             code(cnbGyosCD(s), "101");
         },
         {{0, "業者№"},
          {5, "課税"},
          {6, "財"},
          {8, "見積"},
          {10, "予"},
          {12, "数量"},
          {14, "単価", "SELECT TANKA FROM SEIK_HYO WHERE TANKA > 1000"},
          {15, "消費税", "SELECT Tax FROM SEIK_HYO WHERE TANKA > 1000"},
          {16, "立替金", "SELECT TATEKAE FROM SEIK_HYO WHERE TANKA > 1000"},
          {18, "払"}},
         {{0, "1"}, {6, "3"}, {12, "1"}}},
        {"KJI0020",
         [](NumberCells& t) { month(cdtYMD(t.show<slips::KJI0020>())); },
         {{0, "業者№"},
          {3, "支払手形", "SELECT TEGATA FROM SIHA_HYO"},
          {5, "安全会費", "SELECT ANZEN FROM SIHA_HYO"},
          {6, "会費Ⅱ", "SELECT KAIHI2 FROM SIHA_HYO"},
          {7, "立替金", "SELECT TATEKAE FROM SIHA_HYO"},
          {8, "支払"},
          {10, "支払日"}},
         {{0, "1"}, {8, "1"}}},
        {"KJI0030",
         [](NumberCells& t) { code(cnbKojiCD(t.show<costs::KJI0030>()), "101"); },
         {{0, "見積№"}, {2, "予算"}}},
        {"KJI0040",
         [](NumberCells& t) {
             auto* s = t.show<costs::KJI0040>();
             // The month box is found here by its object name, cdtYM. findChild gives null for an
             // unknown name, so renaming the box means changing both lookups.
             s->findChild<widgets::ImDate*>(u"cdtYM"_qs)->setFocus();
             s->findChild<widgets::ImDate*>(u"cdtYM"_qs)->setText(u"2024/05"_qs);
             enter();
         },
         {{2, "見積№"}, {9, "予算"}}},
        {"KJI0050",
         [](NumberCells& t) { code(cnbKojiCD(t.show<estimates::KJI0050>()), "101"); },
         {{0, "見積№"},
          {2, "見積金額", "SELECT KINGAKU FROM MITU_HYO"},
          {3, "実行金額", "SELECT ZIKKOKIN FROM MITU_HYO"},
          {4, "値引対応額", "SELECT SYUUSEI FROM MITU_HYO"}},
         {{0, "1"}}},
        {"KJI0060",
         [](NumberCells& t) { code(cnbKojiCD(t.show<estimates::KJI0060>()), "101"); },
         {{2, "業者№"},
          {4, "見積№"},
          {6, "注文金額", "SELECT KINGAKU FROM CYUM_HYO"},
          {11, "消費税", "SELECT Tax FROM CYUM_HYO"},
          {12, "手形割合(％)"}},
         {{1, "2024/05/10"}, {2, "1"}, {4, "1"}}},
        {"KJI0070",
         [](NumberCells& t) { month(cdtYMD(t.show<deposits::KJI0070>())); },
         {{0, "工事№"},
          {2, "入区"},
          {4, "入金額", "SELECT KINGAKU FROM NYUK_HYO"},
          {5, "消費税", "SELECT Tax FROM NYUK_HYO"}},
         {{0, "101"}, {2, "1"}}},
        {"KJI0080",
         [](NumberCells& t) { code(cnbKojiCD(t.show<deposits::KJI0080>()), "101"); },
         {{1, "入区"}, {3, "入金額", "SELECT KINGAKU FROM NYUK_HYO"}, {4, "消費税", "SELECT Tax FROM NYUK_HYO"}},
         {{0, "2024/05"}, {1, "1"}}},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.code);
        s.open(*this);
        // A failed ASSERT inside a helper leaves only that helper; without this line the test
        // would go on to type into a screen that did not open.
        ASSERT_FALSE(HasFatalFailure());
        // cells() and entryTarget() read the current screen, so they are called here, after open,
        // and cannot be part of the table.
        number_cells::check(entryTarget(cells(s.fill)), s.columns, boxes);
        // Closed before the tables are reset, so that no open screen still shows rows that are
        // being deleted.
        screen.reset();
        storedLines();
    }
}

// The slip's second grid has its number cells in one column, each row with a name of its own in
// the messages, so check() runs once per row instead of once per column.
TEST_F(NumberCells, TheDeductionsOfTheVendorSlip)
{
    auto* s = show<entry::slips::KJI0001>();
    month(cdtYMD(s));
    code(cnbGyosCD(s), "1");
    const char* names[] = {"安全会", "立替金他", "手形", "会費Ⅱ"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // With no SQL on the column, check() returns before its stored pass. The saves it starts
        // are then only those made with a refused text in the cell, which is why SIHA_HYO is still
        // empty at the end.
        number_cells::check({pfgSeik2(s), row, [] { functionKey(7); }}, {{1, names[row]}}, boxes);
    }
    // Nothing of it reached the database.
    EXPECT_EQ(query(u"SELECT count(*) FROM SIHA_HYO"_qs), (QList<QStringList>{{"0"}}));
}

TEST_F(NumberCells, EveryCodeMaster)
{
    // Only KJM0060 has columns read back, from account 3, which SetUp stores; row 0 has to be that
    // account's row for the values to match.
    const struct {
        const char* code;
        std::function<void(NumberCells&)> open;
        std::vector<number_cells::Column> columns;
    } screens[] = {
        {"KJM0050", [](NumberCells& t) { t.show<masters::KJM0050>(); }, {{0, "工C"}, {3, "国ｺｰﾄﾞ"}}},
        {"KJM0060",
         [](NumberCells& t) { t.show<masters::KJM0060>(); },
         {{0, "財務科目№"},
          {2, "大科目№"},
          {4, "作表№", "SELECT GCODE FROM ZAIM_MST WHERE ZAIMCD = 3"},
          {5, "財務勘定科目", "SELECT KCode FROM ZAIM_MST WHERE ZAIMCD = 3"},
          {6, "税区分"}}},
        {"KJM0070", [](NumberCells& t) { t.show<masters::KJM0070>(); }, {{0, "見積科目№"}, {2, "大科目№"}}},
        {"KJM0130", [](NumberCells& t) { t.show<masters::KJM0130>(); }, {{0, "分類№"}}},
        {"KJM0140", [](NumberCells& t) { t.show<masters::KJM0140>(); }, {{0, "№"}}},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.code);
        s.open(*this);
        number_cells::check(masterTarget(), s.columns, boxes);
        screen.reset();
    }
}

}  // namespace
