// How the entry screens read and write the numbers, dates and months of
// their cells, the largest amount a stored amount column holds, and how a
// store tells which line it could not take.
#pragma once

#include "masters/cell_fault.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>

#include <initializer_list>
#include <span>
#include <string_view>

namespace entry {

// A refused cell: the grid row and column, the message and its parameter,
// and which of the screen's grids (0 the line grid).
using masters::CellFault;

// The stored fields a store's checks can name in a fault. A store takes
// each name from its list, so a name not on the list does not compile, and
// its screen's layout gives each a column (EntryLayout::faultFields and
// faultColumns; a test holds every screen to it).
template <size_t N>
struct FaultFields {
    const char* names[N];
    consteval const char* operator[](std::string_view field) const
    {
        for (const char* n : names)
            if (field == n)
                return n;
        throw "a field not on the store's list";
    }
    constexpr std::span<const char* const> all() const { return names; }
};

// A store's check refusing a line: its grid row, the stored field at fault
// (the table's column), the message and its parameter.
inline CellFault FieldFault(int row, const char* field, const char* messageId, const QString& param = QString())
{
    return {
        .row = row, .messageId = QString::fromLatin1(messageId), .param = param, .field = QString::fromLatin1(field)};
}

// A line the data layer would not store (a text longer than its column, a
// character with no code-page-932 form): the line's grid row, the stored
// column and the data layer's own words. Thrown by a store from inside its
// transaction, so nothing has been written.
class LineRefused : public db::Error {
public:
    LineRefused(int row, const QString& field, const QString& text) : db::Error(text, 0, field), row_(row) {}
    int row() const { return row_; }
    QString field() const { return column(); }

private:
    int row_;
};

// Runs the write of the line at a grid row: a value the data layer refuses
// for one of its columns is thrown as LineRefused of that row.
template <class Write>
void WriteLine(int row, Write&& write)
{
    try {
        write();
    } catch (const db::Error& e) {
        if (e.column().isEmpty())
            throw;
        throw LineRefused(row, e.column(), e.text());
    }
}

// The number a cell's text begins with: blanks skipped, a sign, digits with
// grouping commas between them ("1,000" is 1000, as typed from a paper bill;
// a comma out of its place ends the number, "1,0" is 1), one decimal point;
// 0 when the text begins with no number. A text whose
// digits no double holds gives infinity, which FitsYen refuses.
double AmountValue(const QString& text);

// A number as a cell shows it: plain decimal text, no separators, no
// trailing zeros ("1050", "1001.5", "-3").
QString NumberText(double value);

// The widest value a number column shows, as its format writes it (plain
// without one): the largest number of so many digits, or for a column
// that shows a sum, the sum of the largest of each ({11, 9}: an amount of
// eleven digits and its tax of nine).
QString WidestValue(std::initializer_list<int> digits, const QString& format = QString());

// True when the query, a single-key lookup ("SELECT 1 FROM KOJI_MST WHERE
// KOJICD = ?"), finds a row: a code on file.
bool OnFile(db::Database& database, const QString& sql, const QVariant& key);

// The project code a line stores (KOJICD): rounded to two decimals.
double StoredProjectCode(double code);

// The largest whole yen an amount column (a double) holds exactly.
inline constexpr double MaxYen = 9007199254740991.0;  // 2^53 - 1
inline bool FitsYen(double value) { return value >= -MaxYen && value <= MaxYen; }
// Whole yen: the largest whole number not above the value; 0 for infinity
// and NaN.
double WholeYen(double value);

// A date typed into a cell: "yyyy/mm/dd" (or with "-", or yyyymmdd), and
// "yyyy/mm" as the first of that month. Null (invalid) for the empty text
// and for a text that is no calendar date ("2004/02/30").
QDate ParseDateText(const QString& text);

// A date as a cell shows it once taken, and as a stored one loads: "yyyy/mm/dd".
QString DateText(const QDate& date);

// A month typed into a cell, in every form a month box takes ("2026/11",
// "202611", "2026-11"): the first of that month. Null for anything else, a
// day the month lacks too ("2026/11/31").
QDate ParseMonthText(const QString& text);

// A month as the range its rows' YMD fall in: first <= YMD < end, the
// bound of shell::MonthBound, so every value of the last day is in it.
struct MonthRange {
    QDate first;
    QString end;
};
MonthRange monthOf(const QDate& day);

}  // namespace entry
