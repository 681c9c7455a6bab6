// Consumption tax by the company constants: an old and a new rate and the
// revision date from which the new one applies. Amounts are whole yen in
// doubles; the tax is computed exactly, never through a binary fraction
// such as 1 / 1.08.
#pragma once

#include <QDate>

namespace shell {

// Reads OLDTAX, NEWTAX (whole percent, nearest with halves to even; Null 0)
// and KAISEIBI (Null: an invalid date) of the constants row. Without a row
// the outputs keep their values and the result is false. Database errors
// raise db::Error.
bool GetTaxRates(int& oldRate, int& newRate, QDate& revisionDate);

// The rate of a voucher dated yyyymmdd: the new rate when the revision date
// is Null or falls on or before the first day of the voucher's month, the
// old rate otherwise.
int ApplicableRate(int oldRate, int newRate, const QDate& revisionDate, int voucherDate);

// Tax on a net amount: floor(amount × rate / 100), toward minus infinity.
double TaxOnNet(double amount, int rate);
double TaxOnNet(double amount, int oldRate, int newRate, const QDate& revisionDate, int voucherDate);

// Tax contained in a gross amount: gross − floor(gross × 100 / (100 + rate)).
double TaxInGross(double gross, int rate);
double TaxInGross(double gross, int oldRate, int newRate, const QDate& revisionDate, int voucherDate);

// A date as the yyyymmdd number the tax procedures take (0 for Null).
int VoucherDateNumber(const QDate& date);

}  // namespace shell
