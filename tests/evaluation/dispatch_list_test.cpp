// The certificate dispatch list: 28 lines a page under the head repeated
// with the same moment, one line a certificate number with its amounts and
// taxes summed (a field without any value counting 0), and the screen's
// one preview without a paper name, whichever button ran it.
#include "evaluation/dispatch_list.h"

#include "certificate_fixture.h"
#include "shell/report_run.h"

using namespace certificate_test;
using namespace reports_test;

namespace {

// Checks the dispatch list from the rows of KEIS_HYO to its printed lines, and the screen that
// previews and prints it. ReadDispatchLines groups the table by certificate number, dispatchRow
// turns a line into cells, and WriteReport lays these out on pages under the repeated head. The
// first two tests call these functions directly, the last works through the window opened from the
// menu. Rows are inserted before the list is read, since the table starts without the ones a test
// needs.
class DispatchList : public CertificateTest {};

TEST_F(DispatchList, TwentyEightLinesAPageUnderTheRepeatedHead)
{
    // One row more than a page holds, each with its own number so that none are summed together.
    // The chop below removes the comma after the last one.
    QString rows;
    for (int i = 1; i <= 29; ++i)
        rows += QStringLiteral("(%1, 'K%1', '客%1', 2, 100, 10, '03-%1'),").arg(i);
    rows.chop(1);
    exec(QStringLiteral("INSERT INTO KEIS_HYO (KNO, KKYACD, KKYANM, KEISKB, KINGAKU, TAX, TEL) VALUES ") + rows);
    print::PageDocument vp;
    // A fixed moment makes the head's text predictable and shows that both pages print the same
    // time.
    const QDateTime moment(QDate(2024, 5, 1), QTime(9, 8, 7));
    const shell::ReportDescription report = evaluation::dispatchListReport(moment);
    const shell::ReportWritten written = shell::WriteReport(report, vp, [](shell::ReportPages& pages) {
        for (const evaluation::DispatchLine& l : evaluation::ReadDispatchLines())
            pages.addRow(evaluation::dispatchRow(l));
        // False when no line was read, which tells the report that there is nothing to draw.
        return pages.rows() > 0;
    });
    ASSERT_TRUE(written.drew);
    ASSERT_EQ(vp.PageCount(), 2);
    const QStringList one = testing_support::pageRows(vp, 0);
    const QStringList two = testing_support::pageRows(vp, 1);
    const QString heads = QStringLiteral("顧客ｺｰﾄﾞ|発送先(顧客)|請負金額|TEL|ﾁｪｯｸ欄|備考");
    // Three rows of head (title, moment with page number, captions) and then the 28 lines.
    ASSERT_EQ(one.size(), 3 + 28);
    EXPECT_EQ(one.mid(0, 3), (QStringList{"工事証明発送一覧表", "2024.05.01 09:08:07  Page:1", heads}));
    // The amount is the price with its tax, 100 + 10 = 110.
    EXPECT_EQ(one[3], "1|K1|客1|110|03-1");
    EXPECT_EQ(one.last(), "28|K28|客28|110|03-28");
    EXPECT_EQ(two, (QStringList{"工事証明発送一覧表", "2024.05.01 09:08:07  Page:2", heads, "29|K29|客29|110|03-29"}));
    EXPECT_EQ(vp.docOrientation(), print::Portrait);
}

TEST_F(DispatchList, OneLineANumberItsAmountsSummedAndAFieldWithoutValuesCountingNothing)
{
    // Number 1 adds up to 1000 + 100 + 2000 + 200 = 3,300. Number 2 has no tax in either row, and
    // a sum over Nulls alone is Null in SQL, which would wipe out its 1,500,000 if it did not
    // count as 0. Number 4 has no value at all and still gets a line with 0. Where the rows of a
    // number differ, the name and telephone shown are those of the row inserted first.
    exec(QStringLiteral("INSERT INTO KEIS_HYO (KNO, KKYACD, KKYANM, KEISKB, KINGAKU, TAX, TEL) VALUES"
                        " (2, 'B', '乙商事', 2, 1000000, NULL, '03-2'),"  // amounts, no tax at all
                        " (1, 'A', '甲建設', 2, 1000, 100, '03-1'),"
                        " (2, 'B', '乙商事（別名）', 2, 500000, NULL, '03-9'),"
                        " (1, 'A', '甲建設', 2, 2000, 200, NULL),"
                        " (3, 'C', '丙工業', 1, 9999, 9, '03-3'),"  // no certificate customer
                        " (4, 'D', '丁興業', 2, NULL, NULL, NULL)"));
    const std::vector<evaluation::DispatchLine> lines = evaluation::ReadDispatchLines();
    QStringList shown;
    for (const auto& l : lines)
        shown << evaluation::dispatchRow(l).join(u'|');
    EXPECT_EQ(shown, (QStringList{"1|A|甲建設|3,300|03-1|\r|", "2|B|乙商事|1,500,000|03-2|\r|", "4|D|丁興業|0||\r|"}));
}

TEST_F(DispatchList, PreviewAndPrintShowTheSameWindowWhoseF7Prints)
{
    exec(QStringLiteral(
        "INSERT INTO KEIS_HYO (KNO, KKYACD, KKYANM, KEISKB, KINGAKU) VALUES (1, 'A', '甲建設', 2, 1000)"));
    reports::ReportScreen* w = openReport("mnuKeisin_Item(6)", "KSP0040");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "工事証明発送一覧表  【 A4用紙 】");
    w->grab().save(testing_support::testFile(QStringLiteral("KSP0040.png")));

    // No to the question: nothing.
    boxes.queueAnswer(shell::AnswerNo);
    EXPECT_TRUE(testing_support::previewing([&] { fkey(w, 7); }, w).empty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("A4用紙をセットしてください。印刷してよろしいですか？")});

    boxes.queueAnswer(shell::AnswerYes);
    // With Yes, F7 does not print at once but opens the preview. The callback runs while that
    // window is up and presses F7 there, which does the printing.
    auto printing = testing_support::previewing(
        [&] { fkey(w, 7); }, w,
        [](shell::PRN0000* prn, size_t) {
            prn->grab().save(testing_support::testFile(QStringLiteral("KSP0040_preview.png")));
            QTest::keyClick(prn->pageView(), Qt::Key_F7);
        });
    EXPECT_EQ(texts().size(), 1);
    auto previewed = testing_support::previewing([&] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }, w);
    // Both ways must give the same window: one page, the same caption, and printing shown as not
    // enabled.
    for (const auto* shown : {&printing, &previewed}) {
        ASSERT_EQ(shown->size(), 1u);
        EXPECT_EQ(shown->front().caption, "工事証明発送一覧表");
        EXPECT_FALSE(shown->front().printEnabled);
        EXPECT_EQ(shown->front().pages.size(), 1u);
    }
    // Counts one print over both runs: the preview opened by the button was closed without F7.
    EXPECT_EQ(printed, 1);  // the preview's F7
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
    EXPECT_EQ(shell::previewValues().PaperCode, 9);

    // Takes the only row out of the list, as just class 2 is read, so the button now gives a
    // message and no window.
    exec(QStringLiteral("UPDATE KEIS_HYO SET KEISKB = 1"));
    EXPECT_TRUE(
        testing_support::previewing([&] { QTest::mouseClick(button(w, "CmdPrev"), Qt::LeftButton); }, w).empty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("該当するデータがありません。")});
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
}

}  // namespace
