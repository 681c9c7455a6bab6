// The postal codes of ZIP_MST: reading the package's json files, one row per
// code, loading a database, and the rows the fresh database ships with.
#include "support/fixture.h"
#include "zipload/zipdata.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using zipload::Address;
using zipload::ZipTable;

namespace {

// The folder comes from sourcePath, so the tests read the data from the source tree and not from
// the working directory.
QString fixtureFolder() { return testing_support::sourcePath(QStringLiteral("tests/tools/data/jpostal")); }

// A bare SQLite connection for checking results without going through the zipload code under test.
// It owns the handle, and a failed open or prepare throws, which gtest reports as a failure of the
// running test.
struct Db {
    // The default flags leave out SQLITE_OPEN_CREATE, so a wrong path throws instead of quietly
    // making an empty database. A test that wants a new file passes the flag itself.
    explicit Db(const QString& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Db() { sqlite3_close(db); }
    // Every column of every row of a query with one bound text, joined by "|".
    QStringList rows(const char* sql, const QString& bound = {}) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        const QByteArray value = bound.toUtf8();
        // Queries without a placeholder share this method, so the text is bound just where the
        // statement has a parameter, at position 1.
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_text(st, 1, value.constData(), -1, SQLITE_TRANSIENT);
        QStringList out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cols;
            // A NULL column gives a null pointer, which fromUtf8 turns into an empty string. NULL
            // and empty text therefore look the same here, and a test that must tell them apart
            // asks SQLite for typeof.
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            out << cols.join(u'|');
        }
        sqlite3_finalize(st);
        return out;
    }
    // Gives the first row, its columns joined by "|", or an empty string when the query has no
    // rows. Counts come back as text, so they are compared with "10" and not 10.
    QString one(const char* sql, const QString& bound = {}) const
    {
        const QStringList r = rows(sql, bound);
        return r.isEmpty() ? QString() : r.first();
    }
    sqlite3* db = nullptr;
};

// Joins the three parts with both separators even when parts are empty, so a row with just a
// prefecture reads "大阪府||". "(none)" marks a code that has no row, which is different from a row
// of empty parts.
QString address(const ZipTable& t, const char* code)
{
    const auto it = t.rows().find(QString::fromLatin1(code));
    if (it == t.rows().end())
        return QStringLiteral("(none)");
    return it->second.ken + u'|' + it->second.sicyou + u'|' + it->second.banti;
}

// Throws instead of returning an empty table, so a test that needs the fixture data stops with the
// reader's own message.
ZipTable fixtureTable()
{
    ZipTable t;
    QString error;
    if (!t.addFolder(fixtureFolder(), &error))
        throw std::runtime_error(error.toStdString());
    return t;
}

}  // namespace

TEST(ZipRead, PackageFilesGiveOneRowPerSevenDigitCode)
{
    const ZipTable t = fixtureTable();
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"1000001", "東京都|千代田区|千代田"},
        {"1000000", "東京都|千代田区|"},                          // the data's "no district"
        {"0600000", "北海道|札幌市中央区|"},                      // Japan Post's words for it
        {"1001498", "東京都|八丈島八丈町|大賀郷２５５１番地２"},  // a business's code with its lot
        {"4520961", "愛知県|清須市|春日"},                        // four districts share 春日
        {"4520962", "愛知県|清須市|春日県"},
        {"0791571", "北海道|富良野市|山部西"},  // 山部西１２線, １３線: no "１"
        {"5950000", "大阪府||"},                // 泉大津市, 泉北郡忠岡町: no "泉"
        {"100", "(none)"},                      // the three-digit index records
        {"452", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(address(t, c.code), QString::fromUtf8(c.expected)) << c.code;
    // Ten rows come from fifteen records because records that share a code are folded into one
    // row. Two of the ten codes are not in the list above.
    EXPECT_EQ(t.rows().size(), 10u);
    EXPECT_EQ(t.recordsRead(), 15);
    EXPECT_EQ(t.dataVersion(), QStringLiteral("ver2.13 2025-09-25 2025-09-30"));
}

// Pins what is kept when two records share a code. Parts are compared from the prefecture down,
// and once one differs the parts below it are emptied: 新潟市西区 and 新潟市西蒲区 give 新潟市, not 新潟市西, and
// the equal "x" goes too. Districts keep their common beginning, less a cut number or an opened
// bracket: １３９－１ and １３７ lose the shared １３, while 芝３丁目 and 芝３－８ keep ３, as the number ends there
// in both.
TEST(ZipRead, AddressesOfOneCodeKeepWhatTheyShare)
{
    auto a = [](const char* ken, const char* sicyou, const char* banti) {
        return Address{QString::fromUtf8(ken), QString::fromUtf8(sicyou), QString::fromUtf8(banti)};
    };
    struct Case {
        Address first, second, merged;
    } cases[] = {
        {a("東京都", "千代田区", "千代田"), a("東京都", "千代田区", "千代田"), a("東京都", "千代田区", "千代田")},
        {a("北海道", "札幌市厚別区", ""), a("北海道", "札幌市清田区", ""), a("北海道", "札幌市", "")},
        {a("新潟県", "新潟市西区", "x"), a("新潟県", "新潟市西蒲区", "x"), a("新潟県", "新潟市", "")},
        {a("愛知県", "弥富市", ""), a("三重県", "桑名郡木曽岬町", ""), a("", "", "")},
        {a("福井県", "勝山市", "遅羽町大袋"), a("福井県", "勝山市", "遅羽町新道"), a("福井県", "勝山市", "遅羽町")},
        {a("北海道", "札幌市北区", "北十条西"), a("北海道", "札幌市北区", "北十一条西"),
         a("北海道", "札幌市北区", "北")},
        // the same lot written two ways keeps the lot; one cut inside a number drops it
        {a("東京都", "港区", "芝３丁目８番２号"), a("東京都", "港区", "芝３－８－２"), a("東京都", "港区", "芝３")},
        {a("千葉県", "野田市", "上小林１３９－１"), a("千葉県", "野田市", "上小林１３７"),
         a("千葉県", "野田市", "上小林")},
        {a("滋賀県", "守山市", "吉身"), a("滋賀県", "守山市", "吉身町"), a("滋賀県", "守山市", "吉身")},
        {a("愛知県", "名古屋市", "名駅（高層棟）"), a("愛知県", "名古屋市", "名駅（低層棟）"),
         a("愛知県", "名古屋市", "名駅")},
    };
    for (const auto& c : cases) {
        const Address m = zipload::mergeAddresses(c.first, c.second);
        EXPECT_EQ(m, c.merged) << m.ken.toStdString() << m.sicyou.toStdString() << m.banti.toStdString();
        // The swapped call must give the same address, so the result for two records does not
        // depend on which one is read first.
        EXPECT_EQ(zipload::mergeAddresses(c.second, c.first), c.merged);
    }
}

// The callback may have another name, spaces around it, no semicolon, a byte order mark before it,
// or be absent altogether. Fields after the fourth are accepted, and blanks around a value are
// trimmed, the full-width space included.
TEST(ZipRead, FormsOfTheWrapperAreAccepted)
{
    const char* forms[] = {
        "jQuery_jpostal_callback(\n[[\"_1000001\",\"東京都\",\"千代田区\",\"千代田\",\"\",\"\",\"\",\"\",\"\"]]\n);",
        "\xEF\xBB\xBF  jQuery_jpostal_callback ( [[\"_1000001\",\"東京都\",\"千代田区\",\"千代田\"]] )\r\n",
        "[[\"_1000001\",\"東京都\",\"千代田区\",\"千代田\"]]",
        "cb([[\"_1000001\",\" 東京都\",\"千代田区　\",\"千代田\"]])",
    };
    for (const char* form : forms) {
        ZipTable t;
        QString error;
        ASSERT_TRUE(t.addFile(QByteArray(form), QStringLiteral("100.json"), &error)) << form << error.toStdString();
        EXPECT_EQ(address(t, "1000001"), QStringLiteral("東京都|千代田区|千代田")) << form;
    }
}

TEST(ZipRead, MalformedFilesAreRefusedWholeWithTheirPlace)
{
    struct Case {
        const char* content;
        // A part of the expected message. Records and fields are counted from 1, and once the code
        // is known to be good the message names it, as in "(1000001)".
        const char* message;
    } cases[] = {
        {"", "malformed JSON"},
        {"<html>offline</html>", "not a postal-code data file"},
        {"cb([[\"_1000001\",\"東京都\",\"千代田区\",\"千代田\"]]", "closing parenthesis is missing"},
        {"cb([[\"_1000001\",\"東京都\",\"千代田区\",\"千代田\"],]);", "malformed JSON at byte"},
        {"cb({\"_1000001\":1});", "expected a JSON array"},
        {"cb([\"_1000001\"]);", "record 1 is not a list"},
        {"cb([[\"_1000001\",\"東京都\"]]);", "record 1 has 2 fields"},
        {"cb([[\"_1000001\",\"東京都\",3,\"千代田\"]]);", "record 1: field 3 is not a text"},
        {"cb([[\"_1000002\",\"東京都\",\"千代田区\",\"\"],[\"_100001\",\"東京都\",\"千代田区\",\"\"]]);",
         "record 2: \"_100001\" is not a postal code"},
        {"cb([[\"_100000１\",\"東京都\",\"千代田区\",\"\"]]);", "is not a postal code"},
        {"cb([[\"1000001\",\"東京都\",\"千代田区\",\"\"]]);", "is not a postal code"},
        {"cb([[\"_1000001\",\"東京都\",\"千代田区\",\"千\\u0007代田\"]]);", "(1000001): the district holds a control"},
        {"cb([[\"_1000001\",\"東京都\",\"千代田区\",\"\\ud842\\udfb7野\"]]);",
         "the district holds a character with no Shift-JIS"},
    };
    for (const auto& c : cases) {
        ZipTable t;
        QString error;
        // One good record goes in first, so the row count below also shows that a refused file
        // leaves the earlier contents of the table in place.
        ASSERT_TRUE(t.addFile("cb([[\"_1000002\",\"東京都\",\"千代田区\",\"皇居外苑\"]]);", QStringLiteral("a.json"),
                              &error));
        EXPECT_FALSE(t.addFile(QByteArray(c.content), QStringLiteral("100.json"), &error)) << c.content;
        // The message begins with the name handed to addFile. No such file exists on disk; the
        // name serves the message.
        EXPECT_TRUE(error.startsWith(QStringLiteral("100.json: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.content << " -> " << error.toStdString();
        EXPECT_EQ(t.rows().size(), 1u) << c.content;  // nothing of the refused file
    }
    ZipTable t;
    QString error;
    EXPECT_FALSE(t.addFolder(QStringLiteral("/nonexistent/json"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no such folder")));
    // A folder that exists but holds no json files is an error as well, not an empty table, since
    // writing such a table would clear ZIP_MST.
    QTemporaryDir empty;
    EXPECT_FALSE(t.addFolder(empty.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no .json files")));
}

TEST(ZipWrite, ReplacesTheRowsOfTheFreshDatabase)
{
    testing_support::DataFolder folder;
    const ZipTable t = fixtureTable();
    QString error;
    // The second pass meets the rows of the first. A count of 10 afterwards, not 20, shows that a
    // write replaces the rows.
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_TRUE(zipload::writeZipMst(folder.databasePath(), t, &error)) << error.toStdString();
    const Db db(folder.databasePath());
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM ZIP_MST"), QStringLiteral("10"));
    EXPECT_EQ(db.one("SELECT KEN, SICYOU, BANTI FROM ZIP_MST WHERE ZIPCODE = ?", QStringLiteral("4520961")),
              QStringLiteral("愛知県|清須市|春日"));
    // Asks for the storage type because rows() shows NULL and empty text alike.
    EXPECT_EQ(db.one("SELECT typeof(BANTI) FROM ZIP_MST WHERE ZIPCODE = ?", QStringLiteral("1000000")),
              QStringLiteral("text"));  // empty, not Null
}

TEST(ZipWrite, ValueOverItsByteLimitIsRefusedAndNothingChanges)
{
    testing_support::DataFolder folder;
    QString error;
    ASSERT_TRUE(zipload::writeZipMst(folder.databasePath(), fixtureTable(), &error)) << error.toStdString();

    // BANTI is declared TEXT(510): 255 double-byte characters fit, 256 do not.
    for (int chars : {255, 256}) {
        ZipTable t;
        // In Shift-JIS this character takes two bytes, so 255 of them make exactly 510 and 256
        // make 512. In UTF-8 it takes three, so a limit counted on the stored bytes would already
        // refuse 255.
        const QString banti(chars, QChar(u'町'));
        const QByteArray json = "cb([[\"_9999999\",\"東京都\",\"千代田区\",\"" + banti.toUtf8() + "\"]]);";
        ASSERT_TRUE(t.addFile(json, QStringLiteral("999.json"), &error));
        const bool written = zipload::writeZipMst(folder.databasePath(), t, &error);
        EXPECT_EQ(written, chars == 255) << chars;
        if (!written) {
            EXPECT_TRUE(error.contains(QStringLiteral("postal code 9999999"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("longer than the 510 bytes of ZIP_MST.BANTI")))
                << error.toStdString();
            // The one row left is that of the 255 pass, which replaced the ten fixture rows. The
            // passes must run in this order for the count to show that the refused write changed
            // nothing.
            EXPECT_EQ(Db(folder.databasePath()).one("SELECT COUNT(*) FROM ZIP_MST"), QStringLiteral("1"));
        }
    }
}

TEST(ZipWrite, DatabaseWithoutTheTableIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DATA.MDB"));
    {
        // Opening with the create flag and closing again leaves a database without tables. The
        // inner block closes it before writeZipMst opens the same path.
        Db db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    }
    QString error;
    EXPECT_FALSE(zipload::writeZipMst(path, fixtureTable(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no ZIP_MST table"))) << error.toStdString();
    EXPECT_FALSE(zipload::writeZipMst(dir.filePath(QStringLiteral("missing.MDB")), fixtureTable(), &error));
    // The writer must report a missing database and not create one at that path.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.MDB"))));
}

TEST(ZipProgram, LoadsAFolderAndRefusesABrokenOneLeavingTheTable)
{
    testing_support::DataFolder folder;
    QProcess p;
    p.start(QStringLiteral(TAKUCHO_ZIPLOAD), {folder.databasePath(), fixtureFolder()});
    // The time limit makes a hanging program fail the test instead of blocking the whole run.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("10 postal codes (15 records, data ver2.13"));

    QTemporaryDir broken;
    // The folder holds a good file beside the cut one, so the run shows that one bad file stops
    // the whole load, not just its own records.
    QFile::copy(fixtureFolder() + QStringLiteral("/100.json"), broken.filePath(QStringLiteral("100.json")));
    QFile cut(broken.filePath(QStringLiteral("101.json")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The text breaks off inside a string, yet the expected message is about the parenthesis: the
    // wrapper is checked before the JSON in it.
    cut.write("jQuery_jpostal_callback(\n[[\"_1010001\",\"東京都\",\"千代田区\",\"神田");
    // Closing flushes the text to disk, which must happen before the program starts reading.
    cut.close();
    p.start(QStringLiteral(TAKUCHO_ZIPLOAD), {folder.databasePath(), broken.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("101.json: the callback's closing parenthesis is missing")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("ZIP_MST was not written")));
    // The ten rows of the first run are still there.
    EXPECT_EQ(Db(folder.databasePath()).one("SELECT COUNT(*) FROM ZIP_MST"), QStringLiteral("10"));
}

// The fresh database as the build wrote it. Without the package (an offline
// set-up) its ZIP_MST is empty, which fails where the package must be there.
// The address lookup on it: lookups_test.cpp.
TEST(ZipShipped, FreshDatabaseHoldsEveryPostalCodeOnceUnderAnIndex)
{
    testing_support::DataFolder folder;
    const Db db(folder.databasePath(), SQLITE_OPEN_READONLY);
    const int rows = db.one("SELECT COUNT(*) FROM ZIP_MST").toInt();
    // An empty table is a failure where the package was expected and a skipped test elsewhere.
    // Both macros leave the test, so the checks below run on a filled table.
    if (rows == 0) {
        if (testing_support::postalCodesExpected())
            FAIL() << "ZIP_MST of the fresh database is empty although the postal-code package was to be loaded";
        GTEST_SKIP() << "ZIP_MST of the fresh database is empty: the postal-code package was not fetched "
                        "(tools/fetch-zip.sh) when the database was built";
    }
    EXPECT_GT(rows, 140000);
    // COUNT(DISTINCT) skips NULL, so the difference is 0 just when there is no repeated and no
    // NULL code. The next query would not notice a NULL code, as its comparisons then yield NULL.
    EXPECT_EQ(db.one("SELECT COUNT(*) - COUNT(DISTINCT ZIPCODE) FROM ZIP_MST"), QStringLiteral("0"));
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM ZIP_MST WHERE length(ZIPCODE) <> 7 OR ZIPCODE GLOB '*[^0-9]*'"),
              QStringLiteral("0"));

    // Gives the steps SQLite would take instead of the data, with the description in the last
    // column. A plain scan of the table would name no index.
    const QString plan = db.rows("EXPLAIN QUERY PLAN SELECT KEN, SICYOU, BANTI FROM ZIP_MST WHERE ZIPCODE = ?",
                                 QStringLiteral("1000001"))
                             .join(u'\n');
    EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX")) || plan.contains(QStringLiteral("USING COVERING INDEX")))
        << plan.toStdString();
}
