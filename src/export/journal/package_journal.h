// The journal for an accounting package, SIWAKE.TXT: every invoice line of
// a month with a financial account, booked to the account's code in the
// package against a payable account, in one of three layouts (会計王3,
// 会計王DX, EPSON/財務応援), and the package settings kept in CONS_MST.
#pragma once

#include "export/journal/account_names.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace text {
class CsvWriter;
}

namespace exports::journal {

enum Package : int {
    Kaikeio3 = 1,    // layout 1: record lines, every value a text
    KaikeioDX = 2,   // layout 2: bare values, the date and the remark quoted
    EpsonZaimu = 3,  // layout 3: a tax entry of its own after a taxed line
};

// KCODE1, KCODE2, KCODE3 and KAIKEIO of the company row.
struct PackageSettings {
    int constructionPayable = 0;  // 工事未払金
    int otherPayable = 0;         // 未払金
    int inputTax = 0;             // 仮払消費税, layout 3 only
    int package = Kaikeio3;
    bool operator==(const PackageSettings&) const = default;
};
// The stored settings; zeros and 会計王3 without a row, and a package other
// than 1 to 3 reads as 会計王3. Raises db::Error.
PackageSettings readPackageSettings();
// Writes them into the company row; false without a row, where nothing is
// written. Raises db::Error.
bool savePackageSettings(const PackageSettings& settings);

// Each financial account's code and tax class in the package.
struct PackageAccount {
    int code = 0;
    int taxClass = 0;
};
using PackageAccounts = std::array<PackageAccount, kAccountSlots>;
// From ZAIM_MST. Raises over a code outside 0 to 99, and over an empty
// KCode or HCode, naming the account to fill in.
PackageAccounts readPackageAccounts();

// What an entry takes of one invoice line.
struct PackageLine {
    int account = 0;      // ZAIMCD
    double amount = 0;    // KINGAKU, Null as 0
    double tax = 0;       // Tax, Null as 0
    int taxExempt = 0;    // KAZEI, Null as 0 (taxable)
    int workType = 0;     // KOJI_MST.BUCD, Null as 0
    QString text;         // NAIYO, trimmed
    QString vendorName;   // GYOSNM, trimmed
    QString projectName;  // KOJINM, trimmed
};

// The month's lines with an account, vendor and project on file, by vendor,
// ties in the order they were stored; bound to the month's first day and
// its bound (shell::MonthBound).
QString packageSql();
// The month's lines, held before any is converted (holdOneMoment). Raises
// db::Error, or over an account code outside 0 to 99 on a line.
std::vector<PackageLine> readPackageLines(const QDate& month);

struct PackageRun {
    PackageSettings settings;
    int rate = 0;         // NEWTAX
    int journalDate = 0;  // yyyymmdd, the month's last day
};

// Writes one line's entry (two in layout 3 when it carries tax), numbered
// from `voucher`; returns the next voucher number. Raises once a number
// would pass 2147483647.
qint64 writePackageEntries(text::CsvWriter& out, const PackageRun& run, const PackageAccounts& accounts,
                           const PackageLine& line, qint64 voucher);

}  // namespace exports::journal
