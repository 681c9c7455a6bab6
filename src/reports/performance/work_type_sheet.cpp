// 工種別業者支払実績算定表: the payment performance sheet with the vendor of
// each cost item's earliest invoice line, without the columns of payments
// within orders and of the orders, and with the contract amount alone in
// its footer.
#include "reports/performance/sheets.h"

#include "reports/document/report_values.h"
#include "reports/performance/completion.h"

namespace reports::performance {

namespace {

// The amount cells of a row or of the totals.
QStringList cells(const WorkRow& r)
{
    return {yen(r.budget),
            QString(),
            yen(r.paid),
            QString(),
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
        sheet.bodyRow(QStringList{codeText(r.item), r.itemName, r.vendorName} + cells(r));
        total += r;
    }
    sheet.totalsRow(QStringList{QString(), QStringLiteral("   【合  計】"), QString()} + cells(total));
    sheet.fillerRows(QStringLiteral("||||||||||;"));
    sheet.contractFooter(QStringLiteral("<+4000|<+11500;"));
}

}  // namespace

const SheetKind& workTypeSheet()
{
    static const SheetKind kind{
        .batchCaption = QStringLiteral("工種別業者支払実績算定表"),
        .individualCaption = QStringLiteral("実績算定表出力"),
        .titleSuffix = QStringLiteral("月工種別業者支払実績算定表(消費税抜き)"),
        .format = QStringLiteral(">+600|<+2400|<+~3200|>+1600|^+100|>+1600|^+100|>+1600|^+100|>+1600|>+1000|>+1600;"),
        .header = {QStringLiteral("|工事種目名|業者名|実行予算金額||支払累計金額||予算外支払額||実行差額金額|出来高|"
                                  "今回支払金額;"),
                   QStringLiteral("|工事種目名|業者名|修正予算金額||支払累計金額||予算外支払額||実行差額金額|出来高|"
                                  "今回支払金額;")},
        .table = WorkTable::ByItem,
        .budget = BudgetColumns::ByMethod,
        .rows = RowSource::ItemsWithVendor,
        .drawProject = &drawProject,
    };
    return kind;
}

}  // namespace reports::performance
