// The project-row ledgers: the reader of the projects and their sums, the
// writer, and the three ledgers of all, completed and uncompleted works.
#include "reports/ledgers/project_ledger.h"

#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/period.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace reports {

namespace {

// The sums of one voucher table for the project of the row, to the month
// and in it: each a search of the project, date and amount index, which
// holds all it reads, summing in that index's order. The month's bound is
// ?1, its first day ?2, as texts.
QString sumsOf(const char* table, const char* paid, const char* inMonth)
{
    // Both are scalar subqueries, so a project without matching vouchers gets Null, which amountOf
    // reads as 0. The first has no lower date limit, the second is held to the month by the date
    // parts joined as m. All six texts go into one arg call, which does not search the inserted
    // texts for further place markers.
    return QStringLiteral("(SELECT SUM(l.KINGAKU) FROM %1 l WHERE l.KOJICD = p.KOJICD AND %4) AS %2, "
                          "(SELECT SUM(l.KINGAKU) FROM %6 JOIN %1 l WHERE l.KOJICD = p.KOJICD AND %5) AS %3")
        .arg(QLatin1StringView(table), QLatin1StringView(paid), QLatin1StringView(inMonth),
             shell::StoredDateInSql(u"l.YMD", {}, u"?1"), shell::InDatePartSql(u"l.YMD", u"m", u"?2", u"?1"),
             shell::DatePartsSql(u"m"));
}

// The order of the projects, each key as the batch's statement orders by
// it and as its row holds it; the code and the rowid make it unique.
struct OrderKeys {
    // The two lists run in parallel: fields[i] is the result column that holds the value of
    // keys[i].
    QStringList keys, fields;
};
// Any order other than WorkType gets the customer keys. Both are statics, so the reference stays
// valid.
const OrderKeys& orderKeys(ProjectOrder order)
{
    // The groups follow the code as stored; the name, in every ledger, the
    // code without the blanks around it.
    static const OrderKeys workType{{QStringLiteral("k.BUCD"), QStringLiteral("k.KOJICD"), QStringLiteral("k.rowid")},
                                    {QStringLiteral("BUCD"), QStringLiteral("KOJICD"), QStringLiteral("R")}};
    // A Null, empty or all-blank code sorts as an empty text and NOCASE folds ASCII letters, in
    // keeping with groupKey, so that the rows of one customer stand together. The expression is
    // returned as O, since KKYACD itself holds the code as stored.
    static const OrderKeys customer{
        {QStringLiteral("CASE WHEN trim(ifnull(k.KKYACD, '')) = '' THEN '' ELSE k.KKYACD END COLLATE NOCASE"),
         QStringLiteral("k.KOJICD"), QStringLiteral("k.rowid")},
        {QStringLiteral("O"), QStringLiteral("KOJICD"), QStringLiteral("R")}};
    return order == ProjectOrder::WorkType ? workType : customer;
}

// Turns a Null amount, such as the sum of a project without vouchers, into 0.
double amountOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Int(x * 1000 + 0.5) / 10 with Int the floor, kept in single precision.
float percent(double ratio) { return float(std::floor(ratio * 1000 + 0.5) / 10); }

// The period is unused here and in most cells; it is there because all cell functions share one
// signature.
QString workTypeCell(const ProjectRow& r, const LedgerPeriod&)
{
    static const text::Pattern pattern(u"#0");
    return pattern(r.workType);
}
QString codeCell(const ProjectRow& r, const LedgerPeriod&) { return projectCodeText(r.code); }
QString nameCell(const ProjectRow& r, const LedgerPeriod&) { return r.name; }
QString customerCell(const ProjectRow& r, const LedgerPeriod&) { return r.customerName; }
QString personCell(const ProjectRow& r, const LedgerPeriod&) { return r.personName; }
QString startMonthShort(const ProjectRow& r, const LedgerPeriod&)
{
    static const text::Pattern pattern(u"yy/mm");
    return pattern(r.started);
}
QString yearCell(const ProjectRow& r, const LedgerPeriod&)
{
    static const text::Pattern pattern(u"0000");
    return pattern(r.year);
}
QString startMonthLong(const ProjectRow& r, const LedgerPeriod&) { return monthText(r.started); }
QString startDayShort(const ProjectRow& r, const LedgerPeriod&)
{
    static const text::Pattern pattern(u"yy/mm/dd");
    return pattern(r.started);
}
// Shows the completion month without comparing it with the period; the ledgers that use it select
// projects completed by the month.
QString completedCell(const ProjectRow& r, const LedgerPeriod&) { return monthText(r.completed); }
// Completed by the month: its month; completed later or not at all: empty.
QString completedByMonthCell(const ProjectRow& r, const LedgerPeriod& p)
{
    if (!r.completed.isValid())
        return QString();
    // The months are compared as texts, which holds as long as monthText writes the year first and
    // in fixed width. The month of the period itself still counts as completed.
    const QString month = monthText(r.completed);
    return month <= monthText(p.month) ? month : QString();
}

double contract(const ProjectRow& r) { return r.contract; }
double paid(const ProjectRow& r) { return r.paid; }
double paidInMonth(const ProjectRow& r) { return r.paidInMonth; }
double received(const ProjectRow& r) { return r.received; }
double receivedInMonth(const ProjectRow& r) { return r.receivedInMonth; }
// Goes below 0 when more was received than the contract amounts to; the same holds for the other
// differences below.
double uncollected(const ProjectRow& r) { return r.contract - r.received; }
double budget(const ProjectRow& r) { return r.budget; }
// Contract less payments: 1000 with 700 paid gives 300. The ledgers print it under two heads, 入金差額
// and 工事利益.
double unpaid(const ProjectRow& r) { return r.contract - r.paid; }
double budgetLeft(const ProjectRow& r) { return r.budget - r.paid; }
double forecastProfit(const ProjectRow& r) { return r.contract - r.budget; }

// The amount is a template argument, so each one yields a function of its own with the signature
// of a cell.
template <double (*F)(const ProjectRow&)>
QString amountCell(const ProjectRow& r, const LedgerPeriod&)
{
    return amountText(F(r));
}
// Sets the printed cell and the summed amount from the same F, so a column's total adds up just
// what its rows show. A column built without amount is left out of the sums.
template <double (*F)(const ProjectRow&)>
ProjectColumn summed(const char16_t* head, const char16_t* format)
{
    return {.head = head, .format = format, .cell = &amountCell<F>, .amount = F};
}
// Rates are given to columns without amount, as adding up percentages would mean nothing; their
// cells in total rows stay blank.
template <float (*F)(const ProjectRow&)>
QString rateCell(const ProjectRow& r, const LedgerPeriod&)
{
    return rateText(F(r));
}

// The key must change only where the order of the rows changes group, or a group would be closed
// and opened again. With the customer key, "c1" and "C1" are one group, and a blank code gives an
// empty key.
QString groupKey(GroupBy by, const ProjectRow& r)
{
    if (by == GroupBy::WorkType)
        return QString::number(r.workType);
    // The code as stored, letter case aside; no code, an empty and an
    // all-blank one are one group.
    return r.customerCode.trimmed().isEmpty() ? QString() : r.customerCode.toUpper();
}

// Puts the label in its column and the sums to the right of it, blanks elsewhere. The sums are
// indexed by ledger column, so they need one entry per column, also for those without an amount.
QStringList totalRow(const ProjectLedger& ledger, const char16_t* label, const std::vector<double>& sums)
{
    QStringList cells;
    cells.reserve(qsizetype(ledger.columns.size()));
    for (size_t c = 0; c < ledger.columns.size(); ++c) {
        if (int(c) == ledger.labelColumn)
            cells << QString::fromUtf16(label);
        else if (int(c) > ledger.labelColumn && ledger.columns[c].amount)
            cells << amountText(sums[c]);
        else
            cells << QString();
    }
    return cells;
}

// Looks at each column, not at their sum, so 100 in one and -100 in another still count as
// amounts.
bool anyNonZero(const std::vector<double>& sums)
{
    for (double s : sums)
        if (s != 0)
            return true;
    return false;
}

}  // namespace

// An exclusive bound: what lies before it belongs to the period or earlier.
QString LedgerPeriod::end() const { return shell::MonthBound(month); }

// Gives the SQL side of the keys only; the field names stay with the reader.
const QStringList& projectOrderKeys(ProjectOrder order) { return orderKeys(order).keys; }

// The inner statement picks one batch of projects, and the outer one looks up names and sums for
// just those. O is Null in the work type order, which does not need it. The text in batch
// continues the WHERE and may bring its own ? marks.
ProjectQuery projectRowsQuery(const LedgerPeriod& period, ProjectSelection selection, ProjectOrder order,
                              const QString& batch)
{
    const QString monthStart = period.month.toString(Qt::ISODate);
    const QString monthEnd = period.end();
    ProjectQuery q;
    // A batch of the year's projects in the ledger's order (the year, work
    // type and code index gives that of the work-type ledgers), then the
    // names and sums of those alone.
    q.sql = QStringLiteral("SELECT p.NENDO, p.BUCD, p.KOJICD, p.KOJINM, p.KKYACD, p.Startym, p.KANSEIYM, p.KINGAKU, "
                           "p.ZIKKOKIN, p.O, p.R, "
                           "(SELECT KKYANM FROM KKYA_MST WHERE KKYACD = trim(p.KKYACD) LIMIT 1) AS KKYANM, "
                           "(SELECT SYAINM FROM SYAI_MST WHERE SYAICD = trim(p.TANTOCD) LIMIT 1) AS SYAINM, ")
            + sumsOf("SEIK_HYO", "PAID", "PAIDINMONTH") + QStringLiteral(", ")
            + sumsOf("NYUK_HYO", "RECEIVED", "RECEIVEDINMONTH")
            + QStringLiteral(" FROM (SELECT k.NENDO, k.BUCD, k.KOJICD, k.KOJINM, k.KKYACD, k.TANTOCD, k.Startym, "
                             "k.KANSEIYM, k.KINGAKU, k.ZIKKOKIN, %1 AS O, k.rowid AS R "
                             "FROM KOJI_MST k WHERE k.NENDO = ?3 AND k.BUCD <> %2 ")
                  .arg(order == ProjectOrder::WorkType ? QStringLiteral("NULL") : orderKeys(order).keys.front())
                  .arg(shell::codes::OverheadWorkType);
    // Bound as ?1, ?2 and ?3. A plain ? takes the next number after the highest used so far, so
    // those of the batch condition and of LIMIT count from ?4 and their values must be appended
    // behind these, with the limit last.
    q.params = {monthEnd, monthStart, period.year};
    // Completion months compare by month: completed by the month is before
    // its bound, whatever time of its last day is stored.
    switch (selection) {
    case ProjectSelection::All: break;
    case ProjectSelection::Completed:
        // No lower limit and ?1 as the upper one. A project without a completion date does not
        // meet it.
        q.sql += QStringLiteral("AND %1 ").arg(shell::StoredDateInSql(u"k.KANSEIYM", {}, u"?1"));
        break;
    case ProjectSelection::Uncompleted:
        // The same bound as for Completed, now as the lower limit, so the two selections divide
        // the projects: with a bound of 1 April, a completion on 31 March is completed and one on
        // 1 April uncompleted. Null needs its own test because it fails any comparison.
        q.sql
            += QStringLiteral("AND (k.KANSEIYM IS NULL OR %1) ").arg(shell::StoredDateInSql(u"k.KANSEIYM", u"?1", {}));
        break;
    }
    const OrderKeys& keys = orderKeys(order);
    // The inner order decides which projects fall under the LIMIT. The outer one repeats it, as
    // SQL does not promise to keep the order of a subquery, and must name the collation again for
    // O. The rowid makes the order unique, so a batch can go on exactly where the last one
    // stopped.
    q.sql += QStringLiteral("AND %1 ORDER BY %2 LIMIT ?) p ORDER BY %3")
                 .arg(batch, keys.keys.join(QStringLiteral(", ")),
                      order == ProjectOrder::WorkType ? QStringLiteral("p.BUCD, p.KOJICD, p.R")
                                                      : QStringLiteral("p.O COLLATE NOCASE, p.KOJICD, p.R"));
    return q;
}

// Collects the batches into one list. Each follows the last in the ledger's order, so the list is
// sorted as writeProjectLedger needs it.
std::vector<ProjectRow> readProjectRows(const LedgerPeriod& period, ProjectSelection selection, ProjectOrder order)
{
    std::vector<ProjectRow> rows;
    // The callback opens the statement for one batch, from the start condition and values it is
    // handed.
    db::KeyBatches batches(orderKeys(order).keys, orderKeys(order).fields,
                           [&](db::Database& database, db::Recordset& rs, const db::BatchStart& start) {
                               const ProjectQuery q = projectRowsQuery(period, selection, order, start.where);
                               // The values of the start go behind the three fixed parameters,
                               // where the plain ? marks expect them.
                               shell::OpenDataQuery(database, rs, q.sql, db::ReadOnly, q.params + start.values);
                           });
    db::Recordset rs;
    // The outer loop moves from batch to batch, the inner one through the rows of the current
    // batch.
    while (batches.next(rs)) {
        for (; !rs.Eof(); rs.MoveNext()) {
            ProjectRow r;
            r.year = rs.value(u"NENDO").toInt();
            r.workType = rs.value(u"BUCD").toInt();
            r.code = rs.value(u"KOJICD").toDouble();
            r.name = db::NzText(rs.value(u"KOJINM"));
            r.customerCode = rs.value(u"KKYACD").toString();  // as stored: " C1" is not "C1"
            r.started = storedDate(rs.value(u"Startym"));
            r.completed = storedDate(rs.value(u"KANSEIYM"));
            r.contract = amountOf(rs.value(u"KINGAKU"));
            r.budget = amountOf(rs.value(u"ZIKKOKIN"));
            // The lookups yield Null when no master row has the code, so both names can be missing
            // while the project is still listed.
            r.customerName = db::NzText(rs.value(u"KKYANM"));
            r.personName = db::NzText(rs.value(u"SYAINM"));
            r.paid = amountOf(rs.value(u"PAID"));
            r.paidInMonth = amountOf(rs.value(u"PAIDINMONTH"));
            r.received = amountOf(rs.value(u"RECEIVED"));
            r.receivedInMonth = amountOf(rs.value(u"RECEIVEDINMONTH"));
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

// The share of the contract left after the payments. 1000 with 700 paid gives 0.3, then
// floor(300.5) / 10 = 30.0; with nothing paid it is 100.0. A contract of 0 gives 0 instead of a
// division by it.
float expenseRatio(const ProjectRow& r)
{
    if (r.contract == 0 || r.contract - r.paid == 0)
        return 0;
    return percent((r.contract - r.paid) / r.contract);
}

// Differs from expenseRatio when nothing was paid: 0 here, 100.0 there. Payments above the
// contract make it negative: 1200 on 1000 gives floor(-199.5) / 10 = -20.0.
float completedExpenseRatio(const ProjectRow& r)
{
    if (r.paid == 0 || r.contract == 0)
        return 0;
    return percent((r.contract - r.paid) / r.contract);
}

// Payments as a share of the budget: 450 of 600 gives 75.0. It is not capped, so 660 of 600 gives
// 110.0. Without a budget it is 0.
float progressRate(const ProjectRow& r)
{
    if (r.paid == 0 || r.budget == 0)
        return 0;
    return percent(r.paid / r.budget);
}

// The rate is handed over as a float through single; widened to double, 33.3 would read
// 33.29999924.
QString rateText(float rate)
{
    static const text::Pattern pattern(u"###0.0");
    return pattern.single(rate);
}

// The description is built on the first call and shared afterwards. The order of the columns
// settles heads, format, cells and sums together, so a column is added in this one place, with
// labelColumn moved if it comes before the label. It lists all projects, so the completion month
// is shown only if reached by the period.
const ProjectLedger& constructionLedger()
{
    static const ProjectLedger ledger{
        .name = u"工事台帳",
        .selection = ProjectSelection::All,
        .order = ProjectOrder::WorkType,
        .groupBy = GroupBy::WorkType,
        .subtotalAlways = false,
        .columns = {
            {.head = u"工種", .format = u">+400", .cell = &workTypeCell},
            {.head = u"工事C", .format = u">+1150", .cell = &codeCell},
            {.head = u"工事名", .format = u"<+2400", .cell = &nameCell},
            {.head = u"発註者名", .format = u"<+2350", .cell = &customerCell},
            {.head = u"着工月", .format = u"<+800", .cell = &startMonthShort},
            {.head = u"担当者", .format = u"<+1600", .cell = &personCell},
            {.head = u"完成月", .format = u"^+1000", .cell = &completedByMonthCell},
            summed<&contract>(u"工事契約金", u">+1400"),
            summed<&paid>(u"総支払額", u">+1400"),
            summed<&received>(u"総入金額", u">+1400"),
            summed<&uncollected>(u"未収入金額", u">+1400"),
            summed<&budget>(u"実行予算", u">+1400"),
            summed<&unpaid>(u"入金差額", u">+1400"),
            {.head = u"経費率", .format = u">+1000", .cell = &rateCell<&expenseRatio>},
        },
        .labelColumn = 6,
        .subtotalLabel = u"【計】",
        .totalLabel = u"【総計】",
    };
    return ledger;
}

// Shows the sums of the month beside those to the month. The selection has already settled
// completion, so the month is printed as it is, and the rate is the one that gives 0 for a project
// without payments.
const ProjectLedger& completedWorksLedger()
{
    static const ProjectLedger ledger{
        .name = u"工事台帳(完成工事)",
        .selection = ProjectSelection::Completed,
        .order = ProjectOrder::WorkType,
        .groupBy = GroupBy::WorkType,
        .subtotalAlways = false,
        .columns = {
            {.head = u"工種", .format = u">+400", .cell = &workTypeCell},
            {.head = u"工事C", .format = u">+1150", .cell = &codeCell},
            {.head = u"工事名", .format = u"<+2390", .cell = &nameCell},
            {.head = u"着工月", .format = u"<+800", .cell = &startMonthShort},
            {.head = u"完成月", .format = u"^+1000", .cell = &completedCell},
            summed<&contract>(u"工事契約金", u">+1400"),
            summed<&received>(u"総入金額", u">+1300"),
            summed<&receivedInMonth>(u"当月入金額", u">+1300"),
            summed<&uncollected>(u"未収入金額", u">+1400"),
            summed<&paid>(u"総支払額", u">+1400"),
            summed<&paidInMonth>(u"当月支払額", u">+1400"),
            summed<&budget>(u"実行予算", u">+1400"),
            summed<&unpaid>(u"工事利益", u">+1400"),
            {.head = u"経費率", .format = u">+1000", .cell = &rateCell<&completedExpenseRatio>},
        },
        .labelColumn = 4,
        .subtotalLabel = u"【計】",
        .totalLabel = u"【総計】",
    };
    return ledger;
}

// Has no column for the completion month, so the label stands under the start day, the last column
// before the amounts. The rate compares payments with the budget instead of the contract.
const ProjectLedger& uncompletedWorksLedger()
{
    static const ProjectLedger ledger{
        .name = u"工事台帳(未完成工事)",
        .selection = ProjectSelection::Uncompleted,
        .order = ProjectOrder::WorkType,
        .groupBy = GroupBy::WorkType,
        .subtotalAlways = false,
        .columns = {
            {.head = u"工種", .format = u">+400", .cell = &workTypeCell},
            {.head = u"工事C", .format = u">+1150", .cell = &codeCell},
            {.head = u"工事名", .format = u"<+2400", .cell = &nameCell},
            {.head = u"着工月", .format = u"<+1400", .cell = &startDayShort},
            summed<&contract>(u"工事契約金", u">+1400"),
            summed<&received>(u"総入金額", u">+1400"),
            summed<&receivedInMonth>(u"当月入金額", u">+1400"),
            summed<&paid>(u"総支払額", u">+1400"),
            summed<&paidInMonth>(u"当月支払額", u">+1400"),
            summed<&budget>(u"実行予算額", u">+1400"),
            summed<&budgetLeft>(u"実行予算残", u">+1400"),
            summed<&forecastProfit>(u"予想利益額", u">+1400"),
            {.head = u"出来高", .format = u">+1000", .cell = &rateCell<&progressRate>},
        },
        .labelColumn = 3,
        .subtotalLabel = u"    【計】",
        .totalLabel = u"   【総計】",
    };
    return ledger;
}

// Order and groupBy must both be Customer, as the groups rely on the order of the rows. With
// subtotalAlways a customer whose amounts are all 0 still gets its 【計】 row.
const ProjectLedger& customerConstructionLedger()
{
    static const ProjectLedger ledger{
        .name = u"顧客別工事台帳",
        .selection = ProjectSelection::All,
        .order = ProjectOrder::Customer,
        .groupBy = GroupBy::Customer,
        .subtotalAlways = true,
        .columns = {
            {.head = u"年度", .format = u">+600", .cell = &yearCell},
            {.head = u"工種", .format = u">+400", .cell = &workTypeCell},
            {.head = u"工事C", .format = u">+1150", .cell = &codeCell},
            {.head = u"工事名", .format = u"<+2400", .cell = &nameCell},
            {.head = u"発註者名", .format = u"<+2350", .cell = &customerCell},
            {.head = u"着工月", .format = u"<+1000", .cell = &startMonthLong},
            {.head = u"担当者", .format = u"<+1800", .cell = &personCell},
            {.head = u"完成月", .format = u"^+1000", .cell = &completedByMonthCell},
            summed<&contract>(u"工事契約金", u">+1400"),
            summed<&paid>(u"総支払額", u">+1400"),
            summed<&received>(u"総入金額", u">+1400"),
            summed<&uncollected>(u"未収入金額", u">+1400"),
            summed<&unpaid>(u"入金差額", u">+1400"),
            {.head = u"経費率", .format = u">+1000", .cell = &rateCell<&expenseRatio>},
        },
        .labelColumn = 7,
        .subtotalLabel = u"【計】",
        .totalLabel = u"【総計】",
    };
    return ledger;
}

// Sums up by customer what completedWorksLedger sums up by work type, without the budget; the year
// and the customer's name are added to the columns.
const ProjectLedger& customerCompletedWorksLedger()
{
    static const ProjectLedger ledger{
        .name = u"顧客別工事台帳(完成工事)",
        .selection = ProjectSelection::Completed,
        .order = ProjectOrder::Customer,
        .groupBy = GroupBy::Customer,
        .subtotalAlways = true,
        .columns = {
            {.head = u"年度", .format = u">+600", .cell = &yearCell},
            {.head = u"工種", .format = u">+400", .cell = &workTypeCell},
            {.head = u"工事C", .format = u">+1150", .cell = &codeCell},
            {.head = u"工事名", .format = u"<+2400", .cell = &nameCell},
            {.head = u"着工月", .format = u"<+1000", .cell = &startMonthLong},
            {.head = u"発註者名", .format = u"<+2400", .cell = &customerCell},
            {.head = u"完成月", .format = u"^+1000", .cell = &completedCell},
            summed<&contract>(u"工事契約金", u">+1300"),
            summed<&received>(u"総入金額", u">+1300"),
            summed<&receivedInMonth>(u"当月入金額", u">+1300"),
            summed<&uncollected>(u"未収入金額", u">+1300"),
            summed<&paid>(u"総支払額", u">+1300"),
            summed<&paidInMonth>(u"当月支払額", u">+1300"),
            summed<&unpaid>(u"工事利益", u">+1300"),
            {.head = u"経費率", .format = u">+1000", .cell = &rateCell<&completedExpenseRatio>},
        },
        .labelColumn = 6,
        .subtotalLabel = u"【計】",
        .totalLabel = u"【総計】",
    };
    return ledger;
}

// The label goes to column 5, the customer's name, which is the last one before the amounts here.
const ProjectLedger& customerUncompletedWorksLedger()
{
    static const ProjectLedger ledger{
        .name = u"顧客別工事台帳(未完成工事)",
        .selection = ProjectSelection::Uncompleted,
        .order = ProjectOrder::Customer,
        .groupBy = GroupBy::Customer,
        .subtotalAlways = true,
        .columns = {
            {.head = u"年度", .format = u">+600", .cell = &yearCell},
            {.head = u"工種", .format = u">+400", .cell = &workTypeCell},
            {.head = u"工事C", .format = u">+1150", .cell = &codeCell},
            {.head = u"工事名", .format = u"<+2400", .cell = &nameCell},
            {.head = u"着工月", .format = u"<+1000", .cell = &startMonthLong},
            {.head = u"発註者名", .format = u"<+2400", .cell = &customerCell},
            summed<&contract>(u"工事契約金", u">+1300"),
            summed<&received>(u"総入金額", u">+1300"),
            summed<&receivedInMonth>(u"当月入金額", u">+1300"),
            summed<&paid>(u"総支払額", u">+1300"),
            summed<&paidInMonth>(u"当月支払額", u">+1300"),
            summed<&budget>(u"実行予算額", u">+1300"),
            summed<&budgetLeft>(u"実行予算残", u">+1300"),
            summed<&forecastProfit>(u"予想利益額", u">+1300"),
            {.head = u"出来高", .format = u">+800", .cell = &rateCell<&progressRate>},
        },
        .labelColumn = 5,
        .subtotalLabel = u"    【計】",
        .totalLabel = u"   【総計】",
    };
    return ledger;
}

// One head per column in ledger order, matching the pieces of projectLedgerFormat and the cells of
// a row.
QStringList projectLedgerHead(const ProjectLedger& ledger)
{
    QStringList heads;
    for (const ProjectColumn& c : ledger.columns)
        heads << QString::fromUtf16(c.head);
    return ledgerHead(heads);
}

QString projectLedgerFormat(const ProjectLedger& ledger)
{
    QStringList pieces;
    for (const ProjectColumn& c : ledger.columns)
        pieces << QString::fromUtf16(c.format);
    return tableRow(pieces);
}

// Draws the rows in the order given and closes a group whenever the key changes, so they must come
// sorted for ledger.groupBy. Two groups of 100 and 50 give subtotals of 100 and 50 and a total of
// 150.
int writeProjectLedger(print::PageDocument& vp, const ProjectLedger& ledger, const LedgerPeriod& period,
                       const std::vector<ProjectRow>& rows, const QDateTime& printedAt)
{
    LedgerDocument doc(vp, ledgerTitle(period.year, QString::fromUtf16(ledger.name), period.month),
                       projectLedgerFormat(ledger), projectLedgerHead(ledger), printedAt);
    doc.begin();
    const size_t n = ledger.columns.size();
    // Both lists have one entry per column, so an index fits columns and sums alike; entries of
    // columns without an amount stay 0.
    std::vector<double> groupSums(n, 0.0);
    std::vector<double> totals(n, 0.0);
    // Draws the subtotal, carries it into the totals and clears it for the next group. A group
    // left out has 0 in each column, so skipping the addition along with the row loses nothing.
    auto closeGroup = [&](bool last) {
        if (ledger.subtotalAlways || anyNonZero(groupSums)) {
            const QStringList row = totalRow(ledger, ledger.subtotalLabel, groupSums);
            // The last subtotal goes out as a closing row, like the total after it, and not as a
            // group row with more details to follow.
            last ? doc.closingRow(row) : doc.groupRow(row);
            for (size_t c = 0; c < n; ++c)
                totals[c] += groupSums[c];
        }
        std::fill(groupSums.begin(), groupSums.end(), 0.0);
    };

    // Empty until the first row has been read, which differs from the empty key of a group without
    // customer code; this keeps a subtotal from being drawn above the first row.
    std::optional<QString> group;
    QStringList cells;
    for (const ProjectRow& r : rows) {
        const QString key = groupKey(ledger.groupBy, r);
        // The old group is closed before the new row adds to the sums, or its amount would count
        // in the wrong group.
        if (group && key != *group)
            closeGroup(false);
        group = key;
        cells.clear();
        for (size_t c = 0; c < n; ++c) {
            const ProjectColumn& column = ledger.columns[c];
            cells << column.cell(r, period);
            // The amount itself is added, not the text of the cell, so formatting has no effect on
            // the totals.
            if (column.amount)
                groupSums[c] += column.amount(r);
        }
        doc.detailRow(cells);
    }
    // The loop closes a group only when another follows, so the last one is left to this call.
    // Without any rows it draws a subtotal of zeros if subtotalAlways is set, else none; the total
    // row below is drawn in both cases.
    closeGroup(true);
    doc.closingRow(totalRow(ledger, ledger.totalLabel, totals));
    doc.end();
    return vp.PageCount();
}

}  // namespace reports
