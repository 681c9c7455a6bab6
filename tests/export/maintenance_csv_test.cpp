// The table files byte for byte, the record reader, and every table of a
// generated database through a backup and a restore into a fresh one.
#include "export/maintenance/table_backup.h"
#include "export/maintenance/table_csv.h"
#include "gendata.h"
#include "maintenance_support.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

using namespace maintenance;
using namespace maintenance_test;

namespace {

// A file that can't be opened gives "(missing)" instead of empty bytes, so a failed comparison
// tells an absent table file from one written empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The list follows the order of backupTables(), not that of `tables`. A name that backupTables()
// lacks is passed over silently, so a misspelt table shows up as a shorter list, not as an error.
QList<TableFile> filesFor(const QStringList& tables, const QString& folder)
{
    QList<TableFile> files;
    for (const BackupTable& t : backupTables()) {
        const QString table = QString::fromLatin1(t.table);
        if (!tables.contains(table))
            continue;
        const QString name = QString::fromLatin1(t.fileName);
        files.append({table, QDir(folder).filePath(name), name, QString::fromLatin1(t.sortFields)});
    }
    return files;
}

// Hands each table name back to filesFor, so the full list and a partial one are built by the same
// code and agree on paths and sort fields.
QList<TableFile> allFiles(const QString& folder)
{
    QStringList tables;
    for (const BackupTable& t : backupTables())
        tables << QString::fromLatin1(t.table);
    return filesFor(tables, folder);
}

// Two small tables with known rows, one mostly numbers and one mostly text, pin the exact bytes;
// the second is then restored from its own file to show that the quoting undoes itself.
TEST(MaintenanceCsv, TwoTablesAreWrittenByteForByte)
{
    testing_support::DataFolder folder;
    useDatabase(folder.path());
    // The rows are chosen for their form: May goes in before April, so the file shows the sort;
    // 1e15 and 0.1 test number formatting; the Nulls fall in number and date fields; the name has
    // outer blanks and inner quotes.
    rawExec(
        folder.databasePath(),
        QStringLiteral("DELETE FROM SIHA_HYO; DELETE FROM KKYA_MST;"
                       "INSERT INTO SIHA_HYO VALUES ('2024-05-01', 12, 99, 123.5, -5, NULL, 0.1, NULL, 1);"
                       "INSERT INTO SIHA_HYO VALUES ('2024-04-01', 12, 20, 1e15, 0, -0.25, NULL, '2024-06-30', NULL);"
                       "INSERT INTO KKYA_MST (KKYACD, KKYAKANA, KKYANM, KKYANM2, SIMEBI, BUNCD) "
                       "VALUES ('A001', ' ﾔﾏﾀﾞ ', '  山田\"工務店\"  ', '', 20, NULL);"));
    ASSERT_TRUE(BackupTables(filesFor({QStringLiteral("SIHA_HYO"), QStringLiteral("KKYA_MST")}, folder.path())).ok);

    // A number is followed by a blank and has a blank in front where a minus sign would stand, so
    // 12 is " 12 " and -5 is "-5 ". 1e15 is spelled out without an exponent, a Null number is
    // written as 0 and a Null date as "".
    EXPECT_EQ(
        readAll(folder.file(QStringLiteral("SIHA_HYO.CSV"))),
        QByteArray(
            "\"YMD\",\"GYOSCD\",\"HARAIBI\",\"TEGATA\",\"ANZEN\",\"TATEKAE\",\"KAIHI2\",\"KESSAIBI\",\"HOUHOU\"\r\n"
            "\"2024/04/01\", 12 , 20 , 1000000000000000 , 0 ,-0.25 , 0 ,\"2024/06/30\", 0 \r\n"
            "\"2024/05/01\", 12 , 99 , 123.5 ,-5 , 0 , 0.1 ,\"\", 1 \r\n"));
    // Columns the INSERT left out are Null and come out as "" for text. The outer blanks of the
    // name and the kana are gone, while the inner quotes are doubled.
    const QString kkya = QStringLiteral(
        "\"KKYACD\",\"KKYAKANA\",\"KKYANM\",\"KKYANM2\",\"SIMEBI\",\"TANTOCD\",\"POST\",\"ADDR1\",\"ADDR2\","
        "\"TEL\",\"FAX\",\"EMAIL\",\"BUNCD\",\"BIKOU\"\r\n"
        "\"A001\",\"ﾔﾏﾀﾞ\",\"山田\"\"工務店\"\"\",\"\", 20 ,\"\",\"\",\"\",\"\",\"\",\"\",\"\", 0 ,\"\"\r\n");
    // The expectation is written as Unicode and encoded here, because the file holds code page 932
    // bytes.
    EXPECT_EQ(readAll(folder.file(QStringLiteral("KKYA_MST.CSV"))), cp932::encode(kkya));
    // The doubled quote reads back as one.
    ASSERT_TRUE(RestoreTables(filesFor({QStringLiteral("KKYA_MST")}, folder.path())).ok);
    // rawRows puts the storage type before each value, t: for text and i: for integer. The
    // restored row therefore differs from the inserted one: BUNCD was Null and is now the integer
    // 0, and the texts have lost their outer blanks.
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT KKYANM, KKYAKANA, KKYANM2, BUNCD FROM KKYA_MST")),
              QStringList{QStringLiteral("t:山田\"工務店\"|t:ﾔﾏﾀﾞ|t:|i:0")});
}

TEST(MaintenanceCsv, AMemoIsQuotedOnlyWhenItMustBeAndComesBackWhole)
{
    // The width of -1 makes this a memo. A text column with a width, such as the one of 20 in the
    // next test, is quoted even when it holds plain words.
    const db::TableColumn memo{QStringLiteral("MEMO"), db::ColumnKind::Text, -1};
    const struct {
        const char* text;
        QByteArray written;
    } cases[] = {
        {"plain words", "plain words"},
        {"a,b", "\"a,b\""},
        {"5\" pipe", "\"5\"\" pipe\""},
        {"line one\r\nline two", "\"line one\r\nline two\""},
        {"", ""},
    };
    // Collects the five records, each a memo followed by the number 7, while `line` takes the memo
    // alone so that its quoting can be compared without the rest.
    QByteArray file;
    for (const auto& c : cases) {
        QByteArray line;
        CsvLine(line).value(memo, QString::fromUtf8(c.text));
        EXPECT_EQ(line, c.written) << c.text;
        CsvLine l(file);
        l.value(memo, QString::fromUtf8(c.text));
        l.integer(7);
        l.end();
    }
    // Record by record: the line break inside the quotes is part of the value,
    // and the lines are counted where each record starts.
    CsvRecords records(file);
    std::vector<CsvRecords::Field> fields;
    CsvFault fault;
    const int lines[] = {1, 2, 3, 4, 6};
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(records.next(fields, &fault)) << fault.reason.toStdString();
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(records.line(), lines[i]);
        QVariant v;
        QString why;
        ASSERT_TRUE(readValue(memo, fields[0], &v, &why));
        EXPECT_EQ(v.toString(), QString::fromUtf8(cases[i].text));
        // The number arrives without any surrounding blanks.
        EXPECT_EQ(QByteArray(fields[1].bytes.data(), fields[1].bytes.size()), "7");
    }
    // next() returns false both at the end of the data and on a fault; an empty reason is what
    // marks the plain end.
    EXPECT_FALSE(records.next(fields, &fault));
    EXPECT_TRUE(fault.reason.isEmpty());
}

// What the restore could not take back as stored is written in a form it
// takes: a number field's text as the number a clerk would have typed, on
// each side of the field's width and of the comma's groups, else 0; a
// text's characters code page 932 lacks as "?", counted.
TEST(MaintenanceCsv, AValueTheRestoreCouldNotTakeIsWrittenInAFormItTakes)
{
    using K = ValueChange::Kind;
    const db::TableColumn whole{QStringLiteral("N"), db::ColumnKind::Integer, -1};
    const db::TableColumn real{QStringLiteral("R"), db::ColumnKind::Real, -1};
    const db::TableColumn name{QStringLiteral("T"), db::ColumnKind::Text, 20};
    const db::TableColumn memo{QStringLiteral("M"), db::ColumnKind::Text, -1};
    const db::TableColumn day{QStringLiteral("D"), db::ColumnKind::Date, -1};
    // `bits` is the width of an integer field: at 16 bits, 32767 is kept and 32768 becomes 0,
    // while -32768 is kept and -32769 becomes 0. "1,234" has a proper comma group and gives 1234;
    // "12,34" has not and gives 0. A blank text is also written as 0 but reported as EmptyNumber,
    // apart from Zero. `marks` counts characters, not UTF-16 units: 𠮷 is a surrogate pair yet
    // counts once, so 𠮷野家𠮷 gives 2.
    const struct {
        const db::TableColumn& column;
        int bits;
        QVariant stored;
        const char16_t* written;
        K kind;
        int marks;
    } cases[] = {
        {whole, 16, u"３２７６７"_qs, u" 32767 ", K::Number, 0},
        {whole, 16, u"３２７６８"_qs, u" 0 ", K::Zero, 0},
        {whole, 16, u"－３２７６８"_qs, u"-32768 ", K::Number, 0},
        {whole, 16, u"－３２７６９"_qs, u" 0 ", K::Zero, 0},
        {whole, 32, u"2,147,483,647"_qs, u" 2147483647 ", K::Number, 0},
        {whole, 32, u"2,147,483,648"_qs, u" 0 ", K::Zero, 0},
        {whole, 32, u"１．５"_qs, u" 0 ", K::Zero, 0},
        {real, 32, u"１．５"_qs, u" 1.5 ", K::Number, 0},
        {real, 32, u" 1,234 "_qs, u" 1234 ", K::Number, 0},
        {real, 32, u"12,34"_qs, u" 0 ", K::Zero, 0},
        {real, 32, u"５万"_qs, u" 0 ", K::Zero, 0},
        {real, 32, u"  "_qs, u" 0 ", K::EmptyNumber, 0},
        {real, 32, QByteArray("\x01", 1), u" 0 ", K::Zero, 0},
        {real, 32, std::numeric_limits<double>::infinity(), u" 0 ", K::Zero, 0},
        {real, 32, 12.5, u" 12.5 ", K::None, 0},
        {name, 32, u"Caf\uFFFD"_qs, u"\"Caf?\"", K::Marks, 1},
        {name, 32, u"𠮷野家𠮷"_qs, u"\"?野家?\"", K::Marks, 2},
        {name, 32, u"建築"_qs, u"\"建築\"", K::None, 0},
        {memo, 32, u"a,𠮷"_qs, u"\"a,?\"", K::Marks, 1},
        {memo, 32, u"𠮷"_qs, u"?", K::Marks, 1},
        {day, 32, u"令和𠮷"_qs, u"\"令和?\"", K::Marks, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        QByteArray line;
        // The line starts empty for each case, so the comparison sees this one value with its
        // blanks or quotes and no separator.
        const ValueChange change = CsvLine(line).value(c.column, c.stored, c.bits);
        EXPECT_EQ(line, cp932::encode(QString::fromUtf16(c.written)));
        EXPECT_EQ(change.kind, c.kind);
        EXPECT_EQ(change.marks, c.marks);
    }
}

TEST(MaintenanceCsv, MalformedRecordsAreFaultsNamingTheirLine)
{
    const struct {
        QByteArray data;
        int line;
        const char* reason;
    } cases[] = {
        {"\"a\",1\r\n\"b\" x,2\r\n", 2, "余分な文字"},
        {"\"a\",1\r\n\"open,2\r\n3,4\r\n", 2, "閉じられていません"},
    };
    for (const auto& c : cases) {
        CsvRecords records(c.data);
        std::vector<CsvRecords::Field> fields;
        CsvFault fault;
        // Reads past the good records; the loop ends at the first false, which leaves the reason
        // in `fault`.
        while (records.next(fields, &fault)) {
        }
        EXPECT_EQ(fault.line, c.line) << c.data.constData();
        EXPECT_TRUE(fault.reason.contains(QString::fromUtf8(c.reason))) << fault.reason.toStdString();
    }
}

// A name another tool stored in code page 932's own bytes, and the text they spell.
constexpr char kCodePage932Name[] = "8C9A927A";
const char16_t kCodePage932Text[] = u"建築";

// The values a table takes back: Null numbers and empty texts in number
// fields as 0, dates without their blanks and time of day, texts without
// outer blanks and in code page 932's bytes as the text they spell,
// HARAIBI 0 as 99.
QStringList expectedRows(const QString& path, const QString& table)
{
    // The layout supplies the column names and kinds in table order. restoredRows builds its list
    // from the same source, so the two results line up column by column.
    db::Database d = db::Database::Open(path);
    const auto info = d.Layout(table);
    d.Close();
    QStringList cols;
    for (const db::TableColumn& c : info->columns) {
        const QString name = QStringLiteral("\"%1\"").arg(c.name);
        // An empty or blank text in a number column becomes 0 here, before the Null handling
        // below. The typeof test leaves real numbers untouched.
        const QString q
            = c.kind == db::ColumnKind::Integer || c.kind == db::ColumnKind::Real
                  ? QStringLiteral("CASE WHEN typeof(%1) = 'text' AND trim(%1, ' ') = '' THEN 0 ELSE %1 END").arg(name)
                  : name;
        switch (c.kind) {
        case db::ColumnKind::Integer:
            // Null, blank and 0 all become 99, but just in these two tables; a HARAIBI elsewhere
            // would follow the plain rule of the else branch.
            if (c.name == QLatin1String("HARAIBI")
                && (table == QLatin1String("SEIK_HYO") || table == QLatin1String("SIHA_HYO")))
                cols << QStringLiteral("CASE WHEN ifnull(%1, 0) = 0 THEN 99 ELSE %1 END").arg(q);
            else
                cols << QStringLiteral("ifnull(%1, 0)").arg(q);
            break;
        // Adding 0.0 makes the result a real, so a value stored as integer 60 and one stored as
        // 60.0 print alike. restoredRows does the same.
        case db::ColumnKind::Real: cols << QStringLiteral("ifnull(%1, 0) + 0.0").arg(q); break;
        case db::ColumnKind::Text:
            // The stored name is compared through hex() because its bytes are not valid UTF-8
            // text.
            cols << QStringLiteral("CASE WHEN hex(%1) = '%2' THEN '%3' ELSE trim(ifnull(%1, ''), ' ') END")
                        .arg(q, QLatin1String(kCodePage932Name), QString::fromUtf16(kCodePage932Text));
            break;
        // Trimming comes before the cut: ' 2024-05-01' cut first to ten characters would lose its
        // last digit. A Null date stays Null.
        case db::ColumnKind::Date: cols << QStringLiteral("substr(trim(%1, ' '), 1, 10)").arg(q); break;
        default: cols << q;
        }
    }
    QStringList rows = rawRows(path, QStringLiteral("SELECT %1 FROM %2").arg(cols.join(u','), table));
    // Row order is not part of the comparison. Sorting both lists still keeps duplicates, so a
    // lost or doubled row shows.
    rows.sort();
    return rows;
}

// Apart from the 0.0 added to reals, nothing is evened out here: the restored values are read as
// they are, so a blank or Null the restore left behind fails the comparison with expectedRows.
QStringList restoredRows(const QString& path, const QString& table)
{
    db::Database d = db::Database::Open(path);
    const auto info = d.Layout(table);
    d.Close();
    QStringList cols;
    for (const db::TableColumn& c : info->columns)
        cols << (c.kind == db::ColumnKind::Real ? QStringLiteral("\"%1\" + 0.0").arg(c.name)
                                                : QStringLiteral("\"%1\"").arg(c.name));
    QStringList rows = rawRows(path, QStringLiteral("SELECT %1 FROM %2").arg(cols.join(u','), table));
    rows.sort();
    return rows;
}

// The whole round trip: generate a database, add awkward values, back up all tables, switch to an
// untouched copy of the template, restore there, and compare each table with what expectedRows
// derives from the source.
TEST(MaintenanceCsv, EveryTableOfAGeneratedDatabaseComesBackIntoAFreshOne)
{
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath(QStringLiteral("SOURCE.MDB"));
    gendata::Options o;
    o.projects = 120;
    o.vendors = 40;
    o.customers = 30;
    o.lines = 4000;
    o.years = 2;
    QString error;
    ASSERT_TRUE(gendata::generate(QStringLiteral(TAKUCHO_TEMPLATE_DB), source, o, &error)) << error.toStdString();
    // Values the generator leaves out: blanks, quotes, a memo-like long
    // text, Nulls, a pay day 0, the tables no screen fills.
    rawExec(source, QStringLiteral("UPDATE SEIK_HYO SET HARAIBI = 0, NAIYO = ' 5\"管 , 継手 ' WHERE rowid % 97 = 0;"
                                   "UPDATE SEIK_HYO SET Suryo = NULL, YOSANCD = NULL WHERE rowid % 89 = 0;"
                                   "INSERT INTO TANT_HYO VALUES (1.01, 'a001', 60), (1.01, 'B002', 40.5);"
                                   "INSERT INTO EIGY_HYO VALUES (2.5, '0003', NULL);"
                                   "INSERT INTO BASY_MST VALUES (91, '本町'), (92, NULL);"
                                   "INSERT INTO SIKA_MST VALUES (1, '一級建築士', 1);"
                                   "INSERT INTO KBUN_MST VALUES (91, '官公庁');"
                                   "INSERT INTO KEIS_HYO (KNO, NENDO, KKYACD, KOJICD, KOJINAME, STARTYM) "
                                   "VALUES (1, 2014, '0000001', 1.01, '駅前\"ビル\"', '2014-04-01');"
                                   // As other tools store them: a day with a blank beside it or
                                   // with its time of day, a name in code page 932's own bytes,
                                   // an empty cell of a number column.
                                   "UPDATE SEIK_HYO SET YMD = YMD || ' ' WHERE rowid % 83 = 0;"
                                   "UPDATE SEIK_HYO SET YMD = ' ' || YMD WHERE rowid % 83 = 1;"
                                   "UPDATE SEIK_HYO SET YMD = YMD || ' 10:30:00' WHERE rowid % 83 = 2;"
                                   "UPDATE GYOS_MST SET GYOSNAME = CAST(X'8C9A927A' AS TEXT) WHERE rowid % 7 = 0;"
                                   "UPDATE KKYA_MST SET SIMEBI = '' WHERE rowid % 5 = 0;"
                                   "UPDATE KKYA_MST SET SIMEBI = NULL WHERE rowid % 5 = 1;"));
    // Makes sure the update with the leading blank really hit many rows; otherwise the round trip
    // could pass without having met such a date.
    EXPECT_EQ(rawRows(source, QStringLiteral("SELECT count(*) > 40 FROM SEIK_HYO WHERE YMD LIKE ' %'")),
              QStringList{QStringLiteral("i:1")});
    // Texts holding the characters whose form reads back as another, stored
    // through the program's own writes: they come back as stored.
    {
        // Goes through db::Database and not rawExec, because the program's write path replaces
        // some characters on the way in.
        db::Database d = db::Database::Open(source);
        d.Execute(QStringLiteral("UPDATE BUME_MST SET BUNM = ? WHERE BUCD = (SELECT min(BUCD) FROM BUME_MST)"),
                  {QStringLiteral("¥1,000〜−‖")});
        d.Execute(QStringLiteral("UPDATE SEIK_HYO SET NAIYO = ? WHERE rowid % 101 = 0"), {QStringLiteral("‾—¢£¬ 〜")});
        d.Execute(QStringLiteral("UPDATE KKYA_MST SET KKYANM = ?, BIKOU = ?"),
                  {QStringLiteral("¥¢£"), QStringLiteral("−‖‾")});
        d.Close();
        db::Workspace::Default().ReleaseFile(source);
    }
    // Shows that replacement: ¥ 〜 − ‖ were given and ￥ ～ － ∥ are stored. The later comparison
    // starts from these stored forms.
    EXPECT_EQ(rawRows(source, QStringLiteral("SELECT BUNM FROM BUME_MST ORDER BY BUCD LIMIT 1")),
              QStringList{QStringLiteral("t:￥1,000～－∥")});
    shell::SharedValues& v = shell::shared();
    const QString backupFolder = QDir(dir.path()).filePath(QStringLiteral("backup"));
    ASSERT_TRUE(QDir().mkpath(backupFolder));
    useDatabase(dir.path(), QStringLiteral("SOURCE.MDB"));
    const BackupResult b = BackupTables(allFiles(backupFolder));
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    // Numbers written as 0 for empty cells are reported in the notice and do not raise a question.
    EXPECT_TRUE(b.question.isEmpty()) << b.question.toStdString();
    // The empty numbers once, by the field's caption and the rows' keys.
    const QStringList zeroed = rawRows(source,
                                       QStringLiteral("SELECT KKYACD FROM KKYA_MST WHERE SIMEBI = '' ORDER BY KKYACD"));
    // An ASSERT, since the checks below index up to zeroed[5]. The query takes the empty texts and
    // leaves out the rows where SIMEBI is Null.
    ASSERT_EQ(zeroed.size(), 6);
    // mid(2) drops the "t:" that rawRows puts before a text, leaving the bare key.
    EXPECT_TRUE(b.notice.contains(QStringLiteral("顧客マスター（KKYA_MST.CSV）の 締日（SIMEBI）: KKYACD %1、KKYACD %2")
                                      .arg(zeroed[0].mid(2), zeroed[1].mid(2))))
        << b.notice.toStdString();
    // Five keys are named and the rest counted: with six empty cells the notice ends in one more
    // row, and the sixth key must not appear. The rows with a Null are not in that count.
    EXPECT_TRUE(b.notice.contains(QStringLiteral(" ほか 1 行"))) << b.notice.toStdString();
    EXPECT_FALSE(b.notice.contains(zeroed[5].mid(2))) << b.notice.toStdString();
    EXPECT_EQ(b.notice.count(QStringLiteral("SIMEBI")), 1) << b.notice.toStdString();

    const QString fresh = QDir(dir.path()).filePath(QStringLiteral("FRESH.MDB"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), fresh));
    // QFile::copy carries over the permissions of the template, which may be read-only, and the
    // restore has to write to this copy.
    QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner);
    // Just the file name changes; the data folder set by useDatabase stays, so the restore now
    // goes into the fresh database beside the source.
    v.DatabaseFileName = QStringLiteral("FRESH.MDB");
    const RestoreResult r = RestoreTables(allFiles(backupFolder));
    ASSERT_TRUE(r.ok) << r.error.toStdString() << (r.refusals.isEmpty() ? "" : r.refusals[0].text.toStdString());

    int rows = 0;
    for (const BackupTable& t : backupTables()) {
        const QString table = QString::fromLatin1(t.table);
        SCOPED_TRACE(t.table);
        const QStringList expected = expectedRows(source, table);
        EXPECT_EQ(restoredRows(fresh, table), expected);
        rows += int(expected.size());
    }
    // Two empty lists would compare equal, so the total proves that the loop compared real data.
    EXPECT_GT(rows, 4000);
    // Both files are let go before QTemporaryDir deletes the folder at the end of the test.
    db::Workspace::Default().ReleaseFile(source);
    db::Workspace::Default().ReleaseFile(fresh);
}

}  // namespace
