// What the entry grids' cells show as typed: the total of an amount and its
// tax at their input lengths whole (only a longer stored value "###", the
// grid scrolling sideways to what the window leaves out), an order's number
// and the tax its amount computes whole, a new slip line's tax class and
// zeros as a stored line shows them, and a deposit's and a bill's date as a
// stored one.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/deposits/deposits_by_month.h"
#include "entry/deposits/deposits_by_project.h"
#include "entry/estimates/estimate_entry.h"
#include "entry/slips/detailed_slip.h"
#include "entry/slips/payment_breakdown.h"
#include "entry/slips/project_slip.h"
#include "entry/slips/vendor_slip.h"
#include "platform/widgets/numberformat.h"
#include "support/drawn_text.h"
#include "support/test_folder.h"

#include <QTableView>

using namespace masters_test;
using namespace entry_test;
using entry::EntryFrame;

namespace {

// Fixture of the tests below. It seeds one vendor, one project, one account and one stored slip
// line, opens screens one at a time, and types into their grids by key events, so that a value
// passes the same checks as a user's. A test then compares the cell's text, its painting, or both.
class WhatCellsShow : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The three master rows carry the codes the slip line below refers to: vendor 1, project
        // 101 and account 3. Tests type the first two codes, so changing one here means changing
        // the case tables as well.
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES"
            " (1, '株式会社山田建設', '山田建設', 25, 2, 3)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU, NENDO) VALUES"
            " (101, '本町ビル新築工事', '本町', 5000000, 2024)"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (3, '外注費')"_qs);
        // One stored line of vendor 1 on project 101, without a tax class of its own.
        sql(u"INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
            " Tax, MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES ('2024-05-01', 1, 25, 1, 101, '足場', 3, 1, '', 1000,"
            " 1000, 100, 0, 0, 0, 0)"_qs);
    }
    void TearDown() override
    {
        // The screen goes before the base fixture is torn down. Left to the member's destructor,
        // it would outlive TearDown.
        screen.reset();
        ScreenTest::TearDown();
    }

public:
    // Opens a screen and hands it to the fixture, which owns it; the returned pointer is good
    // until the next reset. It is public because the case tables' lambdas call it through a
    // WhatCellsShow reference, which protected access from a derived test class does not allow.
    // The new screen is built before reset deletes the old one, so loops reset at the end of each
    // round to keep two from being open together.
    template <class S>
    S* show()
    {
        auto* s = new S;
        screen.reset(s);
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(showActive(s));
        return s;
    }
    // The default month is that of the stored line, 2024-05-01, so a slip screen opened with it
    // has that line to list.
    static void month(widgets::ImDate* box, const QString& text = u"2024/05"_qs)
    {
        box->setFocus();
        box->setText(text);
        enter();
    }
    static void code(widgets::ImNumber* box, const char* text)
    {
        box->setFocus();
        // Selected whole, so that the code entered replaces what the box holds and is not added to
        // it.
        box->selectAll();
        enter(QString::fromLatin1(text));
    }
    // Types into a cell as a user does and leaves it by Return, which is when the grid takes the
    // value and computes from it. setCellText, used elsewhere in the tests, puts text in directly
    // without that step.
    static void enterAt(widgets::Grid* g, int row, int col, const QString& text)
    {
        g->setFocus();
        g->selectCell(row, col);
        // Emptied first: the tests type into the same cell several times, and the old text must
        // not mix with the new.
        g->setText(QString());
        type(text);
        press(Qt::Key_Return);
    }

protected:
    // What the body cell draws, read from its painting.
    static QString drawn(widgets::Grid* g, int row, int col)
    {
        QTableView* v = g->view();
        // A cell scrolled out of the viewport has no painting to read. The events are processed
        // before the rectangle is taken, so that it is the cell's place after the scroll.
        v->scrollTo(v->model()->index(row, col));
        QApplication::processEvents();
        const QRect cell = v->visualRect(v->model()->index(row, col));
        // Two pixels are left off each side to keep the cell's borders and its neighbours out of
        // what is read.
        return testing_support::DrawnText::of(v->viewport(), QRegion(cell.adjusted(2, 2, -2, -2)));
    }

    // The one open screen. Raw pointers to it or to its grid dangle after a reset.
    std::unique_ptr<EntryFrame> screen;
};

TEST_F(WhatCellsShow, TheTotalOfTheWidestAmountAndItsTaxShowsWhole)
{
    using namespace entry;
    // The rate is 8 % before 2019-10-01 and 10 % from then on. Every date used in this test is in
    // May 2024, so 10 % applies.
    sql(u"UPDATE CONS_MST SET OLDTAX = 8, NEWTAX = 10, KAISEIBI = '2019-10-01'"_qs);
    // Column numbers differ from screen to screen. A date of 0 or more is a column to fill before
    // the amount; column 0 takes a month, 2024/05, and any other a full day.
    const struct {
        const char* name;
        std::function<EntryFrame*(WhatCellsShow&)> open;
        int date, amount, total;  // date -1: the month's
    } cases[] = {
        {"KJI0060",
         [](WhatCellsShow& t) {
             auto* s = t.show<estimates::KJI0060>();
             code(cnbKojiCD(s), "101");
             return s;
         },
         1, 6, 7},
        {"KJI0070",
         [](WhatCellsShow& t) {
             auto* s = t.show<deposits::KJI0070>();
             month(cdtYMD(s));
             return s;
         },
         -1, 4, 6},
        {"KJI0080",
         [](WhatCellsShow& t) {
             auto* s = t.show<deposits::KJI0080>();
             code(cnbKojiCD(s), "101");
             return s;
         },
         0, 3, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFrame* s = c.open(*this);
        ASSERT_TRUE(s->dataLoaded());
        widgets::Grid* g = s->grid();
        // The row the screen stands on after loading, taken from the grid because it need not be
        // the same for each screen.
        const int row = g->row();
        if (c.date >= 0)
            g->setCellText(row, c.date, c.date == 0 ? u"2024/05"_qs : u"2024/05/20"_qs);
        // As many digits as the amount takes; its tax at 10 % computed on Enter.
        enterAt(g, row, c.amount, QString(g->colMaxLength(c.amount), u'9'));
        const QString total = g->cellText(row, c.total);
        // Eleven nines bear a tax of 9999999999 and give 109999999998, twelve digits. The length
        // is asserted so that a shorter input length cannot quietly turn this into a test of a
        // narrower total.
        ASSERT_EQ(total.size(), 12) << total.toStdString();
        EXPECT_EQ(drawn(g, row, c.total), total);
        s->grab().save(testing_support::testFile(QStringLiteral("%1_total.png").arg(QString::fromLatin1(c.name))));
        // A stored value past it is marked, not cut.
        g->setCellText(row + 1, c.total, total + u'9');
        // One digit more than the widest total, thirteen in all, put in directly as typing an
        // amount does not lead to it.
        EXPECT_EQ(drawn(g, row + 1, c.total), u"###"_qs);
        // What the window leaves out is reached sideways.
        QTableView* v = g->view();
        const QModelIndex last = v->model()->index(row, g->cols() - 1);
        v->scrollTo(last);
        QApplication::processEvents();
        // The last column must be inside the viewport as a whole, not just by an edge.
        EXPECT_TRUE(v->viewport()->rect().contains(v->visualRect(last)));
        screen.reset();
    }
}

TEST_F(WhatCellsShow, ANewSlipLinesTaxClassShowsAsAStoredLinesDoes)
{
    using namespace entry;
    const struct {
        const char* name;
        std::function<EntryFrame*(WhatCellsShow&)> open;
        const char* code;  // the new line's project or vendor
        int taxClass, taxClassName;
    } cases[] = {
        {"KJI0001",
         [](WhatCellsShow& t) {
             auto* s = t.show<slips::KJI0001>();
             month(cdtYMD(s));
             code(cnbGyosCD(s), "1");
             return s;
         },
         "101", slips::LineCol::TaxClass, slips::LineCol::TaxClassName},
        {"KJI0002",
         [](WhatCellsShow& t) {
             auto* s = t.show<slips::KJI0002>();
             month(cdtYMD(s));
             // On this screen the box cnbGyosCD takes the project, 101, and the grid's lines take
             // the vendor, the reverse of KJI0001. KJI0011 differs from KJI0010 in the same way.
             code(cnbGyosCD(s), "101");
             return s;
         },
         "1", slips::NormalCol::TaxClass, slips::NormalCol::TaxClassName},
        {"KJI0010",
         [](WhatCellsShow& t) {
             auto* s = t.show<slips::KJI0010>();
             month(cdtYMD(s));
             code(cnbGyosCD(s), "1");
             return s;
         },
         "101", slips::DetailCol::TaxClass, slips::DetailCol::TaxClassName},
        {"KJI0011",
         [](WhatCellsShow& t) {
             auto* s = t.show<slips::KJI0011>();
             month(cdtYMD(s));
             code(cnbGyosCD(s), "101");
             return s;
         },
         "1", slips::DetailCol::TaxClass, slips::DetailCol::TaxClassName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFrame* s = c.open(*this);
        ASSERT_TRUE(s->dataLoaded());
        widgets::Grid* g = s->grid();
        // The stored line fills row 0, so the screen must stand on the blank row 1, where the new
        // line is typed.
        ASSERT_EQ(g->row(), 1);
        // The expected pair is read from the stored line and also pinned to its literal values;
        // otherwise two equally wrong lines would pass.
        const QStringList stored{g->cellText(0, c.taxClass), g->cellText(0, c.taxClassName)};
        EXPECT_EQ(stored, (QStringList{u"0"_qs, u"課税"_qs}));
        EXPECT_TRUE(g->cellText(1, c.taxClass).isEmpty());  // a blank row is no line yet
        enterAt(g, 1, 0, QString::fromLatin1(c.code));
        // No message box may have come up; if one did, its text is printed with the failure.
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ((QStringList{g->cellText(1, c.taxClass), g->cellText(1, c.taxClassName)}), stored);
        s->grab().save(testing_support::testFile(QStringLiteral("%1_taxclass.png").arg(QString::fromLatin1(c.name))));
        screen.reset();
    }
}

TEST_F(WhatCellsShow, ADepositsDateShowsAsAStoredOneOnceTaken)
{
    using namespace entry;
    using DateCase = std::pair<const char*, const char*>;
    // Three ways of typing a date: eight digits without separators, dashes with a one-digit day,
    // and slashes with one-digit month and day. Each must come out as yyyy/MM/dd.
    const DateCase dates[] = {{"20261225", "2026/12/25"}, {"2026-12-5", "2026/12/05"}, {"2026/1/9", "2026/01/09"}};
    const struct {
        const char* name;
        std::function<EntryFrame*(WhatCellsShow&)> open;
        int received;
    } cases[] = {
        {"KJI0070",
         [](WhatCellsShow& t) {
             auto* s = t.show<deposits::KJI0070>();
             month(cdtYMD(s));
             return s;
         },
         deposits::MonthCol::Received},
        {"KJI0080",
         [](WhatCellsShow& t) {
             auto* s = t.show<deposits::KJI0080>();
             code(cnbKojiCD(s), "101");
             return s;
         },
         deposits::ProjectCol::Received},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFrame* s = c.open(*this);
        ASSERT_TRUE(s->dataLoaded());
        widgets::Grid* g = s->grid();
        for (const auto& [typed, shown] : dates) {
            SCOPED_TRACE(typed);
            enterAt(g, 0, c.received, QString::fromLatin1(typed));
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
            EXPECT_EQ(g->cellText(0, c.received), QString::fromLatin1(shown));
        }
        // One that is no date stays as typed, refused.
        enterAt(g, 0, c.received, u"20261232"_qs);
        // Exactly one message, raised on leaving the cell. The settlement date in the last test
        // gets none at this point.
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0100", u"入金日"_qs)});
        EXPECT_EQ(g->cellText(0, c.received), u"20261232"_qs);
        // The refusal was expected; left in the list, it would fail the next screen's check for no
        // messages.
        boxes.clear();
        screen.reset();
    }
}

TEST_F(WhatCellsShow, AnOrdersNumberAndTheTaxItsAmountComputesShowWhole)
{
    using namespace entry;
    sql(u"UPDATE CONS_MST SET OLDTAX = 8, NEWTAX = 10, KAISEIBI = '2019-10-01'"_qs);
    auto* s = show<estimates::KJI0060>();
    code(cnbKojiCD(s), "101");
    ASSERT_TRUE(s->dataLoaded());
    widgets::Grid* g = s->grid();
    // 注文№ takes six characters; each digit at its widest, and a number as typed.
    QStringList numbers{u"015489"_qs};
    // Digits can differ in width in a proportional font, so 000000 to 999999 are all tried. With
    // 015489, whose leading zero must survive, that makes eleven numbers in rows 0 to 10.
    for (char16_t d = u'0'; d <= u'9'; ++d)
        numbers << QString(6, QChar(d));
    // A text column's text is cut at the cell's edge, not marked: it must
    // fit between the 3 pixels the grid leaves on either side.
    QTableView* v = g->view();
    for (int i = 0; i < int(numbers.size()); ++i) {
        SCOPED_TRACE(numbers[i].toStdString());
        enterAt(g, i, 0, numbers[i]);
        EXPECT_EQ(drawn(g, i, 0), numbers[i]);
        EXPECT_LE(v->fontMetrics().horizontalAdvance(numbers[i]),
                  v->visualRect(v->model()->index(i, 0)).width() - 6);
    }
    // The largest 注文金額 computes a tax of ten digits, shown and stored whole.
    g->setCellText(0, 1, u"2024/05/20"_qs);
    // Entered after the date in column 1, which picks the 10 % rate.
    enterAt(g, 0, 6, u"99999999999"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // 10 % of 99999999999 is 9999999999.9 and the fraction is dropped. Rounding up would give
    // 10000000000, eleven digits.
    ASSERT_EQ(g->cellText(0, 11), u"9999999999"_qs);
    EXPECT_EQ(drawn(g, 0, 11), u"9999999999"_qs);
    EXPECT_EQ(drawn(g, 0, 7), u"109999999998"_qs);
    s->grab().save(testing_support::testFile(u"KJI0060_order_no_and_tax.png"_qs));
    sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設')"_qs);
    g->setCellText(0, 2, u"1"_qs);
    g->setCellText(0, 4, u"1"_qs);
    // Rows 1 to 10 hold nothing but the numbers typed above. Emptied, they leave row 0 as the only
    // order to save, and the query below expects a single row.
    for (int i = 1; i < int(numbers.size()); ++i)
        g->setCellText(i, 0, QString());
    // F7 saves the grid; the query then reads the order back from the table.
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // printf with no decimals returns the amounts as plain digits, whatever numeric form the
    // column stores them in.
    EXPECT_EQ(query(u"SELECT CYUMNO, printf('%.0f', KINGAKU), printf('%.0f', Tax) FROM CYUM_HYO"_qs),
              (QList<QStringList>{{u"015489"_qs, u"99999999999"_qs, u"9999999999"_qs}}));
}

TEST_F(WhatCellsShow, ANewDetailedLineShowsItsZerosAsAStoredLineDoes)
{
    using namespace entry;
    using namespace entry::slips::DetailCol;
    const struct {
        const char* name;
        std::function<EntryFrame*(WhatCellsShow&)> open;
        const char* code;  // the new line's project or vendor
    } cases[] = {
        {"KJI0010",
         [](WhatCellsShow& t) {
             auto* s = t.show<slips::KJI0010>();
             month(cdtYMD(s));
             code(cnbGyosCD(s), "1");
             return s;
         },
         "101"},
        {"KJI0011",
         [](WhatCellsShow& t) {
             auto* s = t.show<slips::KJI0011>();
             month(cdtYMD(s));
             code(cnbGyosCD(s), "101");
             return s;
         },
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFrame* s = c.open(*this);
        ASSERT_TRUE(s->dataLoaded());
        widgets::Grid* g = s->grid();
        ASSERT_EQ(g->row(), 1);
        // The stored line holds no advance and no budget class: "0" each.
        EXPECT_EQ(g->cellText(0, Advance), u"0"_qs);
        // Only the code is typed, so the zeros checked below are filled in by the screen itself.
        enterAt(g, 1, Code, QString::fromLatin1(c.code));
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        // Both text and painting are checked, since a cell could hold "0" and still draw blank.
        for (const int col : {Advance, Tax, Quantity, UnitPrice}) {
            SCOPED_TRACE(g->cellText(widgets::Grid::HeaderRow, col).toStdString());
            EXPECT_EQ(g->cellText(1, col), u"0"_qs);
            EXPECT_EQ(drawn(g, 1, col), u"0"_qs);
        }
        s->grab().save(testing_support::testFile(QStringLiteral("%1_new_line.png").arg(QString::fromLatin1(c.name))));
        screen.reset();
    }
}

TEST_F(WhatCellsShow, ABillsSettlementDateShowsAsTheStoredOnesOnceTaken)
{
    using entry::slips::PayCol::Settlement;
    // A bill dated in the month opened below, so that it is listed in row 0 with its settlement
    // date already stored.
    sql(u"INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) VALUES"
        " ('2024-05-01', 1, 25, 500000, 0, 0, 0, '2024-08-31', 2)"_qs);
    auto* s = show<entry::slips::KJI0020>();
    month(cdtYMD(s));
    ASSERT_TRUE(s->dataLoaded());
    widgets::Grid* g = s->grid();
    EXPECT_EQ(g->cellText(0, Settlement), u"2024/08/31"_qs);
    const std::pair<const char*, const char*> dates[] = {
        {"20270228", "2027/02/28"}, {"2027-3-1", "2027/03/01"}, {"2027/3/16", "2027/03/16"}};
    for (const auto& [typed, shown] : dates) {
        SCOPED_TRACE(typed);
        enterAt(g, 0, Settlement, QString::fromLatin1(typed));
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        EXPECT_EQ(g->cellText(0, Settlement), QString::fromLatin1(shown));
        EXPECT_EQ(drawn(g, 0, Settlement), QString::fromLatin1(shown));
    }
    // Left by Tab it shows the same.
    g->setFocus();
    // The steps of enterAt written out, because that helper leaves the cell by Return.
    g->selectCell(0, Settlement);
    g->setText(QString());
    type(u"20270401"_qs);
    press(Qt::Key_Tab);
    EXPECT_EQ(g->cellText(0, Settlement), u"2027/04/01"_qs);
    // One that is no date stays as typed, for the save to refuse.
    enterAt(g, 0, Settlement, u"20270230"_qs);
    // February 2027 has 28 days, so the 30th is no date, yet leaving the cell raises no message
    // here.
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(g->cellText(0, Settlement), u"20270230"_qs);
    s->grab().save(testing_support::testFile(u"KJI0020_settlement.png"_qs));
}

}  // namespace
