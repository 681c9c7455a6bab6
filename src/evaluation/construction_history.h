// The construction history on B5 landscape: the evaluation table's rows by
// work type, ten a page, each work type on pages of its own ending with its
// totals; the rows inside a work type ordered by the ranks of seven sort
// items, kept in CONS_MST.SORT1.
#pragma once

#include "shell/report_run.h"

#include <QString>
#include <QVariant>

#include <array>

#include <vector>

namespace print {
class PageDocument;
}

namespace evaluation {

// The sort items, in the order of their ranks in SORT1.
inline constexpr int kSortItems = 7;
const std::array<const char*, kSortItems>& sortItemCaptions();
// "0102300": 請区分, 工事場所, then 請負金額.
QString defaultSortRanks();
// The seven ranks of a stored SORT1: the defaults for Null or a text that
// reads as the number 0; missing characters read as "0".
QString sortRanksOf(const QVariant& stored);
// The ORDER BY of the rows: BUCD, then each item whose rank is 1 to 7 by
// rank (equal ranks in item order); BUCD, KKYACD, KOJI when none has one.
QString historyOrderBy(const QString& ranks);

QString LoadSortRanks();
// Stores seven ranks into the first row of CONS_MST.
void SaveSortRanks(const QString& ranks);

struct HistoryRow {
    QVariant workType;     // BUCD
    QString workTypeName;  // BUNM
    QString customer, contractType, projectName, siteName, engineer;
    QVariant project, certificate, amount, part, start, end;  // KOJI, KNO, KINGAKU, PC, STARTYM, ENDYM
};
// The rows of one work type, or of all of them for 0, in the ranks' order.
std::vector<HistoryRow> ReadHistoryRows(int workType, const QString& ranks);

inline constexpr int kHistoryRowsPerPage = 10;
// The document, on the page control reset for it; nothing drawn for no rows.
shell::ReportWritten WriteConstructionHistory(print::PageDocument& vp, const std::vector<HistoryRow>& rows);

}  // namespace evaluation
