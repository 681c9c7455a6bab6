// The selection-grid screens as a user meets them: codes typed and picked,
// a duplicate refused once per other row, a code not on file, the checks
// before a run, batch and individual runs, the reset after a run, the mode
// kept by the screen that keeps it, and the picker that belongs to its screen.
#include "reports/payments/payment_statement.h"

#include "reports/payments/selection_reports.h"
#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "masters/search/search_dialogs.h"
#include "platform/print/page_document.h"
#include "platform/print/page_view.h"
#include "platform/print/printer.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "shell/preview/preview.h"
#include "support/test_folder.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

using namespace reports::payments;
using namespace reports_test;
using masters_test::enter;
using masters_test::press;
using masters_test::type;

namespace {

// A report that records its runs and draws one line when told to.
struct Recorded {
    std::vector<SelectionRun> runs;
    bool draws = true;
};
Recorded& recorded()
{
    static Recorded r;
    return r;
}

bool recordRun(const SelectionRun& run, print::PageDocument& vp)
{
    recorded().runs.push_back(run);
    if (recorded().draws)
        vp.Text(QStringLiteral("run\r"));
    return recorded().draws;
}

SelectionReport recordingReport() { return a4Report(QStringLiteral("試験"), print::Portrait, &recordRun); }

const reports::ReportScreenSpec& projectSpec()
{
    static const reports::ReportScreenSpec spec = selectionScreen("KJP9050", u"試験  【 A4用紙 】",
                                                                  SelectionKind::Project, recordingReport());
    return spec;
}
// The switches of the screen that checks first and keeps its mode.
const reports::ReportScreenSpec& keepingSpec()
{
    static const reports::ReportScreenSpec spec = selectionScreen(
        "KJP9070", u"試験  【 A4用紙 】", SelectionKind::Project, recordingReport(),
        {.gridCheckedFirst = true, .keepsMode = true, .searchOffInBoxes = true, .namesMissingBox = true});
    return spec;
}
const reports::ReportScreenSpec& vendorSpec()
{
    static const reports::ReportScreenSpec spec = selectionScreen("KJP9040", u"試験  【 A4用紙 】",
                                                                  SelectionKind::Vendor, recordingReport());
    return spec;
}

class SelectionScreenTest : public masters_test::ScreenTest {
protected:
    int printed = 0;
    QStringList previews;  // the captions of the preview windows shown
    QTimer watch;

    void SetUp() override
    {
        ScreenTest::SetUp();
        recorded() = {};
        print::setPrintHandler([this](const print::PageDocument&) {
            ++printed;
            return true;
        });
        sql(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20242024/05/01'"));
        for (int i = 1; i <= 3; ++i)
            sql(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM) VALUES (?, 2024, ?)"),
                {2024000 + i, QStringLiteral("工事%1").arg(i)});
        sql(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM) VALUES (2023001, 2023, '旧工事')"));
        for (int i = 1; i <= 3; ++i)
            sql(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM) VALUES (?, ?, ?)"),
                {i, QStringLiteral("業者%1株式会社").arg(i), QStringLiteral("業者%1").arg(i)});
        // The user closes every preview window that comes up.
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            shell::PRN0000* prn = shell::PRN0000::loaded();
            if (!prn || !prn->isVisible())
                return;
            previews << prn->windowTitle();
            QTest::keyClick(prn->pageView(), Qt::Key_F12);
        });
        watch.start();
    }
    void TearDown() override
    {
        if (auto* p = shell::SRC0000::openPicker())
            p->close();
        print::setPrintHandler({});
        shell::PRN0000::Unload();
        ScreenTest::TearDown();
    }

    std::unique_ptr<reports::ReportScreen> open(const reports::ReportScreenSpec& spec)
    {
        auto s = std::make_unique<reports::ReportScreen>(spec);
        EXPECT_TRUE(masters_test::showActive(s.get()));
        return s;
    }
    // 個別出力 and the cursor into a code cell.
    static void individual(reports::ReportScreen* s, int row = 0)
    {
        optSelect(s, 1)->click();
        codeGrid(s)->setFocus();
        codeGrid(s)->selectCell(row, 0);
    }
    // プレビュー; the screen is the active window again once the preview has gone.
    static void previewRun(reports::ReportScreen* s)
    {
        button(s, "CmdPrev")->click();
        masters_test::showActive(s);
    }
    static QString at(reports::ReportScreen* s)
    {
        return QStringLiteral("%1,%2").arg(codeGrid(s)->row()).arg(codeGrid(s)->col());
    }
    QString msg(const char* id, const QString& param = QString()) const { return message(id, param); }
};

TEST_F(SelectionScreenTest, OpensInBatchModeWithTenNumberedRows)
{
    auto s = open(projectSpec());
    EXPECT_EQ(yearBox(s)->value(), 2024);
    EXPECT_EQ(monthBox(s)->text(), u"2024/05"_qs);
    EXPECT_TRUE(optSelect(s, 0)->isChecked());
    EXPECT_FALSE(codeGrid(s)->isEnabled());
    EXPECT_FALSE(button(s, "CmdF9")->isEnabled());
    EXPECT_EQ(s->focusWidget(), yearBox(s));
    ASSERT_EQ(codeGrid(s)->items(), 10);
    EXPECT_EQ(codeGrid(s)->cellText(9, widgets::Grid::RowHeaderCol), u"10"_qs);
    EXPECT_EQ(codeGrid(s)->cellText(widgets::Grid::HeaderRow, 0), u"工事№"_qs);
    EXPECT_EQ(codeGrid(s)->rowBackColor(1), 0xBBFFBB);
    EXPECT_EQ(codeGrid(s)->rowBackColor(0), -1);
    s->grab().save(testing_support::testFile(QStringLiteral("h30_selection_project.png")));
}

TEST_F(SelectionScreenTest, CodesTypedByHand)
{
    auto s = open(projectSpec());
    individual(s.get());
    ASSERT_TRUE(button(s, "CmdF9")->isEnabled());

    // A known code: its name, then the next row's code cell.
    enter(QStringLiteral(" 2024001 "));
    EXPECT_EQ(codeGrid(s)->cellText(0, 0), u"2024001"_qs);
    EXPECT_EQ(codeGrid(s)->cellText(0, 1), u"工事1"_qs);
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    EXPECT_TRUE(boxes.empty());

    // A code not on file over a known one: MSG0060, the name goes, the cursor stays.
    enter(QStringLiteral("2024002"));
    EXPECT_EQ(codeGrid(s)->cellText(1, 1), u"工事2"_qs);
    codeGrid(s)->selectCell(1, 0);
    enter(QStringLiteral("999"));
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0060", u"工事№"_qs)});
    EXPECT_EQ(codeGrid(s)->cellText(1, 0), u"999"_qs);
    EXPECT_EQ(codeGrid(s)->cellText(1, 1), QString());
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    boxes.clear();

    // Empty, 0 and a text that is no number empty the row and move on.
    const char* blanks[] = {"", "0", "abc"};
    for (const char* blank : blanks) {
        codeGrid(s)->setCellText(1, 1, u"残り"_qs);
        codeGrid(s)->selectCell(1, 0);
        codeGrid(s)->setText(QString());
        enter(QString::fromLatin1(blank));
        EXPECT_EQ(codeGrid(s)->cellText(1, 0), QString()) << blank;
        EXPECT_EQ(codeGrid(s)->cellText(1, 1), QString()) << blank;
        EXPECT_EQ(at(s.get()), u"2,0"_qs) << blank;
    }
    EXPECT_TRUE(boxes.empty());

    // A code standing in two other rows: two messages after its name is in.
    codeGrid(s)->setCellText(1, 0, u"2024001"_qs);
    codeGrid(s)->selectCell(2, 0);
    enter(QStringLiteral("2024001"));
    EXPECT_EQ(boxTexts(), (QStringList{msg("MSG0130", u"工事№"_qs), msg("MSG0130", u"工事№"_qs)}));
    EXPECT_EQ(codeGrid(s)->cellText(2, 1), u"工事1"_qs);
    EXPECT_EQ(at(s.get()), u"2,0"_qs);

    // Tab keeps the grid's own meaning here: the name beside the code.
    boxes.clear();
    codeGrid(s)->selectCell(3, 0);
    type(QStringLiteral("2024003"));
    press(Qt::Key_Tab);
    EXPECT_EQ(codeGrid(s)->cellText(3, 1), u"工事3"_qs);
    EXPECT_EQ(at(s.get()), u"3,1"_qs);
    EXPECT_TRUE(boxes.empty());

    // Up in the first row goes to the month box.
    codeGrid(s)->selectCell(0, 0);
    press(Qt::Key_Up);
    EXPECT_EQ(s->focusWidget(), monthBox(s));
}

TEST_F(SelectionScreenTest, VendorCodesAreLookedUpAboveZeroAndKeptAsTyped)
{
    auto s = open(vendorSpec());
    EXPECT_EQ(s->focusWidget(), monthBox(s));
    EXPECT_EQ(codeGrid(s)->objectName(), u"pfgGyos"_qs);
    individual(s.get());
    enter(QStringLiteral("2"));
    EXPECT_EQ(codeGrid(s)->cellText(0, 1), u"業者2株式会社"_qs);
    // A negative code empties the row and moves on; on a project screen it is looked up.
    codeGrid(s)->setCellText(1, 1, u"x"_qs);
    enter(QStringLiteral("-5"));
    EXPECT_EQ(codeGrid(s)->cellText(1, 0), QString());
    EXPECT_EQ(codeGrid(s)->cellText(1, 1), QString());
    EXPECT_EQ(at(s.get()), u"2,0"_qs);
    EXPECT_TRUE(boxes.empty());
    // F9 is no key of the vendor screens.
    press(Qt::Key_F9);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SelectionScreenTest, ThePickerWritesIntoItsRowAndBelongsToItsScreen)
{
    auto s = open(projectSpec());
    // No search before a code cell had the focus.
    s->codeGrid()->search();
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);

    individual(s.get(), 3);
    press(Qt::Key_F9);
    shell::SRC0000* p = shell::SRC0000::openPicker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"工事検索"_qs);
    // The year's projects, newest first.
    ASSERT_EQ(p->list().size(), 3);
    EXPECT_EQ(p->list().value(0).code, u"2024003.00"_qs);
    p->codeList()->setCurrentIndex(p->codeList()->model()->index(1, 0));
    p->decide();
    EXPECT_EQ(codeGrid(s)->cellText(3, 0), u"2024002.00"_qs);
    EXPECT_EQ(codeGrid(s)->cellText(3, 1), u"工事2"_qs);

    // A pick for a grid disabled meanwhile is dropped.
    codeGrid(s)->selectCell(4, 0);
    press(Qt::Key_F9);
    p = shell::SRC0000::openPicker();
    ASSERT_NE(p, nullptr);
    optSelect(s, 0)->click();
    p->decide();
    EXPECT_EQ(codeGrid(s)->cellText(4, 0), QString());

    // A run's reset closes the screen's picker.
    optSelect(s, 1)->click();
    codeGrid(s)->setFocus();
    codeGrid(s)->selectCell(5, 0);
    press(Qt::Key_F9);
    ASSERT_NE(shell::SRC0000::openPicker(), nullptr);
    previewRun(s.get());
    QApplication::processEvents();
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);

    // So does closing the screen.
    optSelect(s, 1)->click();
    codeGrid(s)->setFocus();
    codeGrid(s)->selectCell(0, 0);
    press(Qt::Key_F9);
    ASSERT_NE(shell::SRC0000::openPicker(), nullptr);
    s.reset();
    QApplication::processEvents();
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
}

TEST_F(SelectionScreenTest, TheVendorSearchGoesThroughTheSearchDialog)
{
    auto s = open(vendorSpec());
    individual(s.get(), 2);
    button(s, "CmdF9")->click();
    auto* d = qobject_cast<masters::KJM0025*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->extract();
    shell::SRC0000* p = shell::SRC0000::openPicker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"業者検索"_qs);
    p->decide();
    EXPECT_EQ(codeGrid(s)->cellText(2, 1), u"業者1株式会社"_qs);
}

TEST_F(SelectionScreenTest, TheCheckBeforeAnIndividualRun)
{
    auto s = open(projectSpec());
    individual(s.get());
    // Codes 5-ish twice and one not on file: a message per repeating row, then the stop.
    codeGrid(s)->setCellText(0, 0, u"2024001"_qs);
    codeGrid(s)->setCellText(1, 0, u"2024001"_qs);
    codeGrid(s)->setCellText(2, 0, u"0"_qs);
    codeGrid(s)->setCellText(3, 0, u"999"_qs);
    boxes.queueAnswer(shell::AnswerYes);
    button(s, "CmdF7")->click();
    EXPECT_EQ(boxTexts(), (QStringList{msg("MSG0200", u"Ａ４用紙"_qs), msg("MSG0130", u"工事№"_qs),
                                       msg("MSG0130", u"工事№"_qs), msg("MSG0060", u"工事№"_qs)}));
    EXPECT_EQ(at(s.get()), u"3,0"_qs);
    EXPECT_TRUE(recorded().runs.empty());
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(optSelect(s, 1)->isChecked());
    EXPECT_EQ(codeGrid(s)->cellText(0, 0), u"2024001"_qs);

    // A picked duplicate (no check at the pick) is refused by the check too;
    // a project of another year passes it.
    boxes.clear();
    codeGrid(s)->setCellText(3, 0, u"2023001.00"_qs);
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), (QStringList{msg("MSG0130", u"工事№"_qs), msg("MSG0130", u"工事№"_qs)}));
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    EXPECT_TRUE(recorded().runs.empty());
}

TEST_F(SelectionScreenTest, RunsAndTheResetAfterThem)
{
    auto s = open(projectSpec());
    // An empty year or month: MSG0010, nothing runs.
    yearBox(s)->clear();
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0010")});
    EXPECT_EQ(s->focusWidget(), yearBox(s));
    yearBox(s)->setValue(2024);
    monthBox(s)->clear();
    boxes.clear();
    press(Qt::Key_Return);  // Enter in the year box goes on to the month
    EXPECT_EQ(s->focusWidget(), monthBox(s));
    press(Qt::Key_Return);
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0010")});
    EXPECT_EQ(s->focusWidget(), monthBox(s));  // the focus stays in the box
    monthBox(s)->setText(u"2024/05"_qs);
    EXPECT_TRUE(recorded().runs.empty());

    // Individual: rows 0, 3 and 7 in grid order.
    individual(s.get());
    codeGrid(s)->setCellText(0, 0, u"2024003"_qs);
    codeGrid(s)->setCellText(3, 0, u"2024001"_qs);
    codeGrid(s)->setCellText(7, 0, u"2024002.00"_qs);
    boxes.clear();
    previewRun(s.get());
    ASSERT_EQ(recorded().runs.size(), 1u);
    const SelectionRun& run = recorded().runs[0];
    EXPECT_FALSE(run.batch);
    EXPECT_EQ(run.year, 2024);
    EXPECT_EQ(run.month.key, u"2024/05"_qs);
    EXPECT_EQ(run.codes, (QList<double>{2024003, 2024001, 2024002}));
    // Reset: ten empty rows, batch mode, no search, the focus in the year box.
    EXPECT_TRUE(optSelect(s, 0)->isChecked());
    EXPECT_FALSE(codeGrid(s)->isEnabled());
    EXPECT_FALSE(button(s, "CmdF9")->isEnabled());
    EXPECT_EQ(codeGrid(s)->items(), 10);
    EXPECT_EQ(codeGrid(s)->cellText(3, 0), QString());
    EXPECT_EQ(s->focusWidget(), yearBox(s));

    // 印刷: No or a box that could not be shown prints nothing and keeps the screen.
    individual(s.get());
    codeGrid(s)->setCellText(0, 0, u"2024001"_qs);
    for (int answer : {int(shell::AnswerNo), int(shell::AnswerNone)}) {
        boxes.queueAnswer(answer);
        press(Qt::Key_F7);
        EXPECT_EQ(recorded().runs.size(), 1u);
        EXPECT_TRUE(optSelect(s, 1)->isChecked());
        EXPECT_EQ(codeGrid(s)->cellText(0, 0), u"2024001"_qs);
        EXPECT_EQ(s->focusWidget(), yearBox(s));
    }
    // Batch with codes left in the grid: printed on Yes, the grid cleared.
    optSelect(s, 0)->click();
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    press(Qt::Key_F7);
    ASSERT_EQ(recorded().runs.size(), 2u);
    EXPECT_TRUE(recorded().runs[1].batch);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(codeGrid(s)->cellText(0, 0), QString());

    // Nothing to draw: MSG0070, and the screen is reset all the same.
    recorded().draws = false;
    individual(s.get());
    boxes.clear();
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0070")});
    EXPECT_TRUE(optSelect(s, 0)->isChecked());
}

TEST_F(SelectionScreenTest, TheScreenThatKeepsItsMode)
{
    auto s = open(keepingSpec());
    // Its year and month messages name what is missing, in both modes.
    yearBox(s)->clear();
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0010", u"年度"_qs)});
    yearBox(s)->setValue(2024);
    monthBox(s)->clear();
    boxes.clear();
    individual(s.get());
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0010", u"指定年月"_qs)});
    monthBox(s)->setText(u"2024/05"_qs);

    // 個別出力: the grid is checked before the paper question.
    codeGrid(s)->setCellText(0, 0, u"999"_qs);
    boxes.clear();
    button(s, "CmdF7")->click();
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0060", u"工事№"_qs)});
    EXPECT_EQ(at(s.get()), u"0,0"_qs);

    // A stale code in the disabled grid never refuses a batch run.
    optSelect(s, 0)->click();
    boxes.clear();
    previewRun(s.get());
    ASSERT_EQ(recorded().runs.size(), 1u);
    EXPECT_TRUE(boxes.empty());

    // After an individual run: still 個別出力, the grid enabled and empty, no search.
    individual(s.get());
    codeGrid(s)->setCellText(0, 0, u"2024001"_qs);
    previewRun(s.get());
    ASSERT_EQ(recorded().runs.size(), 2u);
    EXPECT_TRUE(optSelect(s, 1)->isChecked());
    EXPECT_TRUE(codeGrid(s)->isEnabled());
    EXPECT_EQ(codeGrid(s)->cellText(0, 0), QString());
    EXPECT_FALSE(button(s, "CmdF9")->isEnabled());
    EXPECT_EQ(s->focusWidget(), yearBox(s));

    // The search goes off while the year or month box has the focus.
    codeGrid(s)->setFocus();
    codeGrid(s)->selectCell(0, 0);
    EXPECT_TRUE(button(s, "CmdF9")->isEnabled());
    monthBox(s)->setFocus();
    EXPECT_FALSE(button(s, "CmdF9")->isEnabled());
}

TEST_F(SelectionScreenTest, TheYearAndMonthBoxKeys)
{
    auto s = open(projectSpec());
    press(Qt::Key_Up);  // nothing above the year box
    EXPECT_EQ(s->focusWidget(), yearBox(s));
    press(Qt::Key_Return);
    EXPECT_EQ(s->focusWidget(), monthBox(s));
    press(Qt::Key_Up);
    EXPECT_EQ(s->focusWidget(), yearBox(s));
    monthBox(s)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(s->focusWidget(), button(s, "CmdF7"));
    EXPECT_TRUE(boxes.empty());

    auto v = open(vendorSpec());
    EXPECT_EQ(v->focusWidget(), monthBox(v));
    press(Qt::Key_Up);
    EXPECT_EQ(v->focusWidget(), monthBox(v));
    // Up in the vendor grid's first row stays in the grid.
    individual(v.get());
    press(Qt::Key_Up);
    EXPECT_EQ(at(v.get()), u"0,0"_qs);
    EXPECT_TRUE(codeGrid(v)->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(SelectionScreenTest, TheGridsOwnErrorShowsItsText)
{
    auto s = open(projectSpec());
    codeGrid(s)->raiseError(u"セルの値が不正です"_qs, u"pfgKoji"_qs);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, u"セルの値が不正です"_qs);
    EXPECT_EQ(boxes.last().title, shell::kMessageTitle);
}

TEST_F(SelectionScreenTest, TheReportScreensAreOnTheMenu)
{
    const struct {
        const char* code;
        const char16_t* caption;
        bool yearBox;
    } screens[] = {{"KJP0040", u"支払明細書  【 A4用紙 】", false},
                   {"KJP0050", u"支払調書「表紙」  【 A4用紙 】", true},
                   {"KJP0060", u"支払調書「明細」  【 A4用紙 】", true}};
    for (const auto& c : screens) {
        std::unique_ptr<QWidget> w(shell::createScreen(QString::fromLatin1(c.code)));
        auto* s = qobject_cast<reports::ReportScreen*>(w.get());
        ASSERT_NE(s, nullptr) << c.code;
        EXPECT_EQ(s->windowTitle(), QString::fromUtf16(c.caption));
        EXPECT_EQ(s->findChild<widgets::ImNumber*>(QStringLiteral("cnbNendo")) != nullptr, c.yearBox) << c.code;
    }
}

}  // namespace
