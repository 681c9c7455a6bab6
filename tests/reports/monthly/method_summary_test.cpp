// 支払内訳集計表 on its page document: the three choices, a vendor with
// headers of both methods, vendors with only lines or only headers, the
// subtotals, 35 rows a page, the bill section on its own numbered pages with
// Null settlement dates first, and one real PDF.
#include "reports/monthly/method_summary.h"

#include "month_data.h"

using namespace reports;
using namespace reports::monthly;

namespace {

class MethodSummaryTest : public testing_support::MonthData {
protected:
    ListRun run(MethodChoice choice, int yyyymmdd = 20240501)
    {
        return runMethodSummary(monthOf(yyyymmdd), choice, source(), clock());
    }
};

const QString kV1 = "1|相沢|3,500|350|3,850|3,535|振込|300|15|0|0";  // pay day 10 is 振込, 25 集金
const QString kV2 = "2|井上|0|0|0|-25,150|振込|20,000|5,000|100|50";
const QString kV3 = "3|上田|700|70|770|770|集金|0|0|0|0";
const QString kV4 = "4|江藤|400|40|440|320|集金|100|20|0|0";

TEST_F(MethodSummaryTest, EachChoiceFiltersPrintsAndSumsByOneMethod)
{
    fillMay();
    const struct {
        MethodChoice choice;
        QStringList rows;
    } cases[] = {
        {MethodChoice::Collected, {kV3, kV4, "【総計】|1,100|110|1,210|1,090|100|20|0|0"}},
        {MethodChoice::Transferred, {kV1, kV2, "【総計】|3,500|350|3,850|-21,615|20,300|5,015|100|50"}},
        {MethodChoice::Both,
         {kV1, kV2, kV3, kV4, "【集金】|1,100|110|1,210|1,090|100|20|0|0",
          "【振込】|3,500|350|3,850|-21,615|20,300|5,015|100|50",
          "【総計】|4,600|460|5,060|-20,525|20,400|5,035|100|50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.choice));
        vp.KillDoc();
        EXPECT_EQ(run(c.choice).records, c.rows.size() - (c.choice == MethodChoice::Both ? 3 : 1));
        ASSERT_EQ(vp.PageCount(), 2) << dump().toStdString();
        const QStringList page = rows(0);
        EXPECT_EQ(page.value(0), "2024/05月支払内訳集計表|2024.05.31 10:20:30  Page:1");
        EXPECT_EQ(page.value(1), "業者C|業者名|支払金額|消費税|支払総額|現金|支払|手形支払額|安全会費|会費Ⅱ|立替金");
        EXPECT_EQ(page.mid(2), c.rows) << dump().toStdString();
    }
}

TEST_F(MethodSummaryTest, MonthEndStoredAs0OrAs99RanksAsTheLastPayDay)
{
    // The vendor's earliest pay day decides its method: 20 (振込) comes
    // before the month end (集金), however the month end was stored; a
    // header without a pay day comes first.
    const struct {
        QVariant monthEnd;
        const char* method;
    } cases[] = {{0, "振込"}, {99, "振込"}, {QVariant(), "集金"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monthEnd.toString().toStdString());
        exec(QStringLiteral("DELETE FROM SIHA_HYO"));
        exec(QStringLiteral("DELETE FROM GYOS_MST"));
        exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (7, '佐藤')"));
        header(QStringLiteral("2024-05-01"), {7, c.monthEnd, 0, 0, 0, 0, QVariant(), 1});
        header(QStringLiteral("2024-05-01"), {7, 20, 0, 0, 0, 0, QVariant(), 2});
        vp.KillDoc();
        run(MethodChoice::Both);
        ASSERT_GE(vp.PageCount(), 1);
        EXPECT_TRUE(rows(0).value(2).startsWith(QStringLiteral("7|佐藤|0|0|0|0|") + QString::fromUtf8(c.method)))
            << dump().toStdString();
    }
}

TEST_F(MethodSummaryTest, TheGrandTotalEqualsTheTables)
{
    fillMay();
    run(MethodChoice::Both);
    // Vendor 6 is no longer on file: its header is left out of the summary.
    const db::Params may{QStringLiteral("2024-05-01"), QStringLiteral("2024-06-01")};
    auto sum = [&](const char* expr, const char* table) {
        return qint64(scalar(QStringLiteral("SELECT Sum(%1) FROM %2 WHERE YMD >= ? AND YMD < ?"
                                            " AND GYOSCD IN (SELECT GYOSCD FROM GYOS_MST)")
                                 .arg(expr, table),
                             may)
                          .toDouble());
    };
    const qint64 amount = sum("KINGAKU", "SEIK_HYO"), tax = sum("Tax", "SEIK_HYO");
    const qint64 deductions = sum("TEGATA + ANZEN + KAIHI2 + TATEKAE", "SIHA_HYO");
    EXPECT_EQ(rows(0).last(), QStringList({"【総計】", amountText(amount), amountText(tax), amountText(amount + tax),
                                           amountText(amount + tax - deductions), amountText(sum("TEGATA", "SIHA_HYO")),
                                           amountText(sum("ANZEN", "SIHA_HYO")), amountText(sum("KAIHI2", "SIHA_HYO")),
                                           amountText(sum("TATEKAE", "SIHA_HYO"))})
                                  .join(u'|'));
}

TEST_F(MethodSummaryTest, TheBillSectionOnPagesOfItsOwn)
{
    fillMay();
    run(MethodChoice::Collected);  // every bill of the month, whatever the choice
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(rows(1), (QStringList{
                           "2024/05月手形支払明細|2024.05.31 10:20:30  Page:1",
                           "業者C|業者名|手形支払額|手形決済日",
                           "2|井上工業|20,000",  // no settlement date: first, an empty cell
                           "900|2024/06/10",     // vendor 6 is no longer on file
                           "4|江藤電気|100|2024/06/10",
                           "1|相沢建設株式会社|300|2024/07/31",
                           "【総計】|21,300",
                       }))
        << dump().toStdString();
}

TEST_F(MethodSummaryTest, ThirtyFiveVendorsAPageAndTheBillPagesNumberedAfresh)
{
    db::Database d = db::Database::Open(folder.databasePath());
    d.Execute(QStringLiteral("BEGIN"));
    for (int i = 1; i <= 36; ++i) {
        d.Execute(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) VALUES (?, ?, ?)"),
                  {i, QStringLiteral("業者%1").arg(i), QStringLiteral("業者%1").arg(i)});
        d.Execute(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, HOUHOU)"
                                 " VALUES ('2024-05-01', ?, 10, 10, 1)"),
                  {i});
    }
    d.Execute(QStringLiteral("COMMIT"));
    run(MethodChoice::Collected);
    ASSERT_EQ(vp.PageCount(), 4) << dump().toStdString();
    EXPECT_EQ(rows(0).size(), 2 + 35);
    EXPECT_EQ(rows(1).value(0), "2024/05月支払内訳集計表|2024.05.31 10:20:30  Page:2");
    EXPECT_EQ(rows(1).mid(2), (QStringList{"36|業者36|0|0|0|-10|集金|10|0|0|0", "【総計】|0|0|0|-360|360|0|0|0"}));
    EXPECT_EQ(rows(2).value(0), "2024/05月手形支払明細|2024.05.31 10:20:30  Page:1");
    EXPECT_EQ(rows(2).size(), 2 + 35);
    EXPECT_EQ(rows(3).value(0), "2024/05月手形支払明細|2024.05.31 10:20:30  Page:2");
    EXPECT_EQ(rows(3).mid(2), (QStringList{"36|業者36|10", "【総計】|360"}));
}

TEST_F(MethodSummaryTest, NoVendorOfTheChoiceAsksForNoDocument)
{
    fillMay();
    exec(QStringLiteral("UPDATE SIHA_HYO SET HOUHOU = 1"));
    EXPECT_EQ(run(MethodChoice::Transferred).records, 0);  // bills of the month or not
    EXPECT_FALSE(documentAsked);
    EXPECT_EQ(run(MethodChoice::Both, 20240601).records, 0);
}

TEST_F(MethodSummaryTest, ARealPdf)
{
    fillMay();
    run(MethodChoice::Both);
    const QString out = pdfText(QStringLiteral("summary.pdf"));
    for (const char* s : {"2024/05月支払内訳集計表", "2024/05月手形支払明細", "【集金】", "【振込】", "-25,150", "振込",
                          "相沢建設株式会社", "2024/07/31", "21,300"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    EXPECT_TRUE(pdfInfo(QStringLiteral("summary.pdf")).contains(QStringLiteral("842 x 595")));
}

}  // namespace
