/*
 * Checks number and date formatting in two ways. Tables of cases with written-out results fix what
 * text::Format and its companions must return, including era changes, halves and texts that are
 * not numbers. The KeptPattern tests then build text::Pattern objects and compare them with the
 * functions in format_reference, so a difference means that one of the two implementations has
 * changed. compareNumbers does this for a single value over kNumberPatterns, and is fed first a
 * fixed table and then seeded random values. Whole numbers beyond fifteen digits are checked
 * against written text instead, because the reference goes through a double.
 */
#include "platform/text/format.h"
#include "format_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>

namespace {

// Pattern and result are UTF-8 text, so both have to go through QString::fromUtf8 before use, as
// some hold Japanese characters.
struct NumberCase {
    double value;
    const char* pattern;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter;
// without it a failing case would be shown as raw bytes. It must stay in the namespace of
// NumberCase.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value << " \"" << c.pattern << "\""; }

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, MatchesBasicFormat)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(text::Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
        << c.value << " with " << c.pattern;
}

// Pattern strings pass through C++ escaping first: "\\\\#,##0" reaches the formatter as two
// backslashes, an escaped one, and prints a single backslash. Rows with "#" places and zero show
// that nothing is printed for them, as in ".00", whereas a "0" place prints its zero.
INSTANTIATE_TEST_SUITE_P(
    Patterns, NumberFormat,
    ::testing::Values(NumberCase{1234567, "##,###,###,##0", "1,234,567"}, NumberCase{0, "##,###,###,##0", "0"},
                      NumberCase{-1500, "##,###,###,##0", "-1,500"},
                      NumberCase{99999999999, "##,###,###,##0", "99,999,999,999"}, NumberCase{0, "##,###,###,###", ""},
                      NumberCase{987, "#,##0", "987"}, NumberCase{1000, "#,##0", "1,000"},
                      NumberCase{-500, "#,##0", "-500"}, NumberCase{2.5, "#,##0", "3"},  // halves away from zero
                      NumberCase{-2.5, "#,##0", "-3"}, NumberCase{-0.4, "#,##0", "0"},   // no sign on a zero
                      NumberCase{123, "######0.00", "123.00"}, NumberCase{12.345, "######0.00", "12.35"},
                      NumberCase{0.125, "0.00", "0.13"},
                      NumberCase{1.005, "0.00", "1.01"},  // on the decimal form, not the binary one
                      NumberCase{5, "0000", "0005"}, NumberCase{12345, "0000", "12345"}, NumberCase{7, "#0", "7"},
                      NumberCase{0, "#0", "0"}, NumberCase{7, "00", "07"}, NumberCase{42, "###0", "42"},
                      NumberCase{3, "##0", "3"}, NumberCase{20240315, "0000/00/00", "2024/03/15"},
                      NumberCase{33.3, "#,##0.0", "33.3"}, NumberCase{150, "#,##0.0", "150.0"},
                      NumberCase{1234.56, "###,##0.0", "1,234.6"}, NumberCase{100, "###,##0.#", "100."},
                      NumberCase{0, "#######.00", ".00"}, NumberCase{0, "(#######.00)", "(.00)"},
                      NumberCase{12.5, "(#######.00)", "(12.50)"}, NumberCase{12.5, "(#0)", "(13)"},
                      NumberCase{12.25, "(#0.00)", "(12.25)"}, NumberCase{1234567, "\\\\#,##0", "\\1,234,567"},
                      NumberCase{1234, "0000000.00", "0001234.00"}, NumberCase{990000, "###,###,##0", "990,000"},
                      NumberCase{12345, "0,", "12"}, NumberCase{0.256, "0.0%", "25.6%"},
                      NumberCase{-5, "#,##0;(#,##0)", "(5)"}, NumberCase{0, "#,##0;(#,##0);ゼロ", "ゼロ"}));

TEST(Format, SinglePrecisionRoundsOnItsOwnDigits)
{
    // The float nearest 2.675 is about 2.67499995. At fifteen digits it would round to 2.67; at
    // seven it reads 2.675000 and rounds to 2.68.
    EXPECT_EQ(text::formatSingle(2.675f, "0.00"), "2.68");
    EXPECT_EQ(text::formatSingle(66.7f, "#,##0.0"), "66.7");
    EXPECT_EQ(text::Format(QVariant(33.3f), "#,##0.0"), "33.3");
}

TEST(Format, VariantsAndTexts)
{
    // An empty variant gives empty text, not a formatted zero or a default date.
    EXPECT_EQ(text::Format(QVariant(), "##,###,###,##0"), "");
    EXPECT_EQ(text::Format(QVariant(), "yyyy/mm/dd"), "");
    EXPECT_EQ(text::Format(QVariant(2024), "0000"), "2024");
    // Text that reads as a number is formatted as one, so the fourth place is filled with a zero.
    // "abc" below cannot be read that way and comes back unchanged.
    EXPECT_EQ(text::Format(QString("123"), "0000"), "0123");
    // A year and month without a day are taken as the first of that month.
    EXPECT_EQ(text::Format(QString("2024/03"), "yyyy/mm/dd"), "2024/03/01");
    EXPECT_EQ(text::Format(QString("2024/3/5"), "yyyy/mm/dd"), "2024/03/05");
    EXPECT_EQ(text::Format(QString("田中"), "@"), "田中");
    // The @ places are filled from the right, with spaces for those left over.
    EXPECT_EQ(text::Format(QString("ab"), "@@@@"), "  ab");
    EXPECT_EQ(text::Format(QString("abc"), "0000"), "abc");
    EXPECT_EQ(text::Format(QVariant(QDate(2024, 3, 1)), "yyyy/mm"), "2024/03");
}

struct DateCase {
    QDateTime moment;
    const char* pattern;
    const char* expected;
};

TEST(Format, DatePatterns)
{
    // Month, day, hour, minute and second all have one digit, so padding is visible. Month 4 and
    // minute 7 differ, so "hh:mm" giving 09:07 proves that mm after the hour means minutes.
    const QDateTime t(QDate(2003, 4, 5), QTime(9, 7, 3));
    const DateCase cases[] = {
        {t, "yyyy/mm/dd", "2003/04/05"},
        {t, "yyyy/mm", "2003/04"},
        {t, "yyyy/mm/DD", "2003/04/05"},
        {t, "yy/mm", "03/04"},
        {t, "yy/mm/dd", "03/04/05"},
        {t, "yyyymmdd", "20030405"},
        {t, "yyyy.mm.dd hh:nn:ss", "2003.04.05 09:07:03"},
        {t, "yyyy年mm月dd日", "2003年04月05日"},
        {t, "hh:mm", "09:07"},
        {t, "ggge年m月d日", "平成15年4月5日"},
        {t, "ggge年m月", "平成15年4月"},
        {t, "gee年mm月dd日", "H15年04月05日"},
        {t, "gge", "平15"},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(text::Format(c.moment, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected)) << c.pattern;
    // A default-constructed QDate is invalid and must give empty text, with or without era letters
    // in the pattern.
    EXPECT_EQ(text::Format(QDate(), "yyyy/mm/dd"), "");
    EXPECT_EQ(text::Format(QDate(), "ggge年m月"), "");
}

TEST(Format, EraBoundaries)
{
    // Most rows come in pairs, the last day of one era and the first day of the next. Era years
    // follow the calendar year and start at 1: 2019 is 平成31 up to 30 April and 令和1 from 1 May, and
    // 2025 is 2025 - 2019 + 1 = 7.
    struct {
        QDate date;
        const char* expected;
    } cases[] = {
        {QDate(1868, 10, 23), "明治1年10月23日"}, {QDate(1912, 7, 29), "明治45年7月29日"},
        {QDate(1912, 7, 30), "大正1年7月30日"},   {QDate(1926, 12, 24), "大正15年12月24日"},
        {QDate(1926, 12, 25), "昭和1年12月25日"}, {QDate(1989, 1, 7), "昭和64年1月7日"},
        {QDate(1989, 1, 8), "平成1年1月8日"},     {QDate(2019, 4, 30), "平成31年4月30日"},
        {QDate(2019, 5, 1), "令和1年5月1日"},     {QDate(2025, 3, 31), "令和7年3月31日"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::Format(c.date, "ggge年m月d日"), QString::fromUtf8(c.expected))
            << c.date.toString().toStdString();
    EXPECT_EQ(text::Format(QDate(1989, 1, 7), "gee年mm月dd日"), "S64年01月07日");
    EXPECT_EQ(text::Format(QDate(1989, 1, 8), "gee年mm月dd日"), "H01年01月08日");
    EXPECT_EQ(text::Format(QDate(2019, 5, 1), "gee年mm月dd日"), "R01年05月01日");
    // The day before the first known era has none, so callers must be ready for a null pointer.
    EXPECT_EQ(text::eraOf(QDate(1868, 10, 22)), nullptr);
    // On its last day 平成 still counts as year 31, since the new era begins the day after.
    EXPECT_EQ(text::eraYear(QDate(2019, 4, 30)), 31);
}

// The kept patterns against Format as it was before they were kept, over a
// table of values and as many drawn at random: whatever the value, the text.
const char* const kNumberPatterns[] = {
    "##,###,###,##0",
    "#,##0",
    "#,###",
    "#0",
    "###0",
    "##0",
    "0",
    "00",
    "0000",
    "000000",
    "00000000",
    "0000000.00",
    "######0.00",
    "########.00",
    "###0.00",
    "###0.0",
    "##0.0",
    "#,##0.0",
    "###,##0.#",
    "0.00",
    "0.0%",
    "0%",
    "0,",
    "#,##0,,",
    "0000/00/00",
    "(#######.00)",
    "(#0)",
    "\\\\#,##0",
    "\"円\"#,##0\"-\"",
    "#,##0;(#,##0)",
    "#,##0;(#,##0);ゼロ",
    "#,##0;;ゼロ",
    "#,##0;-#,##0;\"-\";なし",
    "0.00;▲0.00",
    "#",
    "",
    ".",
    "%",
    "@@@@",
    "0;;",
    ";",
};

// Returns how many results differ from the reference for this value. The counter behind shown
// belongs to the caller and runs on across calls, so the whole test prints at most 20 messages
// while the returned count stays complete.
int compareNumbers(double v, int* shown)
{
    int differ = 0;
    for (const char* p : kNumberPatterns) {
        const QString pattern = QString::fromUtf8(p);
        const text::Pattern kept(pattern);
        const QString before = format_reference::Format(v, pattern);
        // The object built beforehand and the free function that takes the pattern as text must
        // both agree with the reference.
        for (const QString& now : {kept(v), text::Format(v, pattern)}) {
            if (now == before)
                continue;
            ++differ;
            // Seventeen digits identify a double exactly, so the value in a message can be pasted
            // back into the table.
            if ((*shown)++ < 20)
                ADD_FAILURE() << std::setprecision(17) << v << " with \"" << p << "\": " << now.toStdString()
                              << ", before " << before.toStdString();
        }
        // The same value narrowed to float goes through the seven-digit path, which rounds
        // differently from the double one.
        const float f = float(v);
        if (kept.single(f) != format_reference::formatSingle(f, pattern)) {
            ++differ;
            if ((*shown)++ < 20)
                ADD_FAILURE() << "single " << f << " with \"" << p << "\": " << kept.single(f).toStdString()
                              << ", before " << format_reference::formatSingle(f, pattern).toStdString();
        }
    }
    return differ;
}

TEST(KeptPattern, GivesEveryNumberTheTextFormatGaveBefore)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Both zeros, the infinities and NaN are included because they take special paths: the
    // reference prints non-finite values as zero whenever the pattern is not empty.
    const double table[] = {
        0, -0.0, 1, -1, 7, 42, 987, 1000, -500, -1500, 1234567, -1234567, 20240315, 2024001.01, 2024001.5,
        // halves, and what lies next to them
        0.5, 1.5, 2.5, -0.5, -2.5, 0.125, 0.135, -0.125, 1.005, 2.675, 12.345, 12.25, 0.05, 0.045, 0.0049999, 999.5,
        999999.5, -999999.5, 1234.5678, 33.3, 66.7, 0.256, 0.1 + 0.2, 1e-7, -0.4, 0.99999999,
        // the 15 digits of a double
        99999999999, 999999999999999, -999999999999999, 1e15, -1e15, 1e15 + 2, 123456789012345.6, 999999999999999.5,
        99999999999999.95, 1234567890123.125, -4503599627370495.5, 488736.25, 1234567890123456789.0, 9007199254740993.0,
        1e17, 1e21, 1e300, 5e-324, inf, -inf, std::nan("")};
    int shown = 0, differ = 0;
    for (const double v : table)
        differ += compareNumbers(v, &shown);
    // The seed is fixed so that the engine yields the same sequence in every run and a failure can
    // be repeated.
    std::mt19937_64 random(20240315);
    for (int i = 0; i < 4000; ++i) {
        // The four kinds take turns, so 4000 rounds give 1000 values of each.
        const int kind = i % 4;
        const double sign = random() % 3 == 0 ? -1 : 1;
        double v;
        // The shift of 0 to 55 bits spreads the sizes, from just under 10^17 down to a single
        // digit. Without it nearly all draws would have 16 or 17 digits. The last kind below aims
        // at ties: n = 12 divided by 100 gives 12.5 / 100 = 0.125, a half at the second decimal.
        if (kind == 0)  // whole yen of any size
            v = double(qint64(random() % 100000000000000000ULL) >> (random() % 56));
        else if (kind == 1)  // cents and halves
            v = double(qint64(random() % 2000000000000ULL) >> (random() % 40)) / (random() % 2 ? 100 : 2);
        else if (kind == 2)  // any double of a sensible size
            v = std::ldexp(double(random() >> 11), int(random() % 120) - 100);
        else  // a value at a rounding edge: n + 0.5 of its last place
            v = (double(qint64(random() % 100000000)) + 0.5) / std::pow(10.0, double(random() % 6));
        differ += compareNumbers(sign * v, &shown);
    }
    // This is the real verdict, as differences past the message limit are counted but not listed.
    EXPECT_EQ(differ, 0);
}

TEST(KeptPattern, GivesEveryDateAndEmptyValueTheTextFormatGaveBefore)
{
    // A number pattern and the empty pattern are in the list too, so dates are also compared where
    // no date letter occurs.
    const char* const patterns[] = {
        "yyyy/mm/dd",   "yyyy/mm",       "yy/mm", "yy/mm/dd", "yyyymmdd",       "y",     "yyyy年mm月dd日",
        "ggge年m月d日", "gee年mm月dd日", "gge",   "g",        "hh:mm",          "h:m:s", "yyyy.mm.dd hh:nn:ss",
        "\"年\"yyyy",   "\\y yyyy",      "d/m",   "e",        "##,###,###,##0", ""};
    // The moments cover both sides of an era change, a day before the first era, the years 1, 9999
    // and -45, and an invalid moment, for which the reference returns empty text.
    const QDateTime moments[] = {QDateTime(QDate(2003, 4, 5), QTime(9, 7, 3)),
                                 QDateTime(QDate(1989, 1, 7), QTime(23, 59, 59)),
                                 QDateTime(QDate(1989, 1, 8), QTime(0, 0)),
                                 QDateTime(QDate(2019, 5, 1), QTime(12, 30)),
                                 QDateTime(QDate(1868, 10, 22), QTime(1, 2)),
                                 QDateTime(QDate(9999, 12, 31), QTime(10, 10, 10)),
                                 QDateTime(QDate(1, 1, 1), QTime(0, 0)),
                                 QDateTime(QDate(-45, 3, 15), QTime(0, 0)),
                                 QDateTime()};
    for (const char* p : patterns) {
        const QString pattern = QString::fromUtf8(p);
        // One object serves all the moments, so anything carried over from one call to the next,
        // such as the hour that turns mm into minutes, would show up as a difference.
        const text::Pattern kept(pattern);
        for (const QDateTime& m : moments) {
            EXPECT_EQ(kept(m), format_reference::Format(m, pattern)) << p;
            // Dropping the time must act like midnight, so hour, minute and second letters print
            // zeros.
            EXPECT_EQ(kept(m.date()), format_reference::Format(m.date(), pattern)) << p;
            EXPECT_EQ(text::Format(m.date(), pattern), format_reference::Format(m.date(), pattern)) << p;
        }
    }
    // Of these patterns only the one ending in なし has a fourth section; for the others an empty
    // value must give empty text.
    for (const char* p : kNumberPatterns)
        EXPECT_EQ(text::Pattern(QString::fromUtf8(p))(QVariant()), format_reference::FormatNull(QString::fromUtf8(p)))
            << p;
}

TEST(KeptPattern, AWholeNumberKeepsEveryDigitBeyondTheFifteenOfADouble)
{
    const text::Pattern yen(u"##,###,###,##0");
    // Up to fifteen digits the whole-number path and the double path must print the same.
    EXPECT_EQ(yen.whole(999999999999999), yen(999999999999999.0));
    EXPECT_EQ(yen.whole(-1234567), "-1,234,567");
    EXPECT_EQ(yen.whole(0), "0");
    // The same seventeen nines are given twice. As an integer they print unchanged; as a double
    // they are cut to fifteen significant digits and round up to 10^17.
    EXPECT_EQ(yen.whole(99999999999999999), "99,999,999,999,999,999");
    EXPECT_EQ(yen(99999999999999999.0), "100,000,000,000,000,000");
    // The magnitude of the smallest qint64 is one more than the largest qint64, so it cannot be
    // negated within that type. This case catches code that tries.
    EXPECT_EQ(yen.whole(std::numeric_limits<qint64>::min()), "-9,223,372,036,854,775,808");
    // The negative section applies to whole numbers as well, and its brackets replace the minus
    // sign.
    EXPECT_EQ(text::Pattern(u"#,##0;(#,##0)").whole(-1234567890123456789), "(1,234,567,890,123,456,789)");
    // Seven places meet nineteen digits, so twelve go in front of the first place; the decimals of
    // a whole number are zeros.
    EXPECT_EQ(text::Pattern(u"0000000.00").whole(1234567890123456789), "1234567890123456789.00");
}

// The exact digits take over from the double's fifteen at 10^15: on each
// side of that edge, and of 2^53 (where a double stops holding every whole
// number), every digit is printed as it is.
TEST(KeptPattern, SixteenDigitsAndMoreArePrintedExactlyOnBothSidesOfTheEdges)
{
    const text::Pattern yen(u"#,##0");
    // The value 9007199254740993 is 2^53 + 1, which no double can hold. Passing through one would
    // print it ending in 992, the same as the row before it.
    const struct {
        qint64 value;
        const char* text;
    } cases[] = {
        {999999999999999, "999,999,999,999,999"},      {1000000000000000, "1,000,000,000,000,000"},
        {1000000000000001, "1,000,000,000,000,001"},   {1234567890123456, "1,234,567,890,123,456"},
        {-999999999999999, "-999,999,999,999,999"},    {-1000000000000001, "-1,000,000,000,000,001"},
        {-1234567890123456, "-1,234,567,890,123,456"}, {9007199254740991, "9,007,199,254,740,991"},
        {9007199254740992, "9,007,199,254,740,992"},   {9007199254740993, "9,007,199,254,740,993"},
        {9999999999999999, "9,999,999,999,999,999"},   {10000000000000001, "10,000,000,000,000,001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(yen.whole(c.value).toStdString(), c.text) << c.value;
    // Below the edge the double's own digits are every digit.
    EXPECT_EQ(yen.whole(999999999999999), yen(999999999999999.0));
}

}  // namespace
