#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/utf16.h"

#include <iconv.h>

namespace {

// The converter's own form of a character of the basic plane, as it is
// written: in its stored form (¥ as ￥). Empty for none.
QByteArray converterForm(char16_t u)
{
    static const iconv_t cd = iconv_open("CP932", "UTF-16LE");
    const char16_t stored = cp932::storedChar(u);
    char in[2] = {char(stored & 0xFF), char(stored >> 8)};
    char out[8];
    char* src = in;
    char* dst = out;
    size_t srcLeft = sizeof in, dstLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1) || srcLeft != 0)
        return {};
    return QByteArray(out, dst - out);
}

}  // namespace

TEST(Cp932, RoundTripsJapaneseAndExtensions)
{
    const QString text = QStringLiteral("匠帳ABC①㈱～ｱｲｳ");
    bool ok = false;
    const QByteArray bytes = cp932::encode(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytes.left(4), QByteArray("\x8F\xA0\x92\xA0", 4));
    EXPECT_EQ(cp932::decode(bytes, &ok), text);
    EXPECT_TRUE(ok);
}

TEST(Cp932, ByteLengthCountsDoubleBytesAsTwo)
{
    struct Case {
        QString text;
        int bytes;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("工事"), 4},
        {QStringLiteral("ｺｳｼﾞ"), 4},
        {QStringLiteral("A工ｱ"), 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::byteLength(c.text), c.bytes) << c.text.toStdString();
}

// The check before a value is stored counts what encode() writes: a
// half-width kana is one byte, a double-byte character two, a text with a
// character of no form (a lone surrogate, a pair outside the code page)
// none at all.
TEST(Cp932, CheckedLengthCountsTheBytesStoredOrRefusesTheText)
{
    struct Case {
        QString text;
        int bytes;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("\x7f"), 1},
        {QStringLiteral("ｱ"), 1},
        {QStringLiteral("ｺｳｼﾞ"), 4},
        {QStringLiteral("ﾟ"), 1},  // the last half-width kana
        {QStringLiteral("｡"), 1},  // the first
        {QStringLiteral("工事"), 4},
        {QStringLiteral("A工ｱ"), 4},
        {QStringLiteral("¥"), 2},  // stored as ￥
        {QStringLiteral("　"), 2},
        {QStringLiteral("a😀"), -1},
        {QStringLiteral("𠮷"), -1},
        {QStringLiteral("한"), -1},
        {QString(QChar(0xD800)), -1},
        {QStringLiteral("ｱ") + QChar(0xDC00), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::checkedLength(c.text), c.bytes) << c.text.toStdString();
    for (char32_t u = 0x80; u < 0x10000; ++u) {
        const QString one{QChar(char16_t(u))};
        bool ok = false;
        const QByteArray bytes = cp932::encode(one, &ok);
        ASSERT_EQ(cp932::checkedLength(one), ok ? int(bytes.size()) : -1) << std::hex << unsigned(u);
    }
}

TEST(Cp932, FlagsCharactersWithoutAForm)
{
    EXPECT_FALSE(cp932::isEncodable(QStringLiteral("a😀b")));
    EXPECT_FALSE(cp932::isEncodable(QStringLiteral("한")));
    bool ok = true;
    EXPECT_EQ(cp932::encode(QStringLiteral("a😀b"), &ok), QByteArray("a?b"));
    EXPECT_FALSE(ok);
}

// What a message names: each character without a form once, a surrogate
// pair as one, and where the first stands.
TEST(Cp932, NamesEachCharacterWithoutAFormOnce)
{
    qsizetype first = 0;
    EXPECT_EQ(cp932::unencodableCharacters(u"工事\u2028😀鷗\u2028😀"_qs, &first),
              (QStringList{u"U+2028"_qs, u"U+1F600"_qs, u"U+9DD7"_qs}));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(cp932::unencodableCharacters(u"工事"_qs, &first), QStringList());
    EXPECT_EQ(first, -1);
    // A lone high surrogate is a character of its own: the one after it is
    // not taken into it.
    const QString lone = u"工"_qs + QChar(0xD83D) + u"事\u2028"_qs;
    EXPECT_EQ(cp932::unencodableCharacters(lone, &first), (QStringList{u"U+D83D"_qs, u"U+2028"_qs}));
    EXPECT_EQ(first, 1);
}

TEST(Cp932, FlagsBytesThatAreNotCodePage932)
{
    bool ok = true;
    const QString text = cp932::decode(QByteArray("a\x81", 2), &ok);  // cut lead byte
    EXPECT_FALSE(ok);
    EXPECT_EQ(text.left(1), QStringLiteral("a"));
}

// A database text's bytes: UTF-8 as it is, a U+FFFD stored as such too;
// bytes that are no UTF-8 and wholly code page 932 as the text they spell;
// any others as UTF-8 reads them.
TEST(Cp932, StoredBytesReadAsUtf8OrAsTheCodePage932TextTheySpell)
{
    struct Case {
        QByteArray bytes;
        bool codePage932;
        QString text;
    };
    const QChar bad = QChar::ReplacementCharacter;
    const Case cases[] = {
        {QByteArray::fromHex("8c9a927a"), true, u"建築"_qs},
        {QByteArray::fromHex("b1b2"), true, u"ｱｲ"_qs},
        {QByteArray("abc"), false, u"abc"_qs},
        {QByteArray(), false, QString()},
        {u"建築"_qs.toUtf8(), false, u"建築"_qs},
        // UTF-8 of あ and U+FFFD, whose bytes read as code page 932 too.
        {QByteArray::fromHex("e38182efbfbd"), false, u"あ"_qs + bad},
        {QByteArray::fromHex("436166e9"), false, u"Caf"_qs + bad},  // Latin-1
        {QByteArray::fromHex("8c9a92"), false, QString(3, bad)},    // cut inside a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(cp932::isCodePage932Text(c.bytes), c.codePage932);
        EXPECT_EQ(cp932::storedBytesText(c.bytes), c.text);
    }
}

TEST(Cp932, FilesRoundTripAndRefuseUnencodableText)
{
    testing_support::DataFolder folder;
    const QString path = folder.file(QStringLiteral("t.txt"));
    ASSERT_TRUE(cp932::writeFile(path, cp932::toCrLf(QStringLiteral("工事\n台帳\n"))));
    QString back;
    ASSERT_TRUE(cp932::readFile(path, back));
    EXPECT_EQ(back, QStringLiteral("工事\r\n台帳\r\n"));

    QString error;
    EXPECT_FALSE(cp932::writeFile(path, QStringLiteral("😀"), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(cp932::readFile(path, back));
    EXPECT_EQ(back, QStringLiteral("工事\r\n台帳\r\n")) << "a refused write leaves the old file";
    EXPECT_FALSE(cp932::readFile(folder.file(QStringLiteral("missing.txt")), back, &error));
}

// What a backup file reads back must be what was stored: a character whose
// form reads back as another is stored as that one, and counted and written
// as it.
TEST(Cp932, ACharacterWhoseFormReadsBackAsAnotherIsStoredAsThatOne)
{
    const struct {
        char16_t from, stored;
    } nine[] = {
        {0x00A5, 0xFFE5}, {0x203E, 0xFFE3}, {0x301C, 0xFF5E}, {0x2212, 0xFF0D}, {0x2016, 0x2225},
        {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
    };
    for (const auto& c : nine) {
        const QString from{QChar(c.from)}, stored{QChar(c.stored)};
        SCOPED_TRACE(from.toStdString());
        EXPECT_EQ(cp932::storedChar(c.from), c.stored);
        EXPECT_EQ(cp932::storedText(from), stored);
        EXPECT_EQ(cp932::encode(from), cp932::encode(stored));
        EXPECT_EQ(cp932::decode(cp932::encode(from)), stored);
        EXPECT_EQ(cp932::byteLength(from), 2);
        EXPECT_EQ(cp932::checkedLength(from), 2);
    }
    // No other character changes, and every stored text reads back whole.
    int changed = 0;
    for (char32_t u = 0x80; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString one{QChar(char16_t(u))};
        if (!cp932::isEncodable(one))
            continue;
        const QString stored = cp932::storedText(one);
        changed += stored != one;
        ASSERT_EQ(cp932::decode(cp932::encode(stored)), stored) << std::hex << unsigned(u);
        ASSERT_EQ(cp932::byteLength(one), cp932::byteLength(stored)) << std::hex << unsigned(u);
    }
    EXPECT_EQ(changed, int(std::size(nine)));
    EXPECT_EQ(cp932::storedText(QStringLiteral("¥1,000〜−‖ ‾—¢£¬")), QStringLiteral("￥1,000～－∥ ￣―￠￡￢"));
    EXPECT_EQ(cp932::byteLength(QStringLiteral("¥1,000")), 7);
}

// Every unit of the basic plane and a character of every stretch beyond it,
// one by one and all in one text: the bytes the converter forms, "?" and a
// cleared flag where it forms none. Gathered onto earlier bytes, the same.
TEST(Cp932, EncodesEveryCharacterAsTheConverterFormsIt)
{
    QString all;
    QByteArray expected;
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QByteArray form = converterForm(char16_t(u));
        const QString one{QChar(char16_t(u))};
        bool ok = form.isEmpty();
        ASSERT_EQ(cp932::encode(one, &ok), form.isEmpty() ? QByteArray("?") : form) << std::hex << unsigned(u);
        ASSERT_EQ(ok, !form.isEmpty()) << std::hex << unsigned(u);
        all += one;
        expected += form.isEmpty() ? QByteArray("?") : form;
    }
    for (char32_t u = 0x10000; u <= 0x10FFFF; u += 0xFFF) {
        const QString pair = QString::fromUcs4(&u, 1);
        bool ok = true;
        ASSERT_EQ(cp932::encode(pair, &ok), QByteArray("?")) << std::hex << unsigned(u);
        ASSERT_FALSE(ok);
        all += pair;
        expected += '?';
    }
    bool ok = true;
    EXPECT_EQ(cp932::encode(all, &ok), expected);
    EXPECT_FALSE(ok);
    QByteArray gathered("earlier,");
    EXPECT_FALSE(cp932::appendEncoded(gathered, all));
    EXPECT_EQ(gathered, "earlier," + expected);
}

// A unit takes at most two bytes; a surrogate pair, or a surrogate alone,
// takes one "?".
TEST(Cp932, WritesOneQuestionMarkForEachCharacterWithoutAForm)
{
    const QChar high(0xD83D), low(0xDE00);
    const QByteArray ko("\x8D\x48", 2);  // 工
    const struct {
        const char* what;
        QString text;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"nothing", QString(), "", true},
        {"ASCII", QStringLiteral("a,\"b\"\r\n"), "a,\"b\"\r\n", true},
        {"U+0000 is its own byte", QString(QChar(0)) + u'a', QByteArray("\0a", 2), true},
        {"half-width kana and a double-byte character", QStringLiteral("ｱ工"), "\xB1" + ko, true},
        {"double-byte only, two bytes a unit", QString(3000, QChar(0x5DE5)), ko.repeated(3000), true},
        {"¥ as ￥", QStringLiteral("¥1"), QByteArray("\x81\x8F") + "1", true},
        {"a character the code page lacks", QStringLiteral("a한b"), "a?b", false},
        {"a pair beyond the basic plane", QStringLiteral("😀工"), "?" + ko, false},
        {"the first and the last pair", QString::fromUcs4(U"\U00010000\U0010FFFF"), "??", false},
        {"pairs only, one byte for two units", QString::fromUcs4(U"😀").repeated(3000), QByteArray(3000, '?'), false},
        {"a high surrogate alone at the end", QStringLiteral("a") + high, "a?", false},
        {"a low surrogate alone at the start", low + QStringLiteral("a"), "?a", false},
        {"a low before a high", QString(low) + high, "??", false},
        {"two highs before a low", QString(high) + high + low, "??", false},
        {"a high before a double-byte character", high + QStringLiteral("工"), "?" + ko, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = !c.ok;
        EXPECT_EQ(cp932::encode(c.text, &ok), c.bytes);
        EXPECT_EQ(ok, c.ok);
        QByteArray gathered("x,");
        EXPECT_EQ(cp932::appendEncoded(gathered, c.text), c.ok);
        EXPECT_EQ(gathered, "x," + c.bytes);
    }
}

// A file an editor saved as "Unicode" is read as UTF-16 in its byte order,
// past its mark or without one: a text of kanji, with units whose low byte
// is NUL (一 U+4E00), stays one order. A lone surrogate, or a NUL, reads as
// no character: only its own line is bad. Code page 932 with a stray NUL
// stays code page 932, and that line is bad too.
TEST(Cp932, AFileSavedAsUtf16IsReadInItsByteOrderWithItsMarkOrWithout)
{
    const QStringList lines = {u"; 匠帳の設定 一丁"_qs, u"[Dataname]"_qs, u"DataPath=C:\\DATA\\工事\\"_qs,
                               u"MSG0001=一覧を登録しますか？"_qs};
    const QString text = lines.join(u"\r\n"_qs);
    const QChar lone(0xD800);
    using cp932::ForeignEncoding;
    for (const bool bigEndian : {false, true}) {
        for (const bool mark : {true, false}) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "big-endian" : "little-endian")
                                            << (mark ? ", with its mark" : ", without a mark"));
            const auto bytes = [&](const QString& t) {
                return mark ? testing_support::utf16WithMark(t, bigEndian)
                            : testing_support::utf16WithoutMark(t, bigEndian);
            };
            EXPECT_EQ(cp932::foreignEncoding(bytes(text)), mark ? ForeignEncoding::Utf16Mark : ForeignEncoding::Utf16);
            bool ok = false;
            EXPECT_EQ(cp932::decodeFile(bytes(text), &ok), text);
            EXPECT_TRUE(ok);
            QList<int> bad;
            EXPECT_EQ(cp932::decodeFileLines(bytes(text), &bad), lines);
            EXPECT_EQ(bad, QList<int>());

            for (const QChar spoiler : {lone, QChar(0)}) {
                SCOPED_TRACE(spoiler.isNull() ? "a NUL" : "a lone surrogate");
                QStringList spoiled = lines;
                spoiled[2].insert(9, spoiler);
                const QByteArray b = bytes(spoiled.join(u"\r\n"_qs));
                ok = true;
                cp932::decodeFile(b, &ok);
                EXPECT_FALSE(ok);
                bad.clear();
                EXPECT_EQ(cp932::decodeFileLines(b, &bad), spoiled);
                EXPECT_EQ(bad, QList<int>{2});
            }
        }
    }

    const QByteArray stray = cp932::encode(text).replace("C:", QByteArray("C\0", 2));
    EXPECT_EQ(cp932::foreignEncoding(stray), ForeignEncoding::None);
    bool ok = true;
    cp932::decodeFile(stray, &ok);
    EXPECT_FALSE(ok);
    QList<int> bad;
    EXPECT_EQ(cp932::decodeFileLines(stray, &bad).value(0), lines[0]);
    EXPECT_EQ(bad, QList<int>{2});
}
