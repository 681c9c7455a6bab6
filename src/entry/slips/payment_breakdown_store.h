// The database work of the payment breakdown (KJI0020), without a window:
// the month's payment headers with each vendor's invoiced total in one
// grouped query, the invoiced total of one vendor and pay day, the check
// before a save and the save in one transaction. A header is keyed by
// month, vendor and pay day (shell::codes::PayDayKey: 0 and 99 are one pay
// day); a save writes only the headers its screen changed, removed or
// added, so two computers on one month's breakdown keep each other's.
// Errors raise db::Error.
#pragma once

#include "entry/slips/invoice_lines.h"
#include "shell/others_changes.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace entry::slips {

// The key of a stored header.
struct PayKey {
    int vendor = 0;
    int payDay = 0;
    bool operator==(const PayKey&) const = default;
};

struct PaymentRow {
    int row = 0;          // grid row
    int vendor = 0;       // GYOSCD
    int payDay = -1;      // HARAIBI keyed; -1: the vendor's own, looked up by the check
    QString vendorName;   // GYOSNM (load)
    double invoiced = 0;  // KINGAKU + Tax of the vendor's lines of this pay day (load)
    double tegata = 0;
    QString settlementText;  // 手形決済日 as typed
    double anzen = 0;
    double kaihi2 = 0;
    double tatekae = 0;
    int method = 0;  // 支払 as typed (0 for an empty cell)
    bool added = false;  // TakeOthersPayments: a row typed here, its key not stored
};

struct LoadedPayments {
    std::vector<PaymentRow> rows;          // by vendor, then pay day
    std::vector<PayKey> keys;              // each row's key
    std::vector<shell::RowsPrint> prints;  // each key's stored headers, under both spellings, in one snapshot
};

LoadedPayments LoadPayments(const QDate& month);

// KINGAKU + Tax of a vendor's lines of one pay day in the month: the 総支払額
// of the row of that header. A vendor's whole month on each of its rows would
// count the month twice in the totals row where the vendor has two pay days.
double VendorPayTotal(const QDate& month, int vendor, int payDay);

// A pay day a header may be keyed by: a day of the month, or 0 or 99 for
// the month end.
bool IsPayDay(double value);

// Rows the save writes: those whose vendor code is above 0.
inline bool IsSavedRow(const PaymentRow& row) { return row.vendor > 0; }

// Gives every saved row without a pay day its vendor's (a vendor not on
// file gets none and is refused by the check).
void ResolvePayDays(std::vector<PaymentRow>& rows);

// The fields CheckPayments names in its faults.
inline constexpr FaultFields<8> kPaymentFaults{
    {"GYOSCD", "HARAIBI", "KESSAIBI", "HOUHOU", "TEGATA", "ANZEN", "KAIHI2", "TATEKAE"}};

// The check before a save, row by row, each fault naming its SIHA_HYO
// field: vendor on file (MSG0060 業者№, GYOSCD), a pay day (MSG0110 支払日,
// HARAIBI), a settlement date that is a date (MSG0105, KESSAIBI), a payment
// method of 1 or 2 (MSG0110 支払方法) held in SKUB_MST (MSG0060 支払方法; both
// HOUHOU), amounts held by the amount columns (MSG0030, TEGATA, ANZEN, KAIHI2,
// TATEKAE), and no second row of the same vendor and pay day (MSG0130,
// GYOSCD). Resolves missing pay days first.
std::optional<CellFault> CheckPayments(std::vector<PaymentRow>& rows);

// Writes what the screen did to the month's headers since `loaded`, in one
// transaction: a loaded key no row holds any more is deleted, a row whose
// figures differ from its key's loaded ones has those figures written (in
// place, keeping the stored spelling of its pay day and the others as
// stored; a key stored under both spellings becomes one header of 99), a
// row of a key not loaded adds its header. A
// changed 業者№ or 支払日 is the old key deleted and the new one added.
// Headers left alone are not written, nor a key removed here that another
// computer deleted. When a key the screen writes is no longer stored as
// loaded (another computer changed, deleted or added its header), nothing
// is written: shell::ChangedElsewhere names each such key by 業者№ and
// 支払日. Rows must have passed CheckPayments.
void SavePayments(const QDate& month, const LoadedPayments& loaded, const std::vector<PaymentRow>& rows);

// A month's save refused for headers another computer changed: the month
// read again, and each key the screen wrote (changed, removed or added)
// beside where it stands now, as the box of shell/others_changes.h names
// them. A key removed here and deleted there is no part. Here and in
// TakeOthersPayments, `rows` are the refused save's, as CheckPayments left
// them (their pay days resolved).
struct PaymentsMet {
    struct Part {
        PayKey key;
        int loaded = -1;  // its index in the load; -1: typed here
        int now = -1;     // its index in `now`; -1: none stored
    };
    LoadedPayments now;       // the month as read again
    std::vector<Part> parts;  // as `changes` lists them
    shell::OthersChanges changes;
};
PaymentsMet MeetOthersPayments(const QDate& month, const LoadedPayments& loaded, const std::vector<PaymentRow>& rows);
// この画面の内容で保存: each header changed on both taken as read then, so that
// the next save writes the figures this screen changed over it, the others
// keeping what the other computer stored (asked again should it change once
// more); one deleted there is added anew from its row.
void OverwriteOthersPayments(const PaymentsMet& met, LoadedPayments& loaded);
// ほかの変更を読み込む: the month's headers as read then with the screen's work
// put back where nobody else touched the key: its figures on the keys
// still stored as loaded, its removed keys left out (still to be deleted by
// the next save), its added keys at the end. A key written here and
// elsewhere shows as stored. `loaded` becomes the month as read then.
// `named` gets the row of the first key the box named that still shows
// (-1: none).
std::vector<PaymentRow> TakeOthersPayments(const QDate& month, const PaymentsMet& met, LoadedPayments& loaded,
                                           const std::vector<PaymentRow>& rows, int* named = nullptr);

}  // namespace entry::slips
