// The selection-grid screens as a user meets them: codes typed and picked,
// a duplicate refused once per other row, a code not on file, the checks
// before a run, batch and individual runs, the reset after a run, the mode
// kept by the screen that keeps it, and the picker that belongs to its screen.
#include "reports/payments/payment_statement.h"
#include "reports/payments/selection_screen.h"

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

SelectionReport recordingReport()
{
    return a4Report(QStringLiteral("試験"), print::Portrait, &recordRun);
}

const SelectionScreenSpec& projectSpec()
{
    static const SelectionScreenSpec spec{"KJP9050", u"試験  【 A4用紙 】", SelectionKind::Project,
                                          recordingReport(), false};
    return spec;
}
const SelectionScreenSpec& keepingSpec()
{
    static const SelectionScreenSpec spec{"KJP9070", u"試験  【 A4用紙 】", SelectionKind::Project,
                                          recordingReport(), true};
    return spec;
}
const SelectionScreenSpec& vendorSpec()
{
    static const SelectionScreenSpec spec{"KJP9040", u"試験  【 A4用紙 】", SelectionKind::Vendor,
                                          recordingReport(), false};
    return spec;
}

class SelectionScreenTest : public masters_test::ScreenTest {
protected:
    int printed = 0;
    QStringList previews;   // the captions of the preview windows shown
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

    std::unique_ptr<SelectionScreen> open(const SelectionScreenSpec& spec)
    {
        auto s = std::make_unique<SelectionScreen>(spec);
        EXPECT_TRUE(masters_test::showActive(s.get()));
        return s;
    }
    // 個別出力 and the cursor into a code cell.
    static void individual(SelectionScreen* s, int row = 0)
    {
        s->optSelect1->click();
        s->grid->setFocus();
        s->grid->selectCell(row, 0);
    }
    // プレビュー; the screen is the active window again once the preview has gone.
    static void previewRun(SelectionScreen* s)
    {
        s->CmdPrev->click();
        masters_test::showActive(s);
    }
    static QString at(SelectionScreen* s) { return QStringLiteral("%1,%2").arg(s->grid->row()).arg(s->grid->col()); }
    QString msg(const char* id, const QString& param = QString()) const { return message(id, param); }
};

TEST_F(SelectionScreenTest, OpensInBatchModeWithTenNumberedRows)
{
    auto s = open(projectSpec());
    EXPECT_EQ(s->cnbNendo->value(), 2024);
    EXPECT_EQ(s->cdtYM->text(), u"2024/05"_qs);
    EXPECT_TRUE(s->optSelect0->isChecked());
    EXPECT_FALSE(s->grid->isEnabled());
    EXPECT_FALSE(s->CmdF9->isEnabled());
    EXPECT_EQ(s->focusWidget(), s->cnbNendo);
    ASSERT_EQ(s->grid->items(), 10);
    EXPECT_EQ(s->grid->cellText(9, widgets::Grid::RowHeaderCol), u"10"_qs);
    EXPECT_EQ(s->grid->cellText(widgets::Grid::HeaderRow, 0), u"工事№"_qs);
    EXPECT_EQ(s->grid->rowBackColor(1), 0xBBFFBB);
    EXPECT_EQ(s->grid->rowBackColor(0), -1);
    s->grab().save(testing_support::testFile(QStringLiteral("h30_selection_project.png")));
}

TEST_F(SelectionScreenTest, CodesTypedByHand)
{
    auto s = open(projectSpec());
    individual(s.get());
    ASSERT_TRUE(s->CmdF9->isEnabled());

    // A known code: its name, then the next row's code cell.
    enter(QStringLiteral(" 2024001 "));
    EXPECT_EQ(s->grid->cellText(0, 0), u"2024001"_qs);
    EXPECT_EQ(s->grid->cellText(0, 1), u"工事1"_qs);
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    EXPECT_TRUE(boxes.empty());

    // A code not on file over a known one: MSG0060, the name goes, the cursor stays.
    enter(QStringLiteral("2024002"));
    EXPECT_EQ(s->grid->cellText(1, 1), u"工事2"_qs);
    s->grid->selectCell(1, 0);
    enter(QStringLiteral("999"));
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0060", u"工事№"_qs)});
    EXPECT_EQ(s->grid->cellText(1, 0), u"999"_qs);
    EXPECT_EQ(s->grid->cellText(1, 1), QString());
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    boxes.clear();

    // Empty, 0 and a text that is no number empty the row and move on.
    const char* blanks[] = {"", "0", "abc"};
    for (const char* blank : blanks) {
        s->grid->setCellText(1, 1, u"残り"_qs);
        s->grid->selectCell(1, 0);
        s->grid->setText(QString());
        enter(QString::fromLatin1(blank));
        EXPECT_EQ(s->grid->cellText(1, 0), QString()) << blank;
        EXPECT_EQ(s->grid->cellText(1, 1), QString()) << blank;
        EXPECT_EQ(at(s.get()), u"2,0"_qs) << blank;
    }
    EXPECT_TRUE(boxes.empty());

    // A code standing in two other rows: two messages after its name is in.
    s->grid->setCellText(1, 0, u"2024001"_qs);
    s->grid->selectCell(2, 0);
    enter(QStringLiteral("2024001"));
    EXPECT_EQ(boxTexts(), (QStringList{msg("MSG0130", u"工事№"_qs), msg("MSG0130", u"工事№"_qs)}));
    EXPECT_EQ(s->grid->cellText(2, 1), u"工事1"_qs);
    EXPECT_EQ(at(s.get()), u"2,0"_qs);

    // Up in the first row goes to the month box.
    s->grid->selectCell(0, 0);
    press(Qt::Key_Up);
    EXPECT_EQ(s->focusWidget(), s->cdtYM);
}

TEST_F(SelectionScreenTest, VendorCodesAreLookedUpAboveZeroAndKeptAsTyped)
{
    auto s = open(vendorSpec());
    EXPECT_EQ(s->focusWidget(), s->cdtYM);
    EXPECT_EQ(s->grid->objectName(), u"pfgGyos"_qs);
    individual(s.get());
    enter(QStringLiteral("2"));
    EXPECT_EQ(s->grid->cellText(0, 1), u"業者2株式会社"_qs);
    // A negative code empties the row and moves on; on a project screen it is looked up.
    s->grid->setCellText(1, 1, u"x"_qs);
    enter(QStringLiteral("-5"));
    EXPECT_EQ(s->grid->cellText(1, 0), QString());
    EXPECT_EQ(s->grid->cellText(1, 1), QString());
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
    s->search();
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
    EXPECT_EQ(s->grid->cellText(3, 0), u"2024002.00"_qs);
    EXPECT_EQ(s->grid->cellText(3, 1), u"工事2"_qs);

    // A pick for a grid disabled meanwhile is dropped.
    s->grid->selectCell(4, 0);
    press(Qt::Key_F9);
    p = shell::SRC0000::openPicker();
    ASSERT_NE(p, nullptr);
    s->optSelect0->click();
    p->decide();
    EXPECT_EQ(s->grid->cellText(4, 0), QString());

    // A run's reset closes the screen's picker.
    s->optSelect1->click();
    s->grid->setFocus();
    s->grid->selectCell(5, 0);
    press(Qt::Key_F9);
    ASSERT_NE(shell::SRC0000::openPicker(), nullptr);
    previewRun(s.get());
    QApplication::processEvents();
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);

    // So does closing the screen.
    s->optSelect1->click();
    s->grid->setFocus();
    s->grid->selectCell(0, 0);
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
    s->CmdF9->click();
    auto* d = qobject_cast<masters::KJM0025*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->extract();
    shell::SRC0000* p = shell::SRC0000::openPicker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), u"業者検索"_qs);
    p->decide();
    EXPECT_EQ(s->grid->cellText(2, 1), u"業者1株式会社"_qs);
}

TEST_F(SelectionScreenTest, TheCheckBeforeAnIndividualRun)
{
    auto s = open(projectSpec());
    individual(s.get());
    // Codes 5-ish twice and one not on file: a message per repeating row, then the stop.
    s->grid->setCellText(0, 0, u"2024001"_qs);
    s->grid->setCellText(1, 0, u"2024001"_qs);
    s->grid->setCellText(2, 0, u"0"_qs);
    s->grid->setCellText(3, 0, u"999"_qs);
    boxes.queueAnswer(shell::AnswerYes);
    s->CmdF7->click();
    EXPECT_EQ(boxTexts(), (QStringList{msg("MSG0200", u"Ａ４用紙"_qs), msg("MSG0130", u"工事№"_qs),
                                       msg("MSG0130", u"工事№"_qs), msg("MSG0060", u"工事№"_qs)}));
    EXPECT_EQ(at(s.get()), u"3,0"_qs);
    EXPECT_TRUE(recorded().runs.empty());
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(s->optSelect1->isChecked());
    EXPECT_EQ(s->grid->cellText(0, 0), u"2024001"_qs);

    // A picked duplicate (no check at the pick) is refused by the check too;
    // a project of another year passes it.
    boxes.clear();
    s->grid->setCellText(3, 0, u"2023001.00"_qs);
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), (QStringList{msg("MSG0130", u"工事№"_qs), msg("MSG0130", u"工事№"_qs)}));
    EXPECT_EQ(at(s.get()), u"1,0"_qs);
    EXPECT_TRUE(recorded().runs.empty());
}

TEST_F(SelectionScreenTest, RunsAndTheResetAfterThem)
{
    auto s = open(projectSpec());
    // An empty year or month: MSG0010, nothing runs.
    s->cnbNendo->clear();
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0010")});
    EXPECT_EQ(s->focusWidget(), s->cnbNendo);
    s->cnbNendo->setValue(2024);
    s->cdtYM->clear();
    boxes.clear();
    press(Qt::Key_Return);   // Enter in the year box goes on to the month
    EXPECT_EQ(s->focusWidget(), s->cdtYM);
    press(Qt::Key_Return);
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0010")});
    EXPECT_EQ(s->focusWidget(), s->cdtYM);   // the focus stays in the box
    s->cdtYM->setText(u"2024/05"_qs);
    EXPECT_TRUE(recorded().runs.empty());

    // Individual: rows 0, 3 and 7 in grid order.
    individual(s.get());
    s->grid->setCellText(0, 0, u"2024003"_qs);
    s->grid->setCellText(3, 0, u"2024001"_qs);
    s->grid->setCellText(7, 0, u"2024002.00"_qs);
    boxes.clear();
    previewRun(s.get());
    ASSERT_EQ(recorded().runs.size(), 1u);
    const SelectionRun& run = recorded().runs[0];
    EXPECT_FALSE(run.batch);
    EXPECT_EQ(run.year, 2024);
    EXPECT_EQ(run.month.key, u"2024/05"_qs);
    EXPECT_EQ(run.codes, (QList<double>{2024003, 2024001, 2024002}));
    // Reset: ten empty rows, batch mode, no search, the focus in the year box.
    EXPECT_TRUE(s->optSelect0->isChecked());
    EXPECT_FALSE(s->grid->isEnabled());
    EXPECT_FALSE(s->CmdF9->isEnabled());
    EXPECT_EQ(s->grid->items(), 10);
    EXPECT_EQ(s->grid->cellText(3, 0), QString());
    EXPECT_EQ(s->focusWidget(), s->cnbNendo);

    // 印刷: No or a box that could not be shown prints nothing and keeps the screen.
    individual(s.get());
    s->grid->setCellText(0, 0, u"2024001"_qs);
    for (int answer : {int(shell::AnswerNo), int(shell::AnswerNone)}) {
        boxes.queueAnswer(answer);
        press(Qt::Key_F7);
        EXPECT_EQ(recorded().runs.size(), 1u);
        EXPECT_TRUE(s->optSelect1->isChecked());
        EXPECT_EQ(s->grid->cellText(0, 0), u"2024001"_qs);
        EXPECT_EQ(s->focusWidget(), s->cnbNendo);
    }
    // Batch with codes left in the grid: printed on Yes, the grid cleared.
    s->optSelect0->click();
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    press(Qt::Key_F7);
    ASSERT_EQ(recorded().runs.size(), 2u);
    EXPECT_TRUE(recorded().runs[1].batch);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(s->grid->cellText(0, 0), QString());

    // Nothing to draw: MSG0070, and the screen is reset all the same.
    recorded().draws = false;
    individual(s.get());
    boxes.clear();
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0070")});
    EXPECT_TRUE(s->optSelect0->isChecked());
}

TEST_F(SelectionScreenTest, TheScreenThatKeepsItsMode)
{
    auto s = open(keepingSpec());
    // Its year and month messages name what is missing, in both modes.
    s->cnbNendo->clear();
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0010", u"年度"_qs)});
    s->cnbNendo->setValue(2024);
    s->cdtYM->clear();
    boxes.clear();
    individual(s.get());
    previewRun(s.get());
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0010", u"指定年月"_qs)});
    s->cdtYM->setText(u"2024/05"_qs);

    // 個別出力: the grid is checked before the paper question.
    s->grid->setCellText(0, 0, u"999"_qs);
    boxes.clear();
    s->CmdF7->click();
    EXPECT_EQ(boxTexts(), QStringList{msg("MSG0060", u"工事№"_qs)});
    EXPECT_EQ(at(s.get()), u"0,0"_qs);

    // A stale code in the disabled grid never refuses a batch run.
    s->optSelect0->click();
    boxes.clear();
    previewRun(s.get());
    ASSERT_EQ(recorded().runs.size(), 1u);
    EXPECT_TRUE(boxes.empty());

    // After an individual run: still 個別出力, the grid enabled and empty, no search.
    individual(s.get());
    s->grid->setCellText(0, 0, u"2024001"_qs);
    previewRun(s.get());
    ASSERT_EQ(recorded().runs.size(), 2u);
    EXPECT_TRUE(s->optSelect1->isChecked());
    EXPECT_TRUE(s->grid->isEnabled());
    EXPECT_EQ(s->grid->cellText(0, 0), QString());
    EXPECT_FALSE(s->CmdF9->isEnabled());
    EXPECT_EQ(s->focusWidget(), s->cnbNendo);

    // The search goes off while the year or month box has the focus.
    s->grid->setFocus();
    s->grid->selectCell(0, 0);
    EXPECT_TRUE(s->CmdF9->isEnabled());
    s->cdtYM->setFocus();
    EXPECT_FALSE(s->CmdF9->isEnabled());
}

TEST_F(SelectionScreenTest, TheYearAndMonthBoxKeys)
{
    auto s = open(projectSpec());
    press(Qt::Key_Up);   // nothing above the year box
    EXPECT_EQ(s->focusWidget(), s->cnbNendo);
    press(Qt::Key_Return);
    EXPECT_EQ(s->focusWidget(), s->cdtYM);
    press(Qt::Key_Up);
    EXPECT_EQ(s->focusWidget(), s->cnbNendo);
    s->cdtYM->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(s->focusWidget(), s->CmdF7);
    EXPECT_TRUE(boxes.empty());

    auto v = open(vendorSpec());
    EXPECT_EQ(v->focusWidget(), v->cdtYM);
    press(Qt::Key_Up);
    EXPECT_EQ(v->focusWidget(), v->cdtYM);
    // Up in the vendor grid's first row stays in the grid.
    individual(v.get());
    press(Qt::Key_Up);
    EXPECT_EQ(at(v.get()), u"0,0"_qs);
    EXPECT_TRUE(v->grid->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(SelectionScreenTest, TheGridsOwnErrorShowsItsText)
{
    auto s = open(projectSpec());
    s->grid->raiseError(u"セルの値が不正です"_qs, u"pfgKoji"_qs);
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
        auto* s = qobject_cast<SelectionScreen*>(w.get());
        ASSERT_NE(s, nullptr) << c.code;
        EXPECT_EQ(s->windowTitle(), QString::fromUtf16(c.caption));
        EXPECT_EQ(s->cnbNendo != nullptr, c.yearBox) << c.code;
    }
}

}  // namespace
