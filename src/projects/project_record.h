// The rules of KOJI_MST that every screen writing a project follows: the
// code as a number with two decimals, the tax and execution budget derived
// from the contract amount, the byte limits of the names, and months kept
// as their first day.
#pragma once

#include <QDate>
#include <QString>

namespace projects {

inline const QString kProjectTable = QStringLiteral("KOJI_MST");

// Byte limits of the stored texts (code page 932).
inline constexpr int ShortNameBytes = 20;  // KOJINM
inline constexpr int FullNameBytes = 40;   // KOJINAME
inline constexpr int KoukiBytes = 12;      // KOUKI

inline constexpr double MaxProjectCode = 9999999.99;
inline constexpr double MaxAmount = 99999999999.0;

// A code as it is stored and compared: the number kept to two decimals,
// so 12.5 and 12.50 are the same project.
double ProjectCode(double code);

// Consumption tax on a contract amount at the new rate (whole percent):
// the whole yen at or below rate / 100 × amount.
double ContractTax(double amount, int newRate);
// The execution budget an amount gives while the budget is still 0.
double DefaultBudget(double amount, double budgetRate);

// The number a cell or box text holds, read from its front; separators
// typed between the digits ("1,234,567") are read through, never taken as
// the end of the number.
double AmountOfText(const QString& text);

// A number as a cell or a query holds it: plain decimal text, no
// separators, no trailing zeros (12.5, 1000000, -3).
QString PlainNumber(double value);
// A Null field reads 0, a number as its number.
double NumberOf(const QVariant& value);

// A name cut to its column without splitting a character, trimmed.
QString FitName(const QString& text, int bytes);

// The first day of the month of a date (invalid stays invalid).
QDate MonthStart(const QDate& date);
// A cell's date: "yyyy/mm/dd" or "yyyy/mm" (the first of that month);
// invalid when the text is empty or no calendar date.
QDate DateOfText(const QString& text);
// How a month and a date are shown in the lists: "yyyy/mm", "yyyy/mm/dd".
QString MonthText(const QDate& date);
QString DateText(const QDate& date);
// A stored date field (ISO text or Null) as a date.
QDate StoredDate(const QVariant& value);

}  // namespace projects
