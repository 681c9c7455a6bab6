// The journal on paper, each a pure function that lays out the whole
// document in a page document whose Preview its caller has set: it sets
// the paper, starts the document, draws and ends it (a direct print goes
// to the printer there). With nothing to draw it drops the document.
//
//   summary list     A4 portrait, the summary journal's rows and 【合計】;
//   detail list      A4 landscape, 35 journal lines a page under the page head;
//   transfer voucher A4 portrait, one voucher a page: a vendor row, up to
//                    nine line rows, padded to ten body rows.
#pragma once

#include "export/journal/account_names.h"
#include "export/journal/detail_journal.h"
#include "export/journal/summary_journal.h"
#include "shell/report_run.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace print {
class PageDocument;
}

namespace exports::journal {

// "2024年度 2024/05月財務ﾃﾞｰﾀﾘｽﾄ": the year box's year and the month key.
QString journalListTitle(int year, const QString& monthKey);

// The rows of the totals that are not 0 and the grand total; drew is false
// (and nothing is left in the document) when every total is 0.
shell::ReportWritten writeSummaryList(print::PageDocument& vp, const SummaryTotals& totals, const AccountNames& names,
                                      const QString& title, const QString& monthKey, const QDateTime& now);

// The lines in the detail order, numbered from 1; drew is false for none.
shell::ReportWritten writeDetailList(print::PageDocument& vp, const std::vector<JournalLine>& lines,
                                     const QString& title, int journalDate, const QDateTime& now);

// The lines in the voucher order; drew is false for none.
shell::ReportWritten writeTransferVouchers(print::PageDocument& vp, const std::vector<JournalLine>& lines,
                                           int journalDate);

inline constexpr int kDetailRowsPerPage = 35;
inline constexpr int kVoucherBodyRows = 10;  // the vendor row and nine line rows

}  // namespace exports::journal
