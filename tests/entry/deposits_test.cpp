// The two deposit screens as a user types them: a processing month's
// deposits over every project (KJI0070) and a project's over every month
// (KJI0080), their one arithmetic, kinds and dates, and NYUK_HYO read back.
#include "entry/screen_controls.h"
#include "masters/gridmaster_test_support.h"

#include "entry/deposits/deposit_arithmetic.h"
#include "entry/deposits/deposits_by_month.h"
#include "entry/deposits/deposits_by_project.h"
#include "platform/widgets/inputbox.h"
#include "shell/mainwindow.h"
#include "shell/today.h"
#include "support/menu_open.h"
#include "support/test_folder.h"

#include <QAction>

#include <QCheckBox>
#include <QPushButton>

using namespace masters_test;
using namespace entry_test;
using namespace entry::deposits;

namespace {

// --- the arithmetic, without a window ---

TEST(DepositArithmetic, TaxAddedAndTaxIncludedEntry)
{
    // One step of a sequence: typed goes to EnterAmount when amountCell is set and to EnterTax
    // otherwise, and after is the whole row expected. The order of the steps matters because each
    // call receives the row the step before it left: 205 typed tax-included gives {205, 5, 210}
    // because that row already holds a gross of 210.
    struct Step {
        const char* what;
        bool included;
        bool amountCell;  // Enter in 入金額, else in 消費税
        double typed;
        DepositAmounts after;
    };
    // Each sequence runs on one row, starting empty, at 5 %.
    const std::vector<std::vector<Step>> sequences{
        {{"tax-added 200", false, true, 200, {200, 10, 210}},
         {"a tax typed over it", false, false, 12, {200, 12, 212}}},
        {{"tax-included 210 split", true, true, 210, {200, 10, 210}},
         {"205 keeps the gross", true, true, 205, {205, 5, 210}},
         {"12 as tax keeps the gross", true, false, 12, {198, 12, 210}}},
        {{"tax-included 10500", true, true, 10500, {10000, 500, 10500}},
         {"9000 turns the tax into the difference", true, true, 9000, {9000, 1500, 10500}}},
        {{"tax-included nothing typed", true, true, 0, {0, 0, 0}}},
        {{"fractions are cut to whole yen", false, true, 199.9, {199, 9, 208}},
         {"a typed tax too", false, false, 7.8, {199, 7, 206}}},
        {{"a refund rounds toward minus infinity", false, true, -201, {-201, -11, -212}}},
    };
    // The row is declared inside this loop, so a sequence never sees the figures of another. In
    // the last one, -201 × 5 % is -10.05 and rounds down to -11; cutting the fraction off would
    // give -10 and a total of -211.
    for (const auto& steps : sequences) {
        DepositAmounts row;
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            // EnterTax takes no rate, since a typed tax is used as it stands apart from its
            // fraction: 7.8 becomes 7, and 199 + 7 is 206. With tax included the gross is the
            // fixed figure instead, so a typed tax of 12 leaves 210 - 12 = 198 as the amount.
            row = s.amountCell ? EnterAmount(s.typed, row, s.included, 5) : EnterTax(s.typed, row, s.included);
            EXPECT_EQ(row.amount, s.after.amount);
            EXPECT_EQ(row.tax, s.after.tax);
            EXPECT_EQ(row.total, s.after.total);
        }
    }
}

// The tax mode decides which figure survives a new rate: the amount when tax is added, the total
// when it is included.
TEST(DepositArithmetic, ARateChangeRetaxesTheRow)
{
    // The old tax of 80 is thrown away: 1000 × 10 % is 100, and the total follows as 1100.
    const DepositAmounts net = RateChanged({1000, 80, 1080}, false, 10);
    EXPECT_EQ(net.amount, 1000);
    EXPECT_EQ(net.tax, 100);
    EXPECT_EQ(net.total, 1100);
    // 1080 / 1.10 is 981.8, cut to 981. The tax is the remainder, 1080 - 981 = 99, so amount and
    // tax still add up to the gross.
    const DepositAmounts gross = RateChanged({1000, 80, 1080}, true, 10);
    EXPECT_EQ(gross.amount, 981);
    EXPECT_EQ(gross.tax, 99);
    EXPECT_EQ(gross.total, 1080);
}

// A kind may be valid and still have no name, so an empty DepositKindName must not be read as a
// refusal.
TEST(DepositArithmetic, KindsOneToFourAndNine)
{
    // The range runs one past both ends and through the gap from 5 to 8, so a rule written as a
    // plain 1 to 9 would fail here.
    for (int kind = -1; kind <= 10; ++kind)
        EXPECT_EQ(IsDepositKind(kind), (kind >= 1 && kind <= 4) || kind == 9) << kind;
    EXPECT_EQ(DepositKindName(2), u"振込"_qs);
    EXPECT_EQ(DepositKindName(9), QString());
}

// --- the screens ---

class DepositScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // 8 % up to September 2019, 10 % from October.
        sql(u"UPDATE CONS_MST SET OLDTAX = 8, NEWTAX = 10, KAISEIBI = '2019-10-01'"_qs);
        // Project 103 has a contract amount but a NULL KOJINAME, which the last part of
        // ProjectChecksOnEnterAndAtTheSave relies on. The other two have both name columns filled,
        // with KOJINAME the one the screens show.
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KINGAKU) VALUES "
            "(101, 2019, '本町', '本町ビル新築工事', 12345678), (102, 2019, '駅前', '駅前店舗改装', 500000),"
            "(103, 2019, '無名', NULL, 1000)"_qs);
    }

    // Opening again replaces the earlier screen and destroys it, so a grid pointer taken from that
    // one is dead and has to be fetched anew from month.
    void openMonth()
    {
        month = std::make_unique<KJI0070>();
        // A fatal assertion in a helper ends the helper alone; the calling test runs on after the
        // failure is recorded.
        ASSERT_TRUE(showActive(month.get()));
    }
    void openProject()
    {
        project = std::make_unique<KJI0080>();
        ASSERT_TRUE(showActive(project.get()));
    }
    void loadMonth(const QString& text)
    {
        // Focus comes first because enter() names no widget. The month is checked by the Enter
        // that follows, and the load is confirmed before a test touches the grid.
        cdtYMD(month)->setFocus();
        cdtYMD(month)->setText(text);
        enter();
        ASSERT_TRUE(month->dataLoaded());
    }
    void loadProject(const QString& code)
    {
        cnbKojiCD(project)->setFocus();
        // The box may still hold a number, so its content is selected for the typed code to
        // replace instead of extend.
        cnbKojiCD(project)->selectAll();
        enter(code);
        ASSERT_TRUE(project->dataLoaded());
    }
    // Leaves the text in the cell without pressing Enter, so the Enter check has not run yet.
    // Tests add enter() where they want that check and leave it out where the save has to cope
    // alone.
    static void typeAt(widgets::Grid* g, int row, int col, const QString& text)
    {
        g->selectCell(row, col);
        type(text);
    }
    // The cursor as "row,col", both counted from 0, so one comparison covers the two.
    static QString at(widgets::Grid* g) { return QStringLiteral("%1,%2").arg(g->row()).arg(g->col()); }
    static QStringList rowText(widgets::Grid* g, int row)
    {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->cellText(row, c);
        return cells;
    }
    // Reads the table past the screens. Rows come by month, then project, then GYONO, so within a
    // month the order is not that of the line numbers. Tests pick columns by position: 0 YMD, 1
    // GYONO, 2 KOJICD, 3 NYUKB, 4 KINGAKU, 5 Tax, 6 NYUYMD.
    QList<QStringList> stored() const
    {
        // The project code is printed with two decimals, so 101 reads "101.00", and a missing date
        // reads "NULL" to keep it apart from an empty string.
        return query(u"SELECT YMD, GYONO, printf('%.2f', KOJICD), NYUKB, CAST(KINGAKU AS INTEGER),"
                     " CAST(Tax AS INTEGER), ifnull(NYUYMD, 'NULL') FROM NYUK_HYO"
                     " ORDER BY ifnull(YMD, ''), KOJICD, GYONO"_qs);
    }

    // Both screens may exist at once: close() does not destroy one, it lives until it is opened
    // again or the fixture goes.
    std::unique_ptr<KJI0070> month;
    std::unique_ptr<KJI0080> project;
};

TEST_F(DepositScreenTest, AMonthTypedRowByRowAndSaved)
{
    // Pins today to the last day of a month, so the month box has to turn 31 January into 1
    // January instead of showing the day itself.
    const shell::FixedToday today(QDate(2025, 1, 31));
    openMonth();
    EXPECT_EQ(cdtYMD(month)->value(), QDate(2025, 1, 1));
    EXPECT_FALSE(month->cmdF(9)->isEnabled());  // no list for the month box
    loadMonth(u"2019/09"_qs);
    widgets::Grid* g = month->grid();
    EXPECT_EQ(at(g), u"0,0"_qs);
    EXPECT_TRUE(month->cmdF(9)->isEnabled());  // projects in 工事№

    // Enter skips the cells the screen fills by itself. The cursor goes from project (0) to kind
    // (2), amount (4), tax (5) and date (7), then to the project of the next row; columns 1, 3 and
    // 6 are the two names and the total.
    enter(u"101"_qs);
    EXPECT_EQ(g->cellText(0, MonthCol::ProjectName), u"本町ビル新築工事"_qs);
    EXPECT_EQ(at(g), u"0,2"_qs);
    enter(u"2"_qs);
    EXPECT_EQ(g->cellText(0, MonthCol::KindName), u"振込"_qs);
    EXPECT_EQ(at(g), u"0,4"_qs);
    enter(u"200000"_qs);  // September 2019: 8 %
    EXPECT_EQ(rowText(g, 0).mid(4, 3), (QStringList{u"200000"_qs, u"16000"_qs, u"216000"_qs}));
    EXPECT_EQ(at(g), u"0,5"_qs);
    // Enter with nothing typed accepts the computed tax of 16000 and moves on past the total.
    enter();
    EXPECT_EQ(at(g), u"0,7"_qs);
    enter(u"2019/09/20"_qs);
    EXPECT_EQ(at(g), u"1,0"_qs);
    EXPECT_EQ(g->cellText(widgets::Grid::TotalsRow, MonthCol::Total), u"216000"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    month->grab().save(testing_support::testFile(u"h24_KJI0070.png"_qs));

    functionKey(7);
    EXPECT_TRUE(month->saveSucceeded());
    // The month is stored as its first day, while the deposit date keeps its own day.
    EXPECT_EQ(stored(), (QList<QStringList>{{u"2019-09-01"_qs, u"1"_qs, u"101.00"_qs, u"2"_qs, u"200000"_qs,
                                             u"16000"_qs, u"2019-09-20"_qs}}));
    // 中止 after the save: back to this month in the month box.
    EXPECT_FALSE(month->dataLoaded());
    EXPECT_EQ(cdtYMD(month)->value(), QDate(2025, 1, 1));
    EXPECT_EQ(month->focusWidget(), cdtYMD(month));

    // 中止 drops what was typed and puts this month back in the box.
    loadMonth(u"2019/08"_qs);
    typeAt(g, 0, MonthCol::Project, u"102"_qs);
    functionKey(10);
    EXPECT_FALSE(month->dataLoaded());
    EXPECT_EQ(cdtYMD(month)->value(), QDate(2025, 1, 1));
    EXPECT_EQ(g->cellText(0, MonthCol::Project), QString());
    // The one deposit of September is still the sole row: the 102 typed for August went with the
    // cancel and was not written.
    EXPECT_EQ(stored().size(), 1);
}

// The month after 9999/12 would need a five-digit year, so a month's range cannot simply be closed
// by the first day of the next one. Load, save and second load must all work at this edge.
TEST_F(DepositScreenTest, TheLastMonthABoxTakesLoadsAndSavesAsAnyOther)
{
    openMonth();
    loadMonth(u"9999/12"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    widgets::Grid* g = month->grid();
    EXPECT_EQ(g->cellText(0, MonthCol::Project), QString());
    enter(u"101"_qs);
    enter(u"2"_qs);
    enter(u"200000"_qs);
    // Passes over the computed tax, which puts the cursor in the date cell for the next line.
    enter();
    enter(u"9999/12/31"_qs);
    functionKey(7);
    EXPECT_TRUE(month->saveSucceeded()) << boxTexts().join(u'|').toStdString();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].value(0), u"9999-12-01"_qs);
    EXPECT_EQ(stored()[0].value(6), u"9999-12-31"_qs);
    loadMonth(u"9999/12"_qs);
    // The name is there after a fresh load, so the row was found again under 9999/12 and not
    // merely written.
    EXPECT_EQ(g->cellText(0, MonthCol::ProjectName), u"本町ビル新築工事"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
}

TEST_F(DepositScreenTest, KindsOnEnterAndAtTheSaveFollowOneRule)
{
    // name is what the kind's name cell shows after Enter. It is empty for 4 and 9 too, so
    // accepted has to be stated separately.
    struct Case {
        QString typed;
        bool accepted;
        QString name;
    };
    const std::vector<Case> cases{
        {u"1"_qs, true, u"現金"_qs}, {u"2"_qs, true, u"振込"_qs}, {u"3"_qs, true, u"手形"_qs}, {u"4"_qs, true, {}},
        {u"9"_qs, true, {}},         {u"5"_qs, false, {}},        {u"0"_qs, false, {}},
    };
    openMonth();
    loadMonth(u"2019/10"_qs);
    widgets::Grid* g = month->grid();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.typed.toStdString());
        boxes.clear();
        // Case i goes into grid row i, which puts the refused kinds 5 and 0 in rows 5 and 6. The
        // deletion further down depends on this order of the cases.
        const int r = int(i);
        typeAt(g, r, MonthCol::Project, u"102"_qs);
        typeAt(g, r, MonthCol::Kind, c.typed);
        enter();
        EXPECT_EQ(g->cellText(r, MonthCol::KindName), c.name);
        EXPECT_EQ(at(g), c.accepted ? QStringLiteral("%1,4").arg(r) : QStringLiteral("%1,2").arg(r));
        EXPECT_EQ(boxTexts(), c.accepted ? QStringList{} : QStringList{message("MSG0110", u"入金区分"_qs)});
        // Selecting the amount cell leaves a refused kind standing in its row, which gives the
        // save something to refuse. The amount keeps the row from failing for having no money in
        // it.
        typeAt(g, r, MonthCol::Amount, u"1000"_qs);
        enter();
    }
    // The save refuses the first row of a kind the rule refuses, at its cell.
    boxes.clear();
    functionKey(7);
    EXPECT_FALSE(month->saveSucceeded());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0110", u"入金区分"_qs)});
    // Row 6 is wrong as well, but the save stops at the first bad row and reports one message.
    // Nothing is stored, not even the five good rows above it.
    EXPECT_EQ(at(g), u"5,2"_qs);
    EXPECT_TRUE(stored().isEmpty());
    // Without the two refused rows the other five are stored, 4 and 9 among them.
    g->selectCell(5, 0);
    // The row is not changed between the two deletions: once row 5 is gone, the old row 6 has
    // moved up into its place. F3 asks before deleting, so the answer is set to Yes.
    for (int k = 0; k < 2; ++k) {
        boxes.setDefaultAnswer(shell::AnswerYes);
        functionKey(3);
    }
    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(month->saveSucceeded()) << boxTexts().join(u'|').toStdString();
    QStringList kinds;
    for (const QStringList& row : stored())
        kinds << row[3] + u':' + row[5];
    // Kind and tax of the stored rows; 100 is 10 % of 1000, the rate from October 2019.
    EXPECT_EQ(kinds, (QStringList{u"1:100"_qs, u"2:100"_qs, u"3:100"_qs, u"4:100"_qs, u"9:100"_qs}));

    // Loaded again, 4 and 9 show no name.
    loadMonth(u"2019/10"_qs);
    EXPECT_EQ(g->cellText(3, MonthCol::Kind), u"4"_qs);
    EXPECT_EQ(g->cellText(3, MonthCol::KindName), QString());
}

// The two screens write the same table but each numbers the rows by its own grid, so GYONO can
// change, and even repeat within a month, depending on which one saved last.
TEST_F(DepositScreenTest, AMonthSavedByMonthIsSeenAndChangedByProjectAndBack)
{
    openMonth();
    loadMonth(u"2019/09"_qs);
    widgets::Grid* g = month->grid();
    const QStringList rows[] = {{u"101"_qs, u"1"_qs, u"100000"_qs},
                                {u"102"_qs, u"3"_qs, u"50000"_qs},
                                {u"101"_qs, u"2"_qs, u"30000"_qs}};
    // Three Enters fill project, kind and amount, and the last one computes the tax. No date is
    // typed, so the stored rows carry Null there.
    for (int r = 0; r < 3; ++r) {
        g->selectCell(r, 0);
        enter(rows[r][0]);
        enter(rows[r][1]);
        enter(rows[r][2]);
    }
    functionKey(7);
    ASSERT_TRUE(month->saveSucceeded());
    month->close();

    // By project: 101's two deposits of September; one changed, one added in October.
    openProject();
    loadProject(u"101"_qs);
    EXPECT_EQ(cfrKojiNM(project)->caption(), u"本町ビル新築工事"_qs);
    EXPECT_EQ(lblKINGAKU(project)->caption(), u"12,345,678"_qs);
    widgets::Grid* p = project->grid();
    EXPECT_EQ(rowText(p, 0).mid(0, 6),
              (QStringList{u"2019/09"_qs, u"1"_qs, u"現金"_qs, u"100000"_qs, u"8000"_qs, u"108000"_qs}));
    EXPECT_EQ(p->cellText(1, ProjectCol::Amount), u"30000"_qs);
    // Loading leaves the cursor on the first free row, below the two deposits of September.
    EXPECT_EQ(at(p), u"2,0"_qs);
    typeAt(p, 1, ProjectCol::Amount, u"40000"_qs);
    enter();
    EXPECT_EQ(p->cellText(1, ProjectCol::Tax), u"3200"_qs);
    p->selectCell(2, 0);
    enter(u"2019/10"_qs);
    enter(u"1"_qs);
    enter(u"10000"_qs);  // October: 10 %
    EXPECT_EQ(p->cellText(2, ProjectCol::Tax), u"1000"_qs);
    project->grab().save(testing_support::testFile(u"h24_KJI0080.png"_qs));
    functionKey(7);
    ASSERT_TRUE(project->saveSucceeded());
    EXPECT_EQ(cnbKojiCD(project)->value(), 0);
    // Project 101 is renumbered 1, 2, 3 straight across its months, so its October row gets 3. The
    // row of 102 is not part of that save and keeps the 2 it had, which 101's second row now holds
    // too.
    EXPECT_EQ(stored(), (QList<QStringList>{
                            {u"2019-09-01"_qs, u"1"_qs, u"101.00"_qs, u"1"_qs, u"100000"_qs, u"8000"_qs, u"NULL"_qs},
                            {u"2019-09-01"_qs, u"2"_qs, u"101.00"_qs, u"2"_qs, u"40000"_qs, u"3200"_qs, u"NULL"_qs},
                            {u"2019-09-01"_qs, u"2"_qs, u"102.00"_qs, u"3"_qs, u"50000"_qs, u"4000"_qs, u"NULL"_qs},
                            {u"2019-10-01"_qs, u"3"_qs, u"101.00"_qs, u"1"_qs, u"10000"_qs, u"1000"_qs, u"NULL"_qs},
                        }));
    project->close();

    // Back by month: September shows the change and renumbers the month.
    openMonth();
    loadMonth(u"2019/09"_qs);
    // openMonth built a new screen, so the pointer taken before no longer refers to a living grid.
    g = month->grid();
    QStringList amounts;
    for (int r = 0; r < 3; ++r)
        amounts << g->cellText(r, MonthCol::Project) + u':' + g->cellText(r, MonthCol::Amount);
    // In GYONO order: 101's renumbered rows and 102's untouched one share number 2.
    EXPECT_EQ(amounts, (QStringList{u"101:100000"_qs, u"102:50000"_qs, u"101:40000"_qs}));
    // Row 1 is the deposit of 102, because the number it shares with a row of 101 puts it between
    // 101's two.
    typeAt(g, 1, MonthCol::Amount, u"60000"_qs);
    enter();
    functionKey(7);
    ASSERT_TRUE(month->saveSucceeded());
    QStringList september;
    for (const QStringList& row : stored())
        if (row[0] == u"2019-09-01"_qs)
            september << row[1] + u':' + row[2] + u':' + row[4];
    // The month save numbers by its own rows again: 101, 102, 101 become 1, 2, 3, which removes
    // the shared number.
    EXPECT_EQ(september, (QStringList{u"1:101.00:100000"_qs, u"3:101.00:40000"_qs,
                                      u"2:102.00:60000"_qs}));  // by project, then GYONO
}

// The rate comes from the month in the row, not from today or from the project, so two rows of one
// project may be taxed differently.
TEST_F(DepositScreenTest, ARowIsTaxedForItsOwnMonthAndRetaxedWhenTheMonthChanges)
{
    openProject();
    loadProject(u"102"_qs);
    widgets::Grid* p = project->grid();
    enter(u"2019/09"_qs);
    enter(u"2"_qs);
    enter(u"1000"_qs);
    EXPECT_EQ(rowText(p, 0).mid(3, 3), (QStringList{u"1000"_qs, u"80"_qs, u"1080"_qs}));
    // Into October: 10 % on the same amount.
    typeAt(p, 0, ProjectCol::Month, QString());
    // The typeAt above types nothing and just moves to the cell; setText then swaps the whole
    // month before Enter checks it.
    p->setText(u"2019/10"_qs);
    enter();
    EXPECT_EQ(rowText(p, 0).mid(3, 3), (QStringList{u"1000"_qs, u"100"_qs, u"1100"_qs}));
    // Tax-included, back to September: the gross stays and is split at 8 %.
    chkZeiKbn(project)->setChecked(true);
    p->selectCell(0, ProjectCol::Month);
    p->setText(u"2019/09"_qs);
    enter();
    // 1100 / 1.08 is 1018.5, cut to 1018, and the remaining 82 is the tax.
    EXPECT_EQ(rowText(p, 0).mid(3, 3), (QStringList{u"1018"_qs, u"82"_qs, u"1100"_qs}));
    // A month of the same rate leaves a typed tax alone.
    typeAt(p, 0, ProjectCol::Tax, QString());
    // With tax included the gross of 1100 stays, so the amount becomes 1100 - 90 = 1010. August is
    // taxed at 8 % like September; a retax there would bring back 1018 and 82.
    p->setText(u"90"_qs);
    enter();
    p->selectCell(0, ProjectCol::Month);
    p->setText(u"2019/08"_qs);
    enter();
    EXPECT_EQ(rowText(p, 0).mid(3, 3), (QStringList{u"1010"_qs, u"90"_qs, u"1100"_qs}));
    EXPECT_EQ(p->cellText(widgets::Grid::TotalsRow, ProjectCol::Tax), u"90"_qs);
}

// A row whose month is Null still belongs to its project. The by-project screen has to show it,
// since no month could ever lead to it.
TEST_F(DepositScreenTest, ADepositWithoutAMonthIsShownForCorrectionNotDropped)
{
    sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES "
        "('2019-09-01', 1, 101, 1, 5000, 400, NULL), (NULL, 2, 101, 2, 7000, 560, '2019-09-30')"_qs);
    openProject();
    loadProject(u"101"_qs);
    widgets::Grid* p = project->grid();
    // The row without a month comes first although its GYONO is 2, and its month cell is empty.
    EXPECT_EQ(rowText(p, 0).mid(0, 4), (QStringList{QString(), u"2"_qs, u"振込"_qs, u"7000"_qs}));
    functionKey(7);
    EXPECT_FALSE(project->saveSucceeded());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0100", u"処理日"_qs)});
    EXPECT_EQ(at(p), u"0,0"_qs);
    EXPECT_EQ(stored().size(), 2);

    boxes.clear();
    // The refused save left the cursor on the empty month, so the correction can be typed without
    // selecting a cell.
    enter(u"2019/09"_qs);
    functionKey(7);
    ASSERT_TRUE(project->saveSucceeded()) << boxTexts().join(u'|').toStdString();
    // Numbers follow the grid, so the corrected deposit becomes 1 and the older one 2. Taxes and
    // dates come through as they were stored.
    EXPECT_EQ(stored(), (QList<QStringList>{
                            {u"2019-09-01"_qs, u"1"_qs, u"101.00"_qs, u"2"_qs, u"7000"_qs, u"560"_qs, u"2019-09-30"_qs},
                            {u"2019-09-01"_qs, u"2"_qs, u"101.00"_qs, u"1"_qs, u"5000"_qs, u"400"_qs, u"NULL"_qs},
                        }));
}

TEST_F(DepositScreenTest, AnInvalidDepositDateRefusesTheSaveOnEitherScreen)
{
    // Typed and left with Tab: Enter's check never ran.
    openMonth();
    loadMonth(u"2019/09"_qs);
    widgets::Grid* g = month->grid();
    typeAt(g, 0, MonthCol::Project, u"101"_qs);
    typeAt(g, 0, MonthCol::Kind, u"1"_qs);
    typeAt(g, 0, MonthCol::Amount, u"100"_qs);
    // The text looks like a date but names no calendar day, as February 2019 has 28.
    typeAt(g, 0, MonthCol::Received, u"2019/02/30"_qs);
    press(Qt::Key_Tab);
    functionKey(7);
    EXPECT_FALSE(month->saveSucceeded());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0100", u"入金日"_qs)});
    EXPECT_EQ(at(g), u"0,7"_qs);
    EXPECT_TRUE(stored().isEmpty());
    month->cancel();
    month->close();

    boxes.clear();
    openProject();
    loadProject(u"101"_qs);
    widgets::Grid* p = project->grid();
    typeAt(p, 0, ProjectCol::Month, u"2019/09"_qs);
    typeAt(p, 0, ProjectCol::Kind, u"1"_qs);
    typeAt(p, 0, ProjectCol::Amount, u"100"_qs);
    // The form without slashes, for 31 September, a day that month lacks. F7 is pressed with the
    // cursor still in the cell, so the save has to take the text from there.
    typeAt(p, 0, ProjectCol::Received, u"20190931"_qs);
    functionKey(7);
    EXPECT_FALSE(project->saveSucceeded());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0100", u"入金日"_qs)});
    EXPECT_EQ(at(p), u"0,6"_qs);
    EXPECT_TRUE(stored().isEmpty());
    // Enter refuses it too; an empty date is refused by Enter but saved as Null.
    boxes.clear();
    enter();
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0100", u"入金日"_qs)});
    p->setText(QString());
    boxes.clear();
    enter();
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"入金日"_qs)});
    functionKey(7);
    EXPECT_TRUE(project->saveSucceeded());
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0][6], u"NULL"_qs);
}

TEST_F(DepositScreenTest, ProjectChecksOnEnterAndAtTheSave)
{
    openMonth();
    loadMonth(u"2019/09"_qs);
    widgets::Grid* g = month->grid();
    enter(u"999"_qs);
    // The refused Enter keeps the cursor on the project, so the next lines can clear the same cell
    // and try it empty.
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"工事№"_qs)});
    EXPECT_EQ(at(g), u"0,0"_qs);
    boxes.clear();
    g->setText(QString());
    enter();
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"工事№"_qs)});
    // Both amounts 0: MSG0050 at 入金額.
    boxes.clear();
    typeAt(g, 0, MonthCol::Project, u"103"_qs);
    typeAt(g, 0, MonthCol::Kind, u"1"_qs);
    // Project and kind pass here, which leaves the missing amount as the reason for the refusal.
    functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0050")});
    EXPECT_EQ(at(g), u"0,4"_qs);

    // KJI0080: an unknown project or none in the box.
    month->cancel();
    month->close();
    boxes.clear();
    openProject();
    cnbKojiCD(project)->setFocus();
    enter(u"999"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"工事№"_qs)});
    EXPECT_FALSE(project->dataLoaded());
    EXPECT_EQ(QApplication::focusWidget(), cnbKojiCD(project));
    // A paste that is no number: the box is named as the screen names it.
    boxes.clear();
    cnbKojiCD(project)->selectAll();
    paste(u"本町"_qs);
    EXPECT_EQ(boxTexts(), QStringList{u"工事№には数値を入力してください。"_qs});
    // A project without a full name loads, its name and contract amount left empty.
    boxes.clear();
    loadProject(u"103"_qs);
    EXPECT_EQ(cfrKojiNM(project)->caption(), QString());
    // Project 103 does have a contract amount of 1000 on file; it stays hidden together with the
    // missing full name.
    EXPECT_EQ(lblKINGAKU(project)->caption(), QString());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DepositScreenTest, TheMenuOpensBothDepositScreens)
{
    shell::Koji_Main main;
    // Both items have to exist and be enabled before they are opened. Index 0 leads to the screen
    // by project and index 1 to the one by month.
    for (const char* item : {"mnuDInput_Item_Nyukin(0)", "mnuDInput_Item_Nyukin(1)"}) {
        QAction* action = main.menuAction(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isEnabled()) << item;
    }
    EXPECT_TRUE(testing_support::opensScreen(main, "mnuDInput_Item_Nyukin(0)", "KJI0080", "入金伝票(工事別)入力"));
    // Opens the same item a second time, now without asking for the title.
    EXPECT_TRUE(testing_support::opensScreen(main, "mnuDInput_Item_Nyukin(0)", "KJI0080"));
    EXPECT_TRUE(testing_support::opensScreen(main, "mnuDInput_Item_Nyukin(1)", "KJI0070"));
}

TEST_F(DepositScreenTest, AStoredDepositWithoutAProjectGoesOnlyByDeleteRow)
{
    // Null and 0 both count as no project. In GYONO order the two such rows load above the deposit
    // of 101.
    sql(u"INSERT INTO NYUK_HYO (YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD) VALUES"
        " ('2019-05-01', 1, NULL, 1, 500, 40, NULL), ('2019-05-01', 2, 0, 2, 600, 48, NULL),"
        " ('2019-05-01', 3, 101, 2, 1000, 80, NULL)"_qs);
    openMonth();
    EXPECT_EQ(month->grid()->colWidth(widgets::Grid::RowHeaderCol), 0);
    loadMonth(u"2019/05"_qs);
    widgets::Grid* g = month->grid();
    // A new row typed without a project is neither tested nor saved.
    typeAt(g, 3, MonthCol::Amount, u"300"_qs);
    // left is the number of stored rows without a project before the deletion. Each pass sees the
    // save refused at row 0, then deletes that row, so 600 and then 1000 moves up to the top.
    for (int left : {2, 1}) {
        SCOPED_TRACE(left);
        boxes.clear();
        functionKey(7);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"工事№"_qs)});
        EXPECT_EQ(at(g), u"0,0"_qs);
        EXPECT_TRUE(month->dataLoaded());
        EXPECT_EQ(stored().size(), 3);
        boxes.queueAnswer(shell::AnswerYes);
        functionKey(3);
        EXPECT_EQ(g->cellText(0, MonthCol::Amount), left == 2 ? u"600"_qs : u"1000"_qs);
    }
    boxes.clear();
    functionKey(7);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // The deposit of 101 takes number 1 now that it stands first, and the 300 typed without a
    // project has left no row.
    EXPECT_EQ(stored(), (QList<QStringList>{
                            {u"2019-05-01"_qs, u"1"_qs, u"101.00"_qs, u"2"_qs, u"1000"_qs, u"80"_qs, u"NULL"_qs}}));
}

}  // namespace

TEST_F(DepositScreenTest, TheMonthOfADepositTakesEveryFormOfTheMonthBoxes)
{
    openProject();
    loadProject(u"101"_qs);
    widgets::Grid* p = project->grid();
    // The forms differ in separator, in leading zero and in an optional day. A day is checked and
    // then dropped: 2026/11/30 gives the month, 2026/11/31 is refused because November has 30
    // days.
    const struct {
        const char* typed;
        const char* shown;  // empty: refused
    } cases[] = {{"202611", "2026/11"},  {"2026-11", "2026/11"}, {"2026/3", "2026/03"},
                 {"2026/11", "2026/11"}, {"202613", ""},         {"2026/0", ""},
                 {"2026/11/30", "2026/11"}, {"2026/11/31", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        typeAt(p, 0, ProjectCol::Month, QString());
        // The cases share row 0, so the result or the refused text of the one before has to be
        // cleared first.
        p->setText(QString());
        type(QString::fromLatin1(c.typed));
        press(Qt::Key_Return);
        if (*c.shown) {
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
            EXPECT_EQ(p->cellText(0, ProjectCol::Month), QString::fromLatin1(c.shown));
        } else {
            EXPECT_EQ(boxTexts(), QStringList{message("MSG0100", u"処理日"_qs)});
            // A refused text stays as typed, for the user to correct; it is not cleared or
            // rewritten.
            EXPECT_EQ(p->cellText(0, ProjectCol::Month), QString::fromLatin1(c.typed));
            EXPECT_EQ(at(p), u"0,0"_qs);
        }
    }
    // Typed as a month box takes it and saved as that month.
    boxes.clear();
    // The last case was refused, so the cursor is still on the month and this clears its text.
    // Moving an accepted case to the end of the table would break that.
    p->setText(QString());
    type(u"202611"_qs);
    // Tab leaves the cell without Enter's check, so the save has to understand 202611 by itself.
    press(Qt::Key_Tab);
    typeAt(p, 0, ProjectCol::Kind, u"1"_qs);
    enter();
    enter(u"1000"_qs);
    functionKey(7);
    ASSERT_TRUE(project->saveSucceeded()) << boxTexts().join(u'|').toStdString();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().front().front(), u"2026-11-01"_qs);
}
