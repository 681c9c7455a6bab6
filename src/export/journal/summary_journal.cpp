/*
 * Adds up a month's invoice lines by category and account and writes the sums as journal lines.
 * readSummaryTotals() holds the year's projects and the rows of summaryLinesSql() together, then
 * sums them in memory. The SQL decides the category, so its numbers 0 to 3 must agree with
 * categoryText(), summaryCredit() and kCategories. summaryRows() flattens the sums for
 * writeSummaryLines().
 */
#include "export/journal/summary_journal.h"

#include "export/journal/held_read.h"
#include "export/journal/journal_codes.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "shell/codes.h"
#include "shell/period.h"

namespace exports::journal {

// category indexes the array unchecked and must be 0 to 3. The texts begin with 月 because the
// month key goes in front: "2025/01" and category 1 give "2025/01月完成工事払".
QString categoryText(int category)
{
    static const char16_t* const texts[kCategories] = {u"月完成工事前月迄払振替", u"月完成工事払", u"月未完成工事払",
                                                       u"月一般費用"};
    return QString::fromUtf16(texts[category]);
}

QString summaryCredit(int category) { return category == 3 ? QStringLiteral("未払金") : QStringLiteral("工事未払金"); }

// An account whose amounts cancel, such as 500 and -500, gives no row, just like one without
// lines.
std::vector<SummaryRow> summaryRows(const SummaryTotals& totals)
{
    std::vector<SummaryRow> rows;
    for (int c = 0; c < kCategories; ++c)
        for (int a = 0; a < kAccountSlots; ++a)
            if (totals.sum[size_t(c)][size_t(a)] != 0)
                rows.push_back({c, a, totals.sum[size_t(c)][size_t(a)]});
    return rows;
}

// Overhead is tested first, so it is category 3 whether completed or not. For January 2025, ?2 is
// 1 February: a project completed in January or before is 1, one completed in February is 2. UNION
// ALL is needed because two lines may be alike and both must count. The progress count in
// readSummaryTotals() relies on the order by project.
QString summaryLinesSql()
{
    // The month's lines, and the earlier lines of the projects completed in
    // the month: two ranges on the project's lines, so the line index
    // serves both and a project's older lines are read only when needed.
    return QStringLiteral("SELECT k.KOJICD, s.GYOSCD, s.ZAIMCD, s.KINGAKU,"
                          " CASE WHEN ifnull(k.BUCD, 0) >= %1 THEN 3 WHEN %2 < ?2 THEN 1 ELSE 2 END AS KIND"
                          " FROM KOJI_MST k CROSS JOIN %6 JOIN SEIK_HYO s ON s.KOJICD = k.KOJICD"
                          " WHERE k.NENDO = ?3 AND %3"
                          " UNION ALL"
                          " SELECT k.KOJICD, s.GYOSCD, s.ZAIMCD, s.KINGAKU, 0"
                          " FROM KOJI_MST k JOIN SEIK_HYO s ON s.KOJICD = k.KOJICD"
                          " WHERE k.NENDO = ?3 AND %4 AND %5"
                          " ORDER BY 1")
        .arg(QString::number(shell::codes::OverheadWorkType), shell::StoredDateSql(u"k.KANSEIYM"),
             shell::InDatePartSql(u"s.YMD", u"m", u"?1", u"?2"), shell::StoredDateInSql(u"k.KANSEIYM", u"?1", u"?2"),
             shell::StoredDateInSql(u"s.YMD", {}, u"?1"), shell::DatePartsSql(u"m"));
}

SummaryTotals readSummaryTotals(int year, const QDate& month, AccountNames& names, const Progress& progress)
{
    SummaryTotals totals;
    // The year's projects and their lines, of one moment.
    HeldStatement held[] = {{QStringLiteral("SELECT KOJICD FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD"), {year}, {}},
                            {summaryLinesSql(), {month, shell::MonthBound(month), year}, {}}};
    holdOneMoment(held, &names);
    std::vector<double> projects;
    for (db::Recordset& rs = held[0].rows; !rs.Eof(); rs.MoveNext())
        projects.push_back(rs.value(u"KOJICD").toDouble());
    totals.projects = int(projects.size());
    if (projects.empty())
        return totals;

    const qint64 all = qint64(projects.size());
    qint64 done = 0;
    db::Recordset& rs = held[1].rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant project = rs.value(u"KOJICD");
        const double code = project.toDouble();
        // Both lists run by KOJICD, so projects without lines are passed here too. With projects
        // 1, 2, 3 and lines for 1 and 3 only, the first line of 3 moves done from 0 to 2.
        while (done < all && projects[size_t(done)] < code) {
            ++done;
            if (progress)
                progress(done, all);
        }
        const QVariant account = db::NzValue(rs.value(u"ZAIMCD"));
        const int slot = accountSlot(account);
        // A negative slot must not reach the index below; the error raised here names the line and
        // ends the reading without totals.
        if (slot < 0)
            rejectAccount(account, linePlace(project, rs.value(u"GYOSCD")));
        totals.sum[size_t(rs.value(u"KIND").toInt())][size_t(slot)] += rs.value(u"KINGAKU").toDouble();
        ++totals.lines;
    }
    // The loop does not pass the project of the last line, so the full count is reported here.
    if (progress)
        progress(all, all);
    return totals;
}

void writeSummaryLines(text::CsvWriter& out, const SummaryTotals& totals, const AccountNames& names,
                       const QString& monthKey, int journalDate)
{
    const QString date = text::Format(journalDate, QStringLiteral("00000000"));
    const QString outside = QStringLiteral("対象外");
    qint64 n = 1;
    for (const SummaryRow& r : summaryRows(totals)) {
        // The same text goes into the debit and the credit amount, so each line balances by
        // itself.
        const QString amount = text::Format(r.total, QStringLiteral("#,##0"));
        out.text(QStringLiteral("0000"))
            .text(lineNumberText(n))
            .text(date)
            .text(names[r.account])
            .text(QString())
            .text(QString())
            .text(outside)
            .text(amount)
            .text(summaryCredit(r.category))
            .text(QString())
            .text(QString())
            .text(outside)
            .text(amount)
            .text(monthKey + categoryText(r.category));
        out.endLine();
        ++n;
    }
}

}  // namespace exports::journal
