// What the two reports over a range of months share (the purchase book and
// the per-project payment ledger): the range as bounds of the slip month,
// the title, the codes of the grid when only those are wanted, and the run
// that writes the data file beside the document.
#pragma once

#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "reports/analysis/analysis_report.h"
#include "reports/frame/report_screen.h"
#include "shell/period.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace print {
class PageDocument;
}
namespace text {
class CsvWriter;
}

namespace reports::analysis {

struct RangeRequest {
    QDate first;  // first days of the first and the last month
    QDate last;
    std::optional<QList<double>> codes;  // 指定: the grid's codes; none: every code

    // Slip months are selected with YMD >= from() AND YMD < end(), the last
    // month's bound (shell::MonthBound); a first month after the last
    // selects nothing.
    QDate from() const { return first; }
    QString end() const { return shell::MonthBound(last); }
    // A text code (codeOf) is in no grid: only 全部 selects it.
    bool selects(double code, const QString& text) const { return !codes || (text.isNull() && codes->contains(code)); }
    // "2005/04月分 name", or "2005/04月～2005/06月まで name".
    QString title(const QString& name) const;
};

// A code field of a line (a project's, a vendor's) as the two reports read
// it: its number, Null as 0; a text another tool stored where a number
// belongs (or a blob) reads 0 and is put in *text, which stays null for a
// number. Such a code is a code of its own: a group breaks where it
// changes, and it is shown and written as it was stored.
double codeOf(const QVariant& stored, QString* text);
// The code as a lookup takes it: the text of a text code, else the number.
inline QVariant codeValue(double number, const QString& text)
{
    return text.isNull() ? QVariant(number) : QVariant(text);
}
// The code into a data file as it was stored: a text code as that text,
// else the number.
void writeCode(text::CsvWriter& csv, double number, const QString& text);

// The batches of a range's lines by a code: the statement of a batch is
// `sql` of the batch's condition, bound with the range's bounds (from,
// end) and then the batch's values twice, since it is two parts, the dates
// as stored and those stored with blanks before them.
db::CodeBatches rangeBatches(const db::CodeIndex& codes, std::function<QString(const QString& batch)> sql,
                             const QDate& from, const QString& end);

// The request of a run: the two month boxes and, under 指定, the grid's
// codes as numbers (a text that is no number selects nothing).
RangeRequest rangeRequest(const ReportConditions& c);

// Draws the document through `write` (true: it drew; the document ended by
// the caller), with the data file of 出力する, which `write` opens once its
// query has found lines. The file takes its name before the preview shows.
using RangeWriter
    = std::function<bool(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start)>;
bool printRangeReport(ReportRun& run, const QString& caption, const RangeWriter& write);

}  // namespace reports::analysis
