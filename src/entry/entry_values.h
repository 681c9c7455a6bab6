// How the entry screens read and write the numbers, dates and months of
// their cells, and the largest amount a stored amount column holds.
#pragma once

#include <QDate>
#include <QString>

namespace entry {

// The number a cell's text begins with: blanks skipped, a sign, digits with
// grouping commas between them ("1,000" is 1000, as typed from a paper bill),
// one decimal point; 0 when the text begins with no number. A text whose
// digits no double holds gives infinity, which FitsYen refuses.
double AmountValue(const QString& text);

// A number as a cell shows it: plain decimal text, no separators, no
// trailing zeros ("1050", "1001.5", "-3").
QString NumberText(double value);

// The largest whole yen an amount column (a double) holds exactly.
inline constexpr double MaxYen = 9007199254740991.0;   // 2^53 - 1
inline bool FitsYen(double value) { return value >= -MaxYen && value <= MaxYen; }

// A date typed into a cell: "yyyy/mm/dd" (or with "-", or yyyymmdd), and
// "yyyy/mm" as the first of that month. Null (invalid) for the empty text
// and for a text that is no calendar date ("2004/02/30").
QDate ParseDateText(const QString& text);

// A month as the range its rows' YMD fall in: first <= YMD < next.
struct MonthRange {
    QDate first;
    QDate next;
};
MonthRange monthOf(const QDate& day);

}  // namespace entry
