// The construction history: its order from the sort ranks, its pages of ten
// rows with a work type's totals on its last page, the screen that keeps the
// ranks, and one real PDF on B5 landscape.
#include "evaluation_print_support.h"

#include "evaluation/construction_history.h"
#include "evaluation/history_screen.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/preview/preview.h"
#include "support/child.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace evaluation;
using namespace evaluation_test;

namespace {

// Checks how seven rank digits become an ORDER BY clause, how the rows read in that order are laid
// out on pages, and how the screen loads and stores the ranks. The plain tests need no window: a
// test fills the table, write() reads the rows and draws them into vp, and the texts of vp's pages
// are compared. The screen tests derive from the same fixture and drive a KSP0030 with keys and
// clicks, reading SORT1 back from CONS_MST. One test goes on to a real PDF file and reads its
// size, pages and text.
TEST(HistoryRanks, TheRanksGiveTheOrder)
{
    // The seven positions stand for KKYACD, UKEKB, KOJI, BASYOCD, KINGAKU DESC, STARTYM and ENDYM,
    // and each digit is that item's place in the order. In 0102300 the second item has rank 1, the
    // fourth 2 and the fifth 3, which gives UKEKB, BASYOCD, KINGAKU DESC. BUCD leads in each case,
    // and without a usable rank KKYACD and KOJI follow it.
    const struct {
        const char* ranks;
        const char* order;
    } cases[] = {
        {"0102300", "BUCD, UKEKB, BASYOCD, KINGAKU DESC"},
        {"0000000", "BUCD, KKYACD, KOJI"},
        {"2020000", "BUCD, KKYACD, KOJI"},  // equal ranks in item order
        {"0a10000", "BUCD, KOJI"},          // a letter is no rank
        {"9000001", "BUCD, ENDYM"},         // nor is 9
        {"0000120", "BUCD, KINGAKU DESC, STARTYM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(historyOrderBy(QString::fromLatin1(c.ranks)), QString::fromLatin1(c.order)) << c.ranks;

    // A stored text shorter than seven is filled with zeros on the right, so "12" ranks the first
    // two items. Null, seven zeros and a text without digits give the defaults instead.
    const struct {
        QVariant stored;
        const char* ranks;
    } stored[] = {
        {QVariant(), "0102300"},
        {QStringLiteral("0000000"), "0102300"},
        {QStringLiteral("12"), "1200000"},
        {QStringLiteral("3000001"), "3000001"},
        {QStringLiteral("abc"), "0102300"},
    };
    for (const auto& s : stored)
        EXPECT_EQ(sortRanksOf(s.stored), QString::fromLatin1(s.ranks)) << s.stored.toString().toStdString();
}

class History : public EvaluationPrintTest {
protected:
    print::PageDocument vp;
    // Work type 0 reads all of them. The ASSERT ends only this helper, not the test that called
    // it, so a test goes on to its own checks even when nothing was drawn.
    void write(int workType = 0, const QString& ranks = defaultSortRanks())
    {
        vp.setPreview(true);
        const shell::ReportWritten w = WriteConstructionHistory(vp, ReadHistoryRows(workType, ranks));
        ASSERT_TRUE(w.drew);
    }
};

// Expects 1 page for 3 rows, 2 for 10, 3 for 23 and one for each of the four single projects, ten
// in all. Exactly ten rows is the edge case: they leave no room for the totals, which move to a
// page without a project.
TEST_F(History, TenRowsAPageAndEachWorkTypeOnPagesOfItsOwnWithItsTotals)
{
    Row r;
    insertMany(r, 3, QStringLiteral("三件"));
    r.bucd = 2;
    r.bunm = QStringLiteral("土木");
    insertMany(r, 10, QStringLiteral("十件"));
    r.bucd = 3;
    r.bunm = QStringLiteral("舗装");
    insertMany(r, 23, QStringLiteral("多件"));
    // Two work types of one name, and two whose names were not on file.
    r.bucd = 4;
    // Pages must break on BUCD and not on the name: types 4 and 5 share a name, and 6 and 7 both
    // have Null, yet their projects must not be added up together.
    r.bunm = QStringLiteral("同名");
    insertMany(r, 1, QStringLiteral("同名四"));
    r.bucd = 5;
    insertMany(r, 1, QStringLiteral("同名五"));
    r.bucd = 6;
    r.bunm = QVariant();
    insertMany(r, 1, QStringLiteral("無名六"));
    r.bucd = 7;
    insertMany(r, 1, QStringLiteral("無名七"));
    write();

    const struct {
        const char* workType;
        const char* projects;
        int rows;
        const char* totals;  // none before the work type's last page
    } pages[] = {
        {"建築", "三件", 3, "3件"},    {"土木", "十件", 10, nullptr}, {"土木", "十件", 0, "10件"},
        {"舗装", "多件", 10, nullptr}, {"舗装", "多件", 10, nullptr}, {"舗装", "多件", 3, "23件"},
        {"同名", "同名四", 1, "1件"},  {"同名", "同名五", 1, "1件"},  {"", "無名六", 1, "1件"},
        {"", "無名七", 1, "1件"},
    };
    ASSERT_EQ(vp.PageCount(), int(std::size(pages)));
    // The first page has only three rows, so a totals line at this same height on the other pages
    // shows that short pages are padded.
    const double totalsTop = topOf(vp, 0, u"合  計"_qs);
    ASSERT_GT(totalsTop, 0);
    for (int i = 0; i < vp.PageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        const auto& p = pages[i];
        EXPECT_EQ(countOn(vp, i, u"様式第二号の二（第二条、第十九条の三関係）"_qs), 1);
        EXPECT_EQ(countOn(vp, i, u"工  事  経  歴  書"_qs), 1);
        // The list's contains compares whole texts, so for a Null name nothing may follow the
        // caption, and in the totals check below "3件" is not satisfied by "23件".
        EXPECT_TRUE(vp.pageTexts(i).contains(u"(建設工事の種類)  "_qs + QString::fromUtf8(p.workType)));
        // insertMany numbers the names after a hyphen, as in ビル-12, so the name with its hyphen
        // finds the rows of one batch.
        EXPECT_EQ(countOn(vp, i, QString::fromUtf8(p.projects) + u'-'), p.rows);
        if (p.totals) {
            EXPECT_TRUE(vp.pageTexts(i).contains(QString::fromUtf8(p.totals)));
            // Empty rows fill the page up to ten before the totals.
            EXPECT_NEAR(topOf(vp, i, u"合  計"_qs), totalsTop, 1);
        } else {
            EXPECT_EQ(countOn(vp, i, u"合  計"_qs), 0);
        }
    }
    // The sums of the work type's projects.
    EXPECT_TRUE(vp.pageTexts(5).contains(u"23,000円"_qs));
}

TEST_F(History, TheRowShowsTheProjectAndItsEraMonths)
{
    Row r;
    r.koji = 123;
    r.kno = 4;
    r.amount = 1234567;
    r.pc = 89000;
    r.start = QDate(2024, 4, 1);
    // The first day of Reiwa, the edge of the era: 2019 - 2018 = 1, printed as year 1 and not as
    // 元年. The start above gives 2024 - 2018 = 6.
    r.end = QDate(2019, 5, 1);
    insert(r);
    write();
    const QStringList texts = vp.pageTexts(0);
    for (const QString& t :
         {u"山田工務店"_qs, u"元請"_qs, u"工事"_qs, u"(123.00)"_qs + QString(23, u' ') + u'4', u"本町"_qs, u"佐藤"_qs,
          u"1,234,567円"_qs, u"89,000円"_qs, u"令和6年4月"_qs, u"令和1年5月"_qs})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
}

TEST_F(History, AProjectWithoutACertificateShowsNoNumber)
{
    // The editor saves a row without a certificate with KNO 0; the build leaves it Null.
    Row r;
    // Both 0 and Null must leave the project code alone on its line; the third row shows that a
    // real number is still printed beside it.
    const struct {
        double koji;
        QVariant kno;
        const char* shown;
    } rows[] = {{201, 0, "(201.00)"}, {202, QVariant(), "(202.00)"}, {203, 7, "(203.00)                       7"}};
    for (const auto& row : rows) {
        r.koji = row.koji;
        r.kno = row.kno;
        insert(r);
    }
    write();
    const QStringList texts = vp.pageTexts(0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        // The first eight characters are the code with its brackets, such as "(201.00)", which
        // picks out the project's text whether or not a number follows.
        const QString code = QString::fromLatin1(row.shown).left(8);
        QStringList lines;
        for (const QString& t : texts)
            if (t.startsWith(code))
                lines << t.trimmed();
        // Comparing the whole list also proves that the project has just one such text. The trim
        // above drops the blanks left where a number would stand.
        EXPECT_EQ(lines, QStringList{QString::fromLatin1(row.shown)});
    }
}

TEST_F(History, OneWorkTypeInTheRanksOrder)
{
    Row r;
    r.bucd = 2;
    r.bunm = QStringLiteral("土木");
    // Chosen so that each order differs: 甲 and 丙 share site 1, 乙 and 丙 share customer C01, and the
    // amounts follow neither the sites nor the order of insertion.
    const struct {
        const char* name;
        const char* customer;
        double amount;
        int site;
    } rows[] = {{"甲", "C02", 100, 1}, {"乙", "C01", 300, 2}, {"丙", "C01", 200, 1}};
    for (const auto& row : rows) {
        r.name = QString::fromUtf8(row.name);
        r.customerCode = QString::fromLatin1(row.customer);
        r.amount = row.amount;
        r.basyocd = row.site;
        // Rising project numbers make insertion order the project order, which decides between 乙
        // and 丙 when the customer is the same.
        r.koji += 1;
        insert(r);
    }
    // Has 丙's customer, amount and site but another work type, so it would appear in the first two
    // results if the filter let it through. In the third it comes first although 乙 has a larger
    // amount, because BUCD leads the order.
    r.bucd = 1;
    r.name = QStringLiteral("他");
    insert(r);
    const auto names = [](const std::vector<HistoryRow>& rows) {
        QStringList n;
        for (const HistoryRow& h : rows)
            n << h.projectName;
        return n.join(u',');
    };
    EXPECT_EQ(names(ReadHistoryRows(2, u"0102300"_qs)), u"丙,甲,乙"_qs);  // by site, then amount down
    EXPECT_EQ(names(ReadHistoryRows(2, u"0000000"_qs)), u"乙,丙,甲"_qs);  // by customer, then project
    EXPECT_EQ(names(ReadHistoryRows(0, u"0000100"_qs)), u"他,乙,丙,甲"_qs);
}

class HistoryScreen : public History {
protected:
    void open()
    {
        screen = new KSP0030;
        ASSERT_TRUE(masters_test::showActive(screen));
    }
    // Past the end of a short text mid() gives an empty string, so "12" also clears the remaining
    // five cells.
    void typeRanks(const QString& ranks)
    {
        for (int row = 0; row < kSortItems; ++row)
            screen->pfgSort->setCellText(row, 0, ranks.mid(row, 1));
    }
    // Null is turned into the word NULL, which keeps a column never written apart from one holding
    // an empty text.
    QString stored() const { return query(u"SELECT ifnull(SORT1, 'NULL') FROM CONS_MST"_qs).value(0).value(0); }
    // Becomes null by itself once the window is destroyed, so a test can ask whether it is gone,
    // and deleting it again does nothing.
    QPointer<KSP0030> screen;
    void TearDown() override
    {
        delete screen.data();
        History::TearDown();
    }
};

TEST_F(HistoryScreen, TheRanksAreKeptByTheCloseButNotByARun)
{
    insert(Row{});
    sql(u"UPDATE CONS_MST SET SORT1 = NULL"_qs);
    open();
    EXPECT_EQ(screen->ranks(), u"0102300"_qs);
    typeRanks(u"12"_qs);  // empty cells are kept as 0
    // A preview and a print leave the ranks where they were.
    boxes.queueAnswer(shell::AnswerYes);
    // The button comes first and F7 second. Only one answer is queued and only one box is
    // expected, since the preview asks nothing and the print asks about the paper.
    const auto seen = testing_support::previewing(
        [&] {
            QTest::mouseClick(screen->CmdPrev, Qt::LeftButton);
            QTest::keyClick(screen, Qt::Key_F7);
        },
        screen);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& s : seen) {
        EXPECT_EQ(s.caption, u"工事経歴書"_qs);
        EXPECT_FALSE(s.printEnabled);
    }
    // The flag was off while the two windows were open and must be on again afterwards, or it
    // would carry over to other reports.
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, message("MSG0200", u"B5横用紙"_qs));
    EXPECT_EQ(stored(), u"NULL"_qs);

    const struct {
        const char* how;
        std::function<void(KSP0030*)> close;
    } closes[] = {
        {"終了", [](KSP0030* s) { QTest::mouseClick(s->cmdF(12), Qt::LeftButton); }},
        {"F12", [](KSP0030* s) { QTest::keyClick(s, Qt::Key_F12); }},
        {"close box", [](KSP0030* s) { EXPECT_TRUE(masters_test::closeBox(s)); }},
    };
    // The first pass closes the window already open, the later ones open a new one. The ranks run
    // 0000001, 0000002, 0000003, so a close that stored nothing would leave the previous value and
    // fail.
    int n = 0;
    for (const auto& c : closes) {
        SCOPED_TRACE(c.how);
        if (n > 0)
            open();
        const QString ranks = QStringLiteral("000000%1").arg(++n);
        typeRanks(ranks);
        c.close(screen);
        delete screen.data();
        EXPECT_EQ(stored(), ranks);
    }
    // Seven zeros are kept, and read back as the defaults.
    open();
    typeRanks(u"0000000"_qs);
    screen->finish();
    EXPECT_EQ(stored(), u"0000000"_qs);
    open();
    EXPECT_EQ(screen->ranks(), u"0102300"_qs);
    // The program's own close keeps nothing.
    typeRanks(u"7000000"_qs);
    // Goes round the three ways of closing tested above: 7000000 is dropped and the zeros stored
    // by finish() stay.
    screen->close();
    EXPECT_EQ(stored(), u"0000000"_qs);
}

TEST_F(HistoryScreen, TheWorkTypeBoxNamesItsTypeAndAWorkTypeWithoutRowsHasNoData)
{
    sql(u"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '建築'), (2, '土木')"_qs);
    insert(Row{});
    open();
    screen->ImKousyu->setFocus();
    masters_test::enter(u"2"_qs);
    EXPECT_EQ(screen->LblKousyu->text(), u"土木"_qs);
    // The only project is not of work type 2, so the run ends with a message and no window, and
    // still leaves the print flag on.
    const auto seen = testing_support::previewing([&] { QTest::mouseClick(screen->CmdPrev, Qt::LeftButton); });
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, message("MSG0070"));
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
    // An empty box is every work type.
    screen->ImKousyu->setFocus();
    masters_test::press(Qt::Key_Backspace);
    const auto all = testing_support::previewing([&] { QTest::mouseClick(screen->CmdPrev, Qt::LeftButton); });
    EXPECT_EQ(all.size(), 1u);
    screen->grab().save(testing_support::testFile(u"KSP0030.png"_qs));
}

TEST_F(History, ThroughRealPdfOnB5Landscape)
{
    Row r;
    r.start = QDate(2024, 4, 1);
    // Twelve rows make pages of ten and two, with the totals on the second: 12 projects of 1,000
    // yen are 12,000.
    insertMany(r, 12, QStringLiteral("ビル"));
    write();
    const QString pdf = testing_support::testFile(u"history.pdf"_qs);
    ASSERT_TRUE(vp.writePdf(pdf));
    // At 72 points an inch, 257 mm is 728.5 points and 182 mm is 515.9, so the pattern accepts the
    // whole number on either side.
    const QString meta = testing_support::pdfInfo(pdf);
    // 257 x 182 mm.
    EXPECT_TRUE(meta.contains(QRegularExpression(u"Page size:\\s+72[89](\\.\\d+)? x 51[56](\\.\\d+)? pts"_qs)))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(u"Pages:\\s+2"_qs))) << meta.toStdString();
    const QString body = testing_support::pdfText(pdf);
    EXPECT_EQ(body.count(QRegularExpression(u"工\\s*事\\s*経\\s*歴\\s*書"_qs)), 2) << body.toStdString();
    EXPECT_TRUE(body.contains(u"ビル-12"_qs));
    EXPECT_TRUE(body.contains(QRegularExpression(u"合\\s*計\\s+12件\\s+12,000円"_qs))) << body.toStdString();
    testing_support::pdfPictures(pdf, testing_support::testFile(u"history"_qs), 0, 70);
}

TEST_F(HistoryScreen, ARankTakesOneByteAndAFailedSaveStillCloses)
{
    insert(Row{});
    open();
    widgets::Grid* g = screen->pfgSort;
    g->setFocus();
    // Row 2 is the third rank, KOJI. Changing it from 0 to 1 turns the default 0102300 into the
    // 0112300 expected in the table after F12.
    g->selectCell(2, 0);
    auto* editor = qobject_cast<QLineEdit*>(g->editor());
    ASSERT_NE(editor, nullptr);
    // With the old digit selected, a typed character would replace it, so a cell still at 0 means
    // the character itself was refused.
    editor->selectAll();
    masters_test::type(u"１"_qs);  // a full-width digit: two bytes, not taken
    EXPECT_EQ(g->cellText(2, 0), u"0"_qs);
    editor->selectAll();
    masters_test::type(u"1"_qs);
    EXPECT_EQ(g->cellText(2, 0), u"1"_qs);
    QTest::keyClick(screen, Qt::Key_F12);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(screen.isNull() || !screen->isVisible());
    EXPECT_EQ(stored(), u"0112300"_qs);

    // The database held by another computer: the error is told and the window closes all the same.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "終了");
        delete screen.data();
        open();
        typeRanks(u"0000001"_qs);
        // A second process holds the database for writing while the window closes. ready() must be
        // true first, or the save could get in before the lock.
        testing_support::Child other({u"hold"_qs, data.databasePath(), u"write"_qs});
        ASSERT_TRUE(other.ready());
        boxes.clear();
        if (closeBox)
            EXPECT_TRUE(masters_test::closeBox(screen));
        else
            QTest::mouseClick(screen->cmdF(12), Qt::LeftButton);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
        if (!closeBox)
            EXPECT_TRUE(screen.isNull() || !screen->isVisible());
        // The other process must have ended before the table is read and the next pass opens its
        // window. The ranks are then still those saved before the loop, not 0000001.
        other.p.kill();
        other.p.waitForFinished();
        EXPECT_EQ(stored(), u"0112300"_qs);
    }
}

}  // namespace
