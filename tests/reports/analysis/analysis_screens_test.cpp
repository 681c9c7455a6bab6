// The analysis screens as a user meets them, family by family: the year
// and month screens with their check boxes and paper, the project grids
// (a code twice, the floor area, the picker, the question declined), the
// vendor grid with its codes kept as typed, and the month range with its
// choice of codes and its CSV option. The reports are stand-ins where the
// screen's own belong to another part of the program.
#include "reports/analysis/analysis_screens.h"
#include "reports/analysis/invoice_line_listings.h"

#include "reports/analysis/analysis_fixture.h"
#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "platform/print/printer.h"
#include "platform/widgets/inputbox.h"
#include "shell/picker.h"
#include "shell/preview/preview.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include <functional>

using namespace reports_test;
using analysis_test::StandIns;
using masters_test::enter;
using masters_test::press;
using reports::ReportScreen;
using reports::ReportScreenSpec;
using reports::analysis::analysisScreen;

namespace {

class AnalysisScreenTest : public analysis_test::AnalysisTest {
protected:
    StandIns standIns;
    std::unique_ptr<ReportScreenSpec> spec;  // outlives the screen

    void SetUp() override
    {
        AnalysisTest::SetUp();
        sql(u"UPDATE CONS_MST SET SORT5 = '20242024/05/01'"_qs);
        // Projects 5 and 6 form completion group 5 (120.5 + 20.25 m²); 7 is a group without area.
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KANKOJICD, MENSEKI) VALUES"
            " (5, 2024, '五番', '五番ビル新築工事', 5, 120.5), (6, 2024, '六番', '六番倉庫', 5, 20.25),"
            " (7, 2024, '七番', '七番改修', 7, NULL)"_qs);
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) VALUES (7, '七建', '七建設株式会社'), (8, '八工', '八工業')"_qs);
    }
    // The screen `code` with the stand-ins as its reports.
    QPointer<ReportScreen> openWithStandIns(const char* code)
    {
        spec = std::make_unique<ReportScreenSpec>(analysisScreen(code, {standIns.report(0), standIns.report(1)}));
        return show(*spec);
    }
    static QPointer<ReportScreen> show(const ReportScreenSpec& s)
    {
        QPointer<ReportScreen> screen = new ReportScreen(s);
        EXPECT_TRUE(masters_test::showActive(screen));
        return screen;
    }
    // The user presses プレビュー and closes every preview that comes up.
    static std::vector<testing_support::ShownPreview> preview(ReportScreen* s)
    {
        auto seen = testing_support::previewing([&] { button(s, "CmdPrev")->click(); }, s);
        masters_test::showActive(s);
        return seen;
    }
    static void typeAt(ReportScreen* s, int row, int col, const QString& text)
    {
        widgets::Grid* grid = codeGrid(s);
        grid->setFocus();
        grid->selectCell(row, col);
        enter(text);
    }
    static QString at(ReportScreen* s)
    {
        return QStringLiteral("%1,%2").arg(codeGrid(s)->row()).arg(codeGrid(s)->col());
    }
    QString shot(ReportScreen* s, const char* name) const
    {
        const QString path = testing_support::testFile(QString::fromLatin1(name) + u".png"_qs);
        s->grab().save(path);
        return path;
    }
};

// Runs `act` and answers the file dialog it opens with `answer`.
void withFileDialog(const std::function<void()>& act, const std::function<void(QFileDialog*)>& answer)
{
    bool answered = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); d && !answered) {
            answered = true;
            answer(d);
        }
    });
    watch.start();
    act();
    EXPECT_TRUE(answered);
}

// --- family A: a year, a month, two check boxes ---

TEST_F(AnalysisScreenTest, YearMonthScreensCarryTheirCaptionsAndPaperToTheRun)
{
    const struct {
        const char* code;
        const char16_t* caption;
        const char16_t* monthCaption;
        const char16_t* checks[2];
        int paperSize, orientation, paperCode;
        const char16_t* paperText;
    } rows[] = {
        {"KJP0120",
         u"完成工事入金明細表  【 B4用紙 】",
         u"出力完成年月.",
         {u"工種別集計", u"顧客別集計"},
         print::PaperB4,
         print::Landscape,
         2,
         u"Ｂ４用紙"},
        {"KJP0130",
         u"月別「入金明細」  【 B4用紙 】",
         u"出力対象年月.",
         {u"入金明細表（完成工事）", u"入金明細表（未完成工事）"},
         print::PaperB4,
         print::Landscape,
         2,
         u"Ｂ４用紙"},
        {"KJP0200",
         u"完成工事支払集計  【 B4用紙 】",
         u"出力対象年月.",
         {u"完成工事支払累計", u"完成工事経費内訳累計"},
         print::PaperB4,
         print::Landscape,
         2,
         u"Ｂ４用紙"},
        {"KJP0260",
         u"財務大科目集計  【 A4用紙 】",
         u"出力対象年月.",
         {u"財務大科目集計（月別）", u"財務大科目集計（累計）"},
         print::PaperA4,
         print::Portrait,
         1,
         u"Ａ４用紙"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        standIns.calls.clear();
        QPointer<ReportScreen> s = openWithStandIns(row.code);
        EXPECT_EQ(s->windowTitle(), QString::fromUtf16(row.caption));
        EXPECT_EQ(control<widgets::ImFrame3D>(s.data(), "cfrYM")->caption(), QString::fromUtf16(row.monthCaption));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(chkOption(s.data(), i)->text(), QString::fromUtf16(row.checks[i]));
            EXPECT_TRUE(chkOption(s.data(), i)->isChecked());
        }
        EXPECT_EQ(yearBox(s.data())->value(), 2024);
        EXPECT_EQ(QApplication::focusWidget(), yearBox(s.data()));
        shot(s, row.code);

        // The paper question names the screen's paper; No prints nothing.
        boxes.clear();
        boxes.queueAnswer(shell::AnswerNo);
        masters_test::functionKey(7);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0200", QString::fromUtf16(row.paperText))});
        EXPECT_TRUE(standIns.calls.empty());
        EXPECT_EQ(QApplication::focusWidget(), yearBox(s.data()));

        // The documents start on the screen's paper.
        std::vector<std::pair<int, int>> papers;
        testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s.data(),
                                    [&](shell::PRN0000* prn, size_t) {
                                        papers.emplace_back(prn->vsPrinter().docPaperSize(),
                                                            prn->vsPrinter().docOrientation());
                                        EXPECT_EQ(shell::previewValues().PaperCode, row.paperCode);
                                    });
        // Two documents, KJP0200's second once for each of nine groups.
        ASSERT_EQ(papers.size(), row.code == std::string("KJP0200") ? 10u : 2u);
        for (const auto& paper : papers)
            EXPECT_EQ(paper, std::make_pair(row.paperSize, row.orientation));
        ASSERT_FALSE(standIns.calls.empty());
        EXPECT_EQ(standIns.calls.front().conditions.year, 2024);
        EXPECT_EQ(standIns.calls.front().conditions.month, QDate(2024, 5, 1));
        EXPECT_TRUE(standIns.calls.front().preview);
        delete s.data();
    }
}

TEST_F(AnalysisScreenTest, YearMonthKeysAndChecksBeforeARun)
{
    QPointer<ReportScreen> s = openWithStandIns("KJP0120");
    // Enter in a filled month box goes on to 印刷, not to the check boxes; Up goes back.
    monthBox(s.data())->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), button(s.data(), "CmdF7"));
    monthBox(s.data())->setFocus();
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(s.data()));
    chkOption(s.data(), 0)->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), chkOption(s.data(), 1));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(s.data()));

    // An empty year stops the run before the month is looked at.
    yearBox(s.data())->clear();
    monthBox(s.data())->clear();
    boxes.clear();
    button(s.data(), "CmdPrev")->click();
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
    EXPECT_EQ(QApplication::focusWidget(), yearBox(s.data()));
    yearBox(s.data())->setValue(2024);
    boxes.clear();
    button(s.data(), "CmdPrev")->click();
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
    EXPECT_EQ(QApplication::focusWidget(), monthBox(s.data()));

    // Both boxes cleared: nothing drawn, MSG0070.
    monthBox(s.data())->setText(u"2024/05"_qs);
    chkOption(s.data(), 0)->setChecked(false);
    chkOption(s.data(), 1)->setChecked(false);
    boxes.clear();
    EXPECT_TRUE(preview(s.data()).empty());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
    EXPECT_TRUE(standIns.calls.empty());
    EXPECT_EQ(QApplication::focusWidget(), yearBox(s.data()));
    delete s.data();
}

TEST_F(AnalysisScreenTest, ExpenseBreakdownRunsItsGroupsInOrderAndTellsOnceWhenNoneDrew)
{
    QPointer<ReportScreen> s = openWithStandIns("KJP0200");
    chkOption(s.data(), 0)->setChecked(false);
    standIns.draws = false;
    boxes.clear();
    preview(s.data());
    ASSERT_EQ(standIns.calls.size(), 9u);
    for (int g = 1; g <= 9; ++g) {
        EXPECT_EQ(standIns.calls[size_t(g - 1)].document, 1);
        EXPECT_EQ(standIns.calls[size_t(g - 1)].group, g);
        EXPECT_EQ(standIns.calls[size_t(g - 1)].caption,
                  QStringLiteral("完成工事経費内訳累計のグループ%1を計算中です。しばらくお待ちください。").arg(g));
    }
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
    EXPECT_EQ(s->windowTitle(), u"完成工事支払集計  【 B4用紙 】"_qs);

    // The totals document first, under its own caption.
    standIns.calls.clear();
    chkOption(s.data(), 0)->setChecked(true);
    chkOption(s.data(), 1)->setChecked(false);
    preview(s.data());
    ASSERT_EQ(standIns.calls.size(), 1u);
    EXPECT_EQ(standIns.calls[0].caption, u"完成工事支払累計を計算中です。しばらくお待ちください。"_qs);
    delete s.data();
}

// --- family B: the project grid ---

TEST_F(AnalysisScreenTest, OneProjectTwiceIsRefusedOnEnterAndAtTheRun)
{
    QPointer<ReportScreen> s = show(reports::analysis::kjp0090());
    // The first focus is the first code cell.
    EXPECT_EQ(at(s.data()), u"0,0"_qs);
    EXPECT_TRUE(codeGrid(s.data())->hasFocus() || codeGrid(s.data())->isAncestorOf(QApplication::focusWidget()));
    enter(u"5"_qs);
    EXPECT_EQ(codeGrid(s.data())->cellText(0, 1), u"五番"_qs);
    EXPECT_EQ(at(s.data()), u"1,0"_qs);
    enter(u"5.00"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0130", u"工事№"_qs)});
    EXPECT_EQ(at(s.data()), u"1,0"_qs);

    boxes.clear();
    EXPECT_TRUE(preview(s.data()).empty());
    EXPECT_EQ(boxTexts(), (QStringList{message("MSG0130", u"工事№"_qs), message("MSG0130", u"工事№"_qs)}));
    // The cursor is on the later of the two; the codes stay for a correction.
    EXPECT_EQ(at(s.data()), u"1,0"_qs);
    EXPECT_EQ(codeGrid(s.data())->cellText(0, 0), u"5"_qs);
    delete s.data();
}

TEST_F(AnalysisScreenTest, ACodeNotOnFileClearsTheNameAndItsKeyReleaseIsSwallowed)
{
    QPointer<ReportScreen> s = show(reports::analysis::kjp0190());
    int releases = 0;
    QObject::connect(codeGrid(s.data()), &widgets::Grid::keyUp, [&](widgets::KeyArgs*) { ++releases; });
    enter(u"6"_qs);
    codeGrid(s.data())->selectCell(0, 0);
    masters_test::type(u"999"_qs);
    releases = 0;
    press(Qt::Key_Return);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"工事№"_qs)});
    EXPECT_EQ(codeGrid(s.data())->cellText(0, 1), QString());
    EXPECT_EQ(at(s.data()), u"0,0"_qs);
    EXPECT_EQ(releases, 0);
    // The next key's release reaches the grid again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    EXPECT_EQ(releases, 1);
    delete s.data();
}

TEST_F(AnalysisScreenTest, TheFloorAreaComesFromTheCompletionGroupAndZeroStopsTheRun)
{
    QPointer<ReportScreen> s = openWithStandIns("KJP0210");
    widgets::Grid* grid = codeGrid(s.data());
    EXPECT_EQ(grid->cellText(widgets::Grid::HeaderRow, 2), u"延面積㎡"_qs);
    // A code fills the group's area and goes on to it, on Tab as on Enter;
    // the area goes on to the next code.
    masters_test::type(u"6"_qs);
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->cellText(0, 1), u"六番"_qs);
    EXPECT_EQ(grid->cellText(0, 2), u"140.75"_qs);
    EXPECT_EQ(at(s.data()), u"0,2"_qs);
    enter();
    EXPECT_EQ(at(s.data()), u"1,0"_qs);
    // A group without area gives 0, and Enter on it refuses it.
    enter(u"7"_qs);
    EXPECT_EQ(grid->cellText(1, 2), u"0"_qs);
    EXPECT_TRUE(boxes.empty());
    enter();
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0120", u"延べ面積"_qs)});
    EXPECT_EQ(at(s.data()), u"1,2"_qs);
    typeAt(s.data(), 1, 2, u"55.5"_qs);
    EXPECT_EQ(at(s.data()), u"2,0"_qs);

    // A project picked into a fresh row has no area: the run stops on it.
    press(Qt::Key_F9);
    shell::SRC0000* picker = shell::SRC0000::openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), u"工事検索"_qs);
    // By completion group, then code, both newest first: 7, then 6 and 5.
    EXPECT_EQ(picker->list().value(0).code, u"7.00"_qs);
    picker->codeList()->setCurrentIndex(picker->codeList()->model()->index(2, 0));
    picker->decide();
    EXPECT_EQ(grid->cellText(2, 0), u"5.00"_qs);
    EXPECT_EQ(grid->cellText(2, 2), QString());
    boxes.clear();
    EXPECT_TRUE(preview(s.data()).empty());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0120", u"延べ面積"_qs)});
    EXPECT_EQ(at(s.data()), u"2,2"_qs);
    EXPECT_TRUE(standIns.calls.empty());

    // With its area typed the run takes every code with its area.
    enter(u"80"_qs);
    preview(s.data());
    ASSERT_EQ(standIns.calls.size(), 1u);
    EXPECT_EQ(standIns.calls[0].conditions.codes, (QList<double>{6, 7, 5}));
    EXPECT_EQ(standIns.calls[0].conditions.extras, (QList<double>{140.75, 55.5, 80}));
    EXPECT_EQ(grid->cellText(0, 0), QString());
    delete s.data();
}

TEST_F(AnalysisScreenTest, NoToThePaperQuestionEmptiesOnlyThePerformanceGrid)
{
    const struct {
        const char* code;
        bool emptied;
    } rows[] = {{"KJP0210", true}, {"KJP0090", false}, {"KJP0190", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        QPointer<ReportScreen> s = openWithStandIns(row.code);
        enter(u"5"_qs);
        boxes.clear();
        boxes.queueAnswer(shell::AnswerNo);
        masters_test::functionKey(7);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0200", u"Ａ４用紙"_qs)});
        EXPECT_TRUE(standIns.calls.empty());
        EXPECT_EQ(codeGrid(s.data())->cellText(0, 0).isEmpty(), row.emptied);
        EXPECT_TRUE(codeGrid(s.data())->hasFocus() || codeGrid(s.data())->isAncestorOf(QApplication::focusWidget()));
        delete s.data();
    }
}

TEST_F(AnalysisScreenTest, ThePickerOfAProjectGridGoesWithItsRowsAndItsScreen)
{
    QPointer<ReportScreen> s = openWithStandIns("KJP0190");
    press(Qt::Key_F9);
    shell::SRC0000* picker = shell::SRC0000::openPicker();
    ASSERT_NE(picker, nullptr);
    // All projects, newest code first.
    EXPECT_EQ(picker->list().size(), 3);
    EXPECT_EQ(picker->list().value(0).code, u"7.00"_qs);
    // A run empties the grid, and the pick for its old rows goes with them.
    masters_test::showActive(s.data());
    preview(s.data());
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);

    press(Qt::Key_F9);
    ASSERT_NE(shell::SRC0000::openPicker(), nullptr);
    masters_test::showActive(s.data());
    masters_test::functionKey(12);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
}

// --- family C: year, month and vendors ---

TEST_F(AnalysisScreenTest, VendorCodesAreKeptAsTypedAndNotCheckedAgainAtTheRun)
{
    QPointer<ReportScreen> s = openWithStandIns("KJP0280");
    EXPECT_EQ(control<widgets::ImFrame3D>(s.data(), "cfrYM")->caption(), u"出力対象年月(～まで）"_qs);
    EXPECT_EQ(QApplication::focusWidget(), yearBox(s.data()));
    // 検索 waits for a code cell, and F9 is no key here.
    EXPECT_FALSE(button(s.data(), "CmdF9")->isEnabled());
    press(Qt::Key_F9);
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
    // Enter moves on from the boxes to the grid.
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), monthBox(s.data()));
    press(Qt::Key_Return);
    EXPECT_TRUE(codeGrid(s.data())->isAncestorOf(QApplication::focusWidget()) || codeGrid(s.data())->hasFocus());
    EXPECT_TRUE(button(s.data(), "CmdF9")->isEnabled());
    press(Qt::Key_F9);
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);

    // A vendor typed shows its short name; picked, its full name.
    typeAt(s.data(), 0, 0, u"7"_qs);
    EXPECT_EQ(codeGrid(s.data())->cellText(0, 1), u"七建"_qs);
    codeGrid(s.data())->selectCell(1, 0);
    button(s.data(), "CmdF9")->click();
    shell::SRC0000* picker = shell::SRC0000::openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), u"業者検索"_qs);
    picker->codeList()->setCurrentIndex(picker->codeList()->model()->index(1, 0));
    picker->decide();
    EXPECT_EQ(codeGrid(s.data())->cellText(1, 0), u"8"_qs);
    EXPECT_EQ(codeGrid(s.data())->cellText(1, 1), u"八工業"_qs);

    // Text that is no number, and a number not on file, are not on file;
    // the refused text stays selected, so the next one types over it.
    codeGrid(s.data())->selectCell(2, 0);
    for (const QString& typed : {u"abc"_qs, u"9"_qs}) {
        boxes.clear();
        enter(typed);
        EXPECT_EQ(boxTexts(), QStringList{message("MSG0060", u"業者№"_qs)}) << typed.toStdString();
        EXPECT_EQ(at(s.data()), u"2,0"_qs);
        EXPECT_EQ(codeGrid(s.data())->cellText(2, 0), typed);
    }
    // The run takes the rows as they stand, ends on the month box and keeps them.
    boxes.clear();
    standIns.draws = false;
    preview(s.data());
    ASSERT_EQ(standIns.calls.size(), 1u);
    EXPECT_EQ(standIns.calls[0].conditions.codeTexts, (QStringList{u"7"_qs, u"8"_qs, u"9"_qs}));
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
    EXPECT_EQ(QApplication::focusWidget(), monthBox(s.data()));
    EXPECT_EQ(codeGrid(s.data())->cellText(0, 0), u"7"_qs);
    delete s.data();
}

// --- family D: a month range, all or listed codes, the CSV option ---

TEST_F(AnalysisScreenTest, PurchaseBookVendorsCompareByTextSoSevenAndZeroSevenBothPass)
{
    QPointer<ReportScreen> s = openWithStandIns("KJP0300");
    EXPECT_FALSE(codeGrid(s.data())->isEnabled());
    control<QRadioButton>(s.data(), "Option2")->click();
    EXPECT_TRUE(codeGrid(s.data())->isEnabled());
    typeAt(s.data(), 0, 0, u"7"_qs);
    typeAt(s.data(), 1, 0, u"07"_qs);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(codeGrid(s.data())->cellText(1, 0), u"07"_qs);
    EXPECT_EQ(codeGrid(s.data())->cellText(1, 1), u"七建"_qs);
    EXPECT_EQ(at(s.data()), u"2,0"_qs);
    // The same text twice is one code twice.
    typeAt(s.data(), 2, 0, u"7"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0130", u"業者№"_qs)});
    // A code in the last row leaves the cursor there.
    boxes.clear();
    typeAt(s.data(), 9, 0, u"8"_qs);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(at(s.data()), u"9,0"_qs);
    control<QRadioButton>(s.data(), "Option1")->click();
    EXPECT_FALSE(codeGrid(s.data())->isEnabled());
    delete s.data();
}

TEST_F(AnalysisScreenTest, MonthRangeScreensTakeTheirOptionsAndPathAsTheUserLeftThem)
{
    QPointer<ReportScreen> s = openWithStandIns("KJP0310");
    EXPECT_EQ(QApplication::focusWidget(), control(s.data(), "cdtYM(0)"));
    EXPECT_EQ(control<QRadioButton>(s.data(), "Option1")->text(), u"全ての工事"_qs);
    EXPECT_EQ(codeGrid(s.data())->cellText(widgets::Grid::HeaderRow, 0), u"工事№"_qs);
    auto* path = control<widgets::ImText>(s.data(), "txtPath");
    auto* browse = button(s.data(), "cmdPath");
    EXPECT_EQ(path->text(), folder() + u"KMEISAI.CSV"_qs);
    EXPECT_FALSE(path->isVisible());
    shot(s, "KJP0310");
    control<QRadioButton>(s.data(), "Option3")->click();
    EXPECT_TRUE(path->isVisible());
    EXPECT_TRUE(browse->isVisible());
    shot(s, "KJP0310_csv");

    // A cancelled dialog keeps the path; a chosen file, even one already there, replaces it.
    withFileDialog([&] { browse->click(); }, [](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(path->text(), folder() + u"KMEISAI.CSV"_qs);
    const QString chosen = folder() + u"台帳.CSV"_qs;
    QFile(chosen).open(QIODevice::WriteOnly);
    withFileDialog([&] { browse->click(); },
                   [&](QFileDialog* d) {
                       EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
                       EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));
                       EXPECT_EQ(d->nameFilters(), QStringList{u"書込みﾌｧｲﾙ (*.CSV)"_qs});
                       d->selectFile(chosen);
                       static_cast<QDialog*>(d)->accept();
                   });
    EXPECT_EQ(path->text(), chosen);

    // Months in either order and 指定 with an empty grid go to the report as they are.
    control<widgets::ImDate>(s.data(), "cdtYM(0)")->setText(u"2024/07"_qs);
    control<widgets::ImDate>(s.data(), "cdtYM(1)")->setText(u"2024/03"_qs);
    control<QRadioButton>(s.data(), "Option2")->click();
    preview(s.data());
    ASSERT_EQ(standIns.calls.size(), 1u);
    const reports::ReportConditions& c = standIns.calls[0].conditions;
    EXPECT_EQ(c.month, QDate(2024, 7, 1));
    EXPECT_EQ(c.lastMonth, QDate(2024, 3, 1));
    EXPECT_FALSE(c.batch);
    EXPECT_TRUE(c.codeTexts.isEmpty());
    EXPECT_TRUE(c.csv);
    EXPECT_EQ(c.csvPath, chosen);
    // Everything stays for the next run; the cursor is back on the first month.
    EXPECT_EQ(QApplication::focusWidget(), control(s.data(), "cdtYM(0)"));
    EXPECT_TRUE(control<QRadioButton>(s.data(), "Option2")->isChecked());
    EXPECT_TRUE(path->isVisible());
    control<QRadioButton>(s.data(), "Option4")->click();
    EXPECT_FALSE(path->isVisible());
    EXPECT_FALSE(browse->isVisible());
    delete s.data();
}

// What a screen shows, control by control in the order the screen holds
// them: captions, texts as they stand, ticks, what is grey; the export
// folder written as "<folder>/".
QStringList shownControls(ReportScreen* s, const QString& folder)
{
    QStringList out;
    auto on = [](const QWidget* w) { return w->isEnabled() ? QString() : u" (grey)"_qs; };
    for (QWidget* w : s->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        QString line;
        if (auto* l = qobject_cast<QLabel*>(w))
            line = u"label "_qs + l->text();
        else if (auto* r = qobject_cast<QRadioButton*>(w))
            line = (r->isChecked() ? u"(*) "_qs : u"( ) "_qs) + r->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            line = u"button "_qs + QString(b->text()).replace(u'\n', u' ');
        else if (auto* f = qobject_cast<widgets::ImFrame3D*>(w))
            line = u"frame "_qs + f->caption();
        else if (auto* t = qobject_cast<widgets::ImBox*>(w))
            line = u"box "_qs + t->text();
        else if (auto* g = qobject_cast<widgets::Grid*>(w)) {
            QStringList heads;
            for (int c = 0; c < g->cols(); ++c)
                heads << g->cellText(widgets::Grid::HeaderRow, c);
            line = u"grid "_qs + heads.join(u'|') + u", %1 rows"_qs.arg(g->items());
        } else
            continue;
        out << line.replace(folder, u"<folder>/"_qs) + on(w);
    }
    return out;
}

TEST_F(AnalysisScreenTest, EveryScreenAsTheUserSeesIt)
{
    const QStringList buttons{u"button ﾌﾟﾚﾋﾞｭｰ ( &V )"_qs, u"button 印刷 ( &P )"_qs, u"button 検索 ( &S )"_qs,
                              u"button 終了 ( &E )"_qs};
    const QStringList searchOff{buttons[0], buttons[1], buttons[2] + u" (grey)"_qs, buttons[3]};
    const QString projects = u"label 出力対象工事を指定してください。  （最大１０件まで）"_qs;
    const QStringList csv{u"frame CSV出力"_qs, u"(*) 出力する"_qs, u"( ) 出力しない"_qs,
                          u"label 印刷（ﾌﾟﾚﾋﾞｭｰ）時同時出力されるファイルの名称"_qs};
    const struct {
        const char* code;
        const char16_t* caption;
        QStringList shown;
    } screens[] = {
        {"KJP0090", u"工事別支払見積科目明細  【 A4用紙 】 ",
         buttons + QStringList{u"frame 出力順序"_qs, u"(*) 業者順"_qs, u"( ) 見積CD順"_qs} + csv
             + QStringList{u"box <folder>/MEISAI.CSV"_qs, u"button …"_qs, projects, u"grid 工事№|工事名, 10 rows"_qs}},
        {"KJP0190", u"工事別支払財務科目明細  【 A4用紙 】",
         buttons
             + QStringList{projects, u"label 同時に\n<folder>/MEISAI.CSV\nに出力します。"_qs,
                           u"grid 工事№|工事名, 10 rows"_qs}},
        {"KJP0210", u"完成工事実績算定  【 A4用紙 】",
         buttons + QStringList{projects, u"grid 工事№|工事名|延面積㎡, 10 rows"_qs}},
        {"KJP0280", u"指定業者支払集計  【 B4用紙 】",
         searchOff
             + QStringList{u"frame 出力対象年度."_qs, u"box 2024"_qs, u"frame 出力対象年月(～まで）"_qs,
                           u"box 2024/05"_qs, u"grid 業者№|業者名, 10 rows"_qs}},
        {"KJP0300", u"仕入帳  【 A4用紙 】",
         searchOff
             + QStringList{u"frame 出力対象年月"_qs, u"box 2024/05"_qs, u"box 2024/05"_qs, u"frame 出力選択"_qs,
                           u"(*) 全ての仕入先"_qs, u"( ) 指定"_qs}
             + csv
             + QStringList{u"box <folder>/SIIRE.CSV"_qs, u"button …"_qs, u"grid 業者№|業者名, 10 rows (grey)"_qs}},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.code);
        QPointer<ReportScreen> s = openWithStandIns(screen.code);
        // The data file's path shows once 出力する is chosen.
        if (auto* yes = s->findChild<QRadioButton*>(u"Option3"_qs))
            yes->click();
        EXPECT_EQ(s->windowTitle(), QString::fromUtf16(screen.caption));
        EXPECT_EQ(shownControls(s, folder()), screen.shown);
        shot(s, screen.code);
        delete s.data();
    }
}

}  // namespace
