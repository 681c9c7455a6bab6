/*
 * Checks how ini text becomes sections, keys and values, and what a lookup gives when the name,
 * the encoding or the file is at fault. The general rules run from one sample text, written to a
 * temporary folder and loaded from there, against a table of lookups. Most other tests build a few
 * lines in memory, as text that needs no decoding or as bytes whose encoding has to be told first.
 * Damage stays local: a line that cannot be taken is a bad value and is named in the error text,
 * while the other lines still read.
 */
#include "platform/profile/profile.h"

#include "platform/text/cp932.h"
#include "support/utf16.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using profile::ProfileFile;

namespace {

// The order of the lines matters: Twice stands before twice and [Dataname] before [dataname],
// because the first of each is the one found.
const char* const kSample = "; settings\r\n"
                            "stray=before any section\r\n"
                            "[Caption]\r\n"
                            "BackColor=&HFFFFFF\r\n"
                            "  [ Dataname ]  \r\n"
                            "  Dataname  =  estate.mdb  \r\n"
                            "DataPath=e:\\data\\\r\n"
                            "Quoted=\"  spaced, kept  \"\r\n"
                            "Single='x'\r\n"
                            "Unbalanced=\"abc\r\n"
                            "Lone=\"\r\n"
                            "Empty=\r\n"
                            "NoEquals\r\n"
                            ";Commented=1\r\n"
                            "Inline=1 ; not a comment\r\n"
                            "Twice=first\r\n"
                            "twice=second\r\n"
                            "Name=工事台帳\r\n"
                            "[Other]\r\n"
                            "Key=other\r\n"
                            "[dataname]\r\n"
                            "Late=never seen\r\n";

// An expected "" is a key that is found without a value, as Empty= gives, and so differs from a
// key that is not found.
struct ValueCase {
    const char* section;
    const char* key;
    const char* expected;  // nullptr: missing
};

// Quotes come off only as a pair round the whole value: 'x' gives x, while "abc and a lone " stay
// as written. A semicolon makes a comment at the start of a line, not after a value, and names
// match in any case.
const ValueCase kValueCases[] = {
    {"Caption", "BackColor", "&HFFFFFF"},
    {"caption", "backcolor", "&HFFFFFF"},
    {"DATANAME", "DATANAME", "estate.mdb"},
    // A value beginning with "e" is a value like any other.
    {"Dataname", "DataPath", "e:\\data\\"},
    {"Dataname", "Quoted", "  spaced, kept  "},
    {"Dataname", "Single", "x"},
    {"Dataname", "Unbalanced", "\"abc"},
    {"Dataname", "Lone", "\""},
    {"Dataname", "Empty", ""},
    {"Dataname", "NoEquals", ""},
    {"Dataname", "Commented", nullptr},
    {"Dataname", "Inline", "1 ; not a comment"},
    {"Dataname", "Twice", "first"},
    {"Dataname", "Name", "工事台帳"},
    {"Dataname", "Key", nullptr},
    {"Other", "Key", "other"},
    // Only the first section of a name is looked in.
    {"Dataname", "Late", nullptr},
    {"Missing", "Key", nullptr},
    {"", "stray", nullptr},
};

// The folder and all in it go when the object does, so a path it gave is good only while it lives.
class ProfileFolder {
public:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        // Opened without the text flag, so line ends and code page 932 bytes reach the disk as
        // given. The destructor of f closes the file on return, before a caller loads it.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace

TEST(Profile, ReadsByTheServiceRules)
{
    ProfileFolder folder;
    const QString path = folder.write("Takucho.ini", cp932::encode(QString::fromUtf8(kSample)));
    const ProfileFile file = ProfileFile::load(path);
    ASSERT_EQ(file.status(), ProfileFile::Status::Ok);
    EXPECT_TRUE(file.error().isEmpty());
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        const auto v = file.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
        if (c.expected == nullptr) {
            EXPECT_FALSE(v.has_value());
        } else {
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(*v, QString::fromUtf8(c.expected));
        }
    }
    EXPECT_TRUE(file.hasSection("other"));
    EXPECT_FALSE(file.hasSection("Kaikeioho"));
}

TEST(Profile, TheBlanksRoundNamesAndValuesAreTheHalfWidthSpaceAndTheTab)
{
    // The full-width space belongs to the name or value, so a key that starts with one is another
    // key than K. A trim of all Unicode white space, as QString::trimmed does, would take it off
    // and fail the second and fourth cases.
    struct Case {
        const char* line;  // under "[\t S \t]"
        const char* key;
        const char* expected;
    } cases[] = {
        {"\t K \t= \tvalue\t ", "K", "value"},
        {"K=　全角　", "K", "　全角　"},
        {"K= a \t b ", "K", "a \t b"},
        {"　K=1", "　K", "1"},
        {"K\t \t=", "K", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ProfileFile file = ProfileFile::fromText("[\t S \t]\r\n" + QString::fromUtf8(c.line) + "\r\n");
        const auto v = file.value("S", QString::fromUtf8(c.key));
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, QString::fromUtf8(c.expected));
    }
}

TEST(Profile, MissingFileSectionOrKeyGiveTheDefault)
{
    ProfileFolder folder;
    const QString path = folder.write("a.ini", "[S]\r\nK=estate\r\n");
    EXPECT_EQ(profile::GetPrivateProfileString("S", "K", "err", path), "estate");
    // The default loses its trailing blanks as well, so "err  " comes back as "err".
    EXPECT_EQ(profile::GetPrivateProfileString("S", "X", "err  ", path), "err");
    EXPECT_EQ(profile::GetPrivateProfileString("T", "K", "err", path), "err");
    EXPECT_EQ(profile::GetPrivateProfileString("S", "K", "err", folder.path("none.ini")), "err");
    EXPECT_EQ(ProfileFile::load(folder.path("none.ini")).status(), ProfileFile::Status::Missing);
    // A folder of the name is no file.
    QDir(folder.path(QString())).mkdir("dir.ini");
    EXPECT_EQ(ProfileFile::load(folder.path("dir.ini")).status(), ProfileFile::Status::Missing);
}

TEST(Profile, ValueIsCutToTheBufferOnACharacterBoundary)
{
    const QString ascii(300, QLatin1Char('a'));
    const QString kanji = QString(127, QChar(0x5DE5)) + QStringLiteral("X");  // 工 x 127 = 254 bytes
    // The X before the kanji shifts them by one byte. Without it 127 of them would end exactly at
    // 254 and the cut would never fall inside a character.
    const ProfileFile file = ProfileFile::fromText("[S]\nA=" + ascii + "\nK=X" + kanji + "\n");
    EXPECT_EQ(file.value("S", "A")->size(), 254);
    // "X" + 126 double-byte characters fill 253 bytes; the next one would cross 254.
    EXPECT_EQ(*file.value("S", "K"), "X" + QString(126, QChar(0x5DE5)));
    // The size counts the ending zero, so 10 leaves 9 characters, just as 255 would leave the 254
    // above.
    EXPECT_EQ(*file.value("S", "A", 10), QString(9, QLatin1Char('a')));
}

TEST(Profile, BytesThatAreNotCodePage932AreReported)
{
    const QByteArray bytes = "[S]\r\nGood=" + cp932::encode(QStringLiteral("工事")) + "\r\nBad=\x81\x20x\r\n";
    const ProfileFile file = ProfileFile::fromBytes(bytes);
    EXPECT_EQ(file.status(), ProfileFile::Status::Ok);
    EXPECT_TRUE(file.error().contains("3"));
    EXPECT_EQ(*file.value("S", "Good"), QStringLiteral("工事"));
    EXPECT_FALSE(file.badValue("S", "Good"));
    EXPECT_TRUE(file.badValue("S", "Bad"));
}

TEST(Profile, AUtf8ByteOrderMarkIsReadPastAndItsFileIsNotTakenForCodePage932)
{
    // "工事" in UTF-8 happens to be valid code page 932 too, as other text.
    const QByteArray bytes = "\xEF\xBB\xBF[Dataname]\r\nDataPath=C:\\DATA\\\r\nName=" + QStringLiteral("工事").toUtf8()
                             + "\r\n";
    const ProfileFile file = ProfileFile::fromBytes(bytes);
    EXPECT_TRUE(file.utf8());
    EXPECT_EQ(*file.value("Dataname", "DataPath"), "C:\\DATA\\");
    EXPECT_FALSE(file.badValue("Dataname", "DataPath"));
    // Bad although it is sound UTF-8; the ASCII path above has the same bytes in both encodings
    // and is kept.
    EXPECT_TRUE(file.badValue("Dataname", "Name"));
    EXPECT_TRUE(file.error().contains("UTF-8")) << file.error().toStdString();

    // Without its closing bracket the first line opens no section, so value cannot find DataPath
    // in one. mentionsKey still finds the key, in any case, but does not count the broken heading
    // as one.
    const ProfileFile plain = ProfileFile::fromBytes("[Dataname\r\nDataPath=C:\\DATA\\\r\n");
    EXPECT_FALSE(plain.utf8());
    EXPECT_FALSE(plain.value("Dataname", "DataPath"));
    EXPECT_TRUE(plain.mentionsKey("datapath"));
    EXPECT_FALSE(plain.mentionsKey("Dataname"));
}

// A file an editor saved as "Unicode" (UTF-16, either byte order, with its
// mark or without) is read as it was saved, as Message.ini is and as the
// system's profile service reads one with its mark: its keys, and its
// Japanese values whole, never a file without keys. A lone surrogate
// spoils only its own line.
TEST(Profile, AFileSavedAsUtf16IsReadAsItWasSavedInEitherByteOrder)
{
    const QString text = u"; 匠帳の設定\r\n[Dataname]\r\nDataPath=C:\\DATA\\工事\\\r\nDataname=DATA.MDB"_qs;
    const struct {
        const char* what;
        QByteArray bytes;
        bool utf16;
    } cases[] = {
        {"UTF-16 LE", testing_support::utf16WithMark(text, false), true},
        {"UTF-16 BE", testing_support::utf16WithMark(text, true), true},
        {"UTF-16 LE without a mark", testing_support::utf16WithoutMark(text, false), true},
        {"UTF-16 BE without a mark", testing_support::utf16WithoutMark(text, true), true},
        {"code page 932", cp932::encode(text), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileFile file = ProfileFile::fromBytes(c.bytes);
        EXPECT_EQ(file.utf16(), c.utf16);
        EXPECT_FALSE(file.utf8());
        EXPECT_TRUE(file.error().isEmpty()) << file.error().toStdString();
        ASSERT_TRUE(file.value("Dataname", "DataPath"));
        EXPECT_EQ(*file.value("Dataname", "DataPath"), u"C:\\DATA\\工事\\"_qs);
        EXPECT_FALSE(file.badValue("Dataname", "DataPath"));
        EXPECT_EQ(*file.value("dataname", "DATANAME"), u"DATA.MDB"_qs);
    }

    QByteArray broken = testing_support::utf16WithMark(text, false);
    broken.insert(broken.indexOf(QByteArray("D\0A\0T\0A\0.\0", 10)), QByteArray("\x00\xD8", 2));
    const ProfileFile file = ProfileFile::fromBytes(broken);
    EXPECT_TRUE(file.utf16());
    EXPECT_TRUE(file.badValue("Dataname", "Dataname"));
    EXPECT_FALSE(file.badValue("Dataname", "DataPath"));
    EXPECT_EQ(*file.value("Dataname", "DataPath"), u"C:\\DATA\\工事\\"_qs);
    EXPECT_TRUE(file.error().contains(u"4 行目に UTF-16 として読めない文字があります"_qs))
        << file.error().toStdString();
}

TEST(Profile, LineEndsOfEveryKind)
{
    // A lone CR, a CR LF and a lone LF each end a line, and the last line needs no end at all.
    const ProfileFile file = ProfileFile::fromBytes("[S]\nA=1\rB=2\r\nC=3");
    EXPECT_EQ(*file.value("S", "A"), "1");
    EXPECT_EQ(*file.value("S", "B"), "2");
    EXPECT_EQ(*file.value("S", "C"), "3");
}

TEST(Profile, NumberValueReadsLikeVal)
{
    // Blanks are skipped and reading stops at the first character that does not fit: "  12 34xyz"
    // is 1234. Hexadecimal is unsigned, so &HFFFF is 65535, not -1, and &H8000000F is 2147483648 +
    // 15. An exponent without digits is dropped, and full-width digits do not count as digits.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"16777215", 16777215},
        {"&HFFFFFF", 16777215},
        {"&hC0ffc0", 0xC0FFC0},
        {"&H00C0FFC0", 0xC0FFC0},
        {"&HFFFF", 0xFFFF},
        {"&H8000000F", 2147483663.0},
        {"&O17", 15},
        {"  12 34xyz", 1234},
        {"-12.5e1", -125},
        {"3.", 3},
        {"1e", 1},
        {"abc", 0},
        {"", 0},
        {"&Hxyz", 0},
        {"１２", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(profile::numberValue(QString::fromUtf8(c.text)), c.expected);
    }
}

// A Takucho.ini an editor saved in UTF-8 without a byte-order mark is read
// as UTF-8: its kana and kanji lines are bad values, told as UTF-8, never
// taken for the other text their bytes make in code page 932, and its ASCII
// lines read as they stand. A code-page-932 file without a mark is read as
// such, even one whose half-width kana happen to be valid UTF-8 as a whole.
TEST(Profile, AUtf8FileWithoutAMarkIsReadAsUtf8AndACodePage932OneAsCodePage932)
{
    // C2 B1 in the last case is also sound UTF-8, for a plus-minus sign, so a test for valid UTF-8
    // alone would take that file wrongly. Half-width kana are single bytes from A1 to DF, while a
    // three-byte UTF-8 sequence starts with E0 to EF, so kana alone never make one.
    const struct {
        const char* what;
        QByteArray name;  // the bytes of [Dataname] Name
        bool utf8;
        QString read;  // Name as read, when it reads
    } cases[] = {
        {"UTF-8 kanji", QStringLiteral("工事").toUtf8(), true, {}},
        {"UTF-8 half-width kana", QStringLiteral("ｺｳｼﾞ").toUtf8(), true, {}},
        {"code page 932 kanji", cp932::encode(QStringLiteral("工事")), false, QStringLiteral("工事")},
        // C2 B1: a two-byte UTF-8 sequence, never one of three.
        {"code page 932 half-width kana", cp932::encode(QStringLiteral("ﾂｱ")), false, QStringLiteral("ﾂｱ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = "[Dataname]\r\nDataPath=C:\\DATA\\\r\nName=" + c.name + "\r\n";
        // With no mark in the bytes, utf8 below can only have been told from the text itself.
        ASSERT_NE(bytes.left(3), QByteArray("\xEF\xBB\xBF"));
        const ProfileFile file = ProfileFile::fromBytes(bytes);
        EXPECT_EQ(file.utf8(), c.utf8);
        EXPECT_EQ(*file.value("Dataname", "DataPath"), "C:\\DATA\\");
        EXPECT_FALSE(file.badValue("Dataname", "DataPath"));
        // One flag serves for both: in a file told as UTF-8 this value beyond ASCII is bad, in a
        // code page 932 file it reads.
        EXPECT_EQ(file.badValue("Dataname", "Name"), c.utf8);
        if (c.utf8) {
            EXPECT_TRUE(file.error().contains("3")) << file.error().toStdString();
            EXPECT_TRUE(file.error().contains("UTF-8")) << file.error().toStdString();
        } else {
            EXPECT_EQ(*file.value("Dataname", "Name"), c.read);
            EXPECT_TRUE(file.error().isEmpty()) << file.error().toStdString();
        }
    }
}
