/*
 * Reads the rows of each chosen project and draws them as table pages, one list definition per
 * report. writeProjectReport walks the codes, fills the shared ProjectSection and calls the
 * report's section writer, which queries the database and adds rows. The page head made by
 * describe reads that same ProjectSection by reference, so it has to be filled before a row is
 * added. A writer returns false for a project without rows, and no page break follows it.
 */
#include "reports/projects/project_reports.h"

#include "platform/db/db.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/lookups.h"

#include <cmath>

namespace reports::projects {

namespace {

QString yen(double v) { return amountText(v); }
QString cellText(const QVariant& v) { return db::NzText(v); }
double number(const QVariant& v) { return db::NzValue(v).toDouble(); }

// Running totals for a closing row. Lines of 1000 with tax 100 and 500 with tax 50 leave amount
// 1500, tax 150 and total 1650.
struct Sums {
    double amount = 0, tax = 0, total = 0;
    void add(double a, double t)
    {
        amount += a;
        tax += t;
        total += a + t;
    }
};

// The closing row of a section, drawn after its last line on the same page.
void closingRow(shell::ReportPages& pages, const ProjectReport& report, const QStringList& cells)
{
    print::PageDocument& vp = pages.document();
    // The closing row gets a box border; BorderAll is put back afterwards so that later tables are
    // drawn with the description's border again.
    vp.setTableBorder(print::BorderBox);
    vp.AddTable(report.format, report.header, cells, 0, 0, true);
    vp.setTableBorder(print::BorderAll);
}

// Needs two passes over the project's rows: the totals come first, because the page head shows
// them and each line's share is worked out against the budget total.
bool estimateSection(shell::ReportPages& pages, ProjectSection& section)
{
    db::Database database;
    db::Recordset rs;
    // GROUP BY matters here: without it Sum would return one row of nulls for a project with no
    // lines, and the Eof test below would not catch it.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT Sum(KINGAKU) AS MKIN, Sum(ZIKKOKIN) AS ZKIN FROM MITU_HYO"
                                        " WHERE KOJICD = ? GROUP BY KOJICD"),
                         db::ReadOnly, {section.code});
    if (rs.Eof())
        return false;
    const double mkin = number(rs.value(u"MKIN")), zkin = number(rs.value(u"ZKIN"));
    // The recordset is closed before it is opened again for the detail lines.
    rs.Close();
    // Has to be set before the first addRow, since the page head draws it. The share is a fixed
    // 100 because the total is compared with itself.
    section.headRow = {QString(), QStringLiteral("【合計】"), yen(mkin),
                       yen(zkin), QStringLiteral("100"),      yen(mkin - zkin)};

    // The left join keeps lines whose MITUCD has no master row, and rowid settles the order of
    // lines with the same code.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT h.MITUCD, m.MITUNM, h.KINGAKU, h.ZIKKOKIN FROM MITU_HYO h"
                                        " LEFT JOIN MITU_MST m ON m.MITUCD = ifnull(h.MITUCD, 0)"
                                        " WHERE h.KOJICD = ? ORDER BY h.KOJICD, h.MITUCD, h.rowid"),
                         db::ReadOnly, {section.code});
    bool drew = false;
    for (; !rs.Eof(); rs.MoveNext()) {
        const double amount = number(rs.value(u"KINGAKU")), budget = number(rs.value(u"ZIKKOKIN"));
        // With a budget total of 1000, a line of amount 300 and budget 250 shows a share of 25.00
        // and a difference of 50.
        pages.addRow({text::Format(rs.value(u"MITUCD"), QStringLiteral("###0")), cellText(rs.value(u"MITUNM")),
                      yen(amount), yen(budget), text::formatSingle(BudgetShare(budget, zkin), QStringLiteral("##0.00")),
                      yen(amount - budget)});
        drew = true;
    }
    return drew;
}

// Draws a project's order lines by GYOSCD and sums them on the way, so one query serves both the
// rows and the closing row.
bool orderSection(shell::ReportPages& pages, ProjectSection& section)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT c.YMD, c.GYOSCD, g.GYOSNM, c.NAIYO, c.MITUCD, m.MITUNM, c.TEGAWARI,"
                                        " c.KINGAKU, c.Tax FROM CYUM_HYO c"
                                        " LEFT JOIN GYOS_MST g ON g.GYOSCD = ifnull(c.GYOSCD, 0)"
                                        " LEFT JOIN MITU_MST m ON m.MITUCD = ifnull(c.MITUCD, 0)"
                                        " WHERE c.KOJICD = ? ORDER BY c.KOJICD, c.GYOSCD, c.rowid"),
                         db::ReadOnly, {section.code});
    if (rs.Eof())
        return false;
    // The writer is not handed its report, so it fetches the definition for the closing row's
    // format and header.
    const ProjectReport& report = orderDetailList();
    Sums sums;
    for (; !rs.Eof(); rs.MoveNext()) {
        const double amount = number(rs.value(u"KINGAKU")), tax = number(rs.value(u"Tax"));
        sums.add(amount, tax);
        pages.addRow({text::Format(rs.value(u"YMD"), QStringLiteral("yyyy/mm/dd")),
                      text::Format(rs.value(u"GYOSCD"), QStringLiteral("###0")), cellText(rs.value(u"GYOSNM")),
                      cellText(rs.value(u"NAIYO")), text::Format(number(rs.value(u"MITUCD")), QStringLiteral("####")),
                      cellText(rs.value(u"MITUNM")), text::Format(number(rs.value(u"TEGAWARI")), QStringLiteral("###")),
                      yen(amount), yen(tax), yen(amount + tax)});
    }
    // Ten cells, one for each column of the format; the blanks push the label under the sixth
    // column and the sums under the last three.
    closingRow(pages, report,
               {QString(), QString(), QString(), QString(), QString(), QStringLiteral("【総計】"), QString(),
                yen(sums.amount), yen(sums.tax), yen(sums.total)});
    return true;
}

// Works like orderSection on the deposit rows. They are ordered by NYUYMD, which is printed in the
// last column, so the months in the first column, taken from YMD, need not ascend.
bool depositSection(shell::ReportPages& pages, ProjectSection& section)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT YMD, NYUKB, KINGAKU, Tax, NYUYMD FROM NYUK_HYO"
                                        " WHERE KOJICD = ? ORDER BY KOJICD, NYUYMD, rowid"),
                         db::ReadOnly, {section.code});
    if (rs.Eof())
        return false;
    const ProjectReport& report = depositList();
    Sums sums;
    for (; !rs.Eof(); rs.MoveNext()) {
        const double amount = number(rs.value(u"KINGAKU")), tax = number(rs.value(u"Tax"));
        sums.add(amount, tax);
        pages.addRow({text::Format(rs.value(u"YMD"), QStringLiteral("yyyy/mm")),
                      shell::PayMethodText(db::NzValue(rs.value(u"NYUKB")).toInt()), yen(amount), yen(tax),
                      yen(amount + tax), text::Format(rs.value(u"NYUYMD"), QStringLiteral("yyyy/mm/dd"))});
    }
    // Five cells for six columns: the last column holds a date and has no total.
    closingRow(pages, report,
               {QString(), QStringLiteral("【総計】"), yen(sums.amount), yen(sums.tax), yen(sums.total)});
    return true;
}

}  // namespace

// Built once on the first call and kept, which lets describe and the screens hold references to
// it. The writer, format and header belong together: a column added to one needs its counterpart
// in the other two.
const ProjectReport& estimateBudgetList()
{
    // The values are positional and must follow the order of ProjectReport's fields; 40, 14 and 2
    // are rowLimit, blanks and lineEnds.
    static const ProjectReport report{
        "KJP0100",
        u"見積書・実行予算出力  【 A4用紙 】",
        QStringLiteral("見積書・実行予算出力"),
        QStringLiteral("見積書(消費税抜き)"),
        print::Paper(print::PaperKind::A4, print::Portrait),
        40,
        14,
        2,
        QStringLiteral(">+800|<+2000|>+1600|>+1600|>+1200|>+1600;"),
        QStringLiteral("\r見積C\r|見積科目|見積金額|実行予算額|施工比％|予算差額;"),
        &estimateSection,
    };
    return report;
}

const ProjectReport& orderDetailList()
{
    static const ProjectReport report{
        "KJP0110",
        u"工事注文見積明細   【 B4用紙 】",
        QStringLiteral("工事注文見積明細"),
        QStringLiteral("工事注文見積明細"),
        print::Paper(print::PaperKind::B4, print::Landscape),
        45,
        20,
        1,
        QStringLiteral("^+1400|>+800|<+1800|<+4800|>+800|<+2000|^+800|>+1200|>+1200|>+1200;"),
        QStringLiteral("\r年月日\r|業者C|業者名|注文内容|見積C|見積科目|手形割|注文額|消費税|注文総額;"),
        &orderSection,
    };
    return report;
}

const ProjectReport& depositList()
{
    static const ProjectReport report{
        "KJP0240",
        u"入金明細表  【 A4用紙 】",
        QStringLiteral("入金明細表"),
        QStringLiteral("入金明細表"),
        print::Paper(print::PaperKind::A4, print::Portrait),
        40,
        20,
        1,
        QStringLiteral("^+1400|^+1600|>+1400|>+1400|>+1400|^+1400;"),
        QStringLiteral("\r処理月\r|入金区分|入金金額|消費税|入金総額|備考;"),
        &depositSection,
    };
    return report;
}

float BudgetShare(double itemBudget, double budgetTotal)
{
    // Written as a negated test so that a total that is not a number gives 0 as well.
    if (!(budgetTotal > 0))
        return 0;
    // Scaling by 10000 keeps two places of the percentage through floor: 1 of 32 gives 312.5, plus
    // 0.5 is 313, so 3.13. For 1 of 3 it is 3333.83, cut to 3333, so 33.33.
    return float(std::floor(itemBudget / budgetTotal * 10000 + 0.5) / 100);
}

// The head lambda holds report and section by reference, so both must outlive the description. The
// stamp is formatted once and copied in, which gives every page of a run the same time.
shell::ReportDescription describe(const ProjectReport& report, const ProjectSection& section, const QDateTime& now)
{
    const QString stamp = print::stampText(now);
    return shell::ReportDescription{
        .previewCaption = report.previewCaption,
        .paper = report.paper,
        .tableBorder = print::BorderAll,
        .linesPerPage = report.rowLimit,
        .format = report.format,
        .header = report.header,
        .head =
            [&report, &section, stamp](print::PageDocument& vp, int page) {
                print::drawListHead(vp, {.title = report.title, .stamp = stamp}, page);
                vp.setTextAlign(print::AlignLeft);
                // A name too long for the line wraps under its own start.
                const QString label = QString(report.blanks, u' ') + QStringLiteral("工事名:")
                                      + text::Format(section.code, QStringLiteral("(######0.00)"))
                                      + QStringLiteral("  ");
                // Builds a hanging indent. With both indents at 0 and a label 2000 wide, left
                // becomes 2000 and first -2000: the first line still starts at 0, wrapped lines at
                // 2000. Both are put back after the text.
                const double indentLeft = vp.IndentLeft(), indentFirst = vp.IndentFirst();
                const double hang = vp.TextWidth(label);
                vp.setIndentLeft(indentLeft + hang);
                vp.setIndentFirst(indentFirst - hang);
                vp.Text(label + print::oneLine(section.name) + u'\r');
                vp.setIndentLeft(indentLeft);
                vp.setIndentFirst(indentFirst);
                // The project line has already ended itself once, so one less is added: lineEnds 2
                // gives one more line, 1 gives none.
                vp.Text(QString(report.lineEnds - 1, u'\r'));
                vp.setTextAlign(print::AlignCenter);
                vp.setTableBorder(print::BorderAll);
                // Stays empty for the order and deposit lists, which therefore skip this table.
                if (!section.headRow.isEmpty())
                    vp.AddTable(report.format, report.header, section.headRow, 0, 0, true);
                vp.AddTable(report.format, report.header, QString(), 0, 0);
            },
    };
}

bool writeProjectReport(const ProjectReport& report, shell::ReportPages& pages, ProjectSection& section,
                        const std::vector<double>& codes)
{
    bool drew = false;
    for (double code : codes) {
        if (!(code > 0))
            continue;
        // Assigned in place because the page head refers to this very object. The empty headRow
        // clears the totals of the project before.
        section = ProjectSection{code, shell::GetKojiName(code, shell::NameKind::Full), QStringList()};
        if (report.section(pages, section)) {
            drew = true;
            // Breaks only after a section that drew. With codes 0, 5 and 7 where 5 has no rows, 0
            // is skipped, 5 leaves no page, and 7 is drawn and followed by the break.
            pages.breakPage();
        }
    }
    return drew;
}

}  // namespace reports::projects
