/*
 * Checks the helpers that cut, trim and pad text by its width in code page 932 bytes, where a
 * kanji takes two and a half-width katakana one. The cutting, trimming and fitting tests walk a
 * table, turn its literals into QString and compare the helper's answer with the expected text.
 * Cut and fitted results are also measured with cp932::byteLength, so a wrong table entry cannot
 * hide a wrong width.
 */
#include "platform/text/bytetext.h"

#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace text;

namespace {

// Both answers stand side by side because the helpers differ on a character that crosses the
// limit. In "A工事B" with n = 2, 工 takes bytes 2 and 3: LeftBytes keeps it, TruncateBytes drops it.
struct CutCase {
    const char* text;
    // May be zero or negative: LeftBytes still gives the first character of a text that has one,
    // TruncateBytes gives nothing.
    int n;
    const char* left;      // LeftBytes
    const char* truncate;  // TruncateBytes
};

// 工事 = 2 double-byte characters; ｶﾅ half-width katakana count one.
const CutCase kCutCases[] = {
    {"", 3, "", ""},
    {"あいうえお", 9, "あいうえお", "あいうえ"},
    {"あいうえお", 10, "あいうえお", "あいうえお"},
    {"あいうえお", 30, "あいうえお", "あいうえお"},
    {"あいうえお", 3, "あい", "あ"},
    {"ｶﾅｶ", 2, "ｶﾅ", "ｶﾅ"},
    {"A工事B", 2, "A工", "A"},
    {"A工事B", 3, "A工", "A工"},
    {"A工事B", 4, "A工事", "A工"},
    {"A工事B", 6, "A工事B", "A工事B"},
    {"工A", 1, "工", ""},
    {"工A", 0, "工", ""},
    {"ABC", -1, "A", ""},
    {"①㈱～", 4, "①㈱", "①㈱"},
    // A character with no code-page-932 form stands as its one-byte "?".
    {"a\xF0\x9F\x98\x80"
     "b",
     2, "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
};

}  // namespace

TEST(ByteText, LeftAndTruncateNeverSplitADoubleByteCharacter)
{
    for (const CutCase& c : kCutCases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(std::string(c.text) + " n=" + std::to_string(c.n));
        EXPECT_EQ(LeftBytes(text, c.n), QString::fromUtf8(c.left));
        const QString cut = TruncateBytes(text, c.n);
        EXPECT_EQ(cut, QString::fromUtf8(c.truncate));
        // A negative n gives an empty text of length 0, hence the floor at zero. LeftBytes has no
        // such bound, since it may run one byte past n.
        EXPECT_LE(cp932::byteLength(cut), std::max(c.n, 0));
    }
}

TEST(ByteText, TrimmedDropsOnlyTheBlanksNamedAtEitherEnd)
{
    struct Case {
        const char16_t* text;
        // A set, not a sequence: each character in it is dropped on its own, in any order, and an
        // empty set drops nothing.
        const char16_t* blanks;
        const char16_t* expected;
    } cases[] = {
        {u" \t工事\t ", u" \t", u"工事"},
        {u"　工事　", u" \t", u"　工事　"},  // a full-width blank is no blank of this set
        {u"\t 工 \t事 \t", u" \t", u"工 \t事"},
        {u"　 工事 　", u" \u3000", u"工事"},
        {u"\t工事\t", u" \u3000", u"\t工事\t"},
        {u" 工　事 ", u" \u3000", u"工　事"},
        {u" \t　", u" \t\u3000", u""},
        {u"", u" ", u""},
        {u" 工事 ", u"", u" 工事 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(trimmed(QString::fromUtf16(c.text), c.blanks), QString::fromUtf16(c.expected));
    }
}

TEST(ByteText, FitBytesGivesExactlyNBytes)
{
    struct Case {
        const char* text;
        int n;
        const char* expected;
    } cases[] = {
        {"工事", 6, "工事  "},
        {"  工事　", 4, "工事"},
        // Its blanks are the half- and full-width ones: a tab stays, as do inner blanks.
        {"　工 　事 ", 8, "工 　事 "},
        {"\t工事\t", 6, "\t工事\t"},
        {"ABC", 3, "ABC"},
        {"", 3, "   "},
        // Longer than the column: cut at n bytes, a crossing character leaves a blank.
        {"型枠工事一式", 7, "型枠工 "},
        {"ABCDEFGH", 4, "ABCD"},
        {"ｾｯﾄ", 2, "ｾｯ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString fit = FitBytes(QString::fromUtf8(c.text), c.n);
        EXPECT_EQ(fit, QString::fromUtf8(c.expected));
        // Exactly n, not at most: 型枠工 fills 6 of 7 bytes, 事 would cross, so a blank takes the
        // seventh.
        EXPECT_EQ(cp932::byteLength(fit), c.n);
    }
}

TEST(ByteText, PadBytesCountsEveryCharacterTwo)
{
    EXPECT_EQ(PadBytes(6, "R", 5, "#0"), "    5");
    // The seven characters of \12,345 count 14, which leaves 6 blanks of the 20, three on each
    // side.
    EXPECT_EQ(PadBytes(20, "M", 12345, "\\\\#,##0"), "   \\12,345   ");
    // With 7 blanks to share, the odd one goes to the left.
    EXPECT_EQ(PadBytes(21, "m", 12345, "\\\\#,##0"), "    \\12,345   ");
    // Four characters count 8, more than the 6 asked for: the text comes back whole, not cut.
    EXPECT_EQ(PadBytes(6, "L", u"山田太郎"_qs, "@"), u"山田太郎"_qs);
    EXPECT_EQ(PadBytes(10, "l", u"山田"_qs, "@"), u"山田      "_qs);
    EXPECT_EQ(PadBytes(10, "x", u"山田"_qs, "@"), u"      山田"_qs);
}
