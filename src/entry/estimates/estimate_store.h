// The database work of the estimate and execution budget entry (KJI0050)
// and the purchase order entry (KJI0060), without a window: a project's
// MITU_HYO or CYUM_HYO rows loaded with their names, the check before a
// save and the save, which replaces the project's rows in one transaction.
// Codes and values always reach SQL bound; errors raise db::Error.
#pragma once

#include "entry/entry_values.h"
#include "shell/stored_sets.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace entry::estimates {

// --- estimates (MITU_HYO) ---

struct EstimateRow {
    int row = 0;           // grid row
    double costItem = 0;   // MITUCD
    QString costItemName;  // MITUNM, filled by the load
    double amount = 0;     // KINGAKU 見積金額
    double budget = 0;     // ZIKKOKIN 実行金額
    double discount = 0;   // SYUUSEI 値引対応額
};

// The project's rows in cost-item order; with `print`, the fingerprint of
// its stored rows as StoredEstimate reads them, in the same snapshot.
std::vector<EstimateRow> LoadEstimate(double project, shell::RowsPrint* print = nullptr);

// The rows a save replaces, read by its own condition: the project's
// MITU_HYO rows, named "工事№ 101 の見積".
shell::StoredSet StoredEstimate(double project);

// The fields CheckEstimate names in its faults.
inline constexpr FaultFields<1> kEstimateFaults{{"MITUCD"}};

// Rows with a cost item above 0 are saved; each must be on file (MSG0060
// 見積科目№) and appear once (MSG0130 見積№, on the later row), both at MITUCD.
std::optional<CellFault> CheckEstimate(const std::vector<EstimateRow>& rows);

// Replaces the project's rows by the saved ones, amounts as whole yen, and
// when their execution amounts add up to more than 0 writes that total into
// KOJI_MST.ZIKKOKIN, all in one transaction. Returns the total.
double SaveEstimate(double project, const std::vector<EstimateRow>& rows);

// --- orders (CYUM_HYO) ---

struct OrderRow {
    int row = 0;           // grid row; saved as GYONO = row + 1
    QString orderNo;       // CYUMNO
    QString dateText;      // 日付 as typed; rows without one are not saved
    QDate date;            // YMD, Null when the text is no date
    double vendor = 0;     // GYOSCD
    QString vendorName;    // GYOSNM, filled by the load
    double costItem = 0;   // MITUCD
    QString costItemName;  // MITUNM, filled by the load
    QString text;          // NAIYO
    QVariant keptText;     // NAIYO as stored (db::asStored) while the text is as loaded
    double amount = 0;     // KINGAKU
    double tax = 0;        // Tax
    bool taxNull = false;  // a stored Tax that is Null
    double noteShare = 0;  // TEGAWARI 手形割合, percent
};

// The order text a line stores: trimmed, cut to CYUM_HYO.NAIYO's bytes on a
// character boundary.
QString OrderText(const QString& text);

// The project's lines in the text order of CYUMNO; with `print`, the
// fingerprint of its stored lines as StoredOrders reads them, in the same
// snapshot.
std::vector<OrderRow> LoadOrders(double project, shell::RowsPrint* print = nullptr);

// The lines a save replaces, read by its own condition: the project's
// CYUM_HYO rows, named "工事№ 101 の注文".
shell::StoredSet StoredOrders(double project);

// The fields CheckOrders names in its faults.
inline constexpr FaultFields<5> kOrderFaults{{"YMD", "GYOSCD", "MITUCD", "KINGAKU", "TEGAWARI"}};

// Rows with a date text, in order, each fault naming its CYUM_HYO field: a
// valid date (MSG0100 年月日, YMD), a vendor and a cost item above 0 and on
// file (MSG0010 / MSG0060, GYOSCD and MITUCD), amount and tax not both 0
// (MSG0050, KINGAKU), 手形割合 at most 100 (MSG0030, TEGAWARI).
std::optional<CellFault> CheckOrders(const std::vector<OrderRow>& rows);

// Replaces the project's lines by the rows with a date text, in one
// transaction; amounts and tax as whole yen.
void SaveOrders(double project, const std::vector<OrderRow>& rows);

}  // namespace entry::estimates
