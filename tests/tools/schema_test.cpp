// The fresh database that every data folder starts from: its tables, the
// declared types the access layer relies on, the shipped rows, and how dates,
// codes and the indexes behave. Read through the SQLite C API alone, so a
// fault here is the schema's and not the access layer's.
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Wraps one SQLite connection for a test. Parameters go in as text and results come out as text,
// so expectations are plain strings: an integer 1 reads as "1", a REAL 30000 as "30000.0". SQL
// that does not compile is reported as a test failure by prepare, and the caller then gets an
// error code or an empty result.
class Db {
public:
    explicit Db(const QString& path)
    {
        // SQLITE_OPEN_CREATE is left out, so a missing file is an error instead of a new, empty
        // database. ADD_FAILURE does not stop the test; the checks after it still run.
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    // sqlite3_close refuses to close while a statement is still open, so exec and rows finalize
    // theirs before they return. A null handle is a no-op.
    ~Db() { sqlite3_close(db_); }
    // A copy would hold the same handle, and the second destructor would close it again.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs one statement with text parameters; returns the result code.
    int exec(const std::string& sql, const std::vector<std::optional<std::string>>& args = {})
    {
        sqlite3_stmt* st = prepare(sql, args);
        // prepare has already reported the failure. SQLITE_ERROR equals neither SQLITE_DONE nor
        // SQLITE_CONSTRAINT, the two codes the tests expect.
        if (!st)
            return SQLITE_ERROR;
        int rc;
        // Steps to the end and drops any rows. What remains in rc is SQLITE_DONE on success, or
        // the primary error code such as SQLITE_CONSTRAINT, since extended result codes are not
        // switched on.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        return rc;
    }

    // All rows of a query, every value as text; NULL as std::nullopt.
    std::vector<std::vector<std::optional<std::string>>> rows(const std::string& sql,
                                                              const std::vector<std::optional<std::string>>& args = {})
    {
        std::vector<std::vector<std::optional<std::string>>> out;
        sqlite3_stmt* st = prepare(sql, args);
        if (!st)
            return out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::optional<std::string>> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The type has to be asked first: sqlite3_column_text gives a null pointer for
                // NULL, and a std::string must not be built from one.
                if (sqlite3_column_type(st, i) == SQLITE_NULL)
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }

    // The first column of the first row. No row and a NULL value both give std::nullopt, which
    // compares unequal to any expected text, so a lookup that finds nothing fails its check.
    std::optional<std::string> value(const std::string& sql, const std::vector<std::optional<std::string>>& args = {})
    {
        auto r = rows(sql, args);
        if (r.empty() || r.front().empty())
            return std::nullopt;
        return r.front().front();
    }

    std::string error() const { return sqlite3_errmsg(db_); }

private:
    // Compiles one statement and binds args to its ? marks in order. The caller owns the result
    // and must finalize it. Text after the first statement is ignored, as no tail pointer is
    // passed, so each call may hold one statement only.
    sqlite3_stmt* prepare(const std::string& sql, const std::vector<std::optional<std::string>>& args)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return nullptr;
        }
        // SQLite numbers parameters from 1, so args[0] goes to parameter 1. SQLITE_TRANSIENT makes
        // SQLite keep its own copy of the text.
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i])
                sqlite3_bind_text(st, int(i) + 1, args[i]->c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, int(i) + 1);
        }
        return st;
    }

    sqlite3* db_ = nullptr;
};

using Row = std::vector<std::optional<std::string>>;

// GoogleTest builds a new fixture object for each test, so every test has its own DataFolder and
// connection, and the rows one inserts are not there for the next.
class SchemaTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    // Must stay below folder: its initializer asks folder for the path, and members are destroyed
    // in reverse order, so the connection closes before the folder goes.
    Db db{folder.databasePath()};
};

TEST_F(SchemaTest, EveryTableThatTheProgramNamesExists)
{
    const char* tables[] = {"GYOS_MST", "SYAI_MST", "KKYA_MST",  "KOJI_MST",  "BUME_MST",  "ZAIM_MST",
                            "ZDAI_MST", "MITU_MST", "SKUB_MST",  "KBUN_MST",  "BASY_MST",  "SIKA_MST",
                            "UKKB_MST", "KKUB_MST", "KAZE_MST",  "ZIP_MST",   "CONS_MST",  "MEMO_MST",
                            "SEIK_HYO", "SIHA_HYO", "WSIHA_HYO", "MITU_HYO",  "CYUM_HYO",  "NYUK_HYO",
                            "TANT_HYO", "EIGY_HYO", "KEIS_HYO",  "W_KJP0080", "W_KJP0082", "W_KJP0210_A"};
    // Here the name is compared with regard to case, so a table created under another spelling
    // counts as 0.
    for (const char* t : tables)
        EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {t}), "1") << t;
}

// Declared types are read by the access layer: TEXT(n) is the byte limit,
// DATE tells a date from a text, TEXT alone is a memo without limit.
TEST_F(SchemaTest, ColumnsCarryTheirDeclaredTypes)
{
    struct Case {
        const char* table;
        const char* column;
        const char* type;
    };
    // The type must match as written, length included. SQLite itself does not enforce the length
    // in TEXT(10), so a wrong number would show up nowhere in plain SQL.
    const Case cases[] = {
        {"GYOS_MST", "GYOSCD", "INTEGER"},   {"GYOS_MST", "GYOSKANA", "TEXT(10)"}, {"GYOS_MST", "GYOSNAME", "TEXT(40)"},
        {"GYOS_MST", "ADDRESS", "TEXT(36)"}, {"GYOS_MST", "HARAIBI", "INTEGER"},   {"SYAI_MST", "SYAICD", "TEXT(4)"},
        {"SYAI_MST", "BIRTHDAY", "DATE"},    {"SYAI_MST", "KKIN", "REAL"},         {"KKYA_MST", "KKYACD", "TEXT(7)"},
        {"KKYA_MST", "EMAIL", "TEXT(30)"},   {"KOJI_MST", "KOJICD", "REAL"},       {"KOJI_MST", "KANSEIYM", "DATE"},
        {"KOJI_MST", "KOJINM", "TEXT(20)"},  {"KOJI_MST", "KOJINAME", "TEXT(40)"}, {"KOJI_MST", "MENSEKI", "REAL"},
        {"KOJI_MST", "KINGAKU", "REAL"},     {"KOJI_MST", "Startym", "DATE"},      {"KOJI_MST", "Endym", "DATE"},
        {"KOJI_MST", "KOUKI", "TEXT(12)"},   {"BUME_MST", "BUNM", "TEXT(30)"},     {"BUME_MST", "Ryaku", "TEXT(2)"},
        {"BUME_MST", "SYUCD", "INTEGER"},    {"ZAIM_MST", "ZAIMNM", "TEXT(10)"},   {"ZAIM_MST", "KCode", "INTEGER"},
        {"MITU_MST", "DAINM", "TEXT(18)"},   {"SKUB_MST", "SITANM", "TEXT(18)"},   {"SIKA_MST", "SIKAKUNM", "TEXT(80)"},
        {"ZIP_MST", "ZIPCODE", "TEXT(7)"},   {"CONS_MST", "NEWTAX", "REAL"},       {"CONS_MST", "KAISEIBI", "DATE"},
        {"CONS_MST", "STAMP8", "TEXT(8)"},   {"CONS_MST", "SORT1", "TEXT(7)"},     {"CONS_MST", "SORT5", "TEXT(14)"},
        {"CONS_MST", "KCODE3", "INTEGER"},   {"MEMO_MST", "MEMO", "TEXT"},         {"SEIK_HYO", "YMD", "DATE"},
        {"SEIK_HYO", "NAIYO", "TEXT(30)"},   {"SEIK_HYO", "Suryo", "REAL"},        {"SEIK_HYO", "Tax", "REAL"},
        {"SEIK_HYO", "KAZEI", "INTEGER"},    {"SIHA_HYO", "KESSAIBI", "DATE"},     {"SIHA_HYO", "KAIHI2", "REAL"},
        {"CYUM_HYO", "CYUMNO", "TEXT(6)"},   {"CYUM_HYO", "NAIYO", "TEXT(40)"},    {"NYUK_HYO", "NYUYMD", "DATE"},
        {"MITU_HYO", "SYUUSEI", "REAL"},     {"TANT_HYO", "TANTOCD", "TEXT(4)"},   {"EIGY_HYO", "EIGYOCD", "TEXT(4)"},
        {"KEIS_HYO", "KNO", "INTEGER"},      {"KEIS_HYO", "KOJI", "REAL"},         {"KEIS_HYO", "RYAKU", "TEXT(2)"},
        {"KEIS_HYO", "STARTYM", "DATE"},     {"KEIS_HYO", "ADDR1", "TEXT(36)"},    {"W_KJP0080", "DEKIDAKA", "REAL"},
        {"W_KJP0082", "GYOSCD", "INTEGER"},  {"W_KJP0210_A", "MENTAN_Tb", "REAL"},
    };
    for (const Case& c : cases) {
        // Names are matched without regard to case, as every query does.
        EXPECT_EQ(db.value("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE", {c.table, c.column}),
                  c.type)
            << c.table << "." << c.column;
    }
}

TEST_F(SchemaTest, ColumnOrderFollowsTheRecordLayouts)
{
    auto columns = [&](const char* table) {
        std::string s;
        for (const Row& r : db.rows("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}))
            s += (s.empty() ? "" : ",") + *r[0];
        return s;
    };
    EXPECT_EQ(columns("SEIK_HYO"), "YMD,GYOSCD,HARAIBI,GYONO,KOJICD,NAIYO,ZAIMCD,Suryo,TANI,TANKA,KINGAKU,Tax,MITUCD,"
                                   "TATEKAE,YOSANCD,KAZEI");
    EXPECT_EQ(columns("W_KJP0082"),
              "KOJICD,MITUCD,GYOSCD,MITUKIN,TAIOU,ZIKKOKIN,SHIHARAI,CYUMON,YOSANGAI,CYUMKIN,SAGAKU,"
              "DEKIDAKA,KONKAI");
    // The evaluation data file writes KEIS_HYO in this field order.
    EXPECT_EQ(columns("KEIS_HYO"), "KNO,NENDO,KKYACD,BUCD,KOJI,KOJICD,KOJINAME,KOJINM,BUNM,RYAKU,SYUCD,KINGAKU,TAX,"
                                   "STARTYM,ENDYM,KKYANM,KKYANM2,POST,ADDR1,ADDR2,TEL,KEISKB,TANTOCD,SYAINM,PC,UKEKB,"
                                   "UKENM,BASYOCD,BASYONM");
    // "INSERT INTO SIHA_HYO SELECT WSIHA_HYO.* FROM WSIHA_HYO" pairs columns
    // by position in SQLite, so the two must match one for one.
    EXPECT_EQ(columns("WSIHA_HYO"), columns("SIHA_HYO"));
    // Needed beside the comparison above: if both tables were missing, two empty lists would match
    // each other.
    EXPECT_EQ(columns("SIHA_HYO"), "YMD,GYOSCD,HARAIBI,TEGATA,ANZEN,TATEKAE,KAIHI2,KESSAIBI,HOUHOU");
}

TEST_F(SchemaTest, CodeTablesShipWithTheirRows)
{
    // The rows are compared as an ordered list, hence the ORDER BY. The codes must also be stored
    // as integers: a REAL 0 would read as "0.0" and not match.
    EXPECT_EQ(db.rows("SELECT KAZEICD, KAZEINM FROM KAZE_MST ORDER BY KAZEICD"),
              (std::vector<Row>{{"0", "課税"}, {"1", "非課税"}}));
    EXPECT_EQ(db.rows("SELECT SITAKB, SITANM FROM SKUB_MST ORDER BY SITAKB"),
              (std::vector<Row>{{"1", "集金"}, {"2", "振込"}}));
    EXPECT_EQ(db.rows("SELECT UKEKB, UKENM FROM UKKB_MST ORDER BY UKEKB"),
              (std::vector<Row>{{"1", "元請"}, {"2", "下請"}}));
    EXPECT_EQ(db.rows("SELECT KEIKB, KEINM FROM KKUB_MST ORDER BY KEIKB"),
              (std::vector<Row>{{"1", "公共工事"}, {"2", "民間工事"}}));
    // ZIP_MST's rows come from the postal-code package at set-up: zip_test.cpp.
    for (const char* t : {"GYOS_MST", "KOJI_MST", "SEIK_HYO", "SIHA_HYO", "KEIS_HYO", "W_KJP0080"})
        EXPECT_EQ(db.value(std::string("SELECT count(*) FROM ") + t), "0") << t;
}

TEST_F(SchemaTest, ConstantsAndLetterTextShipWithOneRowEach)
{
    EXPECT_EQ(db.value("SELECT count(*) FROM CONS_MST"), "1");
    // NEWTAX is REAL and would read as "10.0"; typeof checks how it is stored and the CAST gives
    // the bare figure.
    EXPECT_EQ(db.rows("SELECT OLDTAX, typeof(NEWTAX), CAST(NEWTAX AS INTEGER), KAISEIBI, typeof(KAISEIBI),"
                      " DENPYO, CAST(RITU AS INTEGER), SORT1, KCODE1, KCODE2, KCODE3, KAIKEIO,"
                      " ADDRESS, KAISYANM, KAINM, DAIHYO, STAMP1, STAMP8 FROM CONS_MST"),
              (std::vector<Row>{{"8", "real", "10", "2019-10-01", "text", "1", "0", "0102300", "0", "0", "0", "1", "",
                                 "", "", "", "", ""}}));
    // Year slot of the remembered period holds a year; no month yet, so
    // month boxes open on the current month.
    const auto sort5 = db.value("SELECT SORT5 FROM CONS_MST");
    ASSERT_TRUE(sort5);
    // An assertion, because stoi below throws on text that does not start with a number. The
    // column has room for 14 characters, but only the four of the year are filled.
    ASSERT_EQ(sort5->size(), 4u);
    const int year = std::stoi(*sort5);
    EXPECT_GE(year, 2024);
    EXPECT_LE(year, 9999);

    EXPECT_EQ(db.value("SELECT count(*) FROM MEMO_MST"), "1");
    const auto memo = db.value("SELECT MEMO FROM MEMO_MST");
    ASSERT_TRUE(memo);
    // rfind from position 0 can match only at the very start, so this tests for a prefix. The two
    // checks after it hold the letter to bare LF line ends.
    EXPECT_EQ(memo->rfind("拝啓", 0), 0u);
    EXPECT_NE(memo->find('\n'), std::string::npos);
    EXPECT_EQ(memo->find('\r'), std::string::npos);
}

TEST_F(SchemaTest, DatesStayIsoTextAndMonthRangesFindThem)
{
    // DATE gives a column numeric affinity in SQLite, which turns text that looks like a number
    // into one. "2024-05-01" does not, so it stays text, as the typeof checks below confirm.
    ASSERT_EQ(db.exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, KINGAKU) "
                      "VALUES (?, 12, 99, 1, 101.5, 30000)",
                      {"2024-05-01"}),
              SQLITE_DONE);
    ASSERT_EQ(db.exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, KINGAKU) "
                      "VALUES (?, 12, 99, 1, 101.5, 1)",
                      {"2024-06-01"}),
              SQLITE_DONE);
    ASSERT_EQ(db.exec("INSERT INTO KOJI_MST (KOJICD, KANSEIYM, Startym) VALUES (1, NULL, ?)", {"2023-12-31"}),
              SQLITE_DONE);

    EXPECT_EQ(db.rows("SELECT YMD, typeof(YMD) FROM SEIK_HYO ORDER BY YMD"),
              (std::vector<Row>{{"2024-05-01", "text"}, {"2024-06-01", "text"}}));
    EXPECT_EQ(db.rows("SELECT KANSEIYM, Startym, typeof(Startym) FROM KOJI_MST"),
              (std::vector<Row>{{std::nullopt, "2023-12-31", "text"}}));
    // ISO dates sort as text in calendar order, so a range from the first of the month up to, but
    // not including, the first of the next finds the month. The row of 2024-06-01 carries 1: were
    // the upper bound included, the sum would be 30001.0.
    EXPECT_EQ(db.value("SELECT sum(KINGAKU) FROM SEIK_HYO WHERE GYOSCD = 12 AND YMD >= ? AND YMD < ?",
                       {"2024-05-01", "2024-06-01"}),
              "30000.0");
    // The old form of the month test still agrees with the range.
    EXPECT_EQ(db.value("SELECT count(*) FROM SEIK_HYO WHERE substr(YMD, 1, 7) = '2024-05'"), "1");
}

TEST_F(SchemaTest, ColumnsAcceptNullAndEmptyTextAndLargeAmounts)
{
    ASSERT_EQ(db.exec("INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM, POST, BANKNM) VALUES (1, '', '', '', NULL)"),
              SQLITE_DONE);
    ASSERT_EQ(db.exec("INSERT INTO SIHA_HYO (YMD) VALUES (NULL)"), SQLITE_DONE);
    // HARAIBI was not named in the insert and reads as NULL, so the column has no default.
    EXPECT_EQ(db.rows("SELECT GYOSKANA, BANKNM, HARAIBI FROM GYOS_MST"),
              (std::vector<Row>{{"", std::nullopt, std::nullopt}}));
    // Eleven-digit contract amounts and two-decimal project codes stay exact.
    ASSERT_EQ(db.exec("INSERT INTO KOJI_MST (KOJICD, KINGAKU) VALUES (1234567.89, 99999999999)"), SQLITE_DONE);
    // A REAL holds at least 15 significant digits; these values need 9 and 11. printf fixes the
    // decimals, so the check does not depend on how SQLite writes a REAL as text.
    EXPECT_EQ(db.value("SELECT printf('%.2f|%.0f', KOJICD, KINGAKU) FROM KOJI_MST"), "1234567.89|99999999999");
}

TEST_F(SchemaTest, MasterCodesAreUniqueWhereOneCodeMeansOneRow)
{
    ASSERT_EQ(db.exec("INSERT INTO GYOS_MST (GYOSCD) VALUES (7)"), SQLITE_DONE);
    // The statement compiles and fails only when stepped, so exec returns the constraint code
    // without reporting a test failure.
    EXPECT_EQ(db.exec("INSERT INTO GYOS_MST (GYOSCD) VALUES (7)"), SQLITE_CONSTRAINT);
    ASSERT_EQ(db.exec("INSERT INTO KOJI_MST (KOJICD) VALUES (12.5)"), SQLITE_DONE);
    EXPECT_EQ(db.exec("INSERT INTO KOJI_MST (KOJICD) VALUES (12.5)"), SQLITE_CONSTRAINT);
    // Differs from 12.5 only in the second decimal, and must count as another project.
    ASSERT_EQ(db.exec("INSERT INTO KOJI_MST (KOJICD) VALUES (12.51)"), SQLITE_DONE);
    // Code 1 is already taken by a shipped row.
    EXPECT_EQ(db.exec("INSERT INTO KAZE_MST (KAZEICD, KAZEINM) VALUES (1, 'x')"), SQLITE_CONSTRAINT);

    // Several named major accounts may be stored under code 0, and one postal
    // code may cover several districts.
    EXPECT_EQ(db.exec("INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (0, 'a'), (0, 'b')"), SQLITE_DONE);
    // Both rows go in with one statement, so a unique index on the postal code would make it fail
    // as a whole.
    EXPECT_EQ(db.exec("INSERT INTO ZIP_MST (ZIPCODE, KEN, SICYOU, BANTI) VALUES "
                      "('0600000', '北海道', '札幌市中央区', ''), ('0600000', '北海道', '札幌市中央区', '大通')"),
              SQLITE_DONE);
    // One payment header per month, vendor and pay day; another pay day of
    // the same vendor and month is a header of its own.
    ASSERT_EQ(db.exec("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('2024-05-01', 1, 99)"), SQLITE_DONE);
    EXPECT_EQ(db.exec("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('2024-05-01', 1, 99)"), SQLITE_CONSTRAINT);
    // Only HARAIBI differs from the row above, which shows that the pay day is part of the key.
    EXPECT_EQ(db.exec("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI) VALUES ('2024-05-01', 1, 25)"), SQLITE_DONE);
    // Voucher lines repeat their slip keys freely.
    EXPECT_EQ(db.exec("INSERT INTO SEIK_HYO (YMD, GYOSCD, GYONO) VALUES "
                      "('2024-05-01', 1, 1), ('2024-05-01', 1, 1)"),
              SQLITE_DONE);
}

TEST_F(SchemaTest, TextCodesCompareWithoutCase)
{
    ASSERT_EQ(db.exec("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('a001', '山田')"), SQLITE_DONE);
    // A bound parameter has no collation of its own, so the column's applies and A001 finds a001.
    // The unique index follows the same rule, which is why the insert below is refused.
    EXPECT_EQ(db.value("SELECT SYAINM FROM SYAI_MST WHERE SYAICD = ?", {"A001"}), "山田");
    EXPECT_EQ(db.exec("INSERT INTO SYAI_MST (SYAICD) VALUES ('A001')"), SQLITE_CONSTRAINT);
    ASSERT_EQ(db.exec("INSERT INTO KOJI_MST (KOJICD, TANTOCD) VALUES (1, 'A001')"), SQLITE_DONE);
    // When both sides are columns, SQLite takes the collation of the left one, here SYAICD.
    // Swapping the operands would make the result depend on TANTOCD's.
    EXPECT_EQ(db.value("SELECT s.SYAINM FROM KOJI_MST k JOIN SYAI_MST s ON s.SYAICD = k.TANTOCD"), "山田");
}

TEST_F(SchemaTest, WorkTableDefaults)
{
    // The completed-works table starts every figure at 0; the performance
    // tables leave what a pass does not write empty.
    ASSERT_EQ(db.exec("INSERT INTO W_KJP0210_A (KOJICD, KOJINO, MITUCD) VALUES (1, 1, 10)"), SQLITE_DONE);
    // NULL plus anything is NULL, so one column without its default would turn the whole sum into
    // NULL and fail the check. The result is "0.0", not "0", because REAL columns such as
    // MENTAN_Tb take part.
    EXPECT_EQ(db.value("SELECT DAICD + MITUKIN + YOSANKIN + SHIHARAI + YOSANGAI + CYUMKIN + YJISSEKI"
                       " + ZIKKOSAGAKU + CYUMRITU + MENTAN_M2 + MENTAN_Tb FROM W_KJP0210_A"),
              "0.0");
    ASSERT_EQ(db.exec("INSERT INTO W_KJP0080 (KOJICD, MITUCD) VALUES (1, 10)"), SQLITE_DONE);
    EXPECT_EQ(db.rows("SELECT ZIKKOKIN, SAGAKU, DEKIDAKA FROM W_KJP0080"),
              (std::vector<Row>{{std::nullopt, std::nullopt, std::nullopt}}));
}

TEST_F(SchemaTest, FreshDatabaseIsSound)
{
    // integrity_check gives the single row "ok" when it finds nothing, and otherwise rows that
    // describe the problems, of which value shows the first.
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");
    // SQLite leaves user_version at 0 unless it is set, so 1 shows that the set-up of the database
    // wrote it.
    EXPECT_EQ(db.value("PRAGMA user_version"), "1");
}

}  // namespace
