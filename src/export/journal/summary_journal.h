// The summary journal of a month: the invoice-line amounts of one business
// year's projects in four categories by financial account, as the file
// ZAIM_S.TXT and as the summary list.
//
// Categories: 0 the earlier lines of projects completed in the month, 1 the
// month's lines of completed projects, 2 those of projects not completed by
// the month, 3 the month's lines of general administration (work type 90
// and above). Completion is compared by month.
#pragma once

#include "export/journal/account_names.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace text {
class CsvWriter;
}

namespace exports::journal {

inline constexpr int kCategories = 4;

// "月完成工事前月迄払振替", "月完成工事払", "月未完成工事払", "月一般費用".
QString categoryText(int category);
// "工事未払金" for categories 0 to 2, "未払金" for 3.
QString summaryCredit(int category);

struct SummaryTotals {
    int projects = 0;  // projects of the year
    qint64 lines = 0;  // invoice lines read
    std::array<std::array<double, kAccountSlots>, kCategories> sum{};
};

struct SummaryRow {
    int category;
    int account;
    double total;
};
// The totals that are not 0, by category and then account.
std::vector<SummaryRow> summaryRows(const SummaryTotals& totals);

using Progress = std::function<void(qint64 done, qint64 total)>;

// The totals of business year `year` for the month beginning `month`
// (a first day). Raises db::Error, or over an account code outside 0 to 99
// on a line. Progress goes by the year's projects. The projects, their
// lines and the account names, read into `names`, are one moment of the
// file, held before any line is added up (holdOneMoment).
SummaryTotals readSummaryTotals(int year, const QDate& month, AccountNames& names, const Progress& progress = {});

// The selection behind the totals, one row per invoice line: KOJICD,
// GYOSCD, ZAIMCD, KINGAKU, category; bound to the month's first day, the
// next month's first day and the year. Ordered by project.
QString summaryLinesSql();

// The 14-field lines of ZAIM_S.TXT for the month key "yyyy/mm" and the
// journal date yyyymmdd.
void writeSummaryLines(text::CsvWriter& out, const SummaryTotals& totals, const AccountNames& names,
                       const QString& monthKey, int journalDate);

}  // namespace exports::journal
