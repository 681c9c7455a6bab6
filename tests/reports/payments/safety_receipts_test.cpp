// 安全会費領収書 on its page document: who gets a receipt in batch and
// individual runs, two receipts on every A4 page in both (the individual
// ones two line ends taller), the cut line after the first, a negative sum,
// the amount line, the issuer block, and one real PDF.
#include "reports/payments/safety_receipts.h"

#include "../monthly/month_data.h"

using namespace reports::payments;
using reports::monthOf;

namespace {

const QDate kIssued(2024, 4, 5);

class SafetyReceiptsTest : public testing_support::MonthData {
protected:
    void SetUp() override
    {
        MonthData::SetUp();
        exec(QStringLiteral(
            "UPDATE CONS_MST SET ADDRESS = '東京都千代田区1-1', KAISYANM = '匠建設株式会社', KAINM = '匠安全協力会',"
            " DAIHYO = '会長 山田太郎';"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, SIHAKB) VALUES (12, '相沢建設', 0), (30, '井上工業', 1),"
            " (40, '上田塗装', 0), (50, '江藤電気', 0)"));
        const QString may = QStringLiteral("2024-05-01");
        header(may, {12, 10, 0, 1000, 0, 0});
        header(may, {12, 25, 0, 500, 0, 0});    // two pay days: one receipt of their total
        header(may, {30, 99, 0, 2000, 0, 0});   // no payment statement, still a receipt
        header(may, {40, 99, 0, -1500, 0, 0});  // a negative sum
        exec(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, ANZEN) VALUES ('2024-05-01', 50, 99, NULL)"));
        header(QStringLiteral("2024-04-01"), {50, 99, 0, 700, 0, 0});
    }

    bool draw(const QList<SafetyReceipt>& receipts, bool individual)
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);  // never the real printer
        const auto written = shell::WriteReport(safetyReceiptsReport(), vp, [&](shell::ReportPages&) {
            return writeSafetyReceipts(vp, receipts, readReceiptIssuer(), kIssued, individual);
        });
        return written.drew;
    }
    // The tops of a text on a page, in drawing order.
    std::vector<double> tops(int page, const QString& text) const
    {
        std::vector<double> out;
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Text && op.text == text)
                out.push_back(op.y);
        return out;
    }
    double bottom(int page) const
    {
        double b = 0;
        for (const print::PageOp& op : vp.pageOps(page))
            if (op.kind == print::PageOp::Text)
                b = std::max(b, double(op.y + op.h));
        return b;
    }
};

TEST_F(SafetyReceiptsTest, WhoGetsAReceipt)
{
    const auto month = monthOf(20240501);
    const auto batch = monthSafetyReceipts(month);
    ASSERT_EQ(batch.size(), 3);
    EXPECT_EQ(batch[0].code, 12);
    EXPECT_EQ(batch[0].amount, 1500);
    EXPECT_EQ(batch[1].code, 30);
    EXPECT_EQ(batch[2].amount, -1500);
    // Grid order, a blank row, a vendor without a fee, a code not on file.
    const auto chosen = chosenSafetyReceipts(month, {40, 0, 50, 99, 12});
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].code, 40);
    EXPECT_EQ(chosen[1].code, 12);
    EXPECT_FALSE(draw({}, false));
}

TEST_F(SafetyReceiptsTest, TheReceiptAsPrinted)
{
    ASSERT_TRUE(draw(monthSafetyReceipts(monthOf(20240501)), false));
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(rows(0), (QStringList{
                           "領  収  書|2024年04月05日     ",
                           "(0012)|相沢建設|殿",
                           "金|1,500円| 也",
                           "上記正に領収いたしました",
                           "東京都千代田区1-1",
                           "匠建設株式会社",
                           "匠安全協力会",
                           "会長 山田太郎",
                           "－－－－－－－－－－－－－－－－－－－－－－－－－－－－－－",
                           "領  収  書|2024年04月05日     ",
                           "(0030)|井上工業|殿",
                           "金|2,000円| 也",
                           "上記正に領収いたしました",
                           "東京都千代田区1-1",
                           "匠建設株式会社",
                           "匠安全協力会",
                           "会長 山田太郎",
                       }))
        << dump().toStdString();
    // The third receipt alone on page 2, with its cut line; a negative sum.
    EXPECT_TRUE(rows(1).contains("金|-1,500円| 也")) << dump().toStdString();
    EXPECT_EQ(rows(1).last(), QStringLiteral("－").repeated(30));
}

TEST_F(SafetyReceiptsTest, TwoReceiptsFitEveryPageInBothRuns)
{
    const QList<SafetyReceipt> four{{1, "一", 100}, {2, "二", 200}, {3, "三", 300}, {4, "四", 400}};
    double secondTop[2] = {0, 0};
    for (bool individual : {false, true}) {
        SCOPED_TRACE(individual);
        ASSERT_TRUE(draw(four, individual));
        ASSERT_EQ(vp.PageCount(), 2) << dump().toStdString();
        const double paperHeight = vp.docPageHeight();
        for (int page = 0; page < 2; ++page) {
            EXPECT_EQ(tops(page, "領  収  書").size(), 2u);
            EXPECT_EQ(tops(page, QStringLiteral("－").repeated(30)).size(), 1u);
            EXPECT_LT(bottom(page), paperHeight);
        }
        const auto titles = tops(0, "領  収  書");
        const auto cut = tops(0, QStringLiteral("－").repeated(30));
        EXPECT_LT(cut[0], titles[1]);  // the cut line between the two
        secondTop[individual] = titles[1];
    }
    // Two line ends of the 10-point font taller per receipt.
    print::PageDocument lines;
    shell::ResetPrinter(lines);
    lines.StartDoc();
    lines.Text(QStringLiteral("A\r"));
    lines.Text(QStringLiteral("\r\r"));
    lines.Text(QStringLiteral("B\r"));
    const auto& ops = lines.pageOps(0);
    ASSERT_EQ(ops.size(), 2u);
    const double lineEnd = (ops[1].y - ops[0].y) / 3;
    EXPECT_NEAR(secondTop[1] - secondTop[0], 2 * lineEnd, 1.0);
}

TEST_F(SafetyReceiptsTest, NoConstantsRowLeavesTheIssuerBlockEmpty)
{
    exec(QStringLiteral("DELETE FROM CONS_MST"));
    const ReceiptIssuer issuer = readReceiptIssuer();
    EXPECT_TRUE(issuer.address.isEmpty() && issuer.representative.isEmpty());
    ASSERT_TRUE(draw({{1, "一", 100}}, true));
    EXPECT_EQ(rows(0).value(3), "上記正に領収いたしました");
    EXPECT_EQ(rows(0).value(4), QStringLiteral("－").repeated(30));
}

TEST_F(SafetyReceiptsTest, ARealPdf)
{
    ASSERT_TRUE(draw(monthSafetyReceipts(monthOf(20240501)), false));
    const QString out = pdfText(QStringLiteral("receipts.pdf"));
    for (const char* s : {"2024年04月05日", "(0012)", "相沢建設", "1,500円", "上記正に領収いたしました",
                          "匠建設株式会社", "－－－－", "-1,500円"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    EXPECT_TRUE(pdfInfo(QStringLiteral("receipts.pdf")).contains(QStringLiteral("595 x 842")));
}

}  // namespace
