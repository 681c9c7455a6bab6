// 工事別支払明細台帳 (KJP0310): the invoice lines of a range of months,
// project by project, each project on pages of its own under its header
// line (B4 landscape, 45 rows a page, page numbers running on), the amount
// of each line in the column of its major account (1, 2, 3, 5, 6, 7, headed
// with their ZDAI_MST names), a subtotal per month and a total per project.
// With 出力する the same lines go to KMEISAI.CSV.
#pragma once

#include "reports/analysis/range_report.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>

namespace print {
class PageDocument;
}

namespace reports::analysis {

// The lines of the range that the ledger lists (bound: the range's bounds).
QString projectLedgerSql();

// The names of the major accounts 0 to 9; codes outside and empty codes
// are passed over.
using MajorAccountNames = std::array<QString, 10>;
MajorAccountNames readMajorAccountNames();

// The header line of a project's pages from its first line's fields:
// KOJICD, KOJINM, the contract amount and tax, KANSEIYM, BUNM, STARTYM, ENDYM.
QString projectHeaderLine(const QVariant& code, const QVariant& name, const QVariant& contract,
                          const QVariant& contractTax, const QVariant& completed, const QVariant& workType,
                          const QVariant& start, const QVariant& end);

// Draws the ledger (begins the document; the caller ends it) and, when the
// query finds lines, opens `file` and writes them to it. True when a project
// was drawn. Database errors raise db::Error.
bool writeProjectLedger(print::PageDocument& vp, const RangeRequest& request, DataFile* file,
                        const QDateTime& start);

bool printProjectPaymentLedger(ReportRun& run);

const ReportScreenSpec& kjp0310();

}  // namespace reports::analysis
