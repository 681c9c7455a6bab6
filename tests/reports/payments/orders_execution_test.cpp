// 注文額実行明細 on its page document: which projects print, the paid amount
// on the first order of each vendor and cost item group, the heads, 35 rows
// a page with page numbers across projects, the individual run's
// candidates, and one real PDF.
#include "reports/payments/orders_execution.h"

#include "../monthly/month_data.h"

using namespace reports::payments;
using reports::monthOf;

namespace {

// Every test starts from the rows SetUp puts in, and the report month is fixed at May 2024 in
// draw(). Several rows exist only to be left out, so a change to one of them can shift the page
// counts and totals of more than one test.
class OrdersExecutionTest : public testing_support::MonthData {
protected:
    void SetUp() override
    {
        MonthData::SetUp();
        // The names are looked up by code when a page prints: vendor 1 with item 12 comes out as
        // "0001 相沢" and "0012 仮設". Project 2023009 belongs to another year and must not show up in
        // a 2024 run.
        exec(QStringLiteral(
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINAME, TANTOCD) VALUES"
            " (2024001, 2024, '駅前ビル新築工事', '0001'), (2024002, 2024, '市民会館改修', '0001'),"
            " (2024003, 2024, '倉庫解体', '0002'), (2024004, 2024, '橋梁補修', ''), (2023009, 2023, '旧年度', '0001');"
            "INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0001', '山田'), ('0002', '佐藤');"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '相沢'), (2, '井上');"
            "INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (12, '仮設'), (20, '電気')"));
        // A-002 goes in before A-001 and has the earlier date, so the paid amount can land on
        // A-001 only if the order number decides which order is first.
        order(2024001, "A-002", "2024-04-10", 1, 12, "足場", 100000, 10000, 30);
        order(2024001, "A-001", "2024-05-20", 1, 12, "基礎", 50000, 5000, 0);
        order(2024001, "B-001", "2024-03-01", 2, 20, "配線", 80000, 8000, 0);
        order(2024001, "C-001", "2024-06-01", 2, 12, "六月", 1000, 100, 0);  // after the month
        order(2024002, "E-001", "2024-04-01", 1, 12, "四月のみ", 5000, 500, 0);
        order(2024003, "D-001", "2024-05-01", 1, 12, "解体", 10000, 1000, 0);
        order(2024004, "F-001", "2024-06-01", 1, 12, "六月", 10000, 1000, 0);
        order(2023009, "G-001", "2024-05-01", 1, 12, "旧", 10000, 1000, 0);
        // Vendor 1 with item 12 has 30,000 + 20,000 = 50,000 paid up to May. The 999 in budget
        // class 9 and the June 7,777 would change that sum if they were let in.
        paid(2024001, "2024-05-01", 1, 12, 30000, 1);
        paid(2024001, "2024-04-01", 1, 12, 20000, 1);
        paid(2024001, "2024-05-01", 1, 12, 999, 9);   // 予算外: not paid within orders
        paid(2024001, "2024-06-01", 1, 12, 7777, 1);  // after the month
        paid(2024001, "2024-04-01", 2, 20, 40000, 1);
        paid(2024002, "2024-04-01", 1, 12, 100, 1);  // no line in the month: not printed
        paid(2024003, "2024-05-01", 1, 12, 500, 9);  // only 予算外 in the month: printed
        paid(2024004, "2024-05-01", 1, 12, 500, 1);  // no order up to the month
        paid(2023009, "2024-05-01", 1, 12, 500, 1);
    }
    // The printed order total is amount plus tax, as in 100,000 + 10,000 = 110,000. A billShare of
    // 0 leaves its cell out of the row altogether, so those rows read back with one cell fewer.
    void order(double project, const QString& no, const QString& ymd, int vendor, int item, const QString& text,
               double amount, double tax, int billShare) const
    {
        exec(QStringLiteral("INSERT INTO CYUM_HYO (KOJICD, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {project, no, ymd, vendor, item, text, amount, tax, billShare});
    }
    // Tax is stored as a tenth of the amount, yet the paid column is without tax, so the expected
    // figures add up `amount` alone.
    void paid(double project, const QString& ymd, int vendor, int item, double amount, int budget) const
    {
        exec(QStringLiteral("INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, MITUCD, KINGAKU, Tax, YOSANCD, HARAIBI)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, 99)"),
             {project, ymd, vendor, item, amount, amount / 10, budget});
    }
    // The reset lets one test draw several times into the same document without keeping earlier
    // pages. The result is false when no project had anything to print.
    bool draw(const QList<ProjectHead>& projects)
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);  // never the real printer
        return shell::WriteReport(ordersExecutionReport(), vp,
                                  [&](shell::ReportPages&) {
                                      return writeOrdersExecution(vp, projects, monthOf(20240501),
                                                                  testing_support::kMonthRunTime);
                                  })
            .drew;
    }
};

// One string per printed row, with the cells joined by "|". The first two rows hold only for
// project 2024001; the third is the column head that other projects share, which is why it is also
// used alone as kHeads[2].
const QStringList kHeads{"工事名:|2024001.00|駅前ビル新築工事", "担当名:|0001|山田",
                         "№|業者名|工事種目名|注文内容明細|注文額|消費税|手形％|注文総額|支払済(税抜)"};

TEST_F(OrdersExecutionTest, ProjectsWithALineInTheMonthAndAnOrderUpToIt)
{
    ASSERT_TRUE(draw(yearProjects(2024)));
    // One page each for 2024001 and 2024003. 2024002 has no paid line in May, and 2024004 has no
    // order before June.
    ASSERT_EQ(vp.PageCount(), 2) << dump().toStdString();
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    // The total row adds the three orders: 100,000 + 50,000 + 80,000 = 230,000, with 23,000 tax
    // 253,000, and 50,000 + 40,000 = 90,000 paid.
    const QStringList first = QStringList{"2024/05月注文額実行明細|2024.05.31 10:20:30  Page:1"} + kHeads
                              + QStringList{
                                  // the group's paid amount on its first order by number
                                  "A-001|0001 相沢|0012 仮設|基礎|50,000|5,000|55,000|50,000",
                                  "A-002|0001 相沢|0012 仮設|足場|100,000|10,000|30|110,000|0",
                                  "B-001|0002 井上|0020 電気|配線|80,000|8,000|88,000|40,000",
                                  "【総計】|230,000|253,000|90,000",
                              };
    EXPECT_EQ(rows(0), first) << dump().toStdString();
    // The page number goes on to 2 although a new project starts. The only paid line here is 予算外,
    // which is enough to get the project printed but leaves its paid amount at 0.
    EXPECT_EQ(rows(1),
              (QStringList{"2024/05月注文額実行明細|2024.05.31 10:20:30  Page:2", "工事名:|2024003.00|倉庫解体",
                           "担当名:|0002|佐藤", kHeads[2], "D-001|0001 相沢|0012 仮設|解体|10,000|1,000|11,000|0",
                           "【総計】|10,000|11,000|0"}))
        << dump().toStdString();
}

TEST_F(OrdersExecutionTest, TheIndividualRunTakesTheChosenProjectsOfTheYearInGridOrder)
{
    // 0 and 2029999 match no project and 2023009 is of another year, so all three drop out without
    // disturbing the order of the rest.
    const QList<ProjectHead> chosen = chosenProjects(2024, {2024003, 0, 2023009, 2024001, 2029999});
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].code, 2024003);
    EXPECT_EQ(chosen[1].name, "駅前ビル新築工事");
    ASSERT_TRUE(draw(chosen));
    EXPECT_EQ(rows(0).value(1), "工事名:|2024003.00|倉庫解体");
    EXPECT_EQ(rows(1).value(1), "工事名:|2024001.00|駅前ビル新築工事");
    // Both codes are projects of 2024, but neither has both a paid line in May and an order up to
    // May, so nothing is drawn.
    EXPECT_FALSE(draw(chosenProjects(2024, {2024002, 2024004})));
}

TEST_F(OrdersExecutionTest, ThirtyFiveRowsAPageAndThePageNumbersRunOn)
{
    // Only the orders go; the paid lines stay, so the project still qualifies for May.
    exec(QStringLiteral("DELETE FROM CYUM_HYO WHERE KOJICD = 2024001"));
    db::Database d = db::Database::Open(folder.databasePath());
    d.Execute(QStringLiteral("BEGIN"));
    // Each order gets an item of its own, so each is a group of one. The zero-padded numbers keep
    // text order and numeric order the same, which puts N036 alone on the second page.
    for (int i = 1; i <= 36; ++i)
        d.Execute(QStringLiteral("INSERT INTO CYUM_HYO (KOJICD, CYUMNO, YMD, GYOSCD, MITUCD, KINGAKU, Tax)"
                                 " VALUES (2024001, ?, '2024-05-01', 1, ?, 100, 10)"),
                  {QString::asprintf("N%03d", i), i});
    d.Execute(QStringLiteral("COMMIT"));
    ASSERT_TRUE(draw(yearProjects(2024)));
    ASSERT_EQ(vp.PageCount(), 3) << dump().toStdString();
    // One title row, three heads and 35 orders. The total waits for the project's last page, where
    // 36 orders make 3,600, or 3,960 with tax. The 40,000 paid to vendor 2 for item 20 matches
    // none of these vendor 1 orders, so paid stays at 50,000.
    EXPECT_EQ(rows(0).size(), 1 + 3 + 35);
    EXPECT_EQ(rows(1).value(0), "2024/05月注文額実行明細|2024.05.31 10:20:30  Page:2");
    EXPECT_EQ(rows(1).mid(1, 3), kHeads);  // every head again
    // Item 12's paid lines stand on N012, the first order of that group.
    EXPECT_EQ(rows(1).mid(4), (QStringList{"N036|0001 相沢|0036 |100|10|110|0", "【総計】|3,600|3,960|50,000"}));
    EXPECT_EQ(rows(2).value(0), "2024/05月注文額実行明細|2024.05.31 10:20:30  Page:3");
}

TEST_F(OrdersExecutionTest, ARealPdf)
{
    ASSERT_TRUE(draw(yearProjects(2024)));
    const QString out = pdfText(QStringLiteral("orders.pdf"));
    for (const char* s : {"2024/05月注文額実行明細", "Page:2", "工事名:", "駅前ビル新築工事", "山田", "支払済(税抜)",
                          "0001 相沢", "110,000", "【総計】", "253,000"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    // A4 landscape in PDF points.
    EXPECT_TRUE(pdfInfo(QStringLiteral("orders.pdf")).contains(QStringLiteral("842 x 595")));
}

}  // namespace
