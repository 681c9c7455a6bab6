// The database work of the two deposit screens over NYUK_HYO, without a
// window: a processing month's deposits over every project (KJI0070), a
// project's deposits over every month (KJI0080), the project lookup, the
// checks before a save and the two saves, each replacing its slice in one
// transaction. GYONO numbers the rows of the slice a save wrote, so the
// table holds no key on it. Codes and values reach SQL bound; errors raise
// db::Error.
#pragma once

#include "entry/entry_values.h"
#include "shell/stored_sets.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace entry::deposits {

// The grid of KJI0070: the project first.
namespace MonthCol {
inline constexpr int Project = 0;
inline constexpr int ProjectName = 1;
inline constexpr int Kind = 2;
inline constexpr int KindName = 3;
inline constexpr int Amount = 4;
inline constexpr int Tax = 5;
inline constexpr int Total = 6;
inline constexpr int Received = 7;
inline constexpr int Count = 8;
}  // namespace MonthCol

// The grid of KJI0080: each row's processing month first.
namespace ProjectCol {
inline constexpr int Month = 0;
inline constexpr int Kind = 1;
inline constexpr int KindName = 2;
inline constexpr int Amount = 3;
inline constexpr int Tax = 4;
inline constexpr int Total = 5;
inline constexpr int Received = 6;
inline constexpr int Count = 7;
}  // namespace ProjectCol

struct Deposit {
    int row = 0;           // grid row
    double project = 0;    // KOJICD
    QString monthText;     // 処理月 as shown or typed (KJI0080); a loaded YMD as "yyyy/mm"
    int kind = 0;          // NYUKB
    double amount = 0;     // KINGAKU
    double tax = 0;        // Tax
    QString receivedText;  // 入金日 as shown or typed; "" for Null
    QString projectName;   // KOJINAME trimmed (KJI0070's load)
    bool loaded = false;   // a stored row, not one typed (KJI0070)
};

// A month's deposits in the order its last save numbered them.
std::vector<Deposit> LoadMonthDeposits(const QDate& month, shell::RowsPrint* print = nullptr);
// A project's deposits, oldest month first (a Null month before them).
std::vector<Deposit> LoadProjectDeposits(double project, shell::RowsPrint* print = nullptr);
// With `print`, each load gives the fingerprint of the rows its save
// replaces, read in the same snapshot as StoredMonthDeposits and
// StoredProjectDeposits read them: the save's own condition, named
// "2024/05 の入金" and "工事№ 101 の入金".
shell::StoredSet StoredMonthDeposits(const QDate& month);
shell::StoredSet StoredProjectDeposits(double project);

struct ProjectHead {
    QVariant fullName;  // KOJINAME as stored (Null stays Null)
    QVariant contract;  // KINGAKU as stored
};
std::optional<ProjectHead> ReadProject(double code);

// Rows KJI0070 saves: those with a project code above 0.
bool IsMonthRow(const Deposit& d);
// Rows KJI0080 tests and saves: those holding anything (a month, a kind,
// an amount, a tax or a date). A row without a month is refused by the
// check, not dropped.
bool IsProjectRow(const Deposit& d);

// The fields the checks name in their faults: each its row's key, then the
// figures both check.
inline constexpr FaultFields<5> kMonthDepositFaults{{"KOJICD", "NYUKB", "KINGAKU", "Tax", "NYUYMD"}};
inline constexpr FaultFields<5> kProjectDepositFaults{{"YMD", "NYUKB", "KINGAKU", "Tax", "NYUYMD"}};

// The checks before a save, row by row in grid order; the first fault,
// naming its NYUK_HYO field.
// KJI0070: a stored row keeps a project (MSG0010 工事№: the save would drop
// it; it goes only by 行削除), and the project on file (MSG0060 工事№; both
// KOJICD). KJI0080: a month (MSG0100 処理日, YMD). Both then: a kind of 1 to
// 4 or 9 (MSG0110 入金区分, NYUKB), amount and tax not both 0 (MSG0050,
// KINGAKU), figures an amount column holds (MSG0030 入金額 at KINGAKU,
// 消費税 at Tax), a 入金日 that is empty or a date (MSG0100 入金日, NYUYMD).
std::optional<CellFault> CheckMonthDeposits(const std::vector<Deposit>& rows);
std::optional<CellFault> CheckProjectDeposits(const std::vector<Deposit>& rows);

// Replaces every deposit of the month (of every project) by the month rows
// among `rows`, numbered 1, 2, 3 ... in grid order.
void SaveMonthDeposits(const QDate& month, const std::vector<Deposit>& rows);
// Replaces every deposit of the project (of every month) by the project
// rows among `rows`, numbered 1, 2, 3 ... in grid order.
void SaveProjectDeposits(double project, const std::vector<Deposit>& rows);

}  // namespace entry::deposits
