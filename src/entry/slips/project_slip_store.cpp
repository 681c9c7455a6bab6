// The slips by project through the shared database procedures.
#include "entry/slips/project_slip_store.h"

#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "shell/codes.h"
#include "shell/database.h"

#include <map>
#include <set>
#include <utility>

namespace entry::slips {

namespace {

using db::intOf;
using db::numberOf;

// The slip's rows: the month range and the project as stored.
const QString kProjectWhere = QStringLiteral(" WHERE YMD >= ? AND YMD < ? AND KOJICD = ?");

// The values follow the order of the three placeholders in kProjectWhere, and LoadProjectLines
// relies on the same order for its own condition. The end of the month range is exclusive.
db::Params projectParams(const ProjectKey& key)
{
    const MonthRange m = monthOf(key.month);
    return {m.first, m.end, StoredProjectCode(key.project)};
}

// Collects the vendor and pay day pairs the slip's lines use now. It must run before the lines are
// deleted, as afterwards there is nothing left to read them from.
PayKeys slipKeys(const ProjectKey& key)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT DISTINCT GYOSCD, HARAIBI FROM SEIK_HYO") + kProjectWhere,
                         db::ReadOnly, projectParams(key));
    PayKeys keys;
    // A line with a null vendor or pay day names no header key and is passed over. DISTINCT still
    // returns pay days 0 and 99 of one vendor as two rows; PayDayKey turns them into the same key.
    for (; !rs.Eof(); rs.MoveNext())
        if (!rs.value(u"GYOSCD").isNull() && !rs.value(u"HARAIBI").isNull())
            keys.insert({rs.value(u"GYOSCD").toInt(), shell::codes::PayDayKey(rs.value(u"HARAIBI").toInt())});
    return keys;
}

void deleteProjectLines(const ProjectKey& key)
{
    shell::ExecuteSql(QStringLiteral("DELETE FROM SEIK_HYO") + kProjectWhere, projectParams(key));
}

// Takes the caller's database so that LoadProjectLines can read the fingerprint inside its own
// snapshot.
shell::RowsPrint projectPrint(db::Database& database, const ProjectKey& key)
{
    shell::RowsPrint print;
    // All columns are selected, so the fingerprint also covers those the screens do not show.
    print.addRows(database, QStringLiteral("SELECT * FROM SEIK_HYO") + kProjectWhere, projectParams(key));
    return print;
}

}  // namespace

shell::StoredSet StoredProjectSlip(const ProjectKey& key)
{
    db::Database database = shell::OpenDatabase();
    return {projectPrint(database, key), QStringLiteral("%1 工事№ %2 の伝票")
                                             .arg(monthOf(key.month).first.toString(QStringLiteral("yyyy/MM")))
                                             .arg(NumberText(StoredProjectCode(key.project)))};
}

std::vector<DetailLine> LoadProjectLines(const ProjectKey& key, shell::RowsPrint* print)
{
    std::vector<DetailLine> lines;
    db::Database database = shell::OpenDatabase();
    // Held until the function returns, so another computer's save cannot fall between reading the
    // lines and reading their fingerprint.
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    // The left join keeps a line whose vendor is not on file, with an empty name, and rowid
    // settles the order of lines sharing a GYONO.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT s.GYOSCD, g.GYOSNM, ") + kDetailSelect
                             + QStringLiteral(" s.HARAIBI, s.KOJICD FROM SEIK_HYO s"
                                              " LEFT JOIN GYOS_MST g ON g.GYOSCD = ifnull(s.GYOSCD, 0)")
                             + kDetailJoins
                             + QStringLiteral(" WHERE s.YMD >= ? AND s.YMD < ? AND s.KOJICD = ?"
                                              " ORDER BY s.GYONO, s.rowid"),
                         db::ReadOnly, projectParams(key));
    const LineFieldIndexes at(rs);
    for (; !rs.Eof(); rs.MoveNext()) {
        DetailLine l;
        // The row is the position in the result, not GYONO: lines stored as 1 and 3 load into rows
        // 0 and 1.
        l.row = int(lines.size());
        l.vendor = intOf(rs.value(u"GYOSCD"));
        l.vendorName = db::NzText(rs.value(u"GYOSNM"));
        ReadDetailFields(rs, at, l);
        l.payDay = intOf(rs.value(u"HARAIBI"));
        l.project = numberOf(rs.value(u"KOJICD"));
        lines.push_back(std::move(l));
    }
    rs.Close();
    if (print)
        *print = projectPrint(database, key);
    return lines;
}

void ApplyNormalLineFields(DetailLine& line, const std::optional<DetailLine>& loaded)
{
    if (loaded) {
        line.unit = loaded->unit;
        line.keptUnit = loaded->keptUnit;
        line.costItem = loaded->costItem;
        line.advance = loaded->advance;
        line.budgetClass = loaded->budgetClass;
        // A loaded line of 10 at 500 keeps both while its amount is still 5000; changed to 6000 it
        // falls through to quantity 1 at 6000. The comparison is exact, so an amount must read
        // back from its cell as the same number.
        if (line.amount == loaded->amount) {
            line.quantity = loaded->quantity;
            line.unitPrice = loaded->unitPrice;
            return;
        }
    } else {
        // Overwrites whatever the caller left in these fields, so a typed line does not depend on
        // how it was built.
        line.unit.clear();
        line.keptUnit = QVariant();
        line.costItem = 0;
        line.advance = 0;
        line.budgetClass = 0;
    }
    line.quantity = 1;
    line.unitPrice = line.amount;
}

std::optional<CellFault> CheckNormalLines(const std::vector<DetailLine>& lines)
{
    db::Database database = shell::OpenDatabase();
    LineCheck check(database);
    for (const DetailLine& l : lines) {
        // Skips the rows the save does not store, so blank grid rows raise no fault.
        if (!(l.vendor > 0))
            continue;
        // The first line with a fault ends the check, so one fault is reported at a time.
        if (const auto& fault
            = check.line(l.row)
                  .onFile(shell::master::Gyos, l.vendor, kNormalLineFaults["GYOSCD"], QStringLiteral("業者№"))
                  .onFile(shell::master::Zaim, l.account, kNormalLineFaults["ZAIMCD"], QStringLiteral("財務№"))
                  .slipAmounts(l.amount, l.tax, kNormalLineFaults["KINGAKU"], kNormalLineFaults["Tax"])
                  .fault())
            return fault;
    }
    return std::nullopt;
}

void SaveProjectSlip(const ProjectKey& key, const std::vector<DetailLine>& lines, CostItemDefault costItems)
{
    const QDate month = monthOf(key.month).first;
    // The lines are copied because each must carry the project of the key; the project is a header
    // field, and KJI0002::gridLines() does not set it.
    std::vector<DetailLine> keyed = lines;
    for (DetailLine& l : keyed)
        l.project = key.project;

    // Remembers each vendor's cost item, so a vendor on many lines is read once per save. A vendor
    // not found is remembered as 0.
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
    // The old keys are taken before the delete and purged after the new lines are in. If a vendor
    // 12 line moves from pay day 20 to 25, the header for 25 is added, and the one for 20 goes
    // only if no other line, of this or another project, still uses it.
    const PayKeys replaced = slipKeys(key);
    deleteProjectLines(key);
    AppendDetailLines(month, keyed, LineCode::Vendor, vendorCostItem);
    AddMissingPaymentHeaders(month);
    PurgeOrphanHeaders(month, replaced);
    tx.Commit();
}

void DeleteProjectSlip(const ProjectKey& key)
{
    shell::ScopedTransaction tx;
    // As in the save, the keys are read before the lines go. No headers are added, because a
    // delete brings no new lines.
    const PayKeys replaced = slipKeys(key);
    deleteProjectLines(key);
    PurgeOrphanHeaders(key.month, replaced);
    tx.Commit();
}

}  // namespace entry::slips
