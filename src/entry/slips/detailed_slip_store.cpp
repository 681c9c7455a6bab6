// The detailed slips through the shared database procedures.
#include "entry/slips/detailed_slip_store.h"

#include "entry/entry_values.h"
#include "platform/text/bytetext.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/lookups.h"

#include <cmath>

namespace entry::slips {

namespace {

// SEIK_HYO.NAIYO is TEXT(30).
constexpr int TextBytes = 30;

int intOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
double numberOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

bool exists(db::Database& database, const QString& sql, const QVariant& key)
{
    db::Recordset rs(database, sql, db::ReadOnly, {key});
    return !rs.Eof();
}

}  // namespace

std::optional<QString> LookUpName(NameOf what, const QVariant& code)
{
    static const char* const sql[] = {
        "SELECT KOJINM FROM KOJI_MST WHERE KOJICD = ?",   "SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = ?",
        "SELECT ZAIMNM FROM ZAIM_MST WHERE ZAIMCD = ?",   "SELECT MITUNM FROM MITU_MST WHERE MITUCD = ?",
        "SELECT KAZEINM FROM KAZE_MST WHERE KAZEICD = ?",
    };
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QString::fromLatin1(sql[int(what)]), db::ReadOnly, {code});
    if (rs.Eof())
        return std::nullopt;
    return db::NzText(rs.value(0));
}

double DetailAmount(double quantity, double unitPrice) { return std::floor(quantity * unitPrice + 0.51); }

std::optional<CellFault> CheckDetailLines(const std::vector<DetailLine>& lines, LineCode code)
{
    using namespace DetailCol;
    db::Database database;
    db::Recordset none;
    shell::OpenDataQuery(database, none, QString(), 0);
    const auto fault = [](const DetailLine& l, int col, const char* id, const QString& param) {
        return CellFault{l.row, col, QString::fromLatin1(id), param};
    };
    for (const DetailLine& l : lines) {
        if (code == LineCode::Project) {
            if (!(l.project > 0))
                continue;
            if (!exists(database, QStringLiteral("SELECT 1 FROM KOJI_MST WHERE KOJICD = ?"), l.project))
                return fault(l, Code, "MSG0060", QStringLiteral("工事№"));
        } else {
            if (!(l.vendor > 0))
                continue;
            if (!exists(database, QStringLiteral("SELECT 1 FROM GYOS_MST WHERE GYOSCD = ?"), l.vendor))
                return fault(l, Code, "MSG0060", QStringLiteral("業者№"));
        }
        if (!exists(database, QStringLiteral("SELECT 1 FROM ZAIM_MST WHERE ZAIMCD = ?"), l.account))
            return fault(l, Account, "MSG0060", QStringLiteral("財務№"));
        if (l.costItem > 0 && !exists(database, QStringLiteral("SELECT 1 FROM MITU_MST WHERE MITUCD = ?"), l.costItem))
            return fault(l, CostItem, "MSG0060", QStringLiteral("見積№"));
        if (l.budgetClass > 0 && l.budgetClass != 1 && l.budgetClass != 9)
            return fault(l, Budget, "MSG0110", QStringLiteral("予算№"));
        // The reports read the line's tax class; one not on file would be lost there.
        if (!exists(database, QStringLiteral("SELECT 1 FROM KAZE_MST WHERE KAZEICD = ?"), l.taxClass))
            return fault(l, TaxClass, "MSG0060", QStringLiteral("課税区分"));
        if (l.amount == 0 && l.tax == 0)
            return fault(l, Quantity, "MSG0050", QString());
        if (!FitsYen(l.amount) || !FitsYen(l.amount + l.tax))
            return fault(l, Quantity, "MSG0030", QStringLiteral("支払金額"));
        if (!FitsYen(l.tax))
            return fault(l, Tax, "MSG0030", QStringLiteral("消費税"));
    }
    return std::nullopt;
}

const QString kDetailSelect = QStringLiteral(
    "s.NAIYO, s.KINGAKU, s.Tax, s.KAZEI, c.KAZEINM, s.ZAIMCD, z.ZAIMNM, s.MITUCD, m.MITUNM, s.YOSANCD,"
    " s.Suryo, s.TANI, s.TANKA, s.TATEKAE,");
const QString kDetailJoins = QStringLiteral(
    " LEFT JOIN KAZE_MST c ON c.KAZEICD = ifnull(s.KAZEI, 0)"
    " LEFT JOIN ZAIM_MST z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
    " LEFT JOIN MITU_MST m ON m.MITUCD = ifnull(s.MITUCD, 0)");

void ReadDetailFields(const db::Recordset& rs, DetailLine& l)
{
    l.text = db::NzText(rs.value(2));
    l.amount = numberOf(rs.value(3));
    l.tax = numberOf(rs.value(4));
    l.taxClass = intOf(rs.value(5));
    l.taxClassName = db::NzText(rs.value(6));
    l.account = intOf(rs.value(7));
    l.accountName = db::NzText(rs.value(8));
    l.costItem = intOf(rs.value(9));
    l.costItemName = db::NzText(rs.value(10));
    l.budgetClass = intOf(rs.value(11));
    l.quantity = numberOf(rs.value(12));
    l.unit = db::NzText(rs.value(13));
    l.unitPrice = numberOf(rs.value(14));
    l.advance = numberOf(rs.value(15));
}

VendorDetailSlip LoadVendorDetail(const SlipKey& key)
{
    VendorDetailSlip slip;
    db::Database database;
    db::Recordset rs;
    // The names beside each line in the one query, not five lookups a line.
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT s.KOJICD, k.KOJINAME, ") + kDetailSelect
            + QStringLiteral(" s.GYOSCD, s.HARAIBI FROM SEIK_HYO s"
                             " LEFT JOIN KOJI_MST k ON k.KOJICD = ifnull(s.KOJICD, 0)")
            + kDetailJoins
            + QStringLiteral(" WHERE s.YMD >= ? AND s.YMD < ? AND s.GYOSCD = ? AND s.HARAIBI IN (?, ?)"
                       " ORDER BY s.GYONO, s.rowid"),
        db::ReadOnly, SlipParams(key));
    for (; !rs.Eof(); rs.MoveNext()) {
        DetailLine l;
        l.row = int(slip.lines.size());
        l.project = numberOf(rs.value(0));
        l.projectName = db::NzText(rs.value(1));
        ReadDetailFields(rs, l);
        l.vendor = intOf(rs.value(16));
        l.payDay = intOf(rs.value(17));
        slip.lines.push_back(std::move(l));
    }
    rs.Close();

    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT HOUHOU FROM SIHA_HYO") + SlipWhere() +
                             QStringLiteral(" ORDER BY HARAIBI DESC"),
                         db::ReadOnly, SlipParams(key));
    if (!rs.Eof())
        slip.headerMethod = intOf(rs.value(0));
    return slip;
}

Appended AppendDetailLines(const QDate& month, const std::vector<DetailLine>& lines, LineCode code,
                     const std::function<int(const DetailLine&)>& defaultCostItem)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT GYOSCD, YMD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA,"
                                        " KINGAKU, Tax, MITUCD, TATEKAE, YOSANCD, KAZEI FROM SEIK_HYO"),
                         db::AppendOnly);
    Appended out;
    for (const DetailLine& l : lines) {
        if (code == LineCode::Project ? !(l.project > 0) : !(l.vendor > 0))
            continue;
        rs.AddNew();
        rs.setValue(u"GYOSCD", l.vendor);
        rs.setValue(u"YMD", month);
        rs.setValue(u"HARAIBI", l.payDay);
        rs.setValue(u"GYONO", l.row + 1);
        rs.setValue(u"KOJICD", StoredProjectCode(l.project));
        rs.setValue(u"NAIYO", text::TruncateBytes(l.text, TextBytes));
        rs.setValue(u"ZAIMCD", l.account);
        rs.setValue(u"Suryo", l.quantity);
        rs.setValue(u"TANI", l.unit.trimmed());
        rs.setValue(u"TANKA", l.unitPrice);
        rs.setValue(u"KINGAKU", l.amount);
        rs.setValue(u"Tax", l.tax);
        rs.setValue(u"MITUCD", l.costItem > 0 ? l.costItem : defaultCostItem(l));
        rs.setValue(u"TATEKAE", l.advance);
        rs.setValue(u"YOSANCD", l.budgetClass);
        rs.setValue(u"KAZEI", l.taxClass);
        rs.Update();
        ++out.count;
        out.total += l.amount + l.tax;
    }
    return out;
}

HeaderWrite SaveVendorDetail(const SlipKey& key, const std::vector<DetailLine>& lines, int method)
{
    const db::Params where = SlipParams(key);
    const QDate month = monthOf(key.month).first;
    const int payDay = shell::codes::PayDayKey(key.payDay);
    const auto vendor = ReadVendor(key.vendor);
    const int vendorCostItem = vendor ? vendor->costItem : 0;
    const int houhou = method == shell::codes::PayCollected ? shell::codes::PayCollected : shell::codes::PayTransfer;

    std::vector<DetailLine> keyed = lines;
    for (DetailLine& l : keyed) {
        l.vendor = key.vendor;
        l.payDay = payDay;
    }

    shell::ScopedTransaction tx;
    const int removed = shell::ExecuteSql(QStringLiteral("DELETE FROM SEIK_HYO") + SlipWhere(), where);
    const Appended saved =
        AppendDetailLines(month, keyed, LineCode::Project, [vendorCostItem](const DetailLine&) { return vendorCostItem; });

    HeaderWrite result = HeaderWrite::Kept;
    if (saved.count == 0 && removed > 0) {
        // No line left: no deductions or bill may stay behind for the reports.
        shell::ExecuteSql(QStringLiteral("DELETE FROM SIHA_HYO") + SlipWhere(), where);
        result = HeaderWrite::Deleted;
    } else if (saved.count > 0 && saved.total != 0) {
        // The deductions and the bill's date belong to the payment breakdown.
        db::Params set{houhou};
        set.append(where);
        if (shell::ExecuteSql(QStringLiteral("UPDATE SIHA_HYO SET HOUHOU = ?") + SlipWhere(), set) == 0)
            shell::ExecuteSql(QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE,"
                                             " KAIHI2, KESSAIBI, HOUHOU) VALUES (?, ?, ?, 0, 0, 0, 0, NULL, ?)"),
                              {month, key.vendor, payDay, houhou});
        result = HeaderWrite::Replaced;
    }
    tx.Commit();
    return result;
}

}  // namespace entry::slips
