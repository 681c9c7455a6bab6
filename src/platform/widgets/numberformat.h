// Number texts of the input boxes and grid cells: the display formats the
// screens give ("####", "#0", "##,###,###,##0", "######0.00", "0000") and the
// reading of a cell's text as a number.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace widgets {

// Formats like the format texts of the screens: '0' a digit always shown,
// '#' a digit shown when significant, ',' digit grouping, '.' the decimal
// point; other characters are kept as they stand ('\' shows the next one).
// Rounds half away from zero. "####" shows 0 as the empty text.
// Sections split by ';' ("0;[赤]-0", "#,##0;-#,##0;\"-\"") serve positive
// numbers, negative numbers (shown without their own sign: the section
// writes one) and zero; an empty or missing section takes the first. A
// section may begin with its colour in brackets, [赤] or [Red].
QString formatNumber(double value, const QString& format);

// The text of formatNumber and the colour of the section it came from
// (invalid when the section names none).
struct FormattedNumber {
    QString text;
    QColor colour;
};
FormattedNumber formatNumberWithColour(double value, const QString& format);
// True when some section of the format names a colour.
bool formatHasColour(const QString& format);

// The number of decimals a format allows (digits after its '.').
int formatDecimals(const QString& format);

// The text read as a decimal number from the front: blanks skipped, reading
// stops at the first character that cannot continue the number; 0 when the
// text has no leading number ("12ab" 12, "ab" 0, " -3.5" -3.5).
double leadingNumber(const QString& text);

// A number cell's text as the cell takes it: the trimmed text when it is
// wholly a number (one leading sign, digits, one decimal point; a comma only
// between groups of three digits counted from the point: "1,234",
// "12,345.5"), the commas dropped ("1,000" gives "1000"); none for any other
// text ("5O0000", "5万", "1,,000", "1,0", "1,23", ",5", "1,"). The empty text
// gives itself: what an empty cell means is its column's to say.
std::optional<QString> typedNumber(const QString& text);

// A text with a comma whose last group before the point has fewer than
// three digits ("12,34", "1,2", "1,"). Where the digits also fill the input
// length, it is what typing one digit too many leaves of "12,345": told as
// over the limit, not as no number.
bool groupCutShort(const QString& text);

// The text after an edit is the one before with one comma more and nothing
// else changed: a comma typed. Not taken once the digits fill the input
// length.
bool addsComma(const QString& before, const QString& after);

// The text with its grouping commas dropped: those of a run of digits that
// they group in threes before its point ("1,000" "1000", "-12,345.5"
// "-12345.5"). Any other comma stays ("1,0", "12,ab" unchanged), so the
// number read from the front ends there.
QString withoutGroupingCommas(const QString& text);

// True when the text is a plain number (optional blanks, sign, digits, one
// point), the only texts a grid column format applies to.
bool isPlainNumber(const QString& text);

}  // namespace widgets
