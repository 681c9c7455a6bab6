// 工事別業者支払実績算定表: each cost item's 【小計】 row, then a row for each
// vendor who billed or was ordered against it. The totals count the 【小計】
// rows only, and so does the price per tsubo of the footer.
#include "reports/performance/sheets.h"

#include "reports/document/report_values.h"
#include "reports/performance/completion.h"

namespace reports::performance {

namespace {

// The cells after the name of a 【小計】 row or of the totals.
QStringList cells(const WorkRow& r)
{
    return {yen(r.budget),
            QString(),
            yen(r.paid),
            QString(),
            yen(r.withinOrders),
            yen(r.outsideBudget),
            QString(),
            yen(r.budget - r.paid),
            completionText(completion(r.budget, r.paid)),
            yen(r.thisMonth)};
}

void drawProject(PerformanceSheet& sheet, const ProjectRows& project)
{
    WorkRow total;
    for (const WorkRow& r : project.rows) {
        if (r.vendor != 0) {
            sheet.bodyRow({QString(), QString(), r.vendorName, yen(r.budget), QString(), yen(r.paid), QString(),
                           yen(r.withinOrders), yen(r.outsideBudget), QString(), QString(), QString(),
                           yen(r.thisMonth)});
            continue;
        }
        sheet.bodyRow(QStringList{codeText(r.item), r.itemName, QStringLiteral("【小計】")} + cells(r));
        total += r;
    }
    sheet.totalsRow(QStringList{QString(), QStringLiteral("   【合  計】"), QString()} + cells(total));
    sheet.fillerRows(QStringLiteral("|||||||||||;"));
    sheet.projectFooter(total.paid);
}

}  // namespace

const SheetKind& vendorSheet()
{
    static const SheetKind kind{
        .batchCaption = QStringLiteral("支払工種別業者実績算定表"),
        .individualCaption = QStringLiteral("工種別業者実績算定表出力"),
        .titleSuffix = QStringLiteral("月支払工種別業者実績算定表(消費税抜き)"),
        .format = QStringLiteral(
            ">+600|<+2400|<~+1600|>+1600|^+100|>+1600|^+100|>+1600|>+1600|^+100|>+1600|>+1000|>+1600;"),
        .header = {QStringLiteral("|工事種目名|業者名|実行予算金額||支払累計金額||注文内支払額|予算外支払額||"
                                  "実行差額金額|出来高|今回支払金額;"),
                   QStringLiteral("|工事種目名|業者名|修正予算金額||支払累計金額||注文内支払額|予算外支払額||"
                                  "実行差額金額|出来高|今回支払金額;")},
        .table = WorkTable::ByVendor,
        .budget = BudgetColumns::ByMethod,
        .rows = RowSource::ItemsAndVendors,
        .drawProject = &drawProject,
    };
    return kind;
}

}  // namespace reports::performance
