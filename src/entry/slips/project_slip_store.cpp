// The slips by project through the shared database procedures.
#include "entry/slips/project_slip_store.h"

#include "entry/entry_values.h"
#include "shell/codes.h"
#include "shell/database.h"

#include <map>
#include <set>
#include <utility>

namespace entry::slips {

namespace {

int intOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
double numberOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The slip's rows: the month range and the project as stored.
const QString kProjectWhere = QStringLiteral(" WHERE YMD >= ? AND YMD < ? AND KOJICD = ?");

db::Params projectParams(const ProjectKey& key)
{
    const MonthRange m = monthOf(key.month);
    return {m.first, m.next, StoredProjectCode(key.project)};
}

int otherSpelling(int payDay) { return payDay == shell::codes::MonthEndPayDay ? 0 : payDay; }

using PayKeys = std::set<std::pair<int, int>>;   // vendor, keyed pay day

PayKeys slipKeys(const ProjectKey& key)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT DISTINCT GYOSCD, HARAIBI FROM SEIK_HYO") + kProjectWhere,
                         db::ReadOnly, projectParams(key));
    PayKeys keys;
    for (; !rs.Eof(); rs.MoveNext())
        if (!rs.value(0).isNull() && !rs.value(1).isNull())
            keys.insert({rs.value(0).toInt(), shell::codes::PayDayKey(rs.value(1).toInt())});
    return keys;
}

// The headers of the keys that no line of any project uses any more. Only
// those keys: a header of another month or vendor, or one the payment
// breakdown made without lines, is none of this slip's business.
void purgeOrphanHeaders(const QDate& month, const PayKeys& keys)
{
    const MonthRange m = monthOf(month);
    for (const auto& [vendor, pay] : keys)
        shell::ExecuteSql(QStringLiteral("DELETE FROM SIHA_HYO WHERE YMD >= ? AND YMD < ? AND GYOSCD = ?"
                                         " AND HARAIBI IN (?, ?) AND NOT EXISTS (SELECT 1 FROM SEIK_HYO s"
                                         " WHERE s.YMD >= ? AND s.YMD < ? AND s.GYOSCD = ? AND s.HARAIBI IN (?, ?))"),
                          {m.first, m.next, vendor, pay, otherSpelling(pay), m.first, m.next, vendor, pay,
                           otherSpelling(pay)});
}

}  // namespace

std::vector<DetailLine> LoadProjectLines(const ProjectKey& key)
{
    std::vector<DetailLine> lines;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT s.GYOSCD, g.GYOSNM, ") + kDetailSelect
            + QStringLiteral(" s.HARAIBI, s.KOJICD FROM SEIK_HYO s"
                             " LEFT JOIN GYOS_MST g ON g.GYOSCD = ifnull(s.GYOSCD, 0)")
            + kDetailJoins
            + QStringLiteral(" WHERE s.YMD >= ? AND s.YMD < ? AND s.KOJICD = ?"
                       " ORDER BY s.GYONO, s.rowid"),
        db::ReadOnly, projectParams(key));
    for (; !rs.Eof(); rs.MoveNext()) {
        DetailLine l;
        l.row = int(lines.size());
        l.vendor = intOf(rs.value(0));
        l.vendorName = db::NzText(rs.value(1));
        ReadDetailFields(rs, l);
        l.payDay = intOf(rs.value(16));
        l.project = numberOf(rs.value(17));
        lines.push_back(std::move(l));
    }
    return lines;
}

void ApplyNormalLineFields(DetailLine& line, const std::optional<DetailLine>& loaded)
{
    if (loaded) {
        line.unit = loaded->unit;
        line.costItem = loaded->costItem;
        line.advance = loaded->advance;
        line.budgetClass = loaded->budgetClass;
        if (line.amount == loaded->amount) {
            line.quantity = loaded->quantity;
            line.unitPrice = loaded->unitPrice;
            return;
        }
    } else {
        line.unit.clear();
        line.costItem = 0;
        line.advance = 0;
        line.budgetClass = 0;
    }
    line.quantity = 1;
    line.unitPrice = line.amount;
}

std::optional<CellFault> CheckNormalLines(const std::vector<DetailLine>& lines)
{
    using namespace DetailCol;
    db::Database database;
    db::Recordset none;
    shell::OpenDataQuery(database, none, QString(), 0);
    const auto exists = [&database](const char* sql, const QVariant& key) {
        db::Recordset rs(database, QString::fromLatin1(sql), db::ReadOnly, {key});
        return !rs.Eof();
    };
    for (const DetailLine& l : lines) {
        if (!(l.vendor > 0))
            continue;
        if (!exists("SELECT 1 FROM GYOS_MST WHERE GYOSCD = ?", l.vendor))
            return CellFault{l.row, Code, QStringLiteral("MSG0060"), QStringLiteral("業者№")};
        if (!exists("SELECT 1 FROM ZAIM_MST WHERE ZAIMCD = ?", l.account))
            return CellFault{l.row, Account, QStringLiteral("MSG0060"), QStringLiteral("財務№")};
        if (l.amount == 0 && l.tax == 0)
            return CellFault{l.row, Amount, QStringLiteral("MSG0050"), QString()};
        if (!FitsYen(l.amount) || !FitsYen(l.amount + l.tax))
            return CellFault{l.row, Amount, QStringLiteral("MSG0030"), QStringLiteral("支払金額")};
        if (!FitsYen(l.tax))
            return CellFault{l.row, Tax, QStringLiteral("MSG0030"), QStringLiteral("消費税")};
    }
    return std::nullopt;
}

int AddMissingPaymentHeaders(const QDate& month)
{
    const MonthRange m = monthOf(month);
    // One header a vendor and keyed pay day; the unique index of SIHA_HYO
    // stays intact however often a slip of the month is saved.
    return shell::ExecuteSql(
        QStringLiteral("INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
                       " SELECT ?, k.GYOSCD, k.PAY, 0, 0, 0, 0, NULL,"
                       " CASE WHEN g.HOUHOU = 2 THEN 2 ELSE 1 END"
                       " FROM (SELECT DISTINCT GYOSCD, CASE WHEN HARAIBI = 0 THEN 99 ELSE HARAIBI END AS PAY"
                       " FROM SEIK_HYO WHERE YMD >= ? AND YMD < ? AND GYOSCD IS NOT NULL AND HARAIBI IS NOT NULL) k"
                       " LEFT JOIN GYOS_MST g ON g.GYOSCD = k.GYOSCD"
                       " WHERE NOT EXISTS (SELECT 1 FROM SIHA_HYO h WHERE h.YMD >= ? AND h.YMD < ?"
                       " AND h.GYOSCD = k.GYOSCD AND h.HARAIBI IN (k.PAY, CASE WHEN k.PAY = 99 THEN 0 ELSE k.PAY END))"),
        {m.first, m.first, m.next, m.first, m.next});
}

void SaveProjectSlip(const ProjectKey& key, const std::vector<DetailLine>& lines, CostItemDefault costItems)
{
    const QDate month = monthOf(key.month).first;
    std::vector<DetailLine> keyed = lines;
    for (DetailLine& l : keyed)
        l.project = key.project;

    std::map<int, int> vendorCostItems;
    const auto vendorCostItem = [&](const DetailLine& l) {
        if (costItems == CostItemDefault::None)
            return 0;
        const auto it = vendorCostItems.find(l.vendor);
        if (it != vendorCostItems.end())
            return it->second;
        const std::optional<Vendor> v = ReadVendor(l.vendor);
        return vendorCostItems[l.vendor] = v ? v->costItem : 0;
    };

    shell::ScopedTransaction tx;
    const PayKeys replaced = slipKeys(key);
    shell::ExecuteSql(QStringLiteral("DELETE FROM SEIK_HYO") + kProjectWhere, projectParams(key));
    AppendDetailLines(month, keyed, LineCode::Vendor, vendorCostItem);
    AddMissingPaymentHeaders(month);
    purgeOrphanHeaders(month, replaced);
    tx.Commit();
}

void DeleteProjectSlip(const ProjectKey& key)
{
    shell::ScopedTransaction tx;
    const PayKeys replaced = slipKeys(key);
    shell::ExecuteSql(QStringLiteral("DELETE FROM SEIK_HYO") + kProjectWhere, projectParams(key));
    purgeOrphanHeaders(key.month, replaced);
    tx.Commit();
}

}  // namespace entry::slips
