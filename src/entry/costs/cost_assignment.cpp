// The assignment screens: their column tables, the key box of each, the two
// typed cells' Enter rules, the check and the save.
#include "entry/costs/cost_assignment.h"

#include "entry/entry_values.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"
#include "shell/today.h"

namespace entry::costs {

namespace {

using namespace entry::Trait;
using widgets::ImeMode::Off;

constexpr int Shown = Label | NoCopy;

// Search kinds: 1 the project box, 2 cost items, 3 budget classes.
constexpr int SearchProject = 1;
constexpr int SearchCostItem = 2;
constexpr int SearchBudget = 3;

const EntryLayout& projectLayout()
{
    static const EntryLayout layout{
        .caption = QStringLiteral("工事別種目予算入力"),
        .columns = {
            {QStringLiteral("見積№"), 50, 4, QStringLiteral("###0"), Off, SearchCostItem, 0, 1},
            {QStringLiteral("見積科目名"), 130, 0, {}, Off, 0, Shown},
            {QStringLiteral("予算"), 35, 1, QStringLiteral("0"), Off, SearchBudget, 0},
            {QStringLiteral("業者№"), 50, 0, QStringLiteral("###0"), Off, 0, Shown},
            {QStringLiteral("業者名"), 125, 0, {}, Off, 0, Shown},
            {QStringLiteral("支払内容"), 185, 0, {}, Off, 0, Shown},
            {QStringLiteral("支払金額"), 95, 0, QStringLiteral("0"), Off, 0, Shown | Number | Total},
            {QStringLiteral("処理月"), 90, 0, {}, Off, 0, Shown},
            {QStringLiteral("行番号"), 30, 0, QStringLiteral("##0"), Off, 0, Shown},
            {QString(), 130, 0, {}, Off, 0, Shown},
        },
        .totalsLabelCol = 5,
        .totalsLabel = QStringLiteral("        【 計 】 "),
        .rowCommands = false,
    };
    return layout;
}

const EntryLayout& monthLayout()
{
    static const EntryLayout layout{
        .caption = QStringLiteral("月別種目予算入力"),
        .columns = {
            {QStringLiteral("工事№"), 90, 0, QStringLiteral("######0.00"), Off, 0, Shown},
            {QString(), 145, 0, {}, Off, 0, Shown},
            {QStringLiteral("見積№"), 50, 4, QStringLiteral("###0"), Off, SearchCostItem, 0, 3},
            {QStringLiteral("見積科目名"), 130, 0, {}, Off, 0, Shown},
            {QStringLiteral("業者№"), 50, 0, QStringLiteral("###0"), Off, 0, Shown},
            {QStringLiteral("業者名"), 200, 0, {}, Off, 0, Shown},
            {QStringLiteral("処理月"), 95, 0, {}, Off, 0, Shown},
            {QStringLiteral("行番号"), 30, 0, QStringLiteral("##0"), Off, 0, Shown},
            {QStringLiteral("工事名"), 235, 0, {}, Off, 0, Shown},
            {QStringLiteral("予算"), 50, 1, QStringLiteral("0"), Off, SearchBudget, 0, 10},
            {QString(), 130, 0, {}, Off, 0, Shown},
            {QStringLiteral("支払内容"), 250, 0, {}, Off, 0, Shown},
            {QStringLiteral("支払金額  "), 95, 0, QStringLiteral("0"), Off, 0, Shown | Number},
        },
        .totalsLabelCol = -1,
        .totalsLabel = {},
        .rowCommands = false,
        .totalsRow = false,
    };
    return layout;
}

constexpr AssignColumns kProjectColumns{.costItem = 0, .costItemName = 1, .budgetClass = 2, .budgetClassName = 9,
                                        .vendor = 3, .vendorName = 4, .text = 5, .amount = 6, .month = 7,
                                        .lineNo = 8};
constexpr AssignColumns kMonthColumns{.project = 0, .projectName = 8, .costItem = 2, .costItemName = 3,
                                      .budgetClass = 9, .budgetClassName = 10, .vendor = 4, .vendorName = 5,
                                      .text = 11, .amount = 12, .month = 6, .lineNo = 7};

// A code cell read as a number: the number its text begins with.
double codeValue(const QString& text) { return widgets::leadingNumber(text); }

}  // namespace

CostAssignment::CostAssignment(AssignBy by, QWidget* parent)
    : EntryFrame(by == AssignBy::Project ? projectLayout() : monthLayout(), parent), by_(by),
      cols_(by == AssignBy::Project ? kProjectColumns : kMonthColumns)
{
    grid()->setColWidth(widgets::Grid::RowHeaderCol, 0);
    grid()->setExitAtMaxLength(true);
    connect(grid(), &widgets::Grid::keyDown, this, &CostAssignment::gridKeyDown);

    if (by_ == AssignBy::Project) {
        project = ProjectBox::add(this, 240, 300);
        cnbKojiCD = project.box;
        cfrKojiNM = project.name;
        setHeader({cnbKojiCD}, {cnbKojiCD});
        setInputOrder({cnbKojiCD});
        setEnterCheck(cnbKojiCD, [this] { return loadProject(); });
        cnbKojiCD->setFocus();
    } else {
        cdtYM = new widgets::ImDate(this);
        cdtYM->setObjectName(QStringLiteral("cdtYM"));
        cdtYM->setFormat(QStringLiteral("yyyy/mm"));
        widgets::placeTwips(cdtYM, 240, 300, 1500, 375);
        setHeader({cdtYM});
        setInputOrder({cdtYM});
        setEnterCheck(cdtYM, [this] { return loadMonth(); });
        cdtYM->setValue(shell::Today());
        cdtYM->setFocus();
    }
}

// --- the key box ---

bool CostAssignment::loadProject()
{
    if (!project.lookUp())
        return false;
    std::vector<AssignLine> lines;
    if (!shell::RunWithErrorBox([&] { lines = LoadProjectLines(project.code()); }))
        return false;
    // A project without lines leaves the grid open but nothing loaded to save.
    grid()->setEnabled(true);
    return fillLines(lines);
}

bool CostAssignment::loadMonth()
{
    if (!shell::RequireInput(cdtYM->number() > 0, QStringLiteral("年月")))
        return false;
    std::vector<AssignLine> lines;
    if (!shell::RunWithErrorBox([&] { lines = LoadMonthLines(cdtYM->value()); }))
        return false;
    return fillLines(lines);
}

bool CostAssignment::fillLines(const std::vector<AssignLine>& lines)
{
    if (lines.empty()) {
        shell::ShowMessage(QStringLiteral("MSG0070"), shell::MsgOk, QString());
        return false;
    }
    widgets::Grid* g = grid();
    growTo(static_cast<int>(lines.size()));
    loaded_.clear();
    {
        widgets::Grid::Batch batch(g);
        for (size_t i = 0; i < lines.size(); ++i) {
            const AssignLine& line = lines[i];
            const int r = static_cast<int>(i);
            if (cols_.project >= 0) {
                g->setCellText(r, cols_.project, NumberText(line.project));
                g->setCellText(r, cols_.projectName, line.projectName);
            }
            g->setCellText(r, cols_.costItem, QString::number(line.costItem));
            g->setCellText(r, cols_.costItemName, line.costItemName);
            g->setCellText(r, cols_.budgetClass, QString::number(line.budgetClass));
            // By project the class name waits for Enter or a pick; by month it shows at once.
            if (by_ == AssignBy::Month)
                g->setCellText(r, cols_.budgetClassName, shell::BudgetClassText(line.budgetClass));
            g->setCellText(r, cols_.vendor, QString::number(line.vendor));
            g->setCellText(r, cols_.vendorName, line.vendorName);
            g->setCellText(r, cols_.text, line.text);
            g->setCellText(r, cols_.amount, NumberText(line.amount));
            g->setCellText(r, cols_.month, line.month.isValid() ? line.month.toString(QStringLiteral("yyyy/MM")) : QString());
            g->setCellText(r, cols_.lineNo, QString::number(line.lineNo));
            loaded_.push_back(line.id);
        }
    }
    grid()->setEnabled(true);
    beginEditing(0, cols_.costItem);
    return true;
}

// --- the grid ---

void CostAssignment::gridKeyDown(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return)
        return;
    widgets::Grid* g = grid();
    const int r = g->row(), c = g->col();
    if (r < 0 || r >= g->items())
        return;
    if (c != cols_.costItem && c != cols_.budgetClass)
        return;
    g->setCellText(r, c, db::NzText(g->text()));
    if (c == cols_.costItem) {
        if (!enterCostItem(r))
            return;
        g->setColExitRow(c, 0);
        g->setColExitCol(c, cols_.budgetClass);
    } else {
        if (!enterBudgetClass(r))
            return;
        g->setColExitRow(c, 1);
        g->setColExitCol(c, cols_.costItem);
    }
}

bool CostAssignment::enterCostItem(int row)
{
    widgets::Grid* g = grid();
    const double code = codeValue(g->cellText(row, cols_.costItem));
    if (!(code > 0)) {
        g->setCellText(row, cols_.costItemName, QString());
        return true;
    }
    std::optional<QString> name;
    if (!shell::RunWithErrorBox([&] { name = FindCostItem(code); })) {
        g->holdCell();
        return false;
    }
    if (!name) {
        g->setCellText(row, cols_.costItemName, QString());
        shell::RefuseCell(g, QStringLiteral("MSG0060"), QStringLiteral("見積№"));
        return false;
    }
    g->setCellText(row, cols_.costItemName, *name);
    return true;
}

bool CostAssignment::enterBudgetClass(int row)
{
    widgets::Grid* g = grid();
    const double value = codeValue(g->cellText(row, cols_.budgetClass));
    if (!IsBudgetClass(value)) {
        shell::RefuseCell(g, QStringLiteral("MSG0110"), QStringLiteral("予算№"));
        return false;
    }
    g->setCellText(row, cols_.budgetClassName, shell::BudgetClassText(static_cast<int>(value)));
    return true;
}

// --- what the frame asks of the screen ---

bool CostAssignment::checkLines()
{
    widgets::Grid* g = grid();
    std::vector<AssignCells> rows;
    rows.reserve(static_cast<size_t>(g->items()));
    for (int r = 0; r < g->items(); ++r)
        rows.push_back({codeValue(g->cellText(r, cols_.costItem)), codeValue(g->cellText(r, cols_.budgetClass))});
    std::optional<AssignFault> fault;
    if (!shell::RunWithErrorBox([&] { fault = CheckAssignments(rows); }))
        return false;
    if (!fault)
        return true;
    int col = cols_.costItem;
    if (fault->field == AssignField::CostItem) {
        shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, QStringLiteral("見積科目№"));
    } else {
        shell::ShowMessage(QStringLiteral("MSG0110"), shell::MsgOk, QStringLiteral("予算№"));
        col = cols_.budgetClass;
    }
    setSuppressKeyUp(true);
    g->setFocus();
    g->selectCell(fault->row, col);
    g->visibleRow(fault->row);
    return false;
}

void CostAssignment::storeLines()
{
    widgets::Grid* g = grid();
    std::vector<LineWrite> writes;
    writes.reserve(loaded_.size());
    for (size_t i = 0; i < loaded_.size() && static_cast<int>(i) < g->items(); ++i) {
        const int r = static_cast<int>(i);
        const double code = codeValue(g->cellText(r, cols_.costItem));
        // The check let through 0, a code on file, or a value below 1: none.
        writes.push_back({loaded_[i], code > 0 ? static_cast<int>(code) : 0,
                          static_cast<int>(codeValue(g->cellText(r, cols_.budgetClass)))});
    }
    const int missing = SaveAssignments(writes);
    if (missing > 0)
        shell::ShowMessage(QString(), shell::MsgOk,
                           QStringLiteral("%1 件の明細は読み込んだ後に削除または変更されたため、更新できませんでした。")
                               .arg(missing));
}

void CostAssignment::resetHeader()
{
    if (by_ == AssignBy::Project) {
        project.reset();
    } else {
        cdtYM->setFocus();
    }
}

void CostAssignment::search()
{
    const int kind = searchKind();
    if (kind == SearchProject && cnbKojiCD) {
        project.pick();
        return;
    }
    if (kind != SearchCostItem && kind != SearchBudget)
        return;
    setSuppressKeyUp(true);
    const bool cost = kind == SearchCostItem;
    shell::RunWithErrorBox([&] {
        shell::ShowPicker(shell::GridPickerTarget(grid(), currentRow(), cost ? cols_.costItem : cols_.budgetClass,
                                                  cost ? cols_.costItemName : cols_.budgetClassName),
                          cost ? shell::FillMituList() : shell::FillBudgetClassChoice(),
                          cost ? QStringLiteral("見積科目検索") : QStringLiteral("予算検索"));
    });
}

}  // namespace entry::costs

TAKUCHO_REGISTER_SCREEN_WITH(KJI0030, []() -> QWidget* { return new entry::costs::KJI0030; });
TAKUCHO_REGISTER_SCREEN_WITH(KJI0040, []() -> QWidget* { return new entry::costs::KJI0040; });
