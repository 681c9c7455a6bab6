// The three ledgers by customer on their page documents, from a database
// with customers whose codes differ only in letter case, a project without
// customer and a customer without amounts; the designation's filter and
// lookup; one ledger through a real PDF.
#include "reports/ledgers/customer_ledgers.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "shell/preview/preview.h"
#include "support/fixture.h"
#include "support/page_rows.h"
#include "support/pdf_read.h"
#include "support/program_data.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// Fixed so that the title row can be compared whole: it comes out as 2025.03.31 10:20:30 in front
// of the page number.
const QDateTime kRunTime(QDate(2025, 3, 31), QTime(10, 20, 30));
// Fiscal year 2024 as it stands in May. Amounts dated 2024-05-01 count and those of 2024-06-01 do
// not, and a completion later than May is treated as not yet reached.
const LedgerPeriod kMay2024{2024, QDate(2024, 5, 1)};

// Every test starts from the rows SetUp inserts, since gtest builds a new fixture object for each
// one. Rows a test adds through exec therefore change its own expected totals and nobody else's,
// while a change in SetUp moves the sums in nearly all of them.
class CustomerLedgerTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    // Shared by the draws of a test: after draw returns it still holds the ledger drawn last,
    // which is how the tests read the title row or write the PDF afterwards.
    print::PageDocument vp;

    void SetUp() override
    {
        testing_support::UseDataFolder(folder);
        // Each project is there for one case: 201 has every column filled, 202 spells its customer
        // in lower case, 203 is completed after May, 204 has no customer and 205 no amounts.
        // Project 206 (work type 90) and 207 (year 2023) must stay out of the ledgers; their 9s
        // would show up in the totals. The payment of 7 in June does the same for the month's
        // limit.
        exec(QStringLiteral(
            "INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('ABC', '甲建設'), ('B01', '乙商事'), ('ZERO', '丙工業');"
            "INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0003', '佐藤太郎');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KKYACD, TANTOCD, Startym, KANSEIYM, KINGAKU,"
            " ZIKKOKIN) VALUES"
            " (201, 2024, 1, '本町', 'ABC', '0003', '2024-04-10', '2024-05-01', 1600000, 1000000),"
            " (202, 2024, 3, '中央', 'abc', NULL, NULL, NULL, 1000, 2000),"
            " (203, 2024, 2, '桜台', 'B01', NULL, '2024-06-01', '2024-09-01', 2000, 0),"
            " (204, 2024, 1, '旭町', NULL, NULL, NULL, '2024-04-01', 500, 0),"
            " (205, 2024, 1, '空地', 'ZERO', NULL, NULL, NULL, 0, 0),"
            " (206, 2024, 90, '管理', 'ABC', NULL, NULL, NULL, 9, 9),"
            " (207, 2023, 1, '昨年', 'ABC', NULL, NULL, NULL, 9, 9);"
            "INSERT INTO SEIK_HYO (YMD, KOJICD, KINGAKU) VALUES"
            " ('2024-04-01', 201, 1000000), ('2024-05-01', 201, 500000), ('2024-06-01', 201, 7),"
            " ('2024-05-01', 202, 1);"
            "INSERT INTO NYUK_HYO (YMD, KOJICD, KINGAKU) VALUES ('2024-04-20', 201, 1000000), ('2024-05-01', 204, "
            "500)"));
    }
    void exec(const QString& sql) const { db::Database::Open(folder.databasePath()).Execute(sql); }

    // The ledger of the rows (all when none are given) as its lines read.
    QStringList draw(const ProjectLedger& ledger, std::optional<QStringList> designation = std::nullopt)
    {
        // The selection and the order come from the ledger itself, so the rows arrive already
        // sorted into the customer groups that the writer closes with a 【計】.
        std::vector<ProjectRow> rows = readProjectRows(kMay2024, ledger.selection, ledger.order);
        // No designation and an empty one differ: nullopt draws every row, while an empty list
        // would filter all of them out.
        if (designation)
            rows = DesignatedProjects(rows, *designation);
        // A test may draw several ledgers into the same document, so it is reset before each.
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        writeProjectLedger(vp, ledger, kMay2024, rows, kRunTime);
        vp.EndDoc();
        // Only the first page is returned, so a ledger that ran to a second page would lose rows
        // unnoticed without this check.
        EXPECT_EQ(vp.PageCount(), 1);
        // Below the title and the time, and the head: its heads on one line.
        EXPECT_TRUE(testing_support::pageRows(vp, 0).value(1).startsWith("年度|工種|工事C|"))
            << testing_support::pageRows(vp, 0).value(1).toStdString();
        return testing_support::pageRows(vp, 0).mid(2);
    }
};

TEST_F(CustomerLedgerTest, ConstructionLedgerByCustomerWithEveryGroupClosed)
{
    const QStringList rows = draw(customerConstructionLedger());
    EXPECT_EQ(testing_support::pageRows(vp, 0).value(0),
              "2024年度 顧客別工事台帳 2024/05月現在|2025.03.31 10:20:30  Page:1");
    // Empty cells are left out of a row's text, so a cell's place does not tell its column:
    // 2024/04 of project 204 is its completion month, 2024/06 of 203 its start month. For 201 the
    // amounts are 1,600,000 - 1,000,000 received = 600,000 and 1,600,000 - 1,500,000 paid =
    // 100,000, which is 6.25 % of the contract and prints as 6.3. A contract of 0 gives 0.0, and
    // the total rows carry no rate.
    EXPECT_EQ(rows, (QStringList{
                        // No customer: one group, no name.
                        "2024|1|204.00|旭町|2024/04|500|0|500|0|500|100.0",
                        "【計】|500|0|500|0|500",
                        // ABC and abc are one customer.
                        "2024|1|201.00|本町|甲建設|2024/04|佐藤太郎|2024/05|1,600,000|1,500,000|1,000,000|600,000|"
                        "100,000|6.3",
                        "2024|3|202.00|中央|甲建設|1,000|1|0|1,000|999|99.9",
                        "【計】|1,601,000|1,500,001|1,000,000|601,000|100,999",
                        // Completed after the month: no completion month.
                        "2024|2|203.00|桜台|乙商事|2024/06|2,000|0|0|2,000|2,000|100.0",
                        "【計】|2,000|0|0|2,000|2,000",
                        // A customer without amounts still closes with its 【計】.
                        "2024|1|205.00|空地|丙工業|0|0|0|0|0|0.0",
                        "【計】|0|0|0|0|0",
                        "【総計】|1,603,500|1,500,001|1,000,500|603,000|103,499",
                    }));
    // Fourteen columns, as many as the heads checked below; a column added to one has to be added
    // to the other.
    EXPECT_EQ(projectLedgerFormat(customerConstructionLedger()),
              ">+600|>+400|>+1150|<+2400|<+2350|<+1000|<+1800|^+1000|>+1400|>+1400|>+1400|>+1400|>+1400|>+1000;");
    EXPECT_EQ(
        projectLedgerHead(customerConstructionLedger()).join(u'|'),
        "\r年度\r|工種|工事C|工事名|発註者名|着工月|担当者|完成月|工事契約金|総支払額|総入金額|未収入金額|入金差額|"
        "経費率");
}

TEST_F(CustomerLedgerTest, ACodeStoredWithABlankIsAGroupOfItsOwnAndBlankCodesJoinNone)
{
    // With project 204 the blank codes now total 500 + 30 + 40 = 570, and the four new contracts
    // raise the grand total by 100, from 1,603,500 to 1,603,600.
    exec(QStringLiteral("INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('C000002', '丁産業');"
                        "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM, KKYACD, KINGAKU) VALUES"
                        " (208, 2024, 1, '西町', ' C000002', 10), (209, 2024, 1, '東町', 'C000002', 20),"
                        " (210, 2024, 1, '南町', '', 30), (211, 2024, 1, '北町', '  ', 40)"));
    const QStringList rows = draw(customerConstructionLedger());
    // The Null, the empty and the blank code: one group, first.
    EXPECT_EQ(rows.mid(0, 4),
              (QStringList{"2024|1|204.00|旭町|2024/04|500|0|500|0|500|100.0", "2024|1|210.00|南町|30|0|0|30|30|100.0",
                           "2024|1|211.00|北町|40|0|0|40|40|100.0", "【計】|570|0|500|70|570"}));
    // " C000002" and "C000002": two groups, each sorted where its code
    // stands and closed by its own 【計】; the name is looked up on the
    // code without its blank.
    for (const QString& project :
         {u"2024|1|208.00|西町|丁産業|10|0|0|10|10|100.0"_qs, u"2024|1|209.00|東町|丁産業|20|0|0|20|20|100.0"_qs}) {
        // The row before must be a 【計】 as well as the row after: together they show that the
        // project is alone in its group. The check that the index is above 0 also catches a row
        // not found, which is -1.
        const qsizetype at = rows.indexOf(project);
        ASSERT_GT(at, 0) << rows.join('\n').toStdString();
        EXPECT_TRUE(rows.value(at + 1).startsWith("【計】|")) << project.toStdString();
        EXPECT_TRUE(rows.value(at - 1).startsWith("【計】|")) << project.toStdString();
    }
    // Directly after the four rows of the group without customer, because a leading blank sorts
    // before any letter; 209 comes later, among the codes in C.
    EXPECT_EQ(rows.indexOf("2024|1|208.00|西町|丁産業|10|0|0|10|10|100.0"), 4);
    EXPECT_EQ(rows.last(), "【総計】|1,603,600|1,500,001|1,000,500|603,100|103,599");
    // So in the other two ledgers of the screen.
    EXPECT_TRUE(draw(customerUncompletedWorksLedger()).contains(u"2024|1|208.00|西町|丁産業|10|0|0|0|0|0|0|10|0.0"_qs));
    // With a completion month inside the period, 208 leaves the uncompleted ledger and enters the
    // completed one.
    exec(QStringLiteral("UPDATE KOJI_MST SET KANSEIYM = '2024-05-01' WHERE KOJICD = 208"));
    const QStringList completed = draw(customerCompletedWorksLedger());
    EXPECT_TRUE(completed.contains(u"2024|1|208.00|西町|丁産業|2024/05|10|0|0|10|0|0|10|0.0"_qs))
        << completed.join(u'\n').toStdString();
}

TEST_F(CustomerLedgerTest, CompletedAndUncompletedWorksByCustomer)
{
    // The third amount is what came in during May alone: 500 for 204, 0 for 201, whose receipt is
    // of April. Likewise 500,000 of the 1,500,000 paid for 201 falls in May. With nothing paid the
    // rate of 204 is 0.0 here, where the construction ledger prints 100.0.
    const QStringList completed = draw(customerCompletedWorksLedger());
    EXPECT_TRUE(
        testing_support::pageRows(vp, 0).value(0).startsWith("2024年度 顧客別工事台帳(完成工事) 2024/05月現在|"));
    EXPECT_EQ(completed, (QStringList{
                             "2024|1|204.00|旭町|2024/04|500|500|500|0|0|0|500|0.0",
                             "【計】|500|500|500|0|0|0|500",
                             "2024|1|201.00|本町|2024/04|甲建設|2024/05|1,600,000|1,000,000|0|600,000|1,500,000|"
                             "500,000|100,000|6.3",
                             "【計】|1,600,000|1,000,000|0|600,000|1,500,000|500,000|100,000",
                             "【総計】|1,600,500|1,000,500|500|600,000|1,500,000|500,000|100,500",
                         }));
    // Project 203 is listed because its completion in September lies after May. For 202, with 1
    // paid of a budget of 2,000, 1,999 is left; the contract of 1,000 less that budget gives
    // -1,000, and 1 of 1,000 is the 0.1 at the end.
    const QStringList uncompleted = draw(customerUncompletedWorksLedger());
    EXPECT_EQ(uncompleted, (QStringList{
                               "2024|3|202.00|中央|甲建設|1,000|0|0|1|1|2,000|1,999|-1,000|0.1",
                               "    【計】|1,000|0|0|1|1|2,000|1,999|-1,000",
                               "2024|2|203.00|桜台|2024/06|乙商事|2,000|0|0|0|0|0|0|2,000|0.0",
                               "    【計】|2,000|0|0|0|0|0|0|2,000",
                               "2024|1|205.00|空地|丙工業|0|0|0|0|0|0|0|0|0.0",
                               "    【計】|0|0|0|0|0|0|0|0",
                               "   【総計】|3,000|0|0|1|1|2,000|1,999|1,000",
                           }));
    EXPECT_EQ(projectLedgerFormat(customerUncompletedWorksLedger()),
              ">+600|>+400|>+1150|<+2400|<+1000|<+2400|>+1300|>+1300|>+1300|>+1300|>+1300|>+1300|>+1300|>+1300|>+800;");
}

TEST_F(CustomerLedgerTest, TheDesignationListsItsCustomersWhateverTheCaseOfTheProjectsCode)
{
    // Project 202 is stored under abc and still passes for ABC. The grand total covers the passed
    // rows only, so it equals ABC's 【計】 here, ZERO adding nothing.
    EXPECT_EQ(draw(customerConstructionLedger(), QStringList{"ABC", "ZERO"}),
              (QStringList{
                  "2024|1|201.00|本町|甲建設|2024/04|佐藤太郎|2024/05|1,600,000|1,500,000|1,000,000|600,000|"
                  "100,000|6.3",
                  "2024|3|202.00|中央|甲建設|1,000|1|0|1,000|999|99.9",
                  "【計】|1,601,000|1,500,001|1,000,000|601,000|100,999",
                  "2024|1|205.00|空地|丙工業|0|0|0|0|0|0.0",
                  "【計】|0|0|0|0|0",
                  "【総計】|1,601,000|1,500,001|1,000,000|601,000|100,999",
              }));
    // An empty designation and one of customers without projects pass none; no code passes the projects without
    // customer.
    const auto rows = readProjectRows(kMay2024, ProjectSelection::All, ProjectOrder::Customer);
    EXPECT_TRUE(DesignatedProjects(rows, {}).empty());
    EXPECT_TRUE(DesignatedProjects(rows, {QStringLiteral("C999")}).empty());
    EXPECT_TRUE(DesignatedProjects(rows, {QString()}).empty());
}

TEST_F(CustomerLedgerTest, TheLookupFindsACodeInAnyCaseAndGivesItAsStored)
{
    // An empty code means that nothing may be found. Blanks around the typed code are ignored, and
    // the last case is looked up as a plain value that matches no customer.
    const struct {
        const char* typed;
        const char* code;
        const char* name;
    } cases[] = {{"ABC", "ABC", "甲建設"},
                 {"abc", "ABC", "甲建設"},
                 {" b01 ", "B01", "乙商事"},
                 {"C999", "", ""},
                 {"' OR 1=1 --", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto found = FindCustomer(QString::fromUtf8(c.typed));
        EXPECT_EQ(found.has_value(), *c.code != 0);
        if (found) {
            EXPECT_EQ(found->code, QString::fromUtf8(c.code));
            EXPECT_EQ(found->name, QString::fromUtf8(c.name));
        }
    }
}

TEST_F(CustomerLedgerTest, AForcedPageBreakAfterFortyFiveRowsOfOneCustomer)
{
    QString values;
    // Codes 300 to 345, one row more than a page holds. ZZ has no entry in KKYA_MST, so the rows
    // print without a customer name.
    for (int i = 0; i < 46; ++i)
        values += QStringLiteral("%1(%2, 2024, 1, 'ZZ', 100)").arg(i ? "," : "").arg(300 + i);
    exec(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KKYACD, KINGAKU) VALUES ") + values);
    auto rows = readProjectRows(kMay2024, ProjectSelection::All, ProjectOrder::Customer);
    rows = DesignatedProjects(rows, {QStringLiteral("zz")});
    ASSERT_EQ(rows.size(), 46u);
    shell::ResetPrinter(vp);
    vp.setPreview(true);
    // The writer returns the number of pages, and they can be read before the document is ended.
    ASSERT_EQ(writeProjectLedger(vp, customerConstructionLedger(), kMay2024, rows, kRunTime), 2);
    const QStringList second = testing_support::pageRows(vp, 1);
    EXPECT_TRUE(second.value(0).endsWith("  Page:2")) << second.value(0).toStdString();
    // The 46th row, 300 + 45, stands alone under the second page's heads, yet the 【計】 covers both
    // pages: 46 x 100 = 4,600.
    EXPECT_EQ(second.mid(2), (QStringList{"2024|1|345.00|100|0|0|100|100|100.0", "【計】|4,600|0|0|4,600|4,600",
                                          "【総計】|4,600|0|0|4,600|4,600"}));
}

TEST_F(CustomerLedgerTest, ALedgerThroughARealPdf)
{
    // The returned rows are not needed; the call leaves the finished document in vp for writePdf.
    draw(customerConstructionLedger());
    const QString pdf = folder.file(QStringLiteral("customers.pdf"));
    ASSERT_TRUE(vp.writePdf(pdf));
    const QString out = testing_support::pdfText(pdf);
    for (const char* s : {"2024年度 顧客別工事台帳 2024/05月現在", "Page:1", "年度", "発註者名", "甲建設", "佐藤太郎",
                          "201.00", "【計】", "【総計】", "1,603,500"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(s))) << s << "\n" << out.toStdString();
    // Pictures for looking at; nothing is checked on them.
    testing_support::pdfPictures(pdf, testing_support::testFile(QStringLiteral("h27_customers")), 1);
}

}  // namespace
