// The database work of the two deposit screens over NYUK_HYO, without a
// window: a processing month's deposits over every project (KJI0070), a
// project's deposits over every month (KJI0080), the project lookup, the
// checks before a save and the two saves, each in one transaction. A
// project's save replaces its slice, numbering it by GYONO again; a month's
// save writes only the rows its screen changed, removed or added, each
// deposit told by what is stored in it (GYONO repeats across projects), so
// two computers entering one month keep each other's rows. Codes and values
// reach SQL bound; errors raise db::Error.
#pragma once

#include "entry/entry_values.h"
#include "shell/others_changes.h"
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
    int stored = -1;       // KJI0070: the loaded deposit the row shows (its index); -1 typed
};

// A deposit of the month as the load read it: what tells it from the
// month's other rows, and what the screen showed of it.
struct StoredDeposit {
    // YMD, KOJICD, NYUKB, KINGAKU, Tax and NYUYMD as stored (their kinds and
    // bytes). Rows alike in all six are counted, not told apart.
    QByteArray identity;
    qint64 rowid = 0;
    double gyono = 0;  // a row alike in all six and numbered alike is taken first
    Deposit shown;
    // Deleted elsewhere, and to be stored anew from the row that shows it
    // (the clerk chose to save this screen's rows over another computer's).
    bool gone = false;
};

// A month's deposits in GYONO order, then as stored.
std::vector<StoredDeposit> LoadMonthDeposits(const QDate& month);
// A project's deposits, oldest month first (a Null month before them).
std::vector<Deposit> LoadProjectDeposits(double project, shell::RowsPrint* print = nullptr);
// With `print`, the load gives the fingerprint of the rows its save
// replaces, read in the same snapshot as StoredProjectDeposits reads them:
// the save's own condition, named "工事№ 101 の入金".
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

// Writes what the screen did to the month's deposits since `loaded`: a
// loaded deposit no row shows any more is deleted, one whose row shows other
// figures is updated in those (its GYONO and YMD kept), and the month rows
// not loaded are added, numbered after the month's highest stored GYONO in
// grid order (a loaded deposit marked `gone` too, from its row). Rows left
// alone are not written, nor a deposit removed here that another computer
// deleted. When a deposit the screen changed or removed is no longer stored
// as loaded (another computer changed or deleted it), nothing is written:
// shell::ChangedElsewhere names each such row by its 行, 工事№ and 入金額.
void SaveMonthDeposits(const QDate& month, const std::vector<StoredDeposit>& loaded,
                       const std::vector<Deposit>& rows);

// A month's save refused for deposits another computer changed: the month
// read again, and each loaded deposit the screen changed or removed beside
// where it stands now (still as loaded; its row holding other values: changed
// there; gone: deleted there), as the box of shell/others_changes.h names
// them. One removed here and deleted there is no part: both wanted it gone.
struct DepositsMet {
    std::vector<StoredDeposit> now;  // the month as read again
    std::vector<int> partOf;         // per loaded deposit, its part of `changes` (-1: none)
    std::vector<int> nowOf;          // per loaded deposit, its row of `now` (-1: deleted there)
    shell::OthersChanges changes;
};
DepositsMet MeetOthersDeposits(const QDate& month, const std::vector<StoredDeposit>& loaded,
                               const std::vector<Deposit>& rows);
// この画面の内容で保存: each deposit changed on both taken as read then, so
// that the next save writes the figures this screen changed over it, the
// others keeping what the other computer stored (asked again should it
// change once more); one deleted there is stored anew from its row.
void OverwriteOthersDeposits(const DepositsMet& met, std::vector<StoredDeposit>& loaded);
// ほかの変更を読み込む: the month as read then with the screen's work put back
// where nobody else touched it: the screen's changed figures on the rows
// still stored as loaded, its removals left out of the rows (still to be
// deleted by the next save), its added rows at the end. A deposit changed
// here and elsewhere shows as stored, one deleted there is gone. `loaded`
// becomes the month as read then. `named` gets the row of the first deposit
// the box named that still shows (-1: none).
std::vector<Deposit> TakeOthersDeposits(const DepositsMet& met, std::vector<StoredDeposit>& loaded,
                                        const std::vector<Deposit>& rows, int* named = nullptr);
// Replaces every deposit of the project (of every month) by the project
// rows among `rows`, numbered 1, 2, 3 ... in grid order.
void SaveProjectDeposits(double project, const std::vector<Deposit>& rows);

}  // namespace entry::deposits
