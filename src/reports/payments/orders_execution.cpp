// 注文額実行明細: per candidate project an existence test, its orders with
// the names joined in, and the paid sums of its vendor and cost item groups
// in one grouped read.
#include "reports/payments/orders_execution.h"

#include "platform/db/db.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/period.h"

#include <QHash>

namespace reports::payments {

namespace {

// Prints the orders of each project that has invoice lines in the month, with what has been paid
// against them. The caller picks projects by yearProjects or chosenProjects and passes them to
// writeOrdersExecution, which runs three queries per project: a test for lines in the month, the
// orders up to its end, and the paid sums by vendor and cost item. OrdersPages takes the rows and
// decides from its line counter when a new page and head are due.
constexpr int kPageLimit = 35;
// Above kPageLimit, so the first row draws a head, yet different from the 90 that total leaves, so
// that no new page is begun before the first one.
constexpr int kNoPage = 99;
const QString kFormat = QStringLiteral(">+1000|<+2400|<+2200|<+4000|>+1400|>+1400|^+800|>+1400|>+1400;");
const QString kHeader = QStringLiteral(
    "\r№\r|業者名|工事種目名|注文内容明細|注文額|消費税|手形％|注文総額|支払済(税抜);");

// Opens a database of its own for each call and copies the records out, so the list outlives the
// query. The SQL must select KOJICD, KOJINAME and TANTOCD.
QList<ProjectHead> heads(const QString& sql, const db::Params& params)
{
    QList<ProjectHead> out;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, sql, db::ReadOnly, params);
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({db::NzValue(rs.value(u"KOJICD")).toDouble(), db::NzText(rs.value(u"KOJINAME")),
                       db::NzText(rs.value(u"TANTOCD"))});
    return out;
}

// Lays out the rows of all projects in one document. lines_ is the whole paging state: 99 before
// the first page, 90 after a project's total, otherwise one more than the rows on the page.
class OrdersPages {
public:
    OrdersPages(print::PageDocument& vp, const QString& title, const QDateTime& runTime)
        : vp_(vp), title_(title), stamp_(print::stampText(runTime))
    {}

    void row(const ProjectHead& project, const QString& person, const QStringList& cells)
    {
        // The head sets lines_ to 1 and each row adds one, so 35 rows bring it to 36 and the 36th
        // row starts the next page.
        if (lines_ > kPageLimit) {
            if (lines_ != kNoPage) {
                vp_.NewPage();
                ++page_;
            }
            head(project, person);
            lines_ = 1;
        }
        vp_.setTextAlign(print::AlignCenter);
        vp_.AddTable(kFormat, kHeader, cells, 0, 0, true);
        ++lines_;
    }
    // Doesn't test the page limit, so the total stays on the page of the project's last row even
    // when that page holds 35 rows.
    void total(const QStringList& cells)
    {
        vp_.setTableBorder(print::BorderAll);
        vp_.setTextAlign(print::AlignCenter);
        vp_.AddTable(kFormat, kHeader, cells, 0, 0, true);
        lines_ = 90;  // the next project begins a page of its own
    }

private:
    void head(const ProjectHead& project, const QString& person)
    {
        print::drawListHead(vp_, {.title = title_, .stamp = stamp_}, page_);
        vp_.setTableBorder(print::BorderNone);
        vp_.setTextAlign(print::AlignLeft);
        // Each string is one column and the carriage return parts its two lines: project code and
        // name above, the code and name of the person in charge below.
        vp_.AddTable(QStringLiteral(">+1000|>+1100|<+4200;"),
                     print::TableRows({QStringLiteral("工事名:\r担当名:"),
                                       projectCodeText(project.code) + u'\r' + project.inCharge,
                                       project.name + u'\r' + person}),
                     print::TableRows(), 0, 0);
        vp_.setTableBorder(print::BorderAll);
        vp_.setTextAlign(print::AlignCenter);
        // An empty body draws the column heads alone; the rows follow one by one through row.
        vp_.AddTable(kFormat, kHeader, QString(), 0, 0);
    }

    print::PageDocument& vp_;
    QString title_, stamp_;
    int lines_ = kNoPage;
    int page_ = 1;
};

QString amount(double yen) { return amountText(yen); }

}  // namespace

QList<ProjectHead> yearProjects(int year)
{
    return heads(QStringLiteral("SELECT KOJICD, KOJINAME, TANTOCD FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD"),
                 {year});
}

// Keeps the order of the codes given. A 0 is skipped as an unused entry, a code not of that year
// adds nothing, and a code given twice appears twice.
QList<ProjectHead> chosenProjects(int year, const QList<double>& codes)
{
    QList<ProjectHead> out;
    for (double code : codes)
        if (code != 0)
            out << heads(
                QStringLiteral("SELECT KOJICD, KOJINAME, TANTOCD FROM KOJI_MST WHERE KOJICD = ? AND NENDO = ?"),
                {code, year});
    return out;
}

const shell::ReportDescription& ordersExecutionReport()
{
    // The lambda runs once, on the first call; later calls return the same description.
    static const shell::ReportDescription report = [] {
        shell::ReportDescription r;
        r.previewCaption = QStringLiteral("注文額実行明細");
        r.paper = print::Paper(print::PaperKind::A4, print::Landscape);
        r.tableBorder = print::BorderBelow;
        return r;
    }();
    return report;
}

// Only existence matters, so the query selects a constant and stops at the first line. ?1 is the
// project, ?2 and ?3 the month's bounds.
const QString& monthLineTestSql()
{
    // Lines of the month itself, any budget class, make a project a candidate.
    static const QString sql = QStringLiteral("SELECT 1 FROM %1 JOIN SEIK_HYO WHERE KOJICD = ?1 AND %2 LIMIT 1")
                                   .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"YMD", u"m", u"?2", u"?3"));
    return sql;
}

// Takes orders from any time up to ?2, with no lower bound. The sort uses ifnull so that Null and
// 0 codes stand together, as writeOrdersExecution reads both as 0 and needs each vendor and cost
// item group in one run.
const QString& ordersToMonthSql()
{
    static const QString sql = QStringLiteral(
                                   "SELECT c.CYUMNO, c.GYOSCD, g.GYOSNM, c.MITUCD, m.MITUNM, c.NAIYO, c.KINGAKU, c.Tax,"
                                   " c.TEGAWARI FROM CYUM_HYO AS c"
                                   " LEFT JOIN GYOS_MST AS g ON g.GYOSCD = ifnull(c.GYOSCD, 0)"
                                   " LEFT JOIN MITU_MST AS m ON m.MITUCD = ifnull(c.MITUCD, 0)"
                                   " WHERE c.KOJICD = ?1 AND %1"
                                   " ORDER BY ifnull(c.GYOSCD, 0), ifnull(c.MITUCD, 0), c.CYUMNO, c.GYONO")
                                   .arg(shell::StoredDateInSql(u"c.YMD", {}, u"?2"));
    return sql;
}

// Null codes are left out because the reader turns codes into integers, where Null would become 0
// and clash with the group of code 0.
const QString& paidWithinOrdersSql()
{
    // Paid within orders up to the month, without tax.
    static const QString sql
        = QStringLiteral("SELECT GYOSCD, MITUCD, Sum(KINGAKU) AS KINGAKU FROM SEIK_HYO"
                         " WHERE KOJICD = ?1 AND %1 AND YOSANCD = 1 AND GYOSCD IS NOT NULL AND MITUCD IS NOT NULL"
                         " GROUP BY GYOSCD, MITUCD")
              .arg(shell::StoredDateInSql(u"YMD", {}, u"?2"));
    return sql;
}

// A project without lines in the month, or without orders, is passed over and takes no page. The
// result is false when that holds for all of them, and then nothing has been drawn.
bool writeOrdersExecution(print::PageDocument& vp, const QList<ProjectHead>& projects, const Month& month,
                          const QDateTime& runTime)
{
    OrdersPages pages(vp, month.key + QStringLiteral("月注文額実行明細"), runTime);
    bool printed = false;
    const QString& lineTest = monthLineTestSql();
    const QString& orders = ordersToMonthSql();
    const QString& paid = paidWithinOrdersSql();
    for (const ProjectHead& project : projects) {
        {
            db::Database database;
            db::Recordset test;
            shell::OpenDataQuery(database, test, lineTest, db::ReadOnly, {project.code, month.from, month.end});
            if (test.Eof())
                continue;
        }
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, orders, db::ReadOnly, {project.code, month.end});
        if (rs.Eof())
            continue;
        // Read in one go before the rows are drawn and keyed by vendor and cost item, so each
        // group's sum is a lookup and not a query per order.
        QHash<QPair<qint64, qint64>, double> paidByGroup;
        {
            db::Database sums;
            db::Recordset p;
            shell::OpenDataQuery(sums, p, paid, db::ReadOnly, {project.code, month.end});
            for (; !p.Eof(); p.MoveNext())
                paidByGroup.insert({p.value(u"GYOSCD").toLongLong(), p.value(u"MITUCD").toLongLong()},
                                   db::NzValue(p.value(u"KINGAKU")).toDouble());
        }
        const QString person = shell::GetSyaiName(project.inCharge);
        printed = true;
        double ordered = 0, orderedWithTax = 0, paidTotal = 0;
        // Needed because vendor and item start at 0: without it a first group with both codes 0
        // would look like a continuation and lose its paid sum.
        bool first = true;
        qint64 vendor = 0, item = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const qint64 gyoscd = db::NzValue(rs.value(u"GYOSCD")).toLongLong();
            const qint64 mitucd = db::NzValue(rs.value(u"MITUCD")).toLongLong();
            double rowPaid = 0;
            // The paid sum belongs to the group, so only its first row carries it. Two orders of
            // 100000 and 50000 in a group with 80000 paid show 80000 and 0, and paidTotal grows by
            // 80000 once.
            if (first || gyoscd != vendor || mitucd != item) {
                first = false;
                vendor = gyoscd;
                item = mitucd;
                rowPaid = paidByGroup.value({gyoscd, mitucd}, 0);
            }
            const double kingaku = db::NzValue(rs.value(u"KINGAKU")).toDouble();
            const double tax = db::NzValue(rs.value(u"Tax")).toDouble();
            pages.row(project, person,
                      {db::NzText(rs.value(u"CYUMNO")),
                       text::Format(double(gyoscd), QStringLiteral("0000")) + u' ' + db::NzText(rs.value(u"GYOSNM")),
                       text::Format(double(mitucd), QStringLiteral("0000")) + u' ' + db::NzText(rs.value(u"MITUNM")),
                       db::NzText(rs.value(u"NAIYO")), amount(kingaku), amount(tax),
                       text::Format(db::NzValue(rs.value(u"TEGAWARI")).toDouble(), QStringLiteral("###")),
                       amount(kingaku + tax), amount(rowPaid)});
            ordered += kingaku;
            orderedWithTax += kingaku + tax;
            paidTotal += rowPaid;
        }
        // Nine cells to match kFormat; the tax and 手形％ columns stay empty, the tax being contained
        // in the total under 注文総額. This call also makes the next project start on a new page.
        pages.total({QStringLiteral("【総計】"), QString(), QString(), QString(), amount(ordered), QString(), QString(),
                     amount(orderedWithTax), amount(paidTotal)});
    }
    return printed;
}

}  // namespace reports::payments
