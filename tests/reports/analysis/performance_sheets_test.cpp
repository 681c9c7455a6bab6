// The completed-works performance sheets: the work table row by row after
// a fill from a small completion group, the two sheets on their page
// document (rows a page, totals, blank rows, page numbers per sheet, the
// project and figures lines), the runs from the screen (no line found, a
// pick without a group code, a write lock held elsewhere) and one PDF.
#include "reports/analysis/performance_sheets.h"

#include "reports/analysis/analysis_fixture.h"
#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "platform/print/page_document.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/preview/preview.h"
#include "support/child.h"
#include "support/page_rows.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QRegularExpression>

#include <set>

using namespace reports::analysis;
using namespace reports_test;
using testing_support::pageRows;

namespace {

const QDate kDay(2024, 6, 3);

class PerformanceTest : public analysis_test::AnalysisTest {
protected:
    print::PageDocument vp;

    void SetUp() override
    {
        AnalysisTest::SetUp();
        // Group 301 of two members; 400 carries no group code, and 401 is filed under it.
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KANKOJICD, MENSEKI, KINGAKU) VALUES"
            " (301, 2024, '本館', '本館新築工事', 301, 100, 20000000), (302, 2024, '別館', '別館新築工事', 301, 50, "
            "5000000),"
            " (400, 2024, '単独', '単独工事', NULL, 0, 1000000), (401, 2024, '附属', '附属棟', 400, 10, 3000000)"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD) VALUES (1, '仮設工事', 1), (2, '基礎工事', 2), (3, "
            u"'躯体工事', 1),"
            " (4999, '雑工事', 50), (5000, '外構工事', 60), (5001, '設計監理', 6)"_qs);
        // Payments of 2 against a budget of 3 (one of them outside the budget), and -100 against 300.
        seik(301, 1, 1, 1);
        seik(302, 1, 9, 1);
        seik(301, 2, 1, -100);
        mitu(301, 1, 4, 3);
        mitu(302, 2, 350, 300);
        // An estimate of an item without payments.
        mitu(302, 3, 500, 400);
        // Items without a budget: 120,000 paid each, over both members.
        seik(301, 4999, 1, 100000);
        seik(302, 4999, 1, 20000);
        seik(301, 5000, 1, 100000);
        seik(302, 5000, 1, 20000);
        cyum(301, 5000, 60000);
        // Orders only.
        cyum(302, 5001, 50000);
        // Lines without a cost item, Null and 0.
        sql(u"INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, HARAIBI, GYONO, MITUCD, KINGAKU) VALUES"
            " (301, '2024-05-01', 1, 10, 90, NULL, 700), (302, '2024-05-01', 1, 10, 91, 0, 300)"_qs);
        seik(401, 1, 1, 5000);
    }
    int gyono = 0;
    void seik(double project, int item, int budgetClass, double amount)
    {
        sql(u"INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, HARAIBI, GYONO, MITUCD, YOSANCD, KINGAKU, Tax)"
            " VALUES (?, '2024-05-01', 1, 10, ?, ?, ?, ?, 0)"_qs,
            {project, ++gyono, item, budgetClass, amount});
    }
    void mitu(double project, int item, double estimate, double budget)
    {
        sql(u"INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN) VALUES (?, ?, ?, ?)"_qs,
            {project, item, estimate, budget});
    }
    void cyum(double project, int item, double amount)
    {
        sql(u"INSERT INTO CYUM_HYO (KOJICD, GYONO, MITUCD, KINGAKU) VALUES (?, ?, ?, ?)"_qs,
            {project, ++gyono, item, amount});
    }
    QStringList table()
    {
        QStringList rows;
        db::Database d = db::Database::Open(data.databasePath());
        for (db::Recordset rs(d,
                              u"SELECT KOJICD, KOJINO, MITUCD, DAICD, MITUKIN, YOSANKIN, SHIHARAI, YOSANGAI, CYUMKIN,"
                              " YJISSEKI, ZIKKOSAGAKU, CYUMRITU, MENTAN_M2, MENTAN_Tb FROM W_KJP0210_A"
                              " ORDER BY KOJINO, MITUCD"_qs,
                              db::ReadOnly);
             !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.FieldCount(); ++i)
                cells << QString::number(rs.value(i).toDouble(), 'f', 0);
            rows << cells.join(u' ');
        }
        return rows;
    }
    bool write(const std::vector<PerformanceSheets>& picks)
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const bool drawn = writePerformanceSheets(vp, picks, kDay);
        if (drawn)
            vp.EndDoc();
        else
            vp.KillDoc();
        return drawn;
    }
    // The table rows of a page under the column header, blank ones included:
    // the rules across the page but the figures line's two and the column
    // header's lower one.
    int bodyRows(int page) const
    {
        std::set<int> rules;
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Line && op.y == op.y2 && op.x2 > op.x)
                rules.insert(int(op.y));
        return int(rules.size()) - 3;
    }
    QPointer<reports::ReportScreen> open()
    {
        QPointer<reports::ReportScreen> s = new reports::ReportScreen(kjp0210());
        EXPECT_TRUE(masters_test::showActive(s));
        return s;
    }
    // Each code with its area typed, or the group's as it came.
    std::vector<testing_support::ShownPreview> run(reports::ReportScreen* s,
                                                   const QList<std::pair<const char*, const char*>>& codes)
    {
        widgets::Grid* grid = codeGrid(s);
        grid->setFocus();
        for (int r = 0; r < codes.size(); ++r) {
            grid->selectCell(r, 0);
            masters_test::enter(QString::fromLatin1(codes[r].first));
            masters_test::enter(QString::fromLatin1(codes[r].second));
        }
        boxes.clear();
        auto seen = testing_support::previewing([&] { button(s, "CmdPrev")->click(); }, s);
        masters_test::showActive(s);
        return seen;
    }
};

// `n` cost items of 1,000 yen paid each, from item 1 up, all under `major`.
PerformanceSheets items(int n, int major = 1)
{
    PerformanceSheets p{
        .code = 301, .group = 301, .name = u"本館新築工事"_qs, .area = 100, .contract = 0, .ownArea = 100};
    for (int i = 1; i <= n; ++i)
        p.items.push_back({.item = i, .major = major, .name = QStringLiteral("科目%1").arg(i), .paid = 1000});
    return p;
}

TEST_F(PerformanceTest, TheTableHoldsEachPicksGroupByCostItem)
{
    {
        shell::ScopedTransaction tx;
        ASSERT_TRUE(fillPerformanceTable({{301, 100}, {302, 50}}));
        tx.Commit();
    }
    // KOJICD KOJINO MITUCD DAICD MITUKIN YOSANKIN SHIHARAI YOSANGAI CYUMKIN YJISSEKI ZIKKOSAGAKU CYUMRITU M2 Tb
    EXPECT_EQ(table(), (QStringList{
                           u"301 301 0 0 0 0 1000 0 0 0 -1000 0 10 33"_qs,
                           u"301 301 1 1 4 3 2 1 0 67 1 0 0 0"_qs,
                           u"301 301 2 2 350 300 -100 0 0 -33 400 0 -1 -3"_qs,
                           u"301 301 3 1 500 400 0 0 0 0 400 0 0 0"_qs,
                           u"301 301 4999 50 0 0 120000 0 0 0 -120000 0 1200 3960"_qs,
                           u"301 301 5000 60 0 120000 120000 0 60000 100 0 50 1200 3960"_qs,
                           u"301 301 5001 6 0 0 0 0 50000 0 0 0 0 0"_qs,
                           // The second pick of the group: the same sums, its own area.
                           u"301 302 0 0 0 0 1000 0 0 0 -1000 0 20 66"_qs,
                           u"301 302 1 1 4 3 2 1 0 67 1 0 0 0"_qs,
                           u"301 302 2 2 350 300 -100 0 0 -33 400 0 -2 -7"_qs,
                           u"301 302 3 1 500 400 0 0 0 0 400 0 0 0"_qs,
                           u"301 302 4999 50 0 0 120000 0 0 0 -120000 0 2400 7920"_qs,
                           u"301 302 5000 60 0 120000 120000 0 60000 100 0 50 2400 7920"_qs,
                           u"301 302 5001 6 0 0 0 0 50000 0 0 0 0 0"_qs,
                       }));
}

TEST_F(PerformanceTest, PricesPerTsuboTakeTheExactFactor)
{
    const struct {
        double paid, area, perM2, perTsubo;
    } cases[] = {{5, 1, 5, 17},           {15, 1, 15, 50}, {10, 1, 10, 33},
                 {-3283, 100, -33, -109}, {100, 0, 0, 0},  {100, -5, 0, 0}};
    for (const auto& c : cases) {
        const PerformanceFigures f = performanceFigures(1, 0, c.paid, 0, c.area);
        EXPECT_EQ(f.perM2, c.perM2) << c.paid << " over " << c.area;
        EXPECT_EQ(f.perTsubo, c.perTsubo) << c.paid << " over " << c.area;
    }
}

TEST_F(PerformanceTest, SheetsFillTheirPagesAndCloseWithTotalsAndBlankRows)
{
    const struct {
        const char* name;
        std::vector<PerformanceSheets> picks;
        // Per page: its page number, its detail rows and its rows under the
        // column header (details, totals and blank rows).
        std::vector<std::tuple<QString, int, int>> pages;
    } cases[] = {
        // Major group 6: the first sheet alone.
        {"35 items", {items(35, 6)}, {{u"Page:  1"_qs, 35, 36}}},
        {"36 items", {items(36, 6)}, {{u"Page:  1"_qs, 35, 35}, {u"Page:  2"_qs, 1, 35}}},
        {"34 building items", {items(34)}, {{u"Page:  1"_qs, 34, 35}, {u"Page:  1"_qs, 34, 35}}},
        {"35 building items",
         {items(35)},
         {{u"Page:  1"_qs, 35, 36}, {u"Page:  1"_qs, 34, 34}, {u"Page:  2"_qs, 1, 34}}},
        {"two picks",
         {items(2), items(3)},
         {{u"Page:  1"_qs, 2, 35}, {u"Page:  1"_qs, 2, 34}, {u"Page:  1"_qs, 3, 35}, {u"Page:  1"_qs, 3, 34}}},
    };
    // A pick without rows draws nothing, so the run tells MSG0070 instead of an empty document.
    EXPECT_FALSE(write({items(0)}));
    EXPECT_EQ(vp.PageCount(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write(c.picks));
        ASSERT_EQ(vp.PageCount(), int(c.pages.size()));
        for (int p = 0; p < vp.PageCount(); ++p) {
            SCOPED_TRACE(p);
            const QStringList rows = pageRows(vp, p);
            const auto& [number, details, all] = c.pages[size_t(p)];
            EXPECT_TRUE(rows.value(0).startsWith(u"2024/06/03"_qs)) << rows.value(0).toStdString();
            EXPECT_TRUE(rows.join(u'\n').contains(number)) << rows.join(u'\n').toStdString();
            EXPECT_EQ(rows.filter(QRegularExpression(u"^ *\\d+ 科目"_qs)).size(), details);
            EXPECT_EQ(bodyRows(p), all) << rows.join(u'\n').toStdString();
        }
    }
}

TEST_F(PerformanceTest, TheSheetsTexts)
{
    // 12,050,000 paid over 120.5 m²: 100,000 yen per m². The budget total is 0.
    PerformanceSheets p{
        .code = 12.1, .group = 301, .name = u"本館新築工事"_qs, .area = 120.5, .contract = 20000000, .ownArea = 0};
    const int majors[] = {0, 59, 90, 6, 7, 8, 60, 89};
    for (int i = 0; i < 8; ++i)
        p.items.push_back({.item = i == 0 ? 0 : 100 + i,
                           .major = majors[i],
                           .name = QStringLiteral("大%1").arg(majors[i]),
                           .paid = i == 0 ? 12050000.0 : 0.0});
    ASSERT_TRUE(write({p}));
    ASSERT_EQ(vp.PageCount(), 2);
    const QStringList first = pageRows(vp, 0);
    const QStringList second = pageRows(vp, 1);
    EXPECT_EQ(first.value(0), u"2024/06/03"_qs);
    EXPECT_EQ(first.value(1), u"完成工事実績算定表(消費税抜き)|Page:  1"_qs);
    EXPECT_TRUE(first.contains(u"工事№|12.10|本館新築工事|【延面積|120.5㎡】|【粗利|39.8％】"_qs))
        << first.join(u'\n').toStdString();
    EXPECT_TRUE(first.contains(
        u"【契約額|20,000,000】|【契約単価|547,718/坪】|【実施施工単価|330,000/坪】|【予算実績粗利|100.0%】"
        "|【希望単価|396,000/坪】"_qs))
        << first.join(u'\n').toStdString();
    EXPECT_TRUE(first.contains(u"   0 不明|0|0|12,050,000|0.0|0|0|0|0.0"_qs)) << first.join(u'\n').toStdString();
    for (const char* item : {" 101 大59", " 102 大90", " 103 大6", " 104 大7", " 105 大8", " 106 大60", " 107 大89"})
        EXPECT_EQ(first.filter(QRegularExpression(u"^"_qs + QString::fromUtf8(item) + u"\\|"_qs)).size(), 1) << item;

    EXPECT_EQ(second.value(0), u"2024/06/03"_qs);
    EXPECT_EQ(second.value(1), u"建築主体工事実績算定表(消費税抜き)"_qs);
    EXPECT_EQ(second.value(2), u"(建築本体・電気・給排水・空調・機械)|Page:  1"_qs);
    // The project's own area of 0: no prices per tsubo; the grid's area in the project line.
    EXPECT_TRUE(
        second.contains(u"工事№|12.10|本館新築工事|【延面積|120.5㎡】|注)支払には、本社経費が含まれていません。"_qs))
        << second.join(u'\n').toStdString();
    EXPECT_TRUE(second.contains(u"【粗利|39.8％】|【予算実績粗利|0.0】|【施工単価|0/坪】|【契約単価|0/坪】"_qs))
        << second.join(u'\n').toStdString();
    EXPECT_TRUE(second.contains(u"   0 不明|0|0|12,050,000|100.0|0|0"_qs)) << second.join(u'\n').toStdString();
    EXPECT_EQ(second.filter(QRegularExpression(u"^ 10[12] "_qs)).size(), 2);
    EXPECT_EQ(second.filter(QRegularExpression(u"^ 10[3-7] "_qs)).size(), 0);
    // The share's total prints its point without a digit.
    EXPECT_TRUE(second.contains(u"【合計】|0|0|12,050,000|100.|0|0"_qs)) << second.join(u'\n').toStdString();
}

TEST_F(PerformanceTest, ARunFromTheScreenFillsReadsAndShowsBothSheetsOfEachPick)
{
    QPointer<reports::ReportScreen> s = open();
    // 400 has no group code: its rows and its sheets are filed under its own.
    auto seen = run(s, {{"301", ""}, {"400", "10"}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].caption.startsWith(u"完成工事実績算定表"_qs));
    ASSERT_EQ(seen[0].pages.size(), 4u);
    const QString single = seen[0].pages[2].join(u'\n');
    EXPECT_TRUE(single.contains(u"工事№|400.00|単独工事"_qs)) << single.toStdString();
    EXPECT_TRUE(single.contains(u"【契約額|3,000,000】"_qs)) << single.toStdString();
    EXPECT_TRUE(single.contains(u"   1 仮設工事|0|0|5,000"_qs)) << single.toStdString();
    EXPECT_EQ(table().size(), 8);
    EXPECT_TRUE(codeGrid(s.data())->cellText(0, 0).isEmpty());

    // Nothing found: MSG0070, no document, and the table emptied all the same.
    sql(u"DELETE FROM SEIK_HYO"_qs);
    sql(u"DELETE FROM MITU_HYO"_qs);
    sql(u"DELETE FROM CYUM_HYO"_qs);
    seen = run(s, {{"301", ""}});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
    EXPECT_TRUE(table().isEmpty());
    delete s.data();
}

TEST_F(PerformanceTest, AWriteLockHeldElsewhereLeavesTheTableAndDrawsNothing)
{
    {
        shell::ScopedTransaction tx;
        ASSERT_TRUE(fillPerformanceTable({{302, 50}}));
        tx.Commit();
    }
    const QStringList before = table();
    QPointer<reports::ReportScreen> s = open();
    widgets::Grid* grid = codeGrid(s.data());
    grid->setFocus();
    grid->selectCell(0, 0);
    masters_test::enter(u"301"_qs);
    masters_test::enter();
    QCoreApplication::processEvents();
    testing_support::Child other({u"hold"_qs, data.databasePath(), u"write"_qs});
    ASSERT_TRUE(other.ready());
    boxes.clear();
    const auto seen = testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s.data());
    other.release();
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_EQ(table(), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    delete s.data();
}

TEST_F(PerformanceTest, OnePdfOnA4Landscape)
{
    shell::Lookups names;
    {
        shell::ScopedTransaction tx;
        ASSERT_TRUE(fillPerformanceTable({{301, 100}}));
        tx.Commit();
    }
    auto p = readPerformanceSheets({301, 100}, names);
    ASSERT_TRUE(p);
    ASSERT_TRUE(write({*p}));
    const QString pdf = folder() + u"performance.pdf"_qs;
    ASSERT_TRUE(vp.writePdf(pdf));
    const analysis_test::PdfReadBack pdfRead = analysis_test::readBack(pdf,
                                                                       testing_support::testFile(u"KJP0210_page"_qs));
    EXPECT_TRUE(pdfRead.landscapeA4()) << pdfRead.info.toStdString();
    EXPECT_TRUE(pdfRead.pages(2)) << pdfRead.info.toStdString();
    const QString& out = pdfRead.text;
    for (const QString& expected : {u"完成工事実績算定表(消費税抜き)"_qs, u"建築主体工事実績算定表(消費税抜き)"_qs,
                                    u"本館新築工事"_qs, u"外構工事"_qs, u"【合計】"_qs, u"120,000"_qs, u"注文率％"_qs})
        EXPECT_TRUE(out.contains(expected)) << expected.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(u"Page:\\s+1"_qs)));
}

}  // namespace
