// Name lookups over fixture rows in a fresh database copy.
#include "shell/lookups.h"

#include "shell/database.h"
#include "shell/master_tables.h"
#include "shell/shared.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace shell;

namespace {

// Checks the name lookups against rows whose codes, blanks and Null fields are known in advance.
// Each fixture test gets a folder and database of its own; SetUp points shared().DataFolderPath
// there before it inserts the rows, because the free functions and a Lookups made without a path
// find their database through that shared value. A test may therefore drop a table or move the
// path without spoiling the next one. The tests outside the fixture cover the shipped postal
// codes, the fixed code texts and Lookups::projectKey, which is compared bit by bit with a
// reference that goes through text.
class LookupsTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;

    void SetUp() override
    {
        shared().DataFolderPath = folder.path();
        auto db = db::Database::Open(folder.databasePath());
        // The rows carry the edge cases the tests rely on: blanks round a name, an ideographic
        // space before one, Null names, project codes with decimals, and an address whose last
        // part is Null. Changing a value here changes what the tables of cases below must expect.
        db.Execute(QStringLiteral(
            "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (5, '  土木工事 '), (7, NULL);"
            "INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (12345, '札幌市');"
            "INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (3, '材料費');"
            "INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (2, '個人');"
            "INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD) VALUES (101, '　仮設工事 ', 4), (102, NULL, NULL);"
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (11, '外注費');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINAME, KOJINM) VALUES"
            "  (1234.5, 2024, '本社ビル新築工事', '本社ビル'), (1000.3, 2024, '倉庫改修工事', '倉庫');"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, TEL) VALUES"
            "  (10, '東京建材株式会社', '東京建材', '03-1234-5678');"
            "INSERT INTO SIKA_MST (SIKAKUCD, SIKAKUNM) VALUES (501, '一級建築士');"
            "INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('A001', '山田商事');"
            "INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0001', '鈴木　一郎');"
            "INSERT INTO ZIP_MST (ZIPCODE, KEN, SICYOU, BANTI) VALUES"
            "  ('1234567', '東京都', ' 千代田区 ', NULL), ('1230000', '北海道', '札幌市', '中央区');"));
    }
};

// The lookup is kept as a function so that it runs inside the checking loop, next to its label,
// and not while the table is being built. QString compares a null and an empty text as equal, so
// an expected QString() accepts either.
struct Case {
    const char* what;
    std::function<QString()> lookup;
    QString expected;
};

}  // namespace

TEST_F(LookupsTest, EveryLookupGivesTheTrimmedFieldOrTheEmptyText)
{
    const Case cases[] = {
        {"work type", [] { return GetBumeName(5); }, QStringLiteral("土木工事")},
        {"work type, Null name", [] { return GetBumeName(7); }, QString()},
        {"work type not on file", [] { return GetBumeName(6); }, QString()},
        {"site", [] { return GetBasyoName(12345); }, QStringLiteral("札幌市")},
        {"tax class (shipped)", [] { return GetKazeiName(1); }, QStringLiteral("非課税")},
        {"major account", [] { return GetDaiName(3); }, QStringLiteral("材料費")},
        {"customer class", [] { return GetKbunName(2); }, QStringLiteral("個人")},
        {"estimate item keeps its ideographic space", [] { return GetMituName(101); }, QStringLiteral("　仮設工事")},
        {"estimate item not on file", [] { return GetMituName(103); }, QString()},
        {"account", [] { return GetZaimName(11); }, QStringLiteral("外注費")},
        {"project, full", [] { return GetKojiName(1234.5, 1); }, QStringLiteral("本社ビル新築工事")},
        {"project, short", [] { return GetKojiName(1234.5, 2); }, QStringLiteral("本社ビル")},
        {"project, other kind", [] { return GetKojiName(1234.5, 3); }, QString()},
        {"project computed in doubles", [] { return GetKojiName(1000.1 + 0.2, 2); }, QStringLiteral("倉庫")},
        {"project not on file", [] { return GetKojiName(1234, 1); }, QString()},
        {"vendor, full", [] { return GetGyosText(10, 1); }, QStringLiteral("東京建材株式会社")},
        {"vendor, short", [] { return GetGyosText(10, 2); }, QStringLiteral("東京建材")},
        {"vendor, telephone", [] { return GetGyosText(10, 3); }, QStringLiteral("03-1234-5678")},
        {"vendor, other kind", [] { return GetGyosText(10, 4); }, QString()},
        {"vendor not on file", [] { return GetGyosText(11, 1); }, QString()},
        {"payment method (shipped)", [] { return GetSkubName(2); }, QStringLiteral("振込")},
        {"qualification", [] { return GetSikaName(501); }, QStringLiteral("一級建築士")},
        {"evaluation class (shipped)", [] { return GetKkubName(2); }, QStringLiteral("民間工事")},
        {"contract class (shipped)", [] { return GetUkkbName(1); }, QStringLiteral("元請")},
        {"customer with blanks round the code", [] { return GetKkyaName(QStringLiteral(" A001 ")); },
         QStringLiteral("山田商事")},
        {"customer code in other case", [] { return GetKkyaName(QStringLiteral("a001")); }, QStringLiteral("山田商事")},
        {"customer not on file", [] { return GetKkyaName(QStringLiteral("A002")); }, QString()},
        {"customer, empty code", [] { return GetKkyaName(QString()); }, QString()},
        {"employee", [] { return GetSyaiName(QStringLiteral("0001 ")); }, QStringLiteral("鈴木　一郎")},
        {"employee, quote in the code", [] { return GetSyaiName(QStringLiteral("0'1")); }, QString()},
    };
    // EXPECT rather than ASSERT, so one wrong lookup does not hide the cases after it.
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(), c.expected) << c.what;
    EXPECT_EQ(GetMituDai(101), 4);
    // Item 102 is on file with a Null DAICD and item 999 is not on file; both give 0, so a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(GetMituDai(102), 0);
    EXPECT_EQ(GetMituDai(999), 0);
}

// A code as a line stored it: a number as the number's own lookup takes
// it, a text another tool stored where a number belongs as it stands,
// never as the code 0.
TEST_F(LookupsTest, ACodeAsALineStoredItIsLookedUpAsStored)
{
    // The rows with code 0 are there to be found by mistake: 'T1' or 'X' turned into a number
    // would be 0 and would bring back '零号' or '零番' instead of the row stored under the text.
    db::Database::Open(folder.databasePath())
        .Execute(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES ('T1', '文字号'), (0, '零号');"
                                "INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM) VALUES ('X', 'エックス商会', 'エ'),"
                                " (0, '零番', '零')"));
    Lookups lookups;
    // The variants hold a double, an int and a text in turn. 1000.1 + 0.2 must still reach project
    // 1000.3, and the int 10 and the double 10.0 must reach the same vendor. T2 and Y have no row,
    // so they must give the empty text and not the row of code 0.
    const Case cases[] = {
        {"project, a number", [&] { return lookups.GetKojiName(QVariant(1000.1 + 0.2), 2); }, QStringLiteral("倉庫")},
        {"project, a text", [&] { return lookups.GetKojiName(QVariant(u"T1"_qs), 2); }, QStringLiteral("文字号")},
        {"project, a text not on file", [&] { return lookups.GetKojiName(QVariant(u"T2"_qs), 2); }, QString()},
        {"project, a text, other kind", [&] { return lookups.GetKojiName(QVariant(u"T1"_qs), 3); }, QString()},
        {"vendor, a whole number", [&] { return lookups.GetGyosText(QVariant(10), 1); },
         QStringLiteral("東京建材株式会社")},
        {"vendor, a double", [&] { return lookups.GetGyosText(QVariant(10.0), 3); }, QStringLiteral("03-1234-5678")},
        {"vendor, a text", [&] { return lookups.GetGyosText(QVariant(u"X"_qs), 2); }, QStringLiteral("エ")},
        {"vendor, a text not on file", [&] { return lookups.GetGyosText(QVariant(u"Y"_qs), 1); }, QString()},
        {"vendor, a text, other kind", [&] { return lookups.GetGyosText(QVariant(u"X"_qs), 4); }, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(), c.expected) << c.what;
}

TEST_F(LookupsTest, PostalCodeWithOrWithoutTheDashFindsTheSameAddress)
{
    // The address is the prefecture, the city and the rest joined, each trimmed: '東京都' and ' 千代田区
    // ' give 東京都千代田区, and the Null BANTI adds nothing.
    EXPECT_EQ(LookupAddressByZip(QStringLiteral("1234567")), QStringLiteral("東京都千代田区"));
    EXPECT_EQ(LookupAddressByZip(QStringLiteral("123-4567")), QStringLiteral("東京都千代田区"));
    // Here all three parts are filled, so the text shows their order as well.
    EXPECT_EQ(LookupAddressByZip(QStringLiteral("123-0000")), QStringLiteral("北海道札幌市中央区"));
    EXPECT_EQ(LookupAddressByZip(QStringLiteral("1234-567")), QString());  // a dash elsewhere stays
    EXPECT_EQ(LookupAddressByZip(QStringLiteral("9999999")), QString());
    // What follows the seventh digit does not take part in the search: this finds the row of
    // 1234567.
    EXPECT_EQ(LookupAddressByZip(QStringLiteral("123-4567-8")), QStringLiteral("東京都千代田区"));
}

// The postal codes the fresh database ships with (none after an offline
// set-up, which fails where they must be there).
TEST(ShippedPostalCodes, FindTheAddressWithOrWithoutTheDash)
{
    testing_support::DataFolder folder;
    // The folder is handed over directly, so this test needs neither the shared path nor the
    // fixture's rows.
    Lookups lookups(folder.databasePath());
    // One code that a loaded table has serves as the probe. An empty answer means the postal codes
    // were not loaded, which is a failure or a reason to skip depending on whether the set-up was
    // expected to load them.
    if (lookups.LookupAddressByZip(QStringLiteral("1000001")).isEmpty()) {
        if (testing_support::postalCodesExpected())
            FAIL() << "the fresh database has no postal codes although they were to be loaded";
        GTEST_SKIP() << "the fresh database has no postal codes (tools/fetch-zip.sh was offline)";
    }
    EXPECT_EQ(lookups.LookupAddressByZip(QStringLiteral("100-0001")), QStringLiteral("東京都千代田区千代田"));
    EXPECT_EQ(lookups.LookupAddressByZip(QStringLiteral("1000001")), QStringLiteral("東京都千代田区千代田"));
    // The code ending in 0000 stands for the ward as a whole, so the address ends without a
    // district.
    EXPECT_EQ(lookups.LookupAddressByZip(QStringLiteral("1000000")), QStringLiteral("東京都千代田区"));
    // The dash counts as punctuation after the third digit; after the second it stays in the code,
    // and nothing matches.
    EXPECT_EQ(lookups.LookupAddressByZip(QStringLiteral("10-00001")), QString());
}

TEST_F(LookupsTest, AnEmptyPostalCodeReadsNoDatabase)
{
    // The folder does not exist, so opening a database there must fail. The empty code still gives
    // an empty text, which shows that it returns before the database is opened; the second call,
    // with a real code, proves that the folder does cause an error.
    shared().DataFolderPath = folder.file(QStringLiteral("missing/"));
    EXPECT_EQ(LookupAddressByZip(QString()), QString());
    EXPECT_THROW(LookupAddressByZip(QStringLiteral("1234567")), db::Error);
}

TEST_F(LookupsTest, OnlyDatabaseErrorsReachTheCaller)
{
    // With the one table gone its lookup throws, while a lookup on another table goes on working.
    // A caller can thus tell a broken database from a code that is not on file, which gives the
    // empty text.
    db::Database::Open(folder.databasePath()).Execute(QStringLiteral("DROP TABLE BUME_MST"));
    EXPECT_THROW(GetBumeName(5), db::Error);
    EXPECT_EQ(GetZaimName(11), QStringLiteral("外注費"));
    // The free lookups take the path from the shared value at the time of the call, so the same
    // code that was found a line earlier now throws.
    shared().DataFolderPath = folder.file(QStringLiteral("missing/"));
    EXPECT_THROW(GetZaimName(11), db::Error);
    // The object opens its database when it is made, so a wrong folder shows here and not at the
    // first lookup.
    EXPECT_THROW(Lookups(), db::Error);
}

TEST_F(LookupsTest, AChangeToAMasterShowsAtTheNextCall)
{
    // This one object lives through both changes below. It is asked before and after them, so an
    // answer it had remembered would show up as the old text.
    Lookups lookups;
    EXPECT_EQ(lookups.GetGyosText(10, 2), QStringLiteral("東京建材"));
    // A code that is missing is asked for too: "not on file" must not be remembered any more than
    // a name may be.
    EXPECT_EQ(lookups.GetBumeName(6), QString());
    EXPECT_EQ(GetBumeName(6), QString());
    // The changes are made through handles of their own, not through the object that is being
    // tested.
    db::Database::Open(folder.databasePath())
        .Execute(QStringLiteral("UPDATE GYOS_MST SET GYOSNM = ? WHERE GYOSCD = 10"), {QStringLiteral("東京建材２")});
    db::Database::Open(folder.databasePath())
        .Execute(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (6, '舗装')"));
    EXPECT_EQ(lookups.GetGyosText(10, 2), QStringLiteral("東京建材２"));
    EXPECT_EQ(lookups.GetBumeName(6), QStringLiteral("舗装"));
    EXPECT_EQ(GetGyosText(10, 2), QStringLiteral("東京建材２"));
    EXPECT_EQ(GetBumeName(6), QStringLiteral("舗装"));
    // the operation's lookups give what the per-call ones give
    EXPECT_EQ(lookups.GetGyosText(10, 1), QStringLiteral("東京建材株式会社"));
    EXPECT_EQ(lookups.GetGyosText(10, 3), QStringLiteral("03-1234-5678"));
    EXPECT_EQ(lookups.GetGyosText(10, 4), QString());
    EXPECT_EQ(lookups.LookupAddressByZip(QStringLiteral("123-4567")), QStringLiteral("東京都千代田区"));
    EXPECT_EQ(lookups.LookupAddressByZip(QString()), QString());
    EXPECT_EQ(lookups.GetMituDai(101), 4);
    EXPECT_EQ(lookups.GetMituName(101), QStringLiteral("　仮設工事"));
    EXPECT_EQ(lookups.GetKojiName(1000.1 + 0.2, 1), QStringLiteral("倉庫改修工事"));
    EXPECT_EQ(lookups.GetKkyaName(QStringLiteral(" a001")), QStringLiteral("山田商事"));
    EXPECT_EQ(lookups.GetSyaiName(QStringLiteral("0001")), QStringLiteral("鈴木　一郎"));
}

TEST_F(LookupsTest, OnFileAnswersForEveryKindOfCodeOnTheCallersDatabase)
{
    // The variant holds a whole number, a double or a text, so one table covers the different
    // kinds of code. The master is held by reference, which is sound because the tables named
    // below outlive the test.
    struct OnFileCase {
        const MasterTable& master;
        QVariant code;
        bool onFile;
    };
    // What counts is the row and not its name, hence the true for 102. Project 1234 is not taken
    // for 1234.5, and vendor 0 is an ordinary code without a row.
    const OnFileCase cases[] = {
        {master::Mitu, 101, true},
        {master::Mitu, 102, true},  // a Null name is still on file
        {master::Mitu, 103, false},
        {master::Koji, 1234.5, true},
        {master::Koji, 1234, false},
        {master::Gyos, 10, true},
        {master::Gyos, 0, false},
        {master::Kazei, 1, true},  // shipped
        {master::Kkya, QStringLiteral("A001"), true},
        {master::Kkya, QStringLiteral("A002"), false},
    };
    db::Database database = OpenDatabase();
    for (const OnFileCase& c : cases)
        EXPECT_EQ(OnFile(database, c.master, c.code), c.onFile)
            << c.master.table << " " << c.code.toString().toStdString();

    // Asked once per line of a check: the statement is prepared once.
    const quint64 prepared = db::statementsPrepared();
    // The cases above have already asked for vendors on this database, so their statement exists
    // before the count is taken. Fifty different codes, most of them not on file, must then leave
    // the count unchanged.
    for (int i = 0; i < 50; ++i)
        OnFile(database, master::Gyos, i);
    EXPECT_EQ(db::statementsPrepared(), prepared);

    // Inside the caller's transaction it sees the transaction's own rows.
    {
        // The transaction is never committed, so it is rolled back at the closing brace. Vendor 11
        // is seen inside the block and is gone again after it.
        ScopedTransaction tx;
        database.Execute(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (11, '新規')"));
        EXPECT_TRUE(OnFile(database, master::Gyos, 11));
    }
    EXPECT_FALSE(OnFile(database, master::Gyos, 11));
}

TEST(CodeTexts, MatchTheirCodesAndGiveNothingElse)
{
    // The codes just outside each range are tried along with the valid ones, since an unknown code
    // must give an empty text and not that of a neighbour.
    EXPECT_EQ(PayslipChoiceText(0), QStringLiteral("支払明細書を出力する"));
    EXPECT_EQ(PayslipChoiceText(1), QStringLiteral("支払明細書を出力しない"));
    EXPECT_EQ(PayslipChoiceText(2), QString());
    EXPECT_EQ(YesNoText(0), QStringLiteral("する"));
    EXPECT_EQ(YesNoText(1), QStringLiteral("しない"));
    EXPECT_EQ(YesNoText(-1), QString());
    EXPECT_EQ(PayMethodText(1), QStringLiteral("現金"));
    EXPECT_EQ(PayMethodText(2), QStringLiteral("振込"));
    EXPECT_EQ(PayMethodText(3), QStringLiteral("手形"));
    EXPECT_EQ(PayMethodText(0), QString());
    EXPECT_EQ(AccountTypeText(1), QStringLiteral("普通"));
    EXPECT_EQ(AccountTypeText(2), QStringLiteral("当座"));
    EXPECT_EQ(AccountTypeText(3), QString());
    EXPECT_EQ(BudgetClassText(1), QStringLiteral("注文内"));
    EXPECT_EQ(BudgetClassText(9), QStringLiteral("予算外"));
    EXPECT_EQ(BudgetClassText(0), QString());
}

namespace {

// The key as the lookups first made it: the code through its text.
double keyThroughText(double code) { return QString::number(code, 'g', 15).toDouble(); }

::testing::AssertionResult sameKey(double code)
{
    const double key = Lookups::projectKey(code), expected = keyThroughText(code);
    // Comparing bits tells 0.0 from -0.0, which == would take as equal. Not a Number is handled
    // apart because it equals nothing, itself included; there the sign and payload may differ.
    if (std::isnan(expected) ? std::isnan(key) : std::bit_cast<quint64>(key) == std::bit_cast<quint64>(expected))
        return ::testing::AssertionSuccess();
    // Seventeen digits are enough to tell two neighbouring doubles apart in the message, and three
    // such numbers with the words fit well within the buffer.
    char text[160];
    std::snprintf(text, sizeof text, "%.17g gives %.17g, its text %.17g", code, key, expected);
    return ::testing::AssertionFailure() << text;
}

}  // namespace

TEST(ProjectKey, IsTheCodeRoundedAsItsTextOfFifteenDigitsForEveryDouble)
{
    using limits = std::numeric_limits<double>;
    // In the halfway group the sixteenth digit is an exact 5: 123456789012344.5 becomes
    // 123456789012345, and 123456789012345.5 becomes 123456789012346. Rounding halves to even
    // would give 123456789012344 for the first.
    const struct {
        const char* what;
        std::vector<double> codes;
    } cases[] = {
        {"codes as they are kept", {2016001, -2016001, 2016001.0000001, 1234.5, 0}},
        {"a zero of either sign", {0.0, -0.0}},
        {"sums in doubles", {1000.1 + 0.2, 0.1 + 0.2, 0.1000000000000005}},
        {"whole codes of 15 digits and of more",
         {999999999999999, 1e15 - 0.5, 1e15, -1e15, 1e15 + 1, 9007199254740993.0}},
        {"huge codes", {1e16, 1e22, 1e300, limits::max(), -limits::max()}},
        {"tiny codes", {limits::min(), limits::denorm_min(), 1e-310, -1e-320}},
        {"no number", {limits::infinity(), -limits::infinity(), limits::quiet_NaN(), -limits::quiet_NaN()}},
        // the text rounds away from zero, whether the digit before is even or not
        {"halfway",
         {1000000000000005, -1000000000000005, 1000000000000015, 123456789012344.5, 123456789012345.5,
          -123456789012344.5, 999999999999999.5, 12345678901234.25}},
    };
    for (const auto& c : cases)
        for (const double code : c.codes)
            EXPECT_TRUE(sameKey(code)) << c.what;
    // Fixed results, independent of the reference function: a code of 14 digits passes through
    // unchanged, and the noise of a sum is rounded off.
    EXPECT_EQ(Lookups::projectKey(2016001.0000001), 2016001.0000001);
    EXPECT_EQ(Lookups::projectKey(1000.1 + 0.2), 1000.3);
}

// Random codes: every pattern of bits (every exponent, Not a Number among
// them), codes of up to four decimals as they are typed and summed, and
// the halfway cases, a / 2^j for odd a with a * 5^j of 16 digits.
TEST(ProjectKey, GivesTheSameKeyAsTheTextOverARandomSweep)
{
    // A fixed seed, so a failing code comes up again at the next run.
    std::mt19937_64 random(86);
    // ASSERT stops at the first wrong code here, where hundreds of thousands of checks could fail
    // for one reason.
    for (int i = 0; i < 200000; ++i)
        ASSERT_TRUE(sameKey(std::bit_cast<double>(random())));
    for (int i = 0; i < 100000; ++i) {
        // A whole number below 100,000,000 divided by a power of ten from 1 to 10,000, for example
        // 12345678 / 100 = 123456.78. Adding 0.1 and multiplying by -3 then bring in the small
        // errors of sums in doubles.
        const double code = double(random() % 100000000) / std::pow(10.0, double(random() % 5));
        ASSERT_TRUE(sameKey(code));
        ASSERT_TRUE(sameKey(code + 0.1));
        ASSERT_TRUE(sameKey(-code * 3));
    }
    // The bound 22 is the last that leaves room for a: 5^22 is 2384185791015625, already 16
    // digits, while 5^23 is above 1e16.
    for (int j = -1; j <= 22; ++j) {
        const double fives = std::pow(5.0, j);
        for (int i = 0; i < 2000; ++i) {
            // a * 5^j in [1e15, 1e16), as far as a stays below 2^53
            const double low = std::ceil(1e15 / fives), high = std::min(1e16 / fives, 9007199254740991.0);
            const double a = std::floor(low + double(random() % quint64(high - low)));
            // An odd a matters because for j from 1 on a * 5^j then ends in 5. Since a / 2^j
            // equals a * 5^j / 10^j, the code has those same digits: 1 / 2^22 is
            // 2.384185791015625e-7, whose sixteenth digit is the 5 to be rounded.
            const double odd = std::fmod(a, 2) == 0 ? a + 1 : a;
            const double code = j >= 0 ? std::ldexp(odd, -j) : odd * 10;
            ASSERT_TRUE(sameKey(code));
            ASSERT_TRUE(sameKey(-code));
        }
    }
}
