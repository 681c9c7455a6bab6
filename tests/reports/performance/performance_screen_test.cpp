// The performance screens as a user meets them: the opening state, the
// checks before a run in their order, the keys of the month box, the paper
// question, the reset after a run with the year, month and method kept, the
// sister screens, and a run that another computer's save holds up or that
// a missing table stops: the "エラー" box, the table and the codes kept.
#include "reports/performance/performance_screens.h"
#include "reports/performance/sheets.h"

#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "platform/widgets/units.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/preview/preview.h"
#include "support/child.h"
#include "support/menu_open.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QGroupBox>
#include <QScreen>
#include <QSet>
#include <QTableView>

using namespace reports::performance;
using namespace reports_test;
using masters_test::enter;
using masters_test::press;
using masters_test::type;

namespace {

// Printing and previewing are both caught here: the print handler counts jobs and preview()
// collects captions and first pages, so each test can tell which way a run went, or that it never
// got that far.
class PerformanceScreenTest : public masters_test::ScreenTest {
protected:
    QStringList previews;    // captions of the preview windows shown
    QStringList firstPages;  // the first page's lines of each, joined
    // Counts calls of the print handler, so one job of several projects adds 1.
    int printed = 0;

    void SetUp() override
    {
        ScreenTest::SetUp();
        // Stands in for the printer and reports success. It captures this, so it must not outlive
        // the fixture; TearDown takes it out again.
        print::setPrintHandler([this](const print::PageDocument&) {
            ++printed;
            return true;
        });
        // The remembered period: the year 2024 followed directly by the date 2024/05/01. The
        // opening test expects these two in the year and month boxes.
        sql(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20242024/05/01'"));
        sql(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME) VALUES"
                           " (2024001, 2024, '駅前', '駅前ビル新築工事'), (2024002, 2024, '会館', '市民会館改修')"));
        sql(QStringLiteral("INSERT INTO MITU_HYO (KOJICD, MITUCD, ZIKKOKIN, SYUUSEI) VALUES (2024001, 1, 1000, 100)"));
        // One May invoice for each project. A batch run for 2024/05 therefore leaves the work rows
        // "2024001 1 500" and "2024002 2 70", which several tests compare.
        sql(QStringLiteral("INSERT INTO SEIK_HYO (KOJICD, YMD, MITUCD, KINGAKU, YOSANCD) VALUES"
                           " (2024001, '2024-05-01', 1, 500, 1), (2024002, '2024-05-01', 2, 70, 9)"));
    }
    void TearDown() override
    {
        print::setPrintHandler({});
        // A test may leave a preview loaded, so it is unloaded before the base class tears down.
        shell::PRN0000::Unload();
        ScreenTest::TearDown();
    }

    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value; the
    // screen is handed back even when it did not become active.
    std::unique_ptr<reports::ReportScreen> open(const reports::ReportScreenSpec& spec)
    {
        auto s = std::make_unique<reports::ReportScreen>(spec);
        EXPECT_TRUE(masters_test::showActive(s.get()));
        return s;
    }
    // The option is clicked first because the code grid is disabled in batch mode; only then can
    // it take the focus and the cursor. Codes typed afterwards go into column 0 of the given row.
    static void individual(reports::ReportScreen* s, int row = 0)
    {
        optSelect(s, 1)->click();
        codeGrid(s)->setFocus();
        codeGrid(s)->selectCell(row, 0);
    }
    // プレビュー, the preview closed by the user once it shows.
    void preview(reports::ReportScreen* s)
    {
        // The click runs inside previewing(), which returns what was shown. A run that shows no
        // preview adds nothing to either list, so their sizes count the previews so far.
        for (const auto& shown : testing_support::previewing([s] { button(s, "CmdPrev")->click(); }, s)) {
            previews << shown.caption;
            firstPages << (shown.pages.empty() ? QString() : shown.pages.front().join(u'\n'));
        }
        // The preview window took the activation, and the keys that follow need the screen active
        // again.
        masters_test::showActive(s);
    }
    // Reads the payment sheet's work table only, so it says nothing about runs of the sister
    // screens. Ordering by project and item makes the result comparable as a list.
    QStringList workRows() const
    {
        QStringList out;
        for (const QStringList& r :
             query(QStringLiteral("SELECT KOJICD, MITUCD, SHIHARAI FROM W_KJP0080 ORDER BY 1, 2")))
            out << r.join(u' ');
        return out;
    }
    // Walks Qt's focus chain from the first name and notes the wanted names in the order met. The
    // chain is a ring, hence the limit of 200 steps and the test for names already noted. A
    // missing control is left out, so the comparison with namesOf() fails.
    static QStringList focusChain(QWidget* s, const std::vector<const char*>& names)
    {
        QStringList order;
        QWidget* w = s->findChild<QWidget*>(QString::fromLatin1(names.front()));
        for (size_t n = 0; w && n < 200; ++n, w = w->nextInFocusChain()) {
            const QString name = w->objectName();
            for (const char* want : names)
                if (name == QLatin1StringView(want) && !order.contains(name))
                    order << name;
        }
        return order;
    }
    static QStringList namesOf(const std::vector<const char*>& names)
    {
        QStringList out;
        for (const char* n : names)
            out << QString::fromLatin1(n);
        return out;
    }
};

// The sheets' descriptions are made while the screens register themselves,
// before main: each holds its whole table format, whatever the order the
// program's files were started in.
TEST(PerformanceSheets, EachSheetsFormatHasAColumnForEveryHeading)
{
    // Counts columns as separators plus one, so "a|b" gives 2. An empty string still gives 1.
    const auto columns = [](const QString& table) { return table.split(u'|').size(); };
    for (const SheetKind* sheet : {&paymentSheet(), &leadingSheet(), &vendorSheet(), &workTypeSheet()}) {
        SCOPED_TRACE(sheet->batchCaption.toStdString());
        // The closing semicolon shows that the format was not cut short. The lower bound on the
        // columns is needed because an empty format and an empty heading would agree with 1 each.
        EXPECT_TRUE(sheet->format.endsWith(u';'));
        EXPECT_GT(columns(sheet->format), 2);
        for (const QString& header : sheet->header)
            EXPECT_EQ(columns(header), columns(sheet->format)) << header.toStdString();
    }
}

TEST_F(PerformanceScreenTest, OpensCentredInBatchModeWithTheRememberedPeriodAndTheOriginalBudget)
{
    auto s = open(paymentPerformanceScreen());
    EXPECT_EQ(s->windowTitle(), u"支払実績算定表  【 A4用紙 】"_qs);
    // The screen is 7000 twips square, converted at the screen's own resolution, so the test does
    // not depend on the display's scaling.
    const int side = widgets::twipsToPixels(7000, s.get());
    EXPECT_EQ(s->size(), QSize(side, side));
    const QRect screen = s->screen()->geometry();
    // Two pixels are allowed for rounding when the frame is centred.
    EXPECT_LE(std::abs(s->frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_EQ(yearBox(s)->value(), 2024);
    EXPECT_EQ(monthBox(s)->text(), u"2024/05"_qs);
    EXPECT_TRUE(optSelect(s, 0)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(s, "opt1(0)")->isChecked());
    EXPECT_EQ(control<QGroupBox>(s, "Frame1")->title(), u"計算方式"_qs);
    EXPECT_FALSE(codeGrid(s)->isEnabled());
    ASSERT_EQ(codeGrid(s)->items(), 10);
    // The row headings count from 1 while the grid's rows count from 0, so row 9 is headed 10.
    EXPECT_EQ(codeGrid(s)->cellText(0, widgets::Grid::RowHeaderCol), u"1"_qs);
    EXPECT_EQ(codeGrid(s)->cellText(9, widgets::Grid::RowHeaderCol), u"10"_qs);
    EXPECT_FALSE(button(s, "CmdF9")->isEnabled());
    EXPECT_FALSE(showsHighlight(codeGrid(s)));
    EXPECT_EQ(s->focusWidget(), yearBox(s));
    // The tab order as the user meets it, from the year box to the preview button, with the two
    // 計算方式 options between the selection and the grid.
    const std::vector<const char*> order = {"cnbNendo", "cdtYM", "optSelect(0)", "optSelect(1)", "opt1(0)", "opt1(1)",
                                            "pfgKoji",  "CmdF7", "CmdF12",       "CmdF9",        "CmdPrev"};
    EXPECT_EQ(focusChain(s.get(), order), namesOf(order));
    s->grab().save(testing_support::testFile(QStringLiteral("KJP0080.png")));
}

TEST_F(PerformanceScreenTest, TheChecksComeInTheirOrderBeforeThePaperQuestion)
{
    auto s = open(paymentPerformanceScreen());
    // A year of 0 counts as not entered. The year and the month give the same message, so the
    // focus afterwards is what tells which of them was refused.
    yearBox(s)->setValue(0);
    masters_test::functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
    EXPECT_EQ(s->focusWidget(), yearBox(s));
    // The boxes add up over a test; clearing them lets the next check expect exactly one.
    boxes.clear();

    yearBox(s)->setValue(2024);
    monthBox(s)->setText(QString());
    masters_test::functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
    EXPECT_EQ(s->focusWidget(), monthBox(s));
    boxes.clear();

    // A code not on file stops the run before the paper is asked for.
    monthBox(s)->setText(u"2024/05"_qs);
    individual(s.get());
    // The code is written straight into the cell instead of typed, which leaves it to the check
    // before the run to find it. The empty rows 0 and 1 are passed over, and the cursor is put on
    // row 2.
    codeGrid(s)->setCellText(2, 0, u"999"_qs);
    masters_test::showActive(s.get());
    masters_test::functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"工事№"_qs)});
    EXPECT_EQ(codeGrid(s)->row(), 2);
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(optSelect(s, 1)->isChecked());
}

TEST_F(PerformanceScreenTest, ARepeatedCodeIsToldOncePerOtherRow)
{
    auto s = open(paymentPerformanceScreen());
    individual(s.get());
    enter(u"2024001"_qs);
    codeGrid(s)->selectCell(3, 0);
    enter(u"2024001"_qs);
    // Row 3 repeats row 0 only, which makes one box; row 5 below repeats rows 0 and 3, which makes
    // two.
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0130", u"工事№"_qs)});
    boxes.clear();
    codeGrid(s)->selectCell(5, 0);
    enter(u"2024001"_qs);
    EXPECT_EQ(boxTexts(), QStringList(2, message("MSG0130", u"工事№"_qs)));
}

TEST_F(PerformanceScreenTest, ACodeBelowZeroTypedTwiceReachesTheFillAndPrintsOnce)
{
    // Brought in other than through the project screen: the check before a
    // run passes codes below 0 without looking at them.
    sql(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME) VALUES (-5, 2024, '移行', '移行工事')"));
    // A single payment of 300. Had the code typed twice been filled or summed twice, the sheet
    // would show 600, which the last check rules out.
    sql(QStringLiteral(
        "INSERT INTO SEIK_HYO (KOJICD, YMD, MITUCD, KINGAKU, YOSANCD) VALUES (-5, '2024-05-01', 1, 300, 1)"));
    auto s = open(paymentPerformanceScreen());
    individual(s.get());
    enter(u"-5"_qs);
    codeGrid(s)->selectCell(1, 0);
    enter(u"-5"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0130", u"工事№"_qs)});
    // The message is only a warning: the repeated code stays in its cell and goes into the run.
    EXPECT_EQ(codeGrid(s)->cellText(1, 0), u"-5"_qs);
    boxes.clear();
    preview(s.get());
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'\n').toStdString();
    ASSERT_EQ(firstPages.size(), 1);
    // Two entries of -5 leave one work row, with the amount counted once.
    EXPECT_EQ(workRows(), QStringList{u"-5 1 300"_qs});
    EXPECT_EQ(firstPages[0].count(u"移行工事"_qs), 1) << firstPages[0].toStdString();
    EXPECT_TRUE(firstPages[0].contains(u"300"_qs));
    EXPECT_FALSE(firstPages[0].contains(u"600"_qs)) << firstPages[0].toStdString();
}

TEST_F(PerformanceScreenTest, TabAfterAnAcceptedCodeGoesToTheNextRowsCodeAsEnterDoes)
{
    // The four screens share the grid's behaviour, so the same keys are tried on each; the trace
    // names the screen that fails.
    for (const reports::ReportScreenSpec* spec : {&paymentPerformanceScreen(), &leadingManagementScreen(),
                                                  &vendorPerformanceScreen(), &workTypePerformanceScreen()}) {
        SCOPED_TRACE(spec->code);
        auto s = open(*spec);
        individual(s.get());
        type(u"2024001"_qs);
        // Tab is what accepts the entry here: the name 駅前 is looked up into column 1, and the
        // cursor skips that column for the next row's code.
        press(Qt::Key_Tab);
        EXPECT_EQ(codeGrid(s)->cellText(0, 1), u"駅前"_qs);
        EXPECT_EQ(codeGrid(s)->row(), 1);
        EXPECT_EQ(codeGrid(s)->col(), 0);
        // Typing goes into that cell; Shift+Tab is Tab too.
        type(u"2024002"_qs);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(codeGrid(s)->cellText(1, 0), u"2024002"_qs);
        EXPECT_EQ(codeGrid(s)->cellText(1, 1), u"会館"_qs);
        EXPECT_EQ(codeGrid(s)->row(), 2);
        EXPECT_EQ(codeGrid(s)->col(), 0);
        // A code not on file keeps the cursor in its cell.
        type(u"999"_qs);
        // The refused code raises its message once, and the cursor stays at row 2, column 0.
        press(Qt::Key_Tab);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"工事№"_qs)});
        EXPECT_EQ(codeGrid(s)->row(), 2);
        EXPECT_EQ(codeGrid(s)->col(), 0);
        boxes.clear();
    }
}

TEST_F(PerformanceScreenTest, TheMonthBoxKeys)
{
    auto s = open(paymentPerformanceScreen());
    monthBox(s)->setFocus();
    press(Qt::Key_Up);
    EXPECT_EQ(s->focusWidget(), yearBox(s));
    monthBox(s)->setFocus();
    // Return moves on to the print button without pressing it, which the empty boxes and the
    // unchanged print and preview counts show.
    press(Qt::Key_Return);
    EXPECT_EQ(s->focusWidget(), button(s, "CmdF7"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(previews.isEmpty());
}

TEST_F(PerformanceScreenTest, NoToThePaperKeepsTheEntriesAndARunResetsTheSelectionOnly)
{
    auto s = open(paymentPerformanceScreen());
    control<QRadioButton>(s, "opt1(1)")->click();
    individual(s.get());
    enter(u"2024001"_qs);
    // The answer is queued before F7 because the question is asked and answered while the key is
    // still being handled.
    boxes.queueAnswer(shell::AnswerNo);
    masters_test::showActive(s.get());
    masters_test::functionKey(7);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0200", u"Ａ４用紙"_qs)});
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(optSelect(s, 1)->isChecked());
    EXPECT_EQ(codeGrid(s)->cellText(0, 0), u"2024001"_qs);
    // Declining the paper clears nothing, but the focus goes back to the year box.
    EXPECT_EQ(s->focusWidget(), yearBox(s));
    boxes.clear();

    // The preview does not ask about the paper, so no answer is queued and no box may appear.
    preview(s.get());
    ASSERT_EQ(previews, QStringList{u"実績算定表出力【 A4用紙 】"_qs});
    EXPECT_TRUE(firstPages.value(0).contains(u"|修正予算金額|"_qs));  // the method went with the run
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_TRUE(optSelect(s, 0)->isChecked());
    EXPECT_FALSE(codeGrid(s)->isEnabled());
    EXPECT_EQ(codeGrid(s)->cellText(0, 0), QString());
    EXPECT_FALSE(showsHighlight(codeGrid(s)));
    EXPECT_FALSE(button(s, "CmdF9")->isEnabled());
    EXPECT_EQ(yearBox(s)->value(), 2024);
    EXPECT_EQ(monthBox(s)->text(), u"2024/05"_qs);
    // The revised method chosen at the start outlives the reset, as the year and month do; the
    // selection mode and the codes do not.
    EXPECT_TRUE(control<QRadioButton>(s, "opt1(1)")->isChecked());
    EXPECT_EQ(s->focusWidget(), yearBox(s));

    // A batch print: both projects, one job, no preview.
    boxes.queueAnswer(shell::AnswerYes);
    masters_test::showActive(s.get());
    masters_test::functionKey(7);
    EXPECT_EQ(printed, 1);
    // Still the one preview from before, so the print went straight to the handler.
    EXPECT_EQ(previews.size(), 1);
    // The run before was for 2024001 alone; the batch run has replaced its rows with those of both
    // projects.
    EXPECT_EQ(workRows(), (QStringList{u"2024001 1 500"_qs, u"2024002 2 70"_qs}));
}

TEST_F(PerformanceScreenTest, NothingToPrintIsToldAndTheScreenStillReset)
{
    auto s = open(paymentPerformanceScreen());
    // A year without projects: the fill writes nothing. A month without
    // invoices: rows written, none of them printed.
    const struct {
        int year;
        const char* month;
    } runs[] = {{2025, "2025/05"}, {2024, "2024/07"}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.month);
        individual(s.get());
        enter(u"2024001"_qs);
        // A code is typed first and the batch option chosen afterwards, so that the grid holds
        // something for the reset to clear. With batch chosen the code does not narrow the run.
        optSelect(s, 0)->click();
        yearBox(s)->setValue(r.year);
        monthBox(s)->setText(QString::fromLatin1(r.month));
        preview(s.get());
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
        EXPECT_TRUE(previews.isEmpty());
        EXPECT_EQ(codeGrid(s)->cellText(0, 0), QString());
        boxes.clear();
    }
    // These rows come from the second run. The amount paid adds up to the chosen month, so the May
    // invoices still give 500 and 70 in July although no project is printed.
    EXPECT_EQ(workRows(), (QStringList{u"2024001 1 500"_qs, u"2024002 2 70"_qs}));
}

TEST_F(PerformanceScreenTest, TheSisterScreens)
{
    // The leading list has no 計算方式 and its own tab order.
    auto leading = open(leadingManagementScreen());
    // Every screen built from the shared specification could show the 計算方式 frame; here neither the
    // frame nor its first option may exist.
    EXPECT_EQ(leading->windowTitle(), u"業績先行管理用  【 A4用紙 】"_qs);
    EXPECT_EQ(leading->findChild<QGroupBox*>(u"Frame1"_qs), nullptr);
    EXPECT_EQ(leading->findChild<QRadioButton*>(u"opt1(0)"_qs), nullptr);
    const std::vector<const char*> order = {"cnbNendo", "cdtYM",  "optSelect(0)", "optSelect(1)", "pfgKoji",
                                            "CmdF7",    "CmdF12", "CmdF9",        "CmdPrev"};
    EXPECT_EQ(focusChain(leading.get(), order), namesOf(order));
    leading->grab().save(testing_support::testFile(QStringLiteral("KJP0081.png")));
    // Closed before the menu opens screens of its own, the same one among them.
    leading.reset();

    // Menu items 6, 7 and 12 open their screens; none opens KJP0082a, which opens by its code.
    shell::Koji_Main main;
    const struct {
        const char* item;
        const char* code;
    } items[] = {{"mnuMon_Item(6)", "KJP0080"}, {"mnuMon_Item(7)", "KJP0082"}, {"mnuMon_Item(12)", "KJP0081"}};
    for (const auto& i : items)
        EXPECT_TRUE(testing_support::opensScreen(main, i.item, i.code));
    // Entries without a screen have a null pointer there, so it is tested before the comparison.
    for (const shell::MenuEntry& e : shell::menuTable())
        EXPECT_FALSE(e.screen && QLatin1StringView(e.screen) == QLatin1StringView("KJP0082a")) << e.control;
    // The caller owns the created screen, so it goes into a unique_ptr.
    std::unique_ptr<QWidget> workType(shell::createScreen(u"KJP0082a"_qs));
    ASSERT_TRUE(workType);
    EXPECT_EQ(workType->windowTitle(), u"工種別業者支払実績算定表  【 A4用紙 】"_qs);
    EXPECT_NE(workType->findChild<QGroupBox*>(u"Frame1"_qs), nullptr);
}

// A first run fills the table, a second is blocked by another process holding the database for
// writing, and a third succeeds after the release. Comparing the table after each shows that the
// blocked run changed nothing.
TEST_F(PerformanceScreenTest, ARunHeldUpByAnotherComputersSaveEndsInTheErrorBoxWithTheTableKept)
{
    auto s = open(paymentPerformanceScreen());
    preview(s.get());
    ASSERT_EQ(previews.size(), 1);
    const QStringList before = workRows();
    ASSERT_EQ(before.size(), 2);

    // Added before the other process takes hold, as this insert needs to write too. It also makes
    // the third run's rows differ from those kept, so a fill that slipped through would be seen.
    sql(QStringLiteral("INSERT INTO SEIK_HYO (KOJICD, YMD, MITUCD, KINGAKU) VALUES (2024002, '2024-05-01', 3, 1)"));
    individual(s.get());
    enter(u"2024002"_qs);
    {
        // The other process must report that it holds the database before the run starts;
        // otherwise the run could get through first.
        testing_support::Child other({u"hold"_qs, data.databasePath(), u"write"_qs});
        ASSERT_TRUE(other.ready());
        preview(s.get());
        other.release();
    }
    // Exactly one box: the failure is told once, and not followed by the message that there is
    // nothing to print.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_EQ(previews.size(), 1);
    // No preview window may be left loaded by a run that failed before drawing.
    EXPECT_EQ(shell::PRN0000::loaded(), nullptr);
    EXPECT_EQ(workRows(), before);
    // The codes stay for another try, which now goes through on its own.
    EXPECT_TRUE(optSelect(s, 1)->isChecked());
    EXPECT_EQ(codeGrid(s)->cellText(0, 0), u"2024002"_qs);
    boxes.clear();
    preview(s.get());
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(previews.size(), 2);
    // Only 2024002 remains, with its old item 2 of 70 and the new item 3 of 1; the rows of 2024001
    // are gone because the fill replaces the table.
    EXPECT_EQ(workRows(), (QStringList{u"2024002 2 70"_qs, u"2024002 3 1"_qs}));
}

TEST_F(PerformanceScreenTest, AMissingSourceTableIsToldAndTheFillRolledBack)
{
    auto s = open(paymentPerformanceScreen());
    preview(s.get());
    const QStringList before = workRows();
    ASSERT_EQ(before.size(), 2);
    // Dropped only after a good run, so that there are rows to lose if the failing fill were not
    // rolled back.
    sql(QStringLiteral("DROP TABLE CYUM_HYO"));
    preview(s.get());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_EQ(previews.size(), 1);
    EXPECT_EQ(workRows(), before);
    // The error path must also take back any wait cursor, or it would stay over the whole
    // application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
