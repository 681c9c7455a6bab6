// Table files as other programs save them: a spreadsheet's UTF-8 and
// Unicode text saves, its default CSV save that drops leading zeros and
// rewrites dates, and headers edited by hand. The restore takes a file
// whole or refuses it naming the file, and asks before it takes one another
// program saved; the program's own backup of the same rows never asks.
//
// The files under peer/ were written by LibreOffice Calc 7.4 (headless)
// from this program's backup of the rows below, opened as code page 932
// with the import's defaults in Japanese: saved as CSV in UTF-8 (_utf8), as
// text in Unicode with tabs (_utf16: UTF-16 with its byte-order mark), and
// as CSV in code page 932 with the export's defaults (_ja); _dates is the
// same save with "detect special numbers" ticked on import, which rewrote
// 1980/03/04 as 3月4日. Their line ends are CR LF, as the same saves on
// Windows write them. Excel's "CSV UTF-8" save is _utf8 behind a UTF-8
// byte-order mark (_bom).
#include "export/maintenance/table_backup.h"
#include "maintenance_support.h"
#include "platform/text/cp932.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace maintenance;
using namespace maintenance_test;

namespace {

TableFile tableFile(const QString& folder, const char* table, const QString& name = QString())
{
    for (const BackupTable& t : backupTables())
        if (QLatin1String(t.table) == QLatin1String(table)) {
            const QString file = name.isEmpty() ? QString::fromLatin1(t.fileName) : name;
            return {QString::fromLatin1(t.table), QDir(folder).filePath(file), file, QString::fromLatin1(t.sortFields)};
        }
    return {};
}

QByteArray peerFile(const char* name)
{
    QFile f(testing_support::sourcePath(QStringLiteral("tests/export/peer/") + QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The rows the peer files were saved from: codes with leading zeros (an
// employee, a customer, postal codes, a bank account), dates, kana and kanji.
const char* const kSeed
    = "DELETE FROM SYAI_MST; DELETE FROM KKYA_MST; DELETE FROM ZIP_MST; DELETE FROM GYOS_MST; DELETE FROM KBUN_MST;"
      "INSERT INTO SYAI_MST (SYAICD, SYAIKANA, SYAINM, POST, ADDRESS, TEL, BIRTHDAY, KKIN, SIKAKUCD) VALUES"
      " ('0001', 'ｻﾄｳ', '佐藤一郎', '060-0001', '札幌市中央区北一条西', '011-222-3333', '1980-03-04', 0, 0),"
      " ('0120', 'ｽｽﾞｷ', '鈴木花子', '100-0005', '千代田区丸の内', '03-1111-2222', NULL, 0, 2);"
      "INSERT INTO KKYA_MST (KKYACD, KKYAKANA, KKYANM, SIMEBI, BUNCD, TANTOCD) VALUES"
      " ('0000091', 'ﾔﾏﾀﾞ', '山田工務店', 20, 1, '0001'), ('0001200', 'ｱｵｷ', '青木建設', 99, 2, '0120');"
      "INSERT INTO ZIP_MST (ZIPCODE, KEN, SICYOU, BANTI) VALUES"
      " ('0600000', '北海道', '札幌市中央区', '以下に掲載がない場合'), ('0600001', '北海道', '札幌市中央区', '北一条西'),"
      " ('1000005', '東京都', '千代田区', '丸の内');"
      "INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM, POST, BANKNM, KAMOKU, KOUZANO, HARAIBI) VALUES"
      " (12, 'ﾔﾏﾀﾞｹﾝｻﾞｲ', '山田建材', '060-0001', '北洋銀行', 1, '0012345', 25);"
      "INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (1, '個人'), (2, '法人'), (3, '官公庁');";

const QStringList kSeedTables = {QStringLiteral("SYAI_MST"), QStringLiteral("KKYA_MST"), QStringLiteral("ZIP_MST"),
                                 QStringLiteral("GYOS_MST"), QStringLiteral("KBUN_MST")};

class PeerFiles : public ::testing::Test {
protected:
    testing_support::DataFolder folder;

    void SetUp() override
    {
        useDatabase(folder.path());
        rawExec(folder.databasePath(), QString::fromUtf8(kSeed));
    }
    void TearDown() override { db::Workspace::Default().ReleaseFile(folder.databasePath()); }

    // Every seeded table's rows, each line named by its table.
    QStringList snapshot() const
    {
        QStringList all;
        for (const QString& t : kSeedTables)
            for (const QString& row : tableRows(folder.databasePath(), t))
                all << t + u':' + row;
        return all;
    }
    // The restore of the files, every question recorded and answered.
    RestoreResult restore(const QList<TableFile>& files, bool answer, QStringList* asked)
    {
        const RestoreResult r = RestoreTables(files, [&](const QString& question) {
            *asked << question;
            return answer;
        });
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        return r;
    }
};

// A spreadsheet's UTF-8 and Unicode saves (and Unicode without its mark):
// refused naming the file and what it was saved in, before anything is
// replaced. A master of half-width
// kana the program wrote makes valid UTF-8 of two-byte sequences only, and
// is still taken.
TEST_F(PeerFiles, AFileSavedInUtf8OrWithAByteOrderMarkIsRefusedNamingIt)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"CSV UTF-8 with its byte-order mark", peerFile("KBUN_MST_bom.CSV"), "バイト順マーク"},
        // Read as code page 932, its first name would match no field and lose its column.
        {"the same of lines that read as code page 932", peerFile("KBUN_MST_bom.CSV").left(36), "バイト順マーク"},
        {"Unicode text: UTF-16 with tabs", peerFile("KBUN_MST_utf16.txt"), "バイト順マーク"},
        {"the same without its mark", peerFile("KBUN_MST_utf16.txt").sliced(2), "Unicode（UTF-16）で保存"},
        // 個人 and 法人 read as 蛟倶ｺｺ and 豕穂ｺｺ in code page 932; 官公庁 does not read.
        {"CSV UTF-8 whose lines read as code page 932", peerFile("KBUN_MST_utf8.CSV").left(33), "UTF-8 で保存"},
        {"CSV UTF-8 with a line that does not", peerFile("KBUN_MST_utf8.CSV"), "UTF-8 で保存"},
    };
    ASSERT_EQ(cp932::decode(peerFile("KBUN_MST_utf8.CSV").left(33)),
              QStringLiteral("BUNCD,BUNNM\r\n1,蛟倶ｺｺ\r\n2,豕穂ｺｺ\r\n"));
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.writeBytes(QStringLiteral("KBUN_MST.CSV"), c.bytes);
        QStringList asked;
        const RestoreResult r = restore({tableFile(folder.path(), "SYAI_MST", QStringLiteral("SYAI.CSV")),
                                         tableFile(folder.path(), "KBUN_MST")},
                                        true, &asked);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.refusals.size(), 2);  // SYAI.CSV is missing
        const Refusal& refusal = r.refusals[1];
        EXPECT_EQ(refusal.title, QStringLiteral("KBUN_MST.CSVの内容エラー"));
        for (const QString& said : {QDir::toNativeSeparators(folder.file(QStringLiteral("KBUN_MST.CSV"))),
                                    QString::fromUtf8(c.said), QStringLiteral("コードページ 932（シフトJIS）"),
                                    QStringLiteral("どの表も読み込んでいません")})
            EXPECT_TRUE(refusal.text.contains(said)) << refusal.text.toStdString() << "\nwanted: " << said.toStdString();
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(snapshot(), before);
    }

    const QByteArray kana = cp932::encode(QStringLiteral("\"BUNCD\",\"BUNNM\"\r\n 7 ,\"ﾂｱﾂｲ\"\r\n"));
    ASSERT_EQ(QString::fromUtf8(kana).toUtf8(), kana);  // valid UTF-8 as it stands
    folder.writeBytes(QStringLiteral("KBUN_MST.CSV"), kana);
    QStringList asked;
    const RestoreResult r = restore({tableFile(folder.path(), "KBUN_MST")}, true, &asked);
    ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("KBUN_MST")), QStringList{"i:7|t:ﾂｱﾂｲ"});
}

// The same rows as the program wrote them, and as a spreadsheet saved them
// back with its defaults on a Japanese desktop: the codes have lost their
// leading zeros, the texts their quotes. The restore asks first, naming
// the first such value of each file; No keeps every table, Yes shows what
// it would have cost. The program's own files never ask.
TEST_F(PeerFiles, ABackupASpreadsheetSavedBackAsksFirstAndTheProgramsOwnNever)
{
    const QString own = testing_support::testFile(QStringLiteral("own"));
    const QString sheet = testing_support::testFile(QStringLiteral("sheet"));
    ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(sheet));
    const QList<const char*> tables = {"SYAI_MST", "KKYA_MST", "ZIP_MST", "GYOS_MST"};
    QList<TableFile> ownFiles, sheetFiles;
    for (const char* t : tables) {
        ownFiles << tableFile(own, t);
        sheetFiles << tableFile(sheet, t);
        QFile out(sheetFiles.last().path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(peerFile((QString::fromLatin1(t) + QStringLiteral("_ja.CSV")).toLatin1().constData()));
    }
    ASSERT_TRUE(BackupTables(ownFiles).ok);

    QStringList asked;
    RestoreResult r = restore(ownFiles, false, &asked);
    ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
    EXPECT_TRUE(asked.isEmpty());
    // As the backup gave them: a Null text is back as an empty one.
    const QStringList before = snapshot();
    EXPECT_EQ(before.size(), 11);
    EXPECT_TRUE(before.contains(u"SYAI_MST:t:0001|t:ｻﾄｳ|t:佐藤一郎|t:060-0001|t:札幌市中央区北一条西|t:011-222-3333|"
                                "t:1980-03-04|r:0|i:0"_qs))
        << before.join(u'\n').toStdString();

    // Calc's careful save (text columns as Text, every text cell quoted)
    // still writes an empty cell bare: taken as it stands, nothing asked.
    const QString careful = testing_support::testFile(QStringLiteral("careful"));
    ASSERT_TRUE(QDir().mkpath(careful));
    QList<TableFile> carefulFiles;
    bool anEmptyCell = false;
    for (const TableFile& f : ownFiles) {
        carefulFiles << tableFile(careful, f.table.toLatin1().constData());
        QFile in(f.path), out(carefulFiles.last().path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        QByteArray bytes = in.readAll();
        anEmptyCell = anEmptyCell || bytes.contains(",\"\"");
        bytes.replace(",\"\"\r\n", ",\r\n").replace(",\"\",", ",,").replace(",\"\",", ",,");
        out.write(bytes);
    }
    ASSERT_TRUE(anEmptyCell);
    r = restore(carefulFiles, false, &asked);
    ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).toStdString();
    EXPECT_EQ(snapshot(), before);

    r = restore(sheetFiles, false, &asked);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.refusals.isEmpty()) << r.refusals.value(0).text.toStdString();
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(r.question, asked[0]);
    for (const char* said : {"別のプログラムで保存されたようです", "コードの先頭の 0 が消えたり",
                             "社員マスター（SYAI_MST.CSV）の 2 行目、項目 SYAICD の値「1」",
                             "顧客マスター（KKYA_MST.CSV）の 2 行目、項目 KKYACD の値「91」",
                             "郵便番号マスター（ZIP_MST.CSV）の 2 行目、項目 ZIPCODE の値「600000」",
                             "業者マスター（GYOS_MST.CSV）の 2 行目、項目 GYOSKANA の値「ﾔﾏﾀﾞｹﾝｻﾞｲ」",
                             "「いいえ」を選ぶと、どの表も元のままです"})
        EXPECT_TRUE(asked[0].contains(QString::fromUtf8(said))) << asked[0].toStdString() << "\nwanted: " << said;
    EXPECT_EQ(snapshot(), before);

    // Yes takes the files as they are: what the question warned of.
    asked.clear();
    r = restore(sheetFiles, true, &asked);
    ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT SYAICD FROM SYAI_MST ORDER BY rowid")),
              (QStringList{"t:1", "t:120"}));
    EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT KOUZANO FROM GYOS_MST")), QStringList{"t:12345"});
}

// A date is quoted in the program's own files as a text is: a file whose
// first value written bare is a date or a text was saved by another
// program, and the restore asks first, naming it; the same file with the
// date quoted, or with only blanks bare, does not.
TEST_F(PeerFiles, AFileWhoseFirstUnquotedValueIsADateOrATextAsksFirst)
{
    const QString own = testing_support::testFile(QStringLiteral("own"));
    ASSERT_TRUE(QDir().mkpath(own));
    const TableFile file = tableFile(own, "SYAI_MST");
    ASSERT_TRUE(BackupTables({file}).ok);
    QFile in(file.path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray written = in.readAll();
    in.close();
    ASSERT_TRUE(written.contains(",\"1980/03/04\",")) << written.toStdString();
    QByteArray bare = written;
    bare.replace(",\"1980/03/04\",", ",1980/03/04,");
    // Blanks alone say nothing of the program that saved them: an empty
    // cell stands bare in any careful save, with or without its blanks.
    ASSERT_TRUE(written.contains(",\"011-222-3333\",")) << written.toStdString();
    QByteArray blanks = written;
    blanks.replace(",\"011-222-3333\",", ",   ,");
    QByteArray text = written;
    text.replace(",\"011-222-3333\",", ",011-222-3333,");
    const struct {
        const char* what;
        QByteArray bytes;
        bool asks;
        const char* named;  // the field and value the question names
    } cases[] = {
        {"as the program wrote it", written, false, ""},
        {"its date unquoted", bare, true, "BIRTHDAY の値「1980/03/04」"},
        {"a text of blanks unquoted", blanks, false, ""},
        {"a text unquoted", text, true, "TEL の値「011-222-3333」"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile out(file.path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        const auto before = snapshot();
        QStringList asked;
        const RestoreResult r = restore({file}, false, &asked);
        EXPECT_EQ(r.ok, !c.asks) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
        ASSERT_EQ(asked.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_TRUE(asked[0].contains(QStringLiteral("社員マスター（SYAI_MST.CSV）の 2 行目、項目 ")
                                          + QString::fromUtf8(c.named)))
                << asked[0].toStdString();
            EXPECT_EQ(snapshot(), before);  // "No" keeps the table
        }
    }
}

// The same save with special numbers detected rewrites the dates
// (1980/03/04 as 3月4日): refused naming the line and field, nothing asked.
TEST_F(PeerFiles, DatesASpreadsheetRewroteAreRefusedNamingLineAndField)
{
    folder.writeBytes(QStringLiteral("SYAI_MST.CSV"), peerFile("SYAI_MST_dates.CSV"));
    const auto before = snapshot();
    QStringList asked;
    const RestoreResult r = restore({tableFile(folder.path(), "SYAI_MST")}, true, &asked);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.refusals.size(), 1);
    EXPECT_TRUE(r.refusals[0].text.startsWith(QStringLiteral("2 行目、項目 BIRTHDAY の値「3月4日」: 日付")))
        << r.refusals[0].text.toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(snapshot(), before);
}

// A header that lacks a key field of its table, by name in any case: the
// fields of the unique index, or of the backup order where it has none.
// An extra name that matches no field is still skipped.
TEST_F(PeerFiles, AHeaderWithoutItsKeyIsRefusedNamingTheFieldAndAnExtraNameIsSkipped)
{
    const struct {
        const char* what;
        const char* table;
        const char* file;
        const char* missing;  // nullptr: taken
    } cases[] = {
        {"the name alone", "KBUN_MST", "\"BUNNM\"\r\n\"個人\"\r\n\"法人\"\r\n", "BUNCD"},
        {"the key typed in full-width letters", "KBUN_MST", "\"ＢＵＮＣＤ\",\"BUNNM\"\r\n 1 ,\"個人\"\r\n", "BUNCD"},
        {"the key with a blank inside its quotes", "KBUN_MST", "\"BUNCD \",\"BUNNM\"\r\n 1 ,\"個人\"\r\n", "BUNCD"},
        {"a payment header without its pay day", "SIHA_HYO", "\"YMD\",\"GYOSCD\"\r\n\"2024/05/01\", 7 \r\n",
         "HARAIBI"},
        {"slip lines without their line number (no unique index: the backup order)", "SEIK_HYO",
         "\"YMD\",\"GYOSCD\",\"NAIYO\"\r\n\"2024/05/01\", 7 ,\"足場\"\r\n", "GYONO"},
        {"the key in another case", "KBUN_MST", "\"bunCd\",\"BunNm\"\r\n 4 ,\"個人\"\r\n", nullptr},
        {"an extra name", "KBUN_MST", "\"BUNCD\",\"MEMO\",\"BUNNM\"\r\n 5 ,\"x\",\"法人\"\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rawExec(folder.databasePath(), QString::fromUtf8(kSeed));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        const auto before = snapshot();
        const QString before2 = tableRows(folder.databasePath(), QString::fromLatin1(c.table)).join(u'\n');
        folder.writeBytes(QStringLiteral("IN.CSV"), cp932::encode(QString::fromUtf8(c.file)));
        QStringList asked;
        const RestoreResult r = restore({tableFile(folder.path(), c.table, QStringLiteral("IN.CSV"))}, true, &asked);
        EXPECT_TRUE(asked.isEmpty());
        if (!c.missing) {
            ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
            EXPECT_EQ(tableRows(folder.databasePath(), QStringLiteral("KBUN_MST")).size(), 1);
            continue;
        }
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.refusals.size(), 1);
        const QString wanted = QStringLiteral("ファイル %1 の 1 行目の項目名に、表 %2 のキーの項目 %3 がありません。")
                                   .arg(QDir::toNativeSeparators(folder.file(QStringLiteral("IN.CSV"))),
                                        QString::fromLatin1(c.table), QString::fromLatin1(c.missing));
        EXPECT_TRUE(r.refusals[0].text.startsWith(wanted)) << r.refusals[0].text.toStdString();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(tableRows(folder.databasePath(), QString::fromLatin1(c.table)).join(u'\n'), before2);
    }
}

// A whole number is held in 16 bits (integer) or 32 (long): one just
// inside its field's range is taken, one just past it refused naming line
// and field, whatever the database would store.
TEST_F(PeerFiles, WholeNumbersJustPastTheirFieldsRangeAreRefused)
{
    const struct {
        const char* table;
        const char* header;
        const char* value;
        bool taken;
    } cases[] = {
        {"KBUN_MST", "\"BUNCD\",\"BUNNM\"", "32767", true},
        {"KBUN_MST", "\"BUNCD\",\"BUNNM\"", "32768", false},
        {"KBUN_MST", "\"BUNCD\",\"BUNNM\"", "-32768", true},
        {"KBUN_MST", "\"BUNCD\",\"BUNNM\"", "-32769", false},
        {"KBUN_MST", "\"BUNCD\",\"BUNNM\"", "70000", false},
        {"KBUN_MST", "\"BUNCD\",\"BUNNM\"", "99999999999", false},
        {"KBUN_MST", "\"BUNCD\",\"BUNNM\"", "32768.0", false},
        {"BASY_MST", "\"BASYOCD\",\"BASYONM\"", "2147483647", true},
        {"BASY_MST", "\"BASYOCD\",\"BASYONM\"", "2147483648", false},
        {"BASY_MST", "\"BASYOCD\",\"BASYONM\"", "-2147483648", true},
        {"BASY_MST", "\"BASYOCD\",\"BASYONM\"", "-2147483649", false},
        {"GYOS_MST", "\"GYOSCD\",\"GYOSNM\"", "4294967308", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.value);
        rawExec(folder.databasePath(), QString::fromUtf8(kSeed));
        db::Workspace::Default().ReleaseFile(folder.databasePath());
        const QString table = QString::fromLatin1(c.table);
        const QStringList before = tableRows(folder.databasePath(), table);
        folder.writeBytes(QStringLiteral("IN.CSV"),
                          cp932::encode(QStringLiteral("%1\r\n 1 ,\"a\"\r\n %2 ,\"b\"\r\n")
                                            .arg(QString::fromLatin1(c.header), QString::fromLatin1(c.value))));
        QStringList asked;
        const RestoreResult r = restore({tableFile(folder.path(), c.table, QStringLiteral("IN.CSV"))}, true, &asked);
        if (c.taken) {
            ASSERT_TRUE(r.ok) << (r.refusals.isEmpty() ? r.error : r.refusals[0].text).toStdString();
            EXPECT_EQ(rawRows(folder.databasePath(), QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                                         .arg(QString::fromLatin1(c.header).section(u'"', 1, 1), table)),
                      (QStringList{QStringLiteral("i:1"), QStringLiteral("i:") + QString::fromLatin1(c.value)}));
            continue;
        }
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.refusals.size(), 1);
        const QString field = QString::fromLatin1(c.header).section(u'"', 1, 1);
        const bool isLong = table == QLatin1String("BASY_MST");
        const QString wanted = QStringLiteral("3 行目、項目 %1 の値「%2」: %3")
                                   .arg(field, QString::fromLatin1(c.value),
                                        isLong ? QStringLiteral("長整数の項目（-2147483648 ～ 2147483647）")
                                               : QStringLiteral("整数の項目（-32768 ～ 32767）"));
        EXPECT_TRUE(r.refusals[0].text.startsWith(wanted)) << r.refusals[0].text.toStdString();
        EXPECT_EQ(tableRows(folder.databasePath(), table), before);
    }
}

}  // namespace
