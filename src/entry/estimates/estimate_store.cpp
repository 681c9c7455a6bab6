// Estimates and orders through the shared database procedures.
#include "entry/estimates/estimate_store.h"

#include "entry/entry_values.h"
#include "platform/text/bytetext.h"
#include "shell/database.h"

#include <QHash>

#include <cmath>

namespace entry::estimates {

using db::numberOf;

namespace {

const QString kCostItemOnFile = QStringLiteral("SELECT 1 FROM MITU_MST WHERE MITUCD = ?");
const QString kVendorOnFile = QStringLiteral("SELECT 1 FROM GYOS_MST WHERE GYOSCD = ?");

bool isSavedEstimate(const EstimateRow& row) { return row.costItem > 0; }

}  // namespace

// --- estimates ---

std::vector<EstimateRow> LoadEstimate(double project)
{
    std::vector<EstimateRow> rows;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT h.MITUCD, h.KINGAKU, h.ZIKKOKIN, h.SYUUSEI,"
                                        " (SELECT MITUNM FROM MITU_MST WHERE MITUCD = ifnull(h.MITUCD, 0)) AS MITUNM"
                                        " FROM MITU_HYO h WHERE h.KOJICD = ? ORDER BY h.MITUCD, h.rowid"),
                         db::ReadOnly, {project});
    for (; !rs.Eof(); rs.MoveNext()) {
        EstimateRow row;
        row.row = int(rows.size());
        row.costItem = numberOf(rs.value(u"MITUCD"));
        row.amount = numberOf(rs.value(u"KINGAKU"));
        row.budget = numberOf(rs.value(u"ZIKKOKIN"));
        row.discount = numberOf(rs.value(u"SYUUSEI"));
        row.costItemName = db::NzText(rs.value(u"MITUNM"));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<CellFault> CheckEstimate(const std::vector<EstimateRow>& rows)
{
    db::Database database = shell::OpenDatabase();
    QHash<double, int> seen;
    for (const EstimateRow& row : rows) {
        if (!isSavedEstimate(row))
            continue;
        if (!OnFile(database, kCostItemOnFile, row.costItem))
            return CellFault{row.row, EstimateField::CostItem, QStringLiteral("MSG0060"), QStringLiteral("見積科目№")};
        // MITU_HYO keeps one row a cost item: a second one would be lost.
        if (seen.contains(row.costItem))
            return CellFault{row.row, EstimateField::CostItem, QStringLiteral("MSG0130"), QStringLiteral("見積№")};
        seen.insert(row.costItem, row.row);
    }
    return std::nullopt;
}

double SaveEstimate(double project, const std::vector<EstimateRow>& rows)
{
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    database.Execute(QStringLiteral("DELETE FROM MITU_HYO WHERE KOJICD = ?"), {project});
    const QString insert = QStringLiteral(
        "INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI) VALUES (?, ?, ?, ?, ?)");
    double total = 0;
    for (const EstimateRow& row : rows) {
        if (!isSavedEstimate(row))
            continue;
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
    static const int bytes = shell::TextLimit(QStringLiteral("CYUM_HYO"), QStringLiteral("NAIYO"));
    return text::TruncateBytes(db::NzText(text), bytes > 0 ? bytes : 40);
}

std::vector<OrderRow> LoadOrders(double project)
{
    std::vector<OrderRow> rows;
    db::Database database;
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
        row.dateText = row.date.isValid() ? row.date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
        row.vendor = numberOf(rs.value(u"GYOSCD"));
        row.costItem = numberOf(rs.value(u"MITUCD"));
        row.text = db::NzText(rs.value(u"NAIYO"));
        row.keptText = db::AsStored(rs.value(u"NAIYO"));
        row.amount = numberOf(rs.value(u"KINGAKU"));
        row.taxNull = rs.value(u"Tax").isNull();
        row.tax = numberOf(rs.value(u"Tax"));
        row.noteShare = numberOf(rs.value(u"TEGAWARI"));
        row.vendorName = db::NzText(rs.value(u"GYOSNM"));
        row.costItemName = db::NzText(rs.value(u"MITUNM"));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<CellFault> CheckOrders(const std::vector<OrderRow>& rows)
{
    db::Database database = shell::OpenDatabase();
    const auto fault = [](const OrderRow& row, int field, const char* id, const QString& param) {
        return CellFault{row.row, field, QString::fromLatin1(id), param};
    };
    for (const OrderRow& row : rows) {
        if (row.dateText.isEmpty())
            continue;
        if (!row.date.isValid())
            return fault(row, OrderField::Date, "MSG0100", QStringLiteral("年月日"));
        if (!(row.vendor > 0))
            return fault(row, OrderField::Vendor, "MSG0010", QStringLiteral("業者№"));
        if (!OnFile(database, kVendorOnFile, row.vendor))
            return fault(row, OrderField::Vendor, "MSG0060", QStringLiteral("業者№"));
        if (!(row.costItem > 0))
            return fault(row, OrderField::CostItem, "MSG0010", QStringLiteral("見積№"));
        if (!OnFile(database, kCostItemOnFile, row.costItem))
            return fault(row, OrderField::CostItem, "MSG0060", QStringLiteral("見積№"));
        if (row.amount == 0 && row.tax == 0)
            return fault(row, OrderField::Amount, "MSG0050", QString());
        if (row.noteShare > 100)
            return fault(row, OrderField::NoteShare, "MSG0030", QStringLiteral("手形割合"));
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
