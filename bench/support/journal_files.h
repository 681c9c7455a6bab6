// The files that hand a year or a month to another program, written as
// their screens write them: for the benchmarks that time a file, measure
// its memory or keep its bytes for comparing two builds.
#pragma once

#include "export/journal/account_names.h"
#include "export/journal/detail_journal.h"
#include "export/journal/inspection_file.h"
#include "export/journal/package_journal.h"
#include "export/journal/summary_journal.h"
#include "platform/text/csv_writer.h"
#include "reports/document/report_values.h"

#include <QDate>
#include <QString>

#include <vector>

namespace bench_support {

enum class JournalFile { Inspection, Summary, Detail, Voucher, Package };

// name: the file's name ("ZAIM_Z.CSV"); year: the inspection's and the
// summary's business year; month: the journals' month.
inline const char* journalFileName(JournalFile f)
{
    switch (f) {
    case JournalFile::Inspection: return "ZAIM_Z.CSV";
    case JournalFile::Summary: return "ZAIM_S.TXT";
    case JournalFile::Detail: return "ZAIM_M.TXT";
    case JournalFile::Voucher: return "ZAIM_F.TXT";
    case JournalFile::Package: return "SIWAKE.TXT";
    }
    return "";
}

inline void writeJournalFile(text::CsvWriter& out, JournalFile f, int year, const QDate& month)
{
    using namespace exports::journal;
    const int date = journalDate(month.year() * 10000 + month.month() * 100 + 1);
    AccountNames names;
    switch (f) {
    case JournalFile::Inspection: {
        const std::vector<InspectionLine> lines = readInspectionLines(year, names);
        writeInspectionHeading(out);
        qint64 n = 0;
        for (const InspectionLine& l : lines)
            writeInspectionLine(out, ++n, l, names);
        return;
    }
    case JournalFile::Summary:
        writeSummaryLines(out, readSummaryTotals(year, month, names), names, reports::monthOf(month).key, date);
        return;
    case JournalFile::Detail:
    case JournalFile::Voucher: {
        const JournalOrder order = f == JournalFile::Detail ? JournalOrder::Detail : JournalOrder::Voucher;
        writeJournal(out, readJournalLines(month, order, names), order, date);
        return;
    }
    case JournalFile::Package: {
        const PackageAccounts accounts = readPackageAccounts();
        const PackageRun run{readPackageSettings(), 10, date};
        qint64 voucher = 1;
        for (const PackageLine& l : readPackageLines(month))
            voucher = writePackageEntries(out, run, accounts, l, voucher);
        return;
    }
    }
}

}  // namespace bench_support
