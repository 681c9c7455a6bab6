// The detailed slips through the shared database procedures.
#include "entry/slips/detailed_slip_store.h"

#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/lookups.h"

#include <cmath>

namespace entry::slips {

using db::intOf;
using db::numberOf;

// The enumerator's number is the index into the table list, so the list must keep the order of
// NameOf: ProjectShort is 0 and reads Koji, TaxClass is 4 and reads Kazei. An enumerator added
// without its table at the same place would read another master or run past the end.
std::optional<QString> LookUpName(NameOf what, const QVariant& code)
{
    static const shell::MasterTable* const masters[] = {&shell::master::Koji, &shell::master::Gyos,
                                                        &shell::master::Zaim, &shell::master::Mitu,
                                                        &shell::master::Kazei};
    return shell::MasterName(*masters[int(what)], code);
}

// A fraction from about .49 goes up. floor runs towards minus infinity, so a negative half goes
// the other way than a rounding by size would: -2502.5 + 0.51 is -2501.99, which gives -2502, not
// -2503.
double DetailAmount(double quantity, double unitPrice) { return std::floor(quantity * unitPrice + 0.51); }

std::optional<CellFault> CheckDetailLines(const std::vector<DetailLine>& lines, LineCode code)
{
    db::Database database = shell::OpenDatabase();
    LineCheck check(database);
    // LineCode names what a line's own code is, not the slip's key: lines that carry projects
    // belong to the slip by vendor.
    const bool byVendor = code == LineCode::Project;
    for (const DetailLine& l : lines) {
        // The same test as in AppendDetailLines, so a line is checked exactly when it would be
        // written. If one of the two changes, the other must follow.
        if (!((byVendor ? l.project : l.vendor) > 0))
            continue;
        check.line(l.row);
        if (byVendor)
            check.onFile(shell::master::Koji, l.project, kDetailLineFaults["KOJICD"], QStringLiteral("工事№"));
        else
            check.onFile(shell::master::Gyos, l.vendor, kDetailLineFaults["GYOSCD"], QStringLiteral("業者№"));
        check.onFile(shell::master::Zaim, l.account, kDetailLineFaults["ZAIMCD"], QStringLiteral("財務№"));
        // A cost item of 0 passes because the save fills it in from the default.
        if (l.costItem > 0)
            check.onFile(shell::master::Mitu, l.costItem, kDetailLineFaults["MITUCD"], QStringLiteral("見積№"));
        check.refuseIf(l.budgetClass > 0 && l.budgetClass != 1 && l.budgetClass != 9, kDetailLineFaults["YOSANCD"],
                       "MSG0110", QStringLiteral("予算№"));
        // The reports read the line's tax class; one not on file would be lost there.
        check.onFile(shell::master::Kazei, l.taxClass, kDetailLineFaults["KAZEI"], QStringLiteral("課税区分"))
            .slipAmounts(l.amount, l.tax, kDetailLineFaults["KINGAKU"], kDetailLineFaults["Tax"]);
        // Asked once a line: the first line with a fault ends the check, and the lines after it
        // are not looked at.
        if (check.fault())
            return check.fault();
    }
    return std::nullopt;
}

VendorDetailSlip LoadVendorDetail(const SlipKey& key)
{
    VendorDetailSlip slip;
    db::Database database = shell::OpenDatabase();
    // Lines, payment header and print must describe the same moment. Without the snapshot a save
    // from another connection could fall between the queries, and the print would no longer match
    // the lines shown.
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    // The names beside each line in the one query, not five lookups a line.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT s.KOJICD, k.KOJINAME, ") + kDetailSelect
                             + QStringLiteral(" s.GYOSCD, s.HARAIBI FROM SEIK_HYO s"
                                              " LEFT JOIN KOJI_MST k ON k.KOJICD = ifnull(s.KOJICD, 0)")
                             + kDetailJoins
                             + QStringLiteral(" WHERE s.YMD >= ? AND s.YMD < ? AND s.GYOSCD = ? AND s.HARAIBI IN (?, ?)"
                                              " ORDER BY s.GYONO, s.rowid"),
                         db::ReadOnly, SlipParams(key));
    const LineFieldIndexes at(rs);
    for (; !rs.Eof(); rs.MoveNext()) {
        DetailLine l;
        // The row is the place in the load, not the stored GYONO, so gaps close: line numbers 1, 3
        // and 7 become rows 0, 1 and 2, and are written back from those rows as 1, 2 and 3.
        l.row = int(slip.lines.size());
        l.project = numberOf(rs.value(u"KOJICD"));
        l.projectName = db::NzText(rs.value(u"KOJINAME"));
        ReadDetailFields(rs, at, l);
        l.vendor = intOf(rs.value(u"GYOSCD"));
        l.payDay = intOf(rs.value(u"HARAIBI"));
        slip.lines.push_back(std::move(l));
    }
    rs.Close();

    // Month end may be stored under two pay day values; the descending order takes the header
    // under the month-end key before one under 0.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT HOUHOU FROM SIHA_HYO") + SlipWhere()
                             + QStringLiteral(" ORDER BY HARAIBI DESC"),
                         db::ReadOnly, SlipParams(key));
    if (!rs.Eof())
        slip.headerMethod = intOf(rs.value(u"HOUHOU"));
    rs.Close();
    slip.print = SlipPrint(database, key);
    return slip;
}

HeaderWrite SaveVendorDetail(const SlipKey& key, const std::vector<DetailLine>& lines, int method)
{
    const QDate month = monthOf(key.month).first;
    const int payDay = shell::codes::PayDayKey(key.payDay);
    // AppendDetailLines writes the vendor and pay day found on each line, so a copy gets the
    // slip's key first. Otherwise a line could land outside the rows that DeleteSlipLines clears
    // at the next save.
    std::vector<DetailLine> keyed = lines;
    for (DetailLine& l : keyed) {
        l.vendor = key.vendor;
        l.payDay = payDay;
    }

    shell::ScopedTransaction tx;
    // The vendor's cost item as the transaction sees it.
    const auto vendor = ReadVendor(key.vendor);
    const int vendorCostItem = vendor ? vendor->costItem : 0;
    const int removed = DeleteSlipLines(key);
    const Appended saved = AppendDetailLines(month, keyed, LineCode::Project,
                                             [vendorCostItem](const DetailLine&) { return vendorCostItem; });

    // Count and total are tested apart. Lines of 1000 and -1000 give count 2 and total 0, and the
    // header is left alone. With nothing removed and nothing saved it stays as well, since a
    // header may exist without lines.
    HeaderWrite result = HeaderWrite::Kept;
    if (saved.count == 0 && removed > 0) {
        // No line left: no deductions or bill may stay behind for the reports.
        DeleteHeader(key);
        result = HeaderWrite::Deleted;
    } else if (saved.count > 0 && saved.total != 0) {
        // The deductions and the bill's date belong to the payment breakdown.
        SetHeaderMethod(key, method);
        result = HeaderWrite::Replaced;
    }
    tx.Commit();
    return result;
}

}  // namespace entry::slips
