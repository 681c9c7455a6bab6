// 実行予算先行管理表: per cost item the committed cost (the payments plus the
// part of the orders not yet paid against them) and the budget balance;
// the totals row and, for the user to work out, the balance footer. No
// 出来高, no filler rows.
#include "reports/performance/sheets.h"

#include "reports/document/report_values.h"

namespace reports::performance {

namespace {

// 見積金額 to 値引対応額 of a row or of the totals; 支払予定金額 stays empty.
QStringList cells(const WorkRow& r)
{
    // What is paid, and what the orders will still cost beyond it.
    const double committed = r.paid + r.ordered - r.withinOrders;
    const double balance = r.budget - committed + r.discount;
    return {yen(r.estimate), yen(r.budget), yen(committed), yen(r.ordered), yen(balance), QString(), yen(r.discount)};
}

void drawProject(PerformanceSheet& sheet, const ProjectRows& project)
{
    WorkRow total;
    for (const WorkRow& r : project.rows) {
        sheet.bodyRow(QStringList{codeText(r.item), r.itemName} + cells(r));
        total += r;
    }
    sheet.totalsRow(QStringList{QString(), QStringLiteral("   【合  計】")} + cells(total));
    // a, b and c under 実行支払差額, 支払予定金額 and 値引対応額.
    sheet.plainTable(QStringLiteral(">+600|<+2400|>+1600|>+1600|>+1600|>+1600|^+1600|^+1600|^+1600|>+1000;"),
                     QStringLiteral("|||||||||;"), QStringLiteral("||||||a|b|c|;"), true);
    sheet.plainTable(QStringLiteral(">+9400|<+7400;"), QStringLiteral("|;"),
                     QStringLiteral("|収支差額(a-b+c):___________________;"), false);
}

}  // namespace

const SheetKind& leadingSheet()
{
    static const QString header = QStringLiteral(
        "|工事種目名|見積金額|実行予算金額|支払実績金額|(注文書金額)|実行支払差額|支払予定金額|値引対応額|備考;");
    static const SheetKind kind{
        .batchCaption = QStringLiteral("実行予算先行管理表"),
        .individualCaption = QStringLiteral("実行予算先行管理表出力"),
        .titleSuffix = QStringLiteral("月実行予算先行管理表(消費税抜き)"),
        .format = QStringLiteral(">+600|<+2400|>+1600|>+1600|>+1600|>+1600|>+1600|>+1600|>+1600|>+1700;"),
        .header = {header, header},
        .table = WorkTable::ByItem,
        .budget = BudgetColumns::AsStored,
        .rows = RowSource::Items,
        .drawProject = &drawProject,
    };
    return kind;
}

}  // namespace reports::performance
