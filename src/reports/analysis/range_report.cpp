// The month range, the chosen codes and the run of the range reports.
#include "reports/analysis/range_report.h"

#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "shell/database.h"

#include <cmath>

namespace reports::analysis {

// Turns a screen's conditions into a month range with optional codes and runs a range report over
// it. printRangeReport builds the request through rangeRequest, passes it to the report's own
// writer with the data file, then finishes the file before the pages. codeOf and writeCode form a
// pair, in which a null text marks the code as a number.
QString RangeRequest::title(const QString& name) const
{
    const QString f = text::Format(first, QStringLiteral("yyyy/mm"));
    if (first == last)
        return f + QStringLiteral("月分 ") + name;
    return f + QStringLiteral("月～") + text::Format(last, QStringLiteral("yyyy/mm")) + QStringLiteral("月まで ")
           + name;
}

db::CodeBatches rangeBatches(const db::CodeIndex& codes, std::function<QString(const QString& batch)> sql,
                             const QDate& from, const QString& end)
{
    // The callback keeps its own copies of the statement builder and both bounds, so the batches
    // can be read after this call has returned.
    return db::CodeBatches(codes, shell::OpenDatabase,
                           [sql = std::move(sql), from, end](db::Database& database, db::Recordset& rs,
                                                             const db::BatchStart& start) {
                               shell::OpenDataQuery(database, rs, sql(start.where), db::ReadOnly,
                                                    db::Params{from, end} + start.values + start.values);
                           });
}

double codeOf(const QVariant& stored, QString* text)
{
    switch (stored.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: *text = stored.toString(); return 0;
    // *text is left untouched here, so the caller must pass a null string for each code; a text
    // kept from an earlier line would make this number read as a text code.
    default: return db::numberOf(stored);
    }
}

void writeCode(text::CsvWriter& csv, double number, const QString& text)
{
    if (text.isNull())
        csv.number(number, kCsvDigits);
    else
        csv.text(text);
}

RangeRequest rangeRequest(const ReportConditions& c)
{
    RangeRequest r{c.month, c.lastMonth, std::nullopt};
    if (!c.batch) {
        QList<double> codes;
        for (const QString& t : c.codeTexts) {
            bool ok = false;
            const double v = t.trimmed().toDouble(&ok);
            if (ok && std::isfinite(v))
                codes << v;
        }
        // Set even when the list is empty: then no code is selected, whereas an unset list selects
        // every code.
        r.codes = codes;
    }
    return r;
}

bool printRangeReport(ReportRun& run, const QString& caption, const RangeWriter& write)
{
    const ReportConditions& c = run.conditions();
    const RangeRequest request = rangeRequest(c);
    return run.write(run.describe(caption), [&](print::PageDocument& vp) {
        shell::ReportWritten written;
        std::optional<DataFile> file;
        if (c.csv)
            file.emplace(c.csvPath);
        written.drew = write(vp, request, file ? &*file : nullptr, QDateTime::currentDateTime());
        // Read all it writes: the file's sync and the pages hold no save up.
        // Invariant L5 (docs/ARCHITECTURE.md).
        db::Workspace::Default().ReleaseSnapshots();
        if (file) {
            file->commit();
            // At this point only `drew` is filled in; `sent` and `pages` follow once the document
            // has ended.
            file->tell(written);
        }
        if (written.drew) {
            written.sent = vp.EndDoc();
            written.pages = vp.PageCount();
        } else {
            vp.KillDoc();
        }
        return written;
    });
}

}  // namespace reports::analysis
