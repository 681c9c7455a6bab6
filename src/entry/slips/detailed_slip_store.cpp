// The detailed slips through the shared database procedures.
#include "entry/slips/detailed_slip_store.h"

#include "entry/entry_values.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/lookups.h"

#include <cmath>

namespace entry::slips {

using db::intOf;
using db::numberOf;

std::optional<QString> LookUpName(NameOf what, const QVariant& code)
{
    static const shell::MasterTable* const masters[] = {&shell::master::Koji, &shell::master::Gyos,
                                                        &shell::master::Zaim, &shell::master::Mitu,
                                                        &shell::master::Kazei};
    return shell::MasterName(*masters[int(what)], code);
}

double DetailAmount(double quantity, double unitPrice) { return std::floor(quantity * unitPrice + 0.51); }

std::optional<CellFault> CheckDetailLines(const std::vector<DetailLine>& lines, LineCode code)
{
    db::Database database = shell::OpenDatabase();
    for (const DetailLine& l : lines) {
        if (code == LineCode::Project) {
            if (!(l.project > 0))
                continue;
            if (!OnFile(database, QStringLiteral("SELECT 1 FROM KOJI_MST WHERE KOJICD = ?"), l.project))
                return FieldFault(l.row, kDetailLineFaults["KOJICD"], "MSG0060", QStringLiteral("工事№"));
        } else {
            if (!(l.vendor > 0))
                continue;
            if (!OnFile(database, QStringLiteral("SELECT 1 FROM GYOS_MST WHERE GYOSCD = ?"), l.vendor))
                return FieldFault(l.row, kDetailLineFaults["GYOSCD"], "MSG0060", QStringLiteral("業者№"));
        }
        if (!OnFile(database, QStringLiteral("SELECT 1 FROM ZAIM_MST WHERE ZAIMCD = ?"), l.account))
            return FieldFault(l.row, kDetailLineFaults["ZAIMCD"], "MSG0060", QStringLiteral("財務№"));
        if (l.costItem > 0 && !OnFile(database, QStringLiteral("SELECT 1 FROM MITU_MST WHERE MITUCD = ?"), l.costItem))
            return FieldFault(l.row, kDetailLineFaults["MITUCD"], "MSG0060", QStringLiteral("見積№"));
        if (l.budgetClass > 0 && l.budgetClass != 1 && l.budgetClass != 9)
            return FieldFault(l.row, kDetailLineFaults["YOSANCD"], "MSG0110", QStringLiteral("予算№"));
        // The reports read the line's tax class; one not on file would be lost there.
        if (!OnFile(database, QStringLiteral("SELECT 1 FROM KAZE_MST WHERE KAZEICD = ?"), l.taxClass))
            return FieldFault(l.row, kDetailLineFaults["KAZEI"], "MSG0060", QStringLiteral("課税区分"));
        if (l.amount == 0 && l.tax == 0)
            return FieldFault(l.row, kDetailLineFaults["KINGAKU"], "MSG0050");
        if (!FitsYen(l.amount) || !FitsYen(l.amount + l.tax))
            return FieldFault(l.row, kDetailLineFaults["KINGAKU"], "MSG0030", QStringLiteral("支払金額"));
        if (!FitsYen(l.tax))
            return FieldFault(l.row, kDetailLineFaults["Tax"], "MSG0030", QStringLiteral("消費税"));
    }
    return std::nullopt;
}

VendorDetailSlip LoadVendorDetail(const SlipKey& key)
{
    VendorDetailSlip slip;
    db::Database database;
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
    for (; !rs.Eof(); rs.MoveNext()) {
        DetailLine l;
        l.row = int(slip.lines.size());
        l.project = numberOf(rs.value(u"KOJICD"));
        l.projectName = db::NzText(rs.value(u"KOJINAME"));
        ReadDetailFields(rs, l);
        l.vendor = intOf(rs.value(u"GYOSCD"));
        l.payDay = intOf(rs.value(u"HARAIBI"));
        slip.lines.push_back(std::move(l));
    }
    rs.Close();

    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT HOUHOU FROM SIHA_HYO") + SlipWhere()
                             + QStringLiteral(" ORDER BY HARAIBI DESC"),
                         db::ReadOnly, SlipParams(key));
    if (!rs.Eof())
        slip.headerMethod = intOf(rs.value(u"HOUHOU"));
    return slip;
}

HeaderWrite SaveVendorDetail(const SlipKey& key, const std::vector<DetailLine>& lines, int method)
{
    const QDate month = monthOf(key.month).first;
    const int payDay = shell::codes::PayDayKey(key.payDay);
    const auto vendor = ReadVendor(key.vendor);
    const int vendorCostItem = vendor ? vendor->costItem : 0;

    std::vector<DetailLine> keyed = lines;
    for (DetailLine& l : keyed) {
        l.vendor = key.vendor;
        l.payDay = payDay;
    }

    shell::ScopedTransaction tx;
    const int removed = DeleteSlipLines(key);
    const Appended saved = AppendDetailLines(month, keyed, LineCode::Project,
                                             [vendorCostItem](const DetailLine&) { return vendorCostItem; });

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
