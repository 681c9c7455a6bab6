// The picker's list fillers and searches over fixture rows.
#include "shell/pickerlists.h"

#include "shell/lookups.h"
#include "shell/shared.h"
#include "shell/wildcards.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace shell;

namespace {

// Writes rows into a test database with SQL and checks which codes and names the list functions
// return, and in what order. codes() and names() each pull one column out of a CodeList and list()
// builds the expected one, so a comparison covers order, count and duplicates at once. The
// functions under test take no database argument: SetUp() points shared().DataFolderPath at the
// fixture's folder, and exec() writes to the database of that same folder. SearchTest builds on
// this with rows for three masters.
QStringList codes(const CodeList& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.code;
    return out;
}

// Names are taken over untouched, so a blank that a filler failed to trim makes the comparison
// fail.
QStringList names(const CodeList& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.name;
    return out;
}

// The literals are read as UTF-8, which the Japanese texts need to come out right.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

class PickerListsTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture object for each test, so rows inserted by one test
    // are not seen by the next.
    testing_support::DataFolder folder;

    // The shared path outlives a single test, so it has to be set again each time. A derived
    // fixture that overrides SetUp() must call this one.
    void SetUp() override { shared().DataFolderPath = folder.path(); }
    void exec(const char* sql, const db::Params& params = {})
    {
        db::Database::Open(folder.databasePath()).Execute(QString::fromUtf8(sql), params);
    }
};

}  // namespace

// No rows is a normal result and no error. The list stays truly empty here; the blank row a user
// sees for it is added by the picker.
TEST_F(PickerListsTest, AnEmptyMasterGivesAnEmptyList)
{
    EXPECT_TRUE(FillGyosList().isEmpty());
    EXPECT_TRUE(FillKojiListByYear(0).isEmpty());
    EXPECT_TRUE(SearchKkya({}, {}, {}).isEmpty());
}

// Codes sort as numbers: as text, "12" and "20" would come before "5". A Null code counts as 0 and
// so comes first, with an empty name.
TEST_F(PickerListsTest, WorkTypesSortedWithNullAsZeroOrInTheTablesOrder)
{
    exec("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (20, '建築'), (5, '  土木 '), (NULL, NULL), (12, '設備')");
    const CodeList sorted = FillBumeList();
    EXPECT_EQ(codes(sorted), list({"0", "5", "12", "20"}));
    EXPECT_EQ(names(sorted), list({"", "土木", "設備", "建築"}));
    // The unsorted variant keeps the insertion order and leaves a Null code as empty text instead
    // of turning it into "0".
    EXPECT_EQ(codes(FillBumeListUnsorted()), list({"20", "5", "", "12"}));
}

TEST_F(PickerListsTest, EachMasterListsItsCodeAndNameInCodeOrder)
{
    // The rows go in with the higher code first, so table order cannot pass for code order. This
    // master has a short and a full name column, and the full one is expected.
    exec(
        "INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) VALUES (30, '短', '三番建設株式会社'), (4, '四', '四番工業')");
    exec("INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (200, '仮設'), (100, '土工')");
    exec("INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (11, '外注費'), (NULL, '不明')");
    exec("INSERT INTO SIKA_MST (SIKAKUCD, SIKAKUNM) VALUES (50001, '一級建築士')");
    exec("INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('B002', '乙商事'), ('A001', ' 甲商事 ')");
    // Employee codes are text, so their leading zeros must survive.
    exec("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0002', '佐藤'), ('0001', '鈴木')");
    // 12345 and 7 tell number order from text order, which would put "12345" first.
    exec("INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (12345, '札幌'), (7, '旭川')");
    exec("INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (7, '経費'), (1, '材料')");
    exec("INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (3, '法人'), (1, '個人')");

    struct Case {
        const char* what;
        std::function<CodeList()> fill;
        QStringList codes, names;
    };
    // The cases marked as shipped have no INSERT above: their rows are already in the fixture's
    // database. The first text is printed on a failure to tell which filler went wrong.
    const Case cases[] = {
        {"vendors, full name", FillGyosList, list({"4", "30"}), list({"四番工業", "三番建設株式会社"})},
        {"estimate items", FillMituList, list({"100", "200"}), list({"土工", "仮設"})},
        {"accounts, Null code as 0", FillZaimList, list({"0", "11"}), list({"不明", "外注費"})},
        {"payment methods (shipped)", FillSkubList, list({"1", "2"}), list({"集金", "振込"})},
        {"qualifications", FillSikaList, list({"50001"}), list({"一級建築士"})},
        {"customers", FillKkyaList, list({"A001", "B002"}), list({"甲商事", "乙商事"})},
        {"employees", FillSyaiList, list({"0001", "0002"}), list({"鈴木", "佐藤"})},
        {"evaluation classes (shipped)", FillKkubList, list({"1", "2"}), list({"公共工事", "民間工事"})},
        {"contract classes (shipped)", FillUkkbList, list({"1", "2"}), list({"元請", "下請"})},
        {"sites", FillBasyoList, list({"7", "12345"}), list({"旭川", "札幌"})},
        {"major accounts", FillDaiList, list({"1", "7"}), list({"材料", "経費"})},
        {"customer classes", FillKbunList, list({"1", "3"}), list({"個人", "法人"})},
        {"tax classes (shipped)", FillKazeiList, list({"0", "1"}), list({"課税", "非課税"})},
    };
    for (const Case& c : cases) {
        const CodeList rows = c.fill();
        EXPECT_EQ(codes(rows), c.codes) << c.what;
        EXPECT_EQ(names(rows), c.names) << c.what;
    }
}

TEST_F(PickerListsTest, ProjectsByYearAndByCompletionGroup)
{
    // The years and codes are mixed on purpose: code 1500 belongs to 2023 but lies above both
    // codes of 2024, so sorting by year and sorting by code give different results.
    exec("INSERT INTO KOJI_MST (KOJICD, NENDO, KANKOJICD, KOJINM) VALUES"
         " (1234.5, 2024, 1000, '甲'), (1000, 2024, 1000, '乙'), (2001.25, 2025, 2001.25, '丙'),"
         " (1500, 2023, 2001.25, '丁')");
    EXPECT_EQ(codes(FillKojiListByYear(2024)), list({"1234.50", "1000.00"}));
    EXPECT_EQ(names(FillKojiListByYear(2024)), list({"甲", "乙"}));
    // Year 0 means every year, and so does a negative one. The highest code comes first whatever
    // its year: 1500.00 of 2023 stands before 1234.50 of 2024.
    EXPECT_EQ(codes(FillKojiListByYear(0)), list({"2001.25", "1500.00", "1234.50", "1000.00"}));
    EXPECT_EQ(codes(FillKojiListByYear(-3)).size(), 4);
    EXPECT_TRUE(FillKojiListByYear(1999).isEmpty());
    // The group 2001.25 comes first with its projects 2001.25 and 1500, then the group 1000 with
    // 1234.50 and 1000.
    EXPECT_EQ(codes(FillKojiListByCompletion()), list({"2001.25", "1500.00", "1234.50", "1000.00"}));
    // Project codes are written with two decimals, also when the number is whole.
    EXPECT_EQ(ProjectCodeText(1234), QStringLiteral("1234.00"));
    EXPECT_EQ(ProjectCodeText(0.5), QStringLiteral("0.50"));
}

TEST_F(PickerListsTest, AListLongerThanThePickerHoldsStopsAtItsLimit)
{
    auto db = db::Database::Open(folder.databasePath());
    // The recursive query counts from 1 to 7050 and makes one project per number. The test needs
    // PickerMaxRows to be no larger than that.
    db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7050)"
                              " INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM) SELECT i, 2024, 'p' || i FROM n"));
    const CodeList rows = FillKojiListByYear(0);
    ASSERT_EQ(rows.size(), PickerMaxRows);
    // With the highest code first, the limit drops the low codes and 7050 stays at the front.
    EXPECT_EQ(rows.front().code, QStringLiteral("7050.00"));
}

// The choice lists and the functions that turn a code into text must agree, so each row's code is
// converted back to a number and its text compared with the row's name. Codes need not be
// consecutive: the budget classes are 1 and 9.
TEST_F(PickerListsTest, FixedListsMatchTheCodeTexts)
{
    struct Case {
        std::function<CodeList()> fill;
        std::function<QString(int)> text;
        QStringList codes;
    };
    const Case cases[] = {
        {FillPayslipChoice, PayslipChoiceText, list({"0", "1"})},
        {FillPayMethodChoice, PayMethodText, list({"1", "2", "3"})},
        {FillAccountTypeChoice, AccountTypeText, list({"1", "2"})},
        {FillBudgetClassChoice, BudgetClassText, list({"1", "9"})},
    };
    for (const Case& c : cases) {
        const CodeList rows = c.fill();
        EXPECT_EQ(codes(rows), c.codes);
        for (const auto& r : rows)
            EXPECT_EQ(r.name, c.text(r.code.toInt()));
    }
}

class SearchTest : public PickerListsTest {
protected:
    void SetUp() override
    {
        PickerListsTest::SetUp();
        // Two pairs of vendors differ only where LIKE has a wildcard: 100% against 1000 for the
        // percent sign, A_B against AxB for the underscore. A search that passed these signs on
        // unescaped would return both rows of a pair. The doubled quote in O''Brien is SQL for a
        // single one.
        exec("INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNAME) VALUES"
             " (30, 'ﾀﾅｶｹﾝｾﾂ', '田中建設'),"
             " (10, 'ｵｵﾀｺｳｷﾞｮｳ', '太田工業'),"
             " (20, 'ｵﾌﾞﾗｲｴﾝ', 'O''Brien建設'),"
             " (40, 'ﾋｬｸ', '100%保証'),"
             " (50, 'ｾﾝ', '1000保証'),"
             " (60, 'ｴｰﾋﾞｰ', 'A_B設備'),"
             " (70, 'ｴｰｴｯｸｽ', 'AxB設備')");
        exec("INSERT INTO SYAI_MST (SYAICD, SYAIKANA, SYAINM) VALUES"
             " ('0002', 'ｻﾄｳ', '佐藤'), ('0001', 'ｽｽﾞｷ', '鈴木'), ('0003', 'ｻｻｷ', '佐々木')");
        exec("INSERT INTO KKYA_MST (KKYACD, KKYAKANA, KKYANM) VALUES"
             " ('B002', 'ｵﾂ', '乙商事'), ('A001', 'ｺｳ', '甲商事'), ('C003', 'ﾍｲ', '丙産業')");
    }
};

// Vendor code 0 stands for no code, and text made of blanks counts as not given. With nothing to
// narrow the search, the whole master is listed.
TEST_F(SearchTest, NoCriterionListsEveryRowInCodeOrder)
{
    EXPECT_EQ(codes(SearchGyos(0, {}, {})), list({"10", "20", "30", "40", "50", "60", "70"}));
    EXPECT_EQ(codes(SearchGyos(0, QStringLiteral("  "), QStringLiteral(" "))).size(), 7);
    EXPECT_EQ(codes(SearchSyai(QStringLiteral("   "), {}, {})), list({"0001", "0002", "0003"}));
    EXPECT_EQ(codes(SearchKkya({}, {}, {})), list({"A001", "B002", "C003"}));
    EXPECT_EQ(names(SearchKkya({}, {}, {})), list({"甲商事", "乙商事", "丙産業"}));
}

TEST_F(SearchTest, CriteriaGivenAreJoinedByOr)
{
    // code and name, no kana: the row of the code and every name containing the text
    EXPECT_EQ(codes(SearchGyos(10, {}, QStringLiteral("建設"))), list({"10", "20", "30"}));
    // a kana of one character is found anywhere, not only at the start
    EXPECT_EQ(codes(SearchGyos(0, QStringLiteral("ｹ"), {})), list({"30"}));
    EXPECT_EQ(codes(SearchGyos(0, QStringLiteral("ｵ"), {})), list({"10", "20"}));
    // A code that was given but does not exist finds nothing; it must not fall back to the full
    // list.
    EXPECT_EQ(codes(SearchGyos(99, {}, {})), QStringList());
    // Blanks around a typed code are dropped, so " 0001 " finds 0001, and the kana adds 0003.
    EXPECT_EQ(codes(SearchSyai(QStringLiteral(" 0001 "), QStringLiteral("ｻｻ"), {})), list({"0001", "0003"}));
    EXPECT_EQ(codes(SearchSyai({}, {}, QStringLiteral("佐"))), list({"0002", "0003"}));
    // A lower-case code finds the customer stored as C003, and the name adds the other two rows.
    EXPECT_EQ(codes(SearchKkya(QStringLiteral("c003"), {}, QStringLiteral("商事"))), list({"A001", "B002", "C003"}));
    EXPECT_EQ(codes(SearchKkya(QStringLiteral("Z999"), {}, {})), QStringList());
}

TEST_F(SearchTest, TypedWildcardsKeepTheirMeaningAndEverythingElseIsLiteral)
{
    // "*" any run, "?" one character.
    EXPECT_EQ(names(SearchGyos(0, {}, QStringLiteral("田*設"))), list({"田中建設"}));
    EXPECT_EQ(names(SearchGyos(0, {}, QStringLiteral("A?B"))), list({"A_B設備", "AxB設備"}));
    EXPECT_EQ(names(SearchGyos(0, QStringLiteral("ｵ*ｲ"), {})), list({"O'Brien建設"}));
    // Each "?" takes exactly one character: between "10" and "保" these are "0%" in one name and
    // "00" in the other.
    EXPECT_EQ(names(SearchGyos(0, {}, QStringLiteral("10??保"))), list({"100%保証", "1000保証"}));
    EXPECT_EQ(codes(SearchSyai({}, {}, QStringLiteral("佐?木"))), list({"0003"}));
    EXPECT_EQ(codes(SearchKkya({}, QStringLiteral("*"), {})), list({"A001", "B002", "C003"}));

    EXPECT_EQ(names(SearchGyos(0, {}, QStringLiteral("O'B"))), list({"O'Brien建設"}));
    EXPECT_EQ(names(SearchGyos(0, {}, QStringLiteral("'"))), list({"O'Brien建設"}));
    EXPECT_EQ(names(SearchGyos(0, {}, QStringLiteral("0%"))), list({"100%保証"}));
    EXPECT_EQ(names(SearchGyos(0, {}, QStringLiteral("%"))), list({"100%保証"}));
    EXPECT_EQ(names(SearchGyos(0, {}, QStringLiteral("A_B"))), list({"A_B設備"}));
    // The backslash is the escape sign of the pattern, so it has to be escaped itself. No name
    // contains one, hence the empty result.
    EXPECT_TRUE(SearchGyos(0, {}, QStringLiteral("\\")).isEmpty());
    // Quotes and SQL words are looked for as plain text. If they became part of the statement, the
    // condition would hold for every row.
    EXPECT_TRUE(SearchGyos(0, {}, QStringLiteral("' OR '1'='1")).isEmpty());
    EXPECT_TRUE(SearchKkya(QStringLiteral("' OR 1=1 --"), {}, {}).isEmpty());
    // Without the C++ escapes, the input is a%b_c\*? and the result %a\%b\_c\\%_%. Percent sign,
    // underscore and backslash each get a backslash in front, "*" becomes "%", "?" becomes "_",
    // and a "%" at both ends finds the text anywhere. A typed backslash does not shield the "*"
    // after it.
    EXPECT_EQ(ContainsPattern(QStringLiteral("a%b_c\\*?")), QStringLiteral("%a\\%b\\_c\\\\%_%"));
}

// A failed query must not look like an empty master, so the exception passes through both the
// filler and the search.
TEST_F(PickerListsTest, DatabaseErrorsReachTheCaller)
{
    exec("DROP TABLE KKYA_MST");
    EXPECT_THROW(FillKkyaList(), db::Error);
    EXPECT_THROW(SearchKkya({}, {}, {}), db::Error);
}
