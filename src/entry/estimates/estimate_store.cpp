// Estimates and orders through the shared database procedures.
#include "entry/estimates/estimate_store.h"

#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "platform/text/bytetext.h"
#include "shell/database.h"

#include <QHash>

#include <cmath>

namespace entry::estimates {

using db::numberOf;

namespace {

// The one test of which rows count, used by both CheckEstimate and SaveEstimate, so a row the
// check passed over is not inserted either. A row still at its default cost item of 0 is left out
// of both.
bool isSavedEstimate(const EstimateRow& row) { return row.costItem > 0; }

// Prints every column of the project's rows, so a change in a column the screens do not load
// counts too. It works on the caller's database, which lets a load call it inside its own read
// snapshot. The table name is put into the SQL text and has to be one of this file's constants;
// the project is bound.
shell::RowsPrint projectRowsPrint(db::Database& database, const char* table, double project)
{
    shell::RowsPrint print;
    print.addRows(database, QStringLiteral("SELECT * FROM %1 WHERE KOJICD = ?").arg(QLatin1StringView(table)),
                  {project});
    return print;
}

// Reads through a database of its own, not a load's, so the print describes the rows as they stand
// at the time of this call and can be compared with the print a load returned.
shell::StoredSet projectRows(const char* table, double project, const char* what)
{
    db::Database database = shell::OpenDatabase();
    return {projectRowsPrint(database, table, project),
            QStringLiteral("工事№ %1 の%2").arg(NumberText(project), QString::fromUtf8(what))};
}

}  // namespace

shell::StoredSet StoredEstimate(double project) { return projectRows("MITU_HYO", project, "見積"); }

shell::StoredSet StoredOrders(double project) { return projectRows("CYUM_HYO", project, "注文"); }

// --- estimates ---

std::vector<EstimateRow> LoadEstimate(double project, shell::RowsPrint* print)
{
    std::vector<EstimateRow> rows;
    db::Database database = shell::OpenDatabase();
    // The row query and the print below must see one state. If another computer saved between the
    // two reads, the print would describe rows the caller never received, and a later comparison
    // would miss the change.
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    // The name comes from a subselect and not from a join, so a row whose cost item is missing
    // from MITU_MST is still loaded, without a name. rowid settles the order of rows with equal
    // MITUCD.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT h.MITUCD, h.KINGAKU, h.ZIKKOKIN, h.SYUUSEI,"
                                        " (SELECT MITUNM FROM MITU_MST WHERE MITUCD = ifnull(h.MITUCD, 0)) AS MITUNM"
                                        " FROM MITU_HYO h WHERE h.KOJICD = ? ORDER BY h.MITUCD, h.rowid"),
                         db::ReadOnly, {project});
    for (; !rs.Eof(); rs.MoveNext()) {
        EstimateRow row;
        // The size before the push is the row's place in the grid: 0 for the first stored row, 1
        // for the second.
        row.row = int(rows.size());
        row.costItem = numberOf(rs.value(u"MITUCD"));
        row.amount = numberOf(rs.value(u"KINGAKU"));
        row.budget = numberOf(rs.value(u"ZIKKOKIN"));
        row.discount = numberOf(rs.value(u"SYUUSEI"));
        row.costItemName = db::NzText(rs.value(u"MITUNM"));
        rows.push_back(std::move(row));
    }
    rs.Close();
    if (print)
        *print = projectRowsPrint(database, "MITU_HYO", project);
    return rows;
}

std::optional<CellFault> CheckEstimate(const std::vector<EstimateRow>& rows)
{
    db::Database database = shell::OpenDatabase();
    LineCheck check(database);
    QHash<double, int> seen;
    for (const EstimateRow& row : rows) {
        // Skipped rows do not reach seen, so several lines with cost item 0 are not taken for
        // duplicates of each other.
        if (!isSavedEstimate(row))
            continue;
        // MITU_HYO keeps one row a cost item: a second one would be lost.
        if (const auto& fault = check.line(row.row)
                                    .onFile(shell::master::Mitu, row.costItem, kEstimateFaults["MITUCD"],
                                            QStringLiteral("見積科目№"))
                                    .refuseIf(seen.contains(row.costItem), kEstimateFaults["MITUCD"], "MSG0130",
                                              QStringLiteral("見積№"))
                                    .fault())
            return fault;
        // Entered once the row has passed: with cost item 5 on rows 0 and 3, row 0 passes and row
        // 3 finds the 5 and is refused.
        seen.insert(row.costItem, row.row);
    }
    return std::nullopt;
}

double SaveEstimate(double project, const std::vector<EstimateRow>& rows)
{
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    // Everything from here to Commit belongs to one transaction. An error in a later insert leaves
    // before the commit, so the old rows are not given up for half of the new ones.
    database.Execute(QStringLiteral("DELETE FROM MITU_HYO WHERE KOJICD = ?"), {project});
    const QString insert = QStringLiteral(
        "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI) VALUES (?, ?, ?, ?, ?)");
    // Stays 0 when no row counts, and can come out at 0 or below with negative amounts. The
    // project then keeps the ZIKKOKIN it had.
    double total = 0;
    for (const EstimateRow& row : rows) {
        if (!isSavedEstimate(row))
            continue;
        // Made whole before it is added, so the total is the sum of the ZIKKOKIN values as stored
        // and not of the typed fractions.
        const double budget = WholeYen(row.budget);
        database.Execute(insert, {project, row.costItem, WholeYen(row.amount), budget, WholeYen(row.discount)});
        total += budget;
    }
    // The project's budget goes with its estimate, or neither is written.
    if (total > 0)
        database.Execute(QStringLiteral("UPDATE KOJI_MST SET ZIKKOKIN = ? WHERE KOJICD = ?"), {total, project});
    database.Close();
    tx.Commit();
    return total;
}

// --- orders ---

QString OrderText(const QString& text)
{
    // Read at the first call and kept while the program runs, so later calls do not ask the schema
    // again.
    static const int bytes = shell::TextLimit(QStringLiteral("CYUM_HYO"), QStringLiteral("NAIYO"));
    // A limit of 0 or less counts as unknown, and 40 bytes apply. Trimming comes before the cut,
    // so leading blanks use up none of the bytes.
    return text::TruncateBytes(db::NzText(text), bytes > 0 ? bytes : 40);
}

std::vector<OrderRow> LoadOrders(double project, shell::RowsPrint* print)
{
    std::vector<OrderRow> rows;
    db::Database database = shell::OpenDatabase();
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT c.CYUMNO, c.YMD, c.GYOSCD, c.MITUCD, c.NAIYO, c.KINGAKU, c.Tax, c.TEGAWARI,"
                       " (SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = ifnull(c.GYOSCD, 0)) AS GYOSNM,"
                       " (SELECT MITUNM FROM MITU_MST WHERE MITUCD = ifnull(c.MITUCD, 0)) AS MITUNM"
                       " FROM CYUM_HYO c WHERE c.KOJICD = ? ORDER BY c.CYUMNO, c.rowid"),
        db::ReadOnly, {project});
    for (; !rs.Eof(); rs.MoveNext()) {
        OrderRow row;
        row.row = int(rows.size());
        row.orderNo = db::NzText(rs.value(u"CYUMNO"));
        row.date = rs.value(u"YMD").toDate();
        // This text, not the date, decides in CheckOrders and SaveOrders whether a line counts. A
        // stored YMD that gives no valid date leaves it empty.
        row.dateText = row.date.isValid() ? row.date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
        row.vendor = numberOf(rs.value(u"GYOSCD"));
        row.costItem = numberOf(rs.value(u"MITUCD"));
        row.text = db::NzText(rs.value(u"NAIYO"));
        // Carried beside the trimmed text so that SaveOrders can write an untouched line back
        // exactly as it was stored.
        row.keptText = rs.asStored(u"NAIYO");
        row.amount = numberOf(rs.value(u"KINGAKU"));
        // Null and 0 both arrive as 0 in tax; this flag keeps them apart.
        row.taxNull = rs.value(u"Tax").isNull();
        row.tax = numberOf(rs.value(u"Tax"));
        row.noteShare = numberOf(rs.value(u"TEGAWARI"));
        row.vendorName = db::NzText(rs.value(u"GYOSNM"));
        row.costItemName = db::NzText(rs.value(u"MITUNM"));
        rows.push_back(std::move(row));
    }
    rs.Close();
    if (print)
        *print = projectRowsPrint(database, "CYUM_HYO", project);
    return rows;
}

std::optional<CellFault> CheckOrders(const std::vector<OrderRow>& rows)
{
    db::Database database = shell::OpenDatabase();
    LineCheck check(database);
    const QString vendor = QStringLiteral("業者№");
    const QString costItem = QStringLiteral("見積№");
    for (const OrderRow& row : rows) {
        if (row.dateText.isEmpty())
            continue;
        // A text that is no date is refused here, because SaveOrders skips on an empty text alone
        // and would otherwise write the invalid date. !(x > 0) also refuses a value that is not a
        // number, which x <= 0 would let through. A 手形割合 of exactly 100 passes.
        if (const auto& fault = check.line(row.row)
                                    .refuseIf(!row.date.isValid(), kOrderFaults["YMD"], "MSG0100",
                                              QStringLiteral("年月日"))
                                    .refuseIf(!(row.vendor > 0), kOrderFaults["GYOSCD"], "MSG0010", vendor)
                                    .onFile(shell::master::Gyos, row.vendor, kOrderFaults["GYOSCD"], vendor)
                                    .refuseIf(!(row.costItem > 0), kOrderFaults["MITUCD"], "MSG0010", costItem)
                                    .onFile(shell::master::Mitu, row.costItem, kOrderFaults["MITUCD"], costItem)
                                    .nonZero(row.amount, row.tax, kOrderFaults["KINGAKU"])
                                    .refuseIf(row.noteShare > 100, kOrderFaults["TEGAWARI"], "MSG0030",
                                              QStringLiteral("手形割合"))
                                    .fault())
            return fault;
    }
    return std::nullopt;
}

void SaveOrders(double project, const std::vector<OrderRow>& rows)
{
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    database.Execute(QStringLiteral("DELETE FROM CYUM_HYO WHERE KOJICD = ?"), {project});
    const QString insert = QStringLiteral(
        "INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const OrderRow& row : rows) {
        if (row.dateText.isEmpty())
            continue;
        // GYONO follows the grid row, so skipped rows leave gaps: lines on rows 0 and 2 are stored
        // as 1 and 3. A valid keptText wins over text, so whoever changes text must clear
        // keptText, or the old text is stored. nearbyint by default takes halves to the even side:
        // 12.5 becomes 12 and 13.5 becomes 14.
        WriteLine(row.row, [&] {
            database.Execute(insert, {project, row.row + 1, db::NzText(row.orderNo), row.date, row.vendor, row.costItem,
                                      row.keptText.isValid() ? row.keptText : QVariant(OrderText(row.text)),
                                      WholeYen(row.amount), WholeYen(row.tax), std::nearbyint(row.noteShare)});
        });
    }
    database.Close();
    tx.Commit();
}

}  // namespace entry::estimates
