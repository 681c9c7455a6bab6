// The database work of the cost-item and budget assignment (KJI0030 by
// project, KJI0040 by month), without a window: the lines listed with their
// names, the check before a save and the save, which edits MITUCD and
// YOSANCD of the loaded lines in place and nothing else.
//
// YMD, GYOSCD and GYONO do not single out a line (a vendor's two pay days,
// two project slips), so a loaded line keeps its whole identity and its row
// id; the slip screens re-append their lines on save, so the row id is only
// trusted while it still carries that identity. The identity holds the
// line's stored values too: a slip whose lines were renumbered after one was
// deleted gives a surviving line the number of the deleted one, and that
// line is not the one that was loaded.
#pragma once

#include "entry/entry_values.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace entry::costs {

// Which line of SEIK_HYO a grid row stands for, as loaded.
struct LineIdentity {
    qint64 rowId = 0;
    QVariant month;    // YMD as stored; a Null one is never written back
    int vendor = 0;    // GYOSCD
    QVariant payDay;   // HARAIBI as stored
    QVariant project;  // KOJICD as stored
    int lineNo = 0;    // GYONO
    QVariant amount;   // KINGAKU as stored
    QVariant text;     // NAIYO as stored
    QVariant costItem;     // MITUCD as stored: another computer's assignment is a change
    QVariant budgetClass;  // YOSANCD as stored
};

struct AssignLine {
    LineIdentity id;
    double project = 0;    // KOJICD, Null 0
    QString projectName;   // KOJINAME
    int costItem = 0;      // MITUCD, Null 0
    QString costItemName;  // MITUNM
    int budgetClass = 0;   // YOSANCD, Null 0
    int vendor = 0;        // GYOSCD, Null 0
    QString vendorName;    // GYOSNM
    QString text;          // NAIYO
    double amount = 0;     // KINGAKU, Null 0
    QDate month;           // YMD, Null invalid
    int lineNo = 0;        // GYONO, Null 0
};

// The lines of a project over every month, vendor and slip, by MITUCD,
// GYOSCD, YMD; the lines of a month over every project, by KOJICD, MITUCD,
// YMD. Lines that agree in the order keys come in the order they were
// stored.
std::vector<AssignLine> LoadProjectLines(double project);
std::vector<AssignLine> LoadMonthLines(const QDate& month);

// 0 none, 1 注文内, 9 予算外.
bool IsBudgetClass(double value);

// The two typed cells of a grid row, as numbers.
struct AssignCells {
    double costItem = 0;
    double budgetClass = 0;
};

// The fields CheckAssignments names in its faults.
inline constexpr FaultFields<2> kAssignFaults{{"MITUCD", "YOSANCD"}};

// Row by row (the row index the grid row): a cost item above 0 on file
// (MSG0060 見積科目№, MITUCD), a budget class 0, 1 or 9 (MSG0110 予算№,
// YOSANCD). The first fault, or none.
std::optional<CellFault> CheckAssignments(const std::vector<AssignCells>& rows);

struct LineWrite {
    LineIdentity id;
    int costItem = 0;
    int budgetClass = 0;
};

// Writes MITUCD and YOSANCD of each loaded line, in one transaction. A line
// is found by its row id while that row still has the line's identity, else
// by the identity alone (a line the slip screens re-appended), never taking
// one row for two writes; a line whose key or stored values changed since
// the load is left alone. Returns the indexes (into lines) of the lines
// that were no longer there as loaded; the others are written all the
// same. On a failure nothing has changed.
std::vector<size_t> SaveAssignments(const std::vector<LineWrite>& lines);

}  // namespace entry::costs
