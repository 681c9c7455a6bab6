// 支払実績算定表: thirteen columns, the totals of seven figures, the filler
// rows and the footer with the price per tsubo of the payments to date.
#include "reports/performance/sheets.h"

#include "reports/document/report_values.h"
#include "reports/performance/completion.h"

namespace reports::performance {

namespace {

// The cells of a row or of the totals after the name.
QStringList cells(const WorkRow& r)
{
    return {yen(r.budget),
            QString(),
            yen(r.paid),
            QString(),
            yen(r.withinOrders),
            yen(r.outsideBudget),
            yen(r.ordered),
            QString(),
            yen(r.budget - r.paid),
            completionText(completion(r.budget, r.paid)),
            yen(r.thisMonth)};
}

void drawProject(PerformanceSheet& sheet, const ProjectRows& project)
{
    WorkRow total;
    for (const WorkRow& r : project.rows) {
        sheet.bodyRow(QStringList{codeText(r.item), r.itemName} + cells(r));
        total += r;
    }
    // 出来高 of the sums, not of the rows.
    sheet.totalsRow(QStringList{QString(), QStringLiteral("   【合  計】")} + cells(total));
    sheet.fillerRows(QStringLiteral("|||||||||||;"));
    sheet.projectFooter(total.paid);
}

}  // namespace

const SheetKind& paymentSheet()
{
    static const SheetKind kind{
        .batchCaption = QStringLiteral("支払実績算定表"),
        .individualCaption = QStringLiteral("実績算定表出力"),
        .titleSuffix = QStringLiteral("月支払実績算定表(消費税抜き)"),
        .format = QStringLiteral(
            ">+600|<+2400|>+1600|^+100|>+1600|^+100|>+1600|>+1600|>+1600|^+100|>+1600|>+1000|>+1600;"),
        .header = {QStringLiteral("|工事種目名|実行予算金額||支払累計金額||注文内支払額|予算外支払額|注文書金額||"
                                  "実行差額金額|出来高|今回支払金額;"),
                   QStringLiteral("|工事種目名|修正予算金額||支払累計金額||注文内支払額|予算外支払額|注文書金額||"
                                  "実行差額金額|出来高|今回支払金額;")},
        .table = WorkTable::ByItem,
        .budget = BudgetColumns::ByMethod,
        .rows = RowSource::Items,
        .drawProject = &drawProject,
    };
    return kind;
}

}  // namespace reports::performance
