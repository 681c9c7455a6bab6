/*
 * Turns a year, code range or part of a name into a query on KOJI_MST, and its rows into a paged
 * list with grand totals. ReadProjectPrintLines does the database work and looks up the names;
 * each line carries its printed cells together with the raw numbers. ProjectListReport describes
 * the paper and the page head, while WriteProjectList takes the lines already read and adds rows
 * and sums to the pages. Reading and writing meet only in the vector of lines.
 */
#include "projects/project_list_print.h"

#include "platform/db/db.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "projects/project_record.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/pickerlists.h"
#include "shell/report_run.h"
#include "shell/wildcards.h"

namespace projects {

namespace {

// "###,###,##0"
QString listAmount(double v) { return text::Format(v, QStringLiteral("###,###,##0")); }

}  // namespace

std::vector<ProjectPrintLine> ReadProjectPrintLines(const ProjectPrintRange& range)
{
    QStringList where;
    db::Params params;
    if (range.year != 0) {
        where << QStringLiteral("NENDO = ?");
        params << range.year;
    }
    // A start code above 0 switches the range on, and the name text is then ignored. With start 0
    // the end has no effect: start 0 and end 500 still selects by name, or by year alone. Both
    // ends are rounded as stored codes are, so 12.5 to 12.5 finds project 12.50.
    if (range.start != 0) {
        where << QStringLiteral("KOJICD >= ? AND KOJICD <= ?");
        params << ProjectCode(range.start) << ProjectCode(range.end);
    } else if (!range.nameText.isEmpty()) {
        where << QStringLiteral("KOJINM LIKE ? ESCAPE '\\'");
        params << shell::ContainsPattern(range.nameText);
    }
    const QString sql = QStringLiteral("SELECT * FROM KOJI_MST%1 ORDER BY KOJICD")
                            .arg(where.isEmpty() ? QString()
                                                 : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    db::Database database;
    db::Recordset rs;
    // The parameters were added in the order of their question marks: the year first, then the
    // range or the name. A new condition has to add its text and its values at the same place.
    shell::OpenDataQuery(database, rs, sql, db::ReadOnly, params);
    shell::Lookups names;
    std::vector<ProjectPrintLine> lines;
    for (; !rs.Eof(); rs.MoveNext()) {
        ProjectPrintLine line;
        // The plain numbers stay beside the formatted cells so that WriteProjectList can add them
        // up without reading "1,234" back from text.
        line.amount = NumberOf(rs.value("KINGAKU"));
        line.tax = NumberOf(rs.value("Tax"));
        line.budget = NumberOf(rs.value("ZIKKOKIN"));
        line.cells << names.GetBumeName(int(NumberOf(rs.value("BUCD"))))
                   << shell::ProjectCodeText(NumberOf(rs.value("KOJICD"))) << db::NzText(rs.value("KOJINAME"))
                   << names.GetKkyaName(db::NzText(rs.value("KKYACD")))
                   << names.GetKkubName(int(NumberOf(rs.value("KEISKB"))))
                   << names.GetUkkbName(int(NumberOf(rs.value("UKEKB")))) << listAmount(line.amount)
                   << listAmount(line.tax) << listAmount(line.amount + line.tax) << listAmount(line.budget)
                   << names.GetSyaiName(db::NzText(rs.value("TANTOCD")));
        lines.push_back(std::move(line));
    }
    return lines;
}

QString ProjectListTitle(int year)
{
    if (year == 0)
        return QStringLiteral("工事マスタリスト(全件)");
    return QStringLiteral("%1年度 工事マスタリスト").arg(year);
}

shell::ReportDescription ProjectListReport(const QString& title, const QDateTime& moment)
{
    // Made once and captured by value: each page shows the same moment, and the head function can
    // still be called after this function has returned.
    const QString stamp = print::stampText(moment);
    return {
        .previewCaption = QStringLiteral("工事ﾏｽﾀﾘｽﾄ"),
        .paper = print::Paper(print::PaperKind::B4, print::Landscape),
        .tableBorder = print::BorderAll,
        .linesPerPage = ProjectLinesPerPage,
        .format = kProjectListFormat,
        .header = kProjectListHeader,
        .head =
            [title, stamp](print::PageDocument& doc, int page) {
                print::drawListHead(doc, {.title = title, .stamp = stamp, .stampUnderTitle = true}, page);
                doc.setTextAlign(print::AlignCenter);
                doc.AddTable(kProjectListFormat, kProjectListHeader, QString(), 0, 0);
            },
    };
}

bool WriteProjectList(shell::ReportPages& pages, const std::vector<ProjectPrintLine>& lines)
{
    // Leaves before anything is added, so an empty selection gives no totals line either.
    if (lines.empty())
        return false;
    double amount = 0, tax = 0, total = 0, budget = 0;
    for (const ProjectPrintLine& line : lines) {
        pages.addRow(line.cells);
        amount += line.amount;
        tax += line.tax;
        total += line.amount + line.tax;
        budget += line.budget;
    }
    print::PageDocument& doc = pages.document();
    doc.AddTable(kProjectListFormat, kProjectListHeader, QStringLiteral("||||||||||;"), 0, 0, true);
    // Six cells come before the sums, which places them in columns seven to ten, under the
    // contract amount, tax, total and budget. The person's column gets no cell.
    doc.AddTable(kProjectListFormat, kProjectListHeader,
                 {QString(), QString(), QStringLiteral("【総合計】"), QString(), QString(), QString(),
                  listAmount(amount), listAmount(tax), listAmount(total), listAmount(budget)},
                 0, 0, true);
    return true;
}

}  // namespace projects
