// What may be stored: every write path (a recordset's Update, Execute with
// bound values) refuses a value its column cannot hold, naming the column,
// and writes nothing.
#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "support/fixture.h"
#include "support/qt_print.h"
#include "support/raw_read.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <cmath>
#include <limits>

using db::Database;
using db::Recordset;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");
const QString kLoneHigh = QString(QChar(0xD83D));
const QString kLoneLow = QString(QChar(0xDE00));

class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override { Database::Open(path()).Execute("DELETE FROM BUME_MST"); }
    void TearDown() override { db::Workspace::Default().Rollback(); }
    QString path() const { return folder.databasePath(); }

    // A value read back with a connection of its own, with its storage class.
    QString raw(const QByteArray& sql) const { return testing_support::rawValues(path(), sql); }
    int rows() const { return raw("SELECT count(*) FROM BUME_MST").toInt(); }

    testing_support::DataFolder folder;
};

// The error of `write`, or "" when it succeeded.
template <typename Fn>
QString errorOf(Fn write)
{
    try {
        write();
    } catch (const db::Error& e) {
        return e.text();
    }
    return QString();
}

TEST_F(ValuesTest, NumbersOutsideTheirColumnAreRefusedOnEveryWritePath)
{
    // BUME_MST: BUCD and SYUCD INTEGER; SEIK_HYO.KINGAKU REAL.
    struct Case {
        const char* column;
        QVariant value;
        const char* stored;
    };
    const Case cases[] = {
        {"SYUCD", 1e300, nullptr},
        {"SYUCD", -1e300, nullptr},
        {"SYUCD", 9223372036854775808.0, nullptr},   // 2^63
        {"SYUCD", -9223372036854777856.0, nullptr},  // the double below -2^63
        {"SYUCD", kInf, nullptr},
        {"SYUCD", -kInf, nullptr},
        {"SYUCD", kNaN, nullptr},
        {"SYUCD", QStringLiteral("1e300"), nullptr},
        {"SYUCD", QStringLiteral("inf"), nullptr},
        {"SYUCD", 9223372036854774784.0, "9223372036854774784"},    // the largest double below 2^63
        {"SYUCD", -9223372036854775808.0, "-9223372036854775808"},  // -2^63
        {"SYUCD", 2.5, "2"},                                        // halves to even
        {"SYUCD", QVariant(), "<null>"},
    };
    Database d = Database::Open(path());
    int code = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        ++code;
        const QString error = errorOf([&] {
            Recordset rs(d, "SELECT * FROM BUME_MST", db::AppendOnly);
            rs.AddNew();
            rs["BUCD"] = code;
            rs[c.column] = c.value;
            rs.Update();
        });
        if (!c.stored) {
            EXPECT_TRUE(error.contains("BUME_MST.SYUCD")) << error.toStdString();
            EXPECT_EQ(raw("SELECT count(*) FROM BUME_MST WHERE BUCD = " + QByteArray::number(code)), "0");
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(raw("SELECT SYUCD FROM BUME_MST WHERE BUCD = " + QByteArray::number(code)), c.stored);
        }
    }

    // Through Execute: a double is bound as it is, so only non-finite ones
    // and those beyond an integer column are refused.
    d.Execute("INSERT INTO BUME_MST (BUCD, SYUCD) VALUES (500, 7)");
    const QVariant refused[] = {1e300, kInf, -kInf, kNaN};
    for (const QVariant& v : refused) {
        SCOPED_TRACE(v.toString().toStdString());
        EXPECT_TRUE(errorOf([&] {
                        d.Execute("UPDATE BUME_MST SET SYUCD = ? WHERE BUCD = 500", {v});
                    }).contains("BUME_MST.SYUCD"));
        EXPECT_TRUE(errorOf([&] {
                        d.Execute("INSERT INTO BUME_MST (BUCD, SYUCD) VALUES (?, ?)", {501, v});
                    }).contains("BUME_MST.SYUCD"));
    }
    EXPECT_EQ(raw("SELECT group_concat(BUCD || '=' || SYUCD) FROM BUME_MST WHERE BUCD >= 500"), "500=7");

    // A real column takes any finite number and refuses the rest.
    Database::Open(path()).Execute("DELETE FROM SEIK_HYO");
    for (const QVariant& v : refused) {
        SCOPED_TRACE(v.toString().toStdString());
        const QString error = errorOf([&] {
            Recordset rs(d, "SELECT * FROM SEIK_HYO", db::AppendOnly);
            rs.AddNew();
            rs["KINGAKU"] = v;
            rs.Update();
        });
        EXPECT_EQ(error.contains("SEIK_HYO.KINGAKU"), !std::isfinite(v.toDouble())) << error.toStdString();
        EXPECT_TRUE(errorOf([&] {
                        d.Execute("INSERT INTO SEIK_HYO (KINGAKU) VALUES (?)", {v});
                    }).contains("SEIK_HYO.KINGAKU")
                    == !std::isfinite(v.toDouble()));
    }
    EXPECT_EQ(raw("SELECT KINGAKU FROM SEIK_HYO"), "1.0e+300|1.0e+300");
}

TEST_F(ValuesTest, ExecuteChecksTextsAsARecordsetDoes)
{
    // BUME_MST.BUNM is TEXT(30), Ryaku TEXT(2).
    const QString long80 = QString(40, QChar(u'建'));
    const QString fits30 = QString(15, QChar(u'建'));
    struct Case {
        const char* sql;
        QVariantList params;
        const char* column;
    };
    const Case cases[] = {
        {"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)", {1, long80}, "BUME_MST.BUNM"},
        {"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)", {1, fits30 + "a"}, "BUME_MST.BUNM"},
        {"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)", {1, fits30}, nullptr},
        {"insert or replace into [BUME_MST] (\"BUCD\", bunm) values (?, ?)", {2, long80}, "BUME_MST.BUNM"},
        {"INSERT INTO BUME_MST VALUES (?, ?, ?, ?)", {3, "x", "abc", 1}, "BUME_MST.Ryaku"},
        {"INSERT INTO BUME_MST VALUES (?, ?, ?, ?)", {3, "x", "ab", 1}, nullptr},
        {"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?), (?, ?)", {4, "x", 5, long80}, "BUME_MST.BUNM"},
        {"INSERT INTO BUME_MST (BUCD, Ryaku) SELECT ?, ? WHERE 1", {6, "建築"}, "BUME_MST.Ryaku"},
        {"UPDATE BUME_MST SET BUNM = ? WHERE BUCD = ?", {long80, 1}, "BUME_MST.BUNM"},
        {"UPDATE BUME_MST SET SYUCD = SYUCD + 1, Ryaku = ? WHERE BUCD = ?", {"abc", 1}, "BUME_MST.Ryaku"},
        {"UPDATE BUME_MST SET BUNM = ? WHERE BUCD = ?", {"ok", 1}, nullptr},
        // Not a column's value: the text still needs a code-page-932 form.
        {"UPDATE BUME_MST SET BUNM = 'x' || ? WHERE BUCD = ?", {QString::fromUtf8("\xF0\x9F\x98\x80"), 1}, "1 番目"},
        {"DELETE FROM BUME_MST WHERE BUNM = ?", {QString::fromUtf8("\xED\x95\x9C")}, "1 番目"},
        {"DELETE FROM BUME_MST WHERE BUNM = ?", {"ok"}, nullptr},
    };
    Database d = Database::Open(path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString before = raw("SELECT group_concat(BUCD || BUNM || ifnull(Ryaku, '')) FROM BUME_MST");
        const QString error = errorOf([&] { d.Execute(c.sql, c.params); });
        if (c.column) {
            EXPECT_TRUE(error.contains(c.column)) << error.toStdString();
            EXPECT_EQ(raw("SELECT group_concat(BUCD || BUNM || ifnull(Ryaku, '')) FROM BUME_MST"), before);
        } else {
            EXPECT_EQ(error, "");
        }
    }
    EXPECT_EQ(raw("SELECT BUCD || BUNM FROM BUME_MST ORDER BY BUCD"), "3x");
}

TEST_F(ValuesTest, ALoneSurrogateIsRefusedAndNeverStoredAltered)
{
    const QString cases[] = {kLoneHigh, kLoneLow, "a" + kLoneHigh, kLoneLow + kLoneHigh, "建" + kLoneLow};
    Database d = Database::Open(path());
    int code = 0;
    for (const QString& text : cases) {
        SCOPED_TRACE(++code);
        EXPECT_FALSE(cp932::isEncodable(text));
        EXPECT_LT(cp932::checkedLength(text), 0);
        bool ok = true;
        cp932::encode(text, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(errorOf([&] {
                        Recordset rs(d, "SELECT * FROM BUME_MST", db::AppendOnly);
                        rs.AddNew();
                        rs["BUCD"] = code;
                        rs["BUNM"] = text;
                        rs.Update();
                    }).contains("BUME_MST.BUNM"));
        EXPECT_TRUE(errorOf([&] {
                        d.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)", {code, text});
                    }).contains("BUME_MST.BUNM"));
    }
    EXPECT_EQ(rows(), 0);
    // A whole pair is one character with no form: one "?" when encoded.
    EXPECT_EQ(cp932::encode(kLoneHigh + kLoneLow), "?");
    EXPECT_EQ(cp932::byteLength("a" + kLoneHigh + kLoneLow + "建"), 4);
}

TEST_F(ValuesTest, FieldsAreFoundByNameWhateverTheirCaseAndNumber)
{
    Database d = Database::Open(path());
    d.Execute("INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (1, '建築', 'ab', 10)");
    QString list;
    for (int i = 0; i < 40; ++i)
        list += QStringLiteral("BUCD + %1 AS C%1, ").arg(i);
    Recordset rs(d, "SELECT " + list + "BUNM AS 名称, Ryaku, SYUCD AS ryaku, BUNM AS \"Ä\" FROM BUME_MST",
                 db::ReadOnly);
    ASSERT_FALSE(rs.Eof());
    struct Case {
        QString name;
        int index;
    };
    const Case cases[] = {
        {"C0", 0}, {"c39", 39}, {"C40", -1}, {"名称", 40}, {"RYAKU", 41}, {"ryaku", 41},  // the first of equal names
        {"ä", 43}, {"Ä", 43},   {"", -1},    {"C", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rs.FieldIndex(c.name), c.index) << c.name.toStdString();
        const QByteArray latin1 = c.name.toLatin1();
        if (QString::fromLatin1(latin1) == c.name)
            EXPECT_EQ(rs.FieldIndex(QLatin1StringView(latin1)), c.index);
        EXPECT_EQ(rs.FieldIndex(QUtf8StringView(c.name.toUtf8())), c.index) << c.name.toStdString();
    }
    EXPECT_EQ(rs["c39"].value().toInt(), 40);
    EXPECT_EQ(rs["名称"].value().toString(), "建築");
    // Written in place, and in an array longer than the name.
    EXPECT_EQ(rs.value(u"RYAKU").toString(), "ab");
    EXPECT_EQ(rs[u"名称"].value().toString(), "建築");
    const char16_t longer[16] = u"Ryaku";
    EXPECT_EQ(rs.value(longer).toString(), "ab");

    // One buffer holding one name, then another: the second is not taken
    // for the first because it sits at the same address.
    char name[8] = "BUCD";
    Recordset two(d, "SELECT BUCD, BUNM FROM BUME_MST", db::ReadOnly);
    for (const char* next : {"BUCD", "BUNM", "BUNM", "bucd", "BUXX"}) {
        std::strcpy(name, next);
        const int expected = QByteArray(next).toUpper() == "BUCD" ? 0 : QByteArray(next) == "BUNM" ? 1 : -1;
        EXPECT_EQ(two.FieldIndex(name), expected) << next;
        EXPECT_EQ(two.FieldIndex(QLatin1StringView(name)), expected) << next;
    }
}

TEST_F(ValuesTest, StatementsStaySoundWhenTheCacheOverflows)
{
    // More distinct texts than the cache keeps, a fixed one and one kept in
    // a variable among them; the variable is changed on the way.
    Database d = Database::Open(path());
    d.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, 'a')");
    QString kept = QStringLiteral("SELECT BUCD + %1 AS N FROM BUME_MST").arg(-1);
    int keptAdds = -1;
    for (int i = 0; i < 600; ++i) {
        Recordset dynamic(d, QStringLiteral("SELECT BUCD + %1 AS N FROM BUME_MST").arg(i), db::ReadOnly);
        ASSERT_EQ(dynamic["N"].value().toInt(), 1 + i);
        Recordset fixed(d, QStringLiteral("SELECT BUNM FROM BUME_MST WHERE BUCD = ?"), db::ReadOnly, {1});
        ASSERT_EQ(fixed["BUNM"].value().toString(), "a");
        if (i % 97 == 0) {
            kept.replace(QString::number(keptAdds), QString::number(i));
            keptAdds = i;
        }
        Recordset variable(d, kept, db::ReadOnly);
        ASSERT_EQ(variable["N"].value().toInt(), 1 + keptAdds) << i;
    }
}

TEST_F(ValuesTest, ChecksFollowATableWhoseSchemaThisProgramChanged)
{
    // The same statement texts before and after each change: what a value is
    // checked against is the table as it is now.
    Database d = Database::Open(path());
    const QString named = QStringLiteral("INSERT INTO W_T (A, B) VALUES (?, ?)");
    const QString unnamed = QString::fromLatin1("INSERT INTO W_T VALUES (?, ?)");  // kept, not a literal
    const QString three = QString::fromLatin1("INSERT INTO W_T VALUES (?, ?, ?)");
    struct Step {
        const char* ddl;
        const QString* sql;
        QVariantList values;
        const char* refused;
    };
    const Step steps[] = {
        {"CREATE TABLE W_T (A INTEGER, B TEXT(2))", &named, {1, "abc"}, "W_T.B"},
        {"DROP TABLE W_T", nullptr, {}, nullptr},
        {"/* wider, another order */ CREATE TABLE W_T (B TEXT(10), A INTEGER)", &named, {2, "abc"}, nullptr},
        {nullptr, &unnamed, {"abcdefghijk", 3}, "W_T.B"},
        {"-- one more column\nALTER TABLE W_T ADD COLUMN C TEXT(1)", &three, {"a", 4, "bc"}, "W_T.C"},
        {nullptr, &three, {"a", 4, "b"}, nullptr},
        {"DELETE FROM W_T; DROP TABLE W_T; CREATE TABLE W_T (A TEXT(1), B INTEGER)", &unnamed, {"ab", 5}, "W_T.A"},
        {nullptr, &named, {6, 7}, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ddl ? step.ddl : "same table");
        if (step.ddl)
            d.Execute(step.ddl);
        if (!step.sql)
            continue;
        const QString error = errorOf([&] { d.Execute(*step.sql, step.values); });
        if (step.refused)
            EXPECT_TRUE(error.contains(step.refused)) << error.toStdString();
        else
            EXPECT_EQ(error, "");
    }
    EXPECT_EQ(raw("SELECT A || '/' || B FROM W_T"), "6/7");
}

}  // namespace

namespace {

// A character whose code-page-932 form reads back as another is stored as
// that one on every write path, counted as it against the byte limit, and
// a lookup by the typed text finds it (invariant K2).
TEST_F(ValuesTest, ATextIsStoredAsItsFormReadsBack)
{
    Database d = Database::Open(path());
    d.Execute("INSERT INTO BUME_MST (BUCD, BUNM, Ryaku) VALUES (?, ?, ?)",
              {1, QStringLiteral("¥1,000〜−‖"), QStringLiteral("¥")});
    {
        Recordset rs(d, "SELECT * FROM BUME_MST", db::AppendOnly);
        rs.AddNew();
        rs["BUCD"] = 2;
        rs["BUNM"] = QStringLiteral("‾—¢£¬");
        rs.Update();
    }
    {
        Recordset rs(d, "SELECT * FROM BUME_MST WHERE BUCD = 1", db::Dynaset);
        rs.Edit();
        rs["Ryaku"] = QStringLiteral("〜");
        rs.Update();
        EXPECT_EQ(rs.value(u"Ryaku").toString(), QStringLiteral("～"));
    }
    EXPECT_EQ(raw("SELECT BUNM || '/' || ifnull(Ryaku, '') FROM BUME_MST ORDER BY BUCD"),
              QStringLiteral("￥1,000～－∥/～|￣―￠￡￢/"));
    Recordset found(d, "SELECT BUCD FROM BUME_MST WHERE BUNM = ?", db::ReadOnly, {QStringLiteral("¥1,000〜−‖")});
    EXPECT_FALSE(found.Eof());
    // Ryaku holds two bytes: one ¥ (two bytes as ￥), not two.
    EXPECT_TRUE(errorOf([&] {
                    d.Execute("UPDATE BUME_MST SET Ryaku = ? WHERE BUCD = 1", {QStringLiteral("¥¥")});
                }).contains("BUME_MST.Ryaku"));
    EXPECT_TRUE(errorOf([&] {
                    Recordset rs(d, "SELECT * FROM BUME_MST WHERE BUCD = 2", db::Dynaset);
                    rs.Edit();
                    rs["Ryaku"] = QStringLiteral("a¥");
                    rs.Update();
                }).contains("BUME_MST.Ryaku"));
}

// A value read and left as it was (db::asStored) goes back byte for byte on
// every write path and as a bound value of a condition: a text an earlier
// build stored, with a ¥ not turned into ￥ and more bytes than its column
// holds today, is neither converted nor measured again. Only a text the
// program's files could not hold at all is still refused. Invariant K1.
TEST_F(ValuesTest, AValueKeptAsStoredGoesBackByteForByteOnEveryWritePath)
{
    // BUNM TEXT(30), Ryaku TEXT(2): 36 bytes and 3 bytes, the ¥ as U+00A5.
    const QString earlier = QStringLiteral("¥1,000 ") + QString(14, QChar(u'建'));
    ASSERT_EQ(testing_support::rawExecute(path(), ("INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (1, '"
                                                   + earlier.toUtf8() + "', 'abc', NULL)")),
              "");
    const QString stored = raw("SELECT hex(BUNM) || '/' || hex(Ryaku) FROM BUME_MST WHERE BUCD = 1");
    Database d = Database::Open(path());
    QVariant name, shortName, kind;
    {
        Recordset rs(d, "SELECT * FROM BUME_MST WHERE BUCD = 1", db::ReadOnly);
        name = db::asStored(rs.value(u"BUNM"));
        shortName = db::asStored(rs.value(u"Ryaku"));
        kind = db::asStored(rs.value(u"SYUCD"));
    }
    EXPECT_TRUE(db::isAsStored(name));
    EXPECT_EQ(db::storedValueOf(name).toString(), earlier);
    // Kept twice is kept once.
    EXPECT_EQ(db::storedValueOf(db::asStored(name)).toString(), earlier);
    EXPECT_FALSE(db::isAsStored(db::storedValueOf(db::asStored(name))));
    EXPECT_TRUE(db::storedValueOf(kind).isNull());

    struct Path {
        const char* name;
        std::function<void(int code)> write;
    };
    const Path paths[] = {
        {"append",
         [&](int code) {
             Recordset rs(d, "SELECT * FROM BUME_MST", db::AppendOnly);
             rs.AddNew();
             rs["BUCD"] = code;
             rs["BUNM"] = name;
             rs["Ryaku"] = shortName;
             rs["SYUCD"] = kind;
             rs.Update();
         }},
        {"edit",
         [&](int code) {
             d.Execute("INSERT INTO BUME_MST (BUCD, BUNM, SYUCD) VALUES (?, 'x', 7)", {code});
             Recordset rs(d, "SELECT * FROM BUME_MST WHERE BUCD = ?", db::Dynaset, {code});
             rs.Edit();
             rs["BUNM"] = name;
             rs["Ryaku"] = shortName;
             rs["SYUCD"] = kind;
             rs.Update();
         }},
        {"execute",
         [&](int code) {
             d.Execute("INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (?, ?, ?, ?)",
                       {code, name, shortName, kind});
         }},
        {"update",
         [&](int code) {
             d.Execute("INSERT INTO BUME_MST (BUCD, BUNM, SYUCD) VALUES (?, 'x', 7)", {code});
             d.Execute("UPDATE BUME_MST SET BUNM = ?, Ryaku = ?, SYUCD = ? WHERE BUCD = ?",
                       {name, shortName, kind, code});
         }},
    };
    int code = 1;
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        ++code;
        EXPECT_EQ(errorOf([&] { p.write(code); }), "");
        const QByteArray where = " FROM BUME_MST WHERE BUCD = " + QByteArray::number(code);
        EXPECT_EQ(raw("SELECT hex(BUNM) || '/' || hex(Ryaku)" + where), stored);
        EXPECT_EQ(raw("SELECT SYUCD" + where), "<null>");
    }
    // As a condition's value it finds the text as stored; the same text
    // typed is looked for in today's stored form (￥), which it is not.
    Recordset found(d, "SELECT count(*) AS N FROM BUME_MST WHERE BUNM = ?", db::ReadOnly, {name});
    EXPECT_EQ(found.value(u"N").toInt(), 1 + int(std::size(paths)));
    found.Close();
    Recordset typed(d, "SELECT count(*) AS N FROM BUME_MST WHERE BUNM = ?", db::ReadOnly, {earlier});
    EXPECT_EQ(typed.value(u"N").toInt(), 0);
    typed.Close();
    // The same texts not kept are measured and converted as any other.
    EXPECT_TRUE(errorOf([&] {
                    d.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)", {20, earlier});
                }).contains("BUME_MST.BUNM"));
    d.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)", {21, earlier.left(6)});
    EXPECT_EQ(raw("SELECT BUNM FROM BUME_MST WHERE BUCD = 21"), QStringLiteral("￥1,000"));
    // A kept number or date is stored as the value it holds.
    d.Execute("INSERT INTO BUME_MST (BUCD, BUNM, SYUCD) VALUES (?, 'n', ?)", {22, db::asStored(5)});
    EXPECT_EQ(raw("SELECT typeof(SYUCD) || SYUCD FROM BUME_MST WHERE BUCD = 22"), "integer5");
    // A kept text with no code-page-932 form (a U+2028 another tool stored)
    // goes back as it is on every path, never refused for what it held.
    name = db::asStored(QStringLiteral("建") + QChar(0x2028));
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        ++code;
        EXPECT_EQ(errorOf([&] { p.write(code); }), "");
        EXPECT_EQ(raw("SELECT hex(BUNM) FROM BUME_MST WHERE BUCD = " + QByteArray::number(code)), "E5BBBAE280A8");
    }
    // A text another program stored in its own code page (no UTF-8) goes
    // back as its bytes, read with asStored and kept again by asStored, not
    // as the text a recordset reads it as; as a condition's value it finds
    // itself.
    d.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (99, CAST(x'8c9a927a' AS TEXT))");
    {
        Recordset rs(d, "SELECT * FROM BUME_MST WHERE BUCD = 99", db::ReadOnly);
        name = db::asStored(rs.asStored(u"BUNM"));
    }
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        ++code;
        EXPECT_EQ(errorOf([&] { p.write(code); }), "");
        EXPECT_EQ(raw("SELECT hex(BUNM) FROM BUME_MST WHERE BUCD = " + QByteArray::number(code)), "8C9A927A");
    }
    Recordset foreign(d, "SELECT count(*) AS N FROM BUME_MST WHERE BUNM = ?", db::ReadOnly, {name});
    EXPECT_EQ(foreign.value(u"N").toInt(), 1 + int(std::size(paths)));
}

// A text another program stored in code page 932's own bytes reads as the
// text it spells on every path a recordset reads a text, while the file
// keeps its bytes: stored() gives them, asStored() writes them back. Bytes
// that are no code page 932 either, and UTF-8 (a U+FFFD stored as such
// too), read as UTF-8 does.
TEST_F(ValuesTest, ATextInCodePage932sOwnBytesReadsAsTheTextItSpells)
{
    struct Case {
        const char* hex;
        QString read;  // null: as UTF-8 reads the bytes
    };
    const Case cases[] = {
        {"8C9A927A", QStringLiteral("建築")},
        {"B1B2DE", QStringLiteral("ｱｲﾞ")},           // half-width kana, one byte each
        {"208C9A927A20", QStringLiteral(" 建築 ")},  // NzText trims its blanks
        {"436166E9", QString()},                     // Latin-1, no code page 932
        {"8C9A92", QString()},                       // cut inside a character
        {"E38182EFBFBD", QString()},                 // UTF-8 with a U+FFFD, code page 932 too
        {"E5BBBAE7AF89", QString()},
    };
    QByteArray insert = "INSERT INTO BUME_MST (BUCD, BUNM) VALUES ";
    for (size_t i = 0; i < std::size(cases); ++i)
        insert += (i ? ", (" : "(") + QByteArray::number(qulonglong(i + 1)) + ", CAST(x'" + cases[i].hex
                  + "' AS TEXT))";
    ASSERT_EQ(testing_support::rawExecute(path(), insert), "");
    Database d = Database::Open(path());
    const auto expectEach = [&](const char* path, db::Recordset& rs, bool live) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path) + " " + c.hex);
            ASSERT_FALSE(rs.Eof());
            const QString read = c.read.isNull() ? QString::fromUtf8(QByteArray::fromHex(c.hex)) : c.read;
            EXPECT_EQ(rs.value(u"BUNM").toString(), read);
            EXPECT_EQ(db::NzText(rs[u"BUNM"]), read.trimmed());
            if (live) {
                const int name = rs.FieldIndex(u"BUNM");
                EXPECT_EQ(rs.stored(name).bytes().toByteArray().toHex().toUpper(), QByteArray(c.hex));
                EXPECT_EQ(db::storedValueOf(rs.asStored(name)).toString(), read);
            }
            rs.MoveNext();
        }
        EXPECT_TRUE(rs.Eof());
    };
    const char* select = "SELECT BUCD, BUNM FROM BUME_MST ORDER BY BUCD";
    {
        Recordset rs(d, select, db::ReadOnly);
        expectEach("stepped", rs, true);
    }
    {
        Recordset rs(d, select, db::ReadOnly);
        rs.HoldRows();
        expectEach("held", rs, true);
    }
    {
        Recordset rs(d, select, db::Dynaset);
        expectEach("editable", rs, false);
    }
    // Each read goes back as its bytes.
    for (size_t i = 0; i < std::size(cases); ++i) {
        QVariant kept;
        {
            Recordset rs(d, "SELECT BUNM FROM BUME_MST WHERE BUCD = ?", db::ReadOnly, {int(i + 1)});
            kept = rs.asStored(u"BUNM");
        }
        d.Execute("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)", {int(i + 101), kept});
    }
    EXPECT_EQ(
        raw("SELECT group_concat(hex(BUNM), ' ') FROM (SELECT BUNM FROM BUME_MST WHERE BUCD > 100 ORDER BY BUCD)"),
        raw("SELECT group_concat(hex(BUNM), ' ') FROM (SELECT BUNM FROM BUME_MST WHERE BUCD < 100 ORDER BY BUCD)"));
}

}  // namespace
