// The assignment screens: their column tables, the key box of each, the two
// typed cells' Enter rules, the check and the save.
#include "entry/costs/cost_assignment.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
#include "platform/widgets/form_helpers.h"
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

#include <utility>

namespace entry::costs {

namespace {

using namespace entry::Trait;

// Traits of the columns that are only displayed: in both layouts every column but the cost item
// and the budget class carries it, alone or with Number and Total.
constexpr int Shown = Label | NoCopy;

// Search kinds: 1 the project box, 2 cost items, 3 budget classes.
constexpr int SearchCostItem = 2;
constexpr int SearchBudget = 3;

// Each number is the position of a column in projectLayout() and has to move with that table. The
// class name sits at 9, the last and uncaptioned column. project and projectName stay at -1, which
// fillLines takes to mean that the screen has no such columns.
constexpr AssignColumns kProjectColumns{.costItem = 0,
                                        .costItemName = 1,
                                        .budgetClass = 2,
                                        .budgetClassName = 9,
                                        .vendor = 3,
                                        .vendorName = 4,
                                        .text = 5,
                                        .amount = 6,
                                        .month = 7,
                                        .lineNo = 8};
// Positions in monthLayout(), which runs in another order than the project table. Column 1 there
// has no caption and no entry here, so fillLines puts nothing in it; the project name goes to
// column 8.
constexpr AssignColumns kMonthColumns{.project = 0,
                                      .projectName = 8,
                                      .costItem = 2,
                                      .costItemName = 3,
                                      .budgetClass = 9,
                                      .budgetClassName = 10,
                                      .vendor = 4,
                                      .vendorName = 5,
                                      .text = 11,
                                      .amount = 12,
                                      .month = 6,
                                      .lineNo = 7};

// Enter goes from column 0 to 2 and from 2 to column 0 of the next row, passing over the displayed
// columns. next, nameCol and copiesAlso are bare positions, so inserting a column means changing
// them together with kProjectColumns. faultColumns ties the field names CheckAssignments puts in
// its faults to the cells they belong to.
EntryLayout projectLayout()
{
    const QString code = QStringLiteral("###0");
    return EntryLayout{
        .caption = QStringLiteral("工事別種目予算入力"),
        .columns = {
            {.caption = QStringLiteral("見積№"), .width = 50, .bytes = 4, .format = code, .searchKind = SearchCostItem,
             .copiesAlso = 1, .rule = Rule::OnEnter, .next = 2, .nameCol = 1, .lookup = codes::CostItem(),
             .picker = codes::CostItemList()},
            {.caption = QStringLiteral("見積科目名"), .width = 130, .traits = Shown},
            {.caption = QStringLiteral("予算"), .width = 35, .bytes = 1, .format = QStringLiteral("0"),
             .searchKind = SearchBudget, .rule = Rule::OnEnter, .next = 0, .nextRow = true, .nameCol = 9,
             .picker = codes::BudgetClassList()},
            {.caption = QStringLiteral("業者№"), .width = 50, .format = code, .traits = Shown},
            {.caption = QStringLiteral("業者名"), .width = 125, .traits = Shown},
            {.caption = QStringLiteral("支払内容"), .width = 185, .traits = Shown},
            {.caption = QStringLiteral("支払金額"), .width = 95, .format = QStringLiteral("0;[赤]-0"),
             .traits = Shown | Number | Total},
            {.caption = QStringLiteral("処理月"), .width = 90, .traits = Shown},
            {.caption = QStringLiteral("行番号"), .width = 30, .format = QStringLiteral("##0"), .traits = Shown},
            {.width = 130, .traits = Shown},
        },
        .totalsLabelCol = 5,
        .totalsLabel = QStringLiteral("        【 計 】 "),
        .rowCommands = false,
        .faultFields = kAssignFaults.all(),
        .faultColumns = {{QStringLiteral("MITUCD"), kProjectColumns.costItem},
                         {QStringLiteral("YOSANCD"), kProjectColumns.budgetClass}},
    };
}

// Enter goes from column 2 to 9 and then to 2 of the next row. The budget class has its name
// column in copiesAlso as well as in nameCol, where the project layout sets nameCol alone. With no
// totals row there is no label column (-1), and the amount goes without the Total trait.
EntryLayout monthLayout()
{
    const QString code = QStringLiteral("###0");
    return EntryLayout{
        .caption = QStringLiteral("月別種目予算入力"),
        .columns = {
            {.caption = QStringLiteral("工事№"), .width = 90, .format = QStringLiteral("######0.00"), .traits = Shown},
            {.width = 145, .traits = Shown},
            {.caption = QStringLiteral("見積№"), .width = 50, .bytes = 4, .format = code, .searchKind = SearchCostItem,
             .copiesAlso = 3, .rule = Rule::OnEnter, .next = 9, .nameCol = 3, .lookup = codes::CostItem(),
             .picker = codes::CostItemList()},
            {.caption = QStringLiteral("見積科目名"), .width = 130, .traits = Shown},
            {.caption = QStringLiteral("業者№"), .width = 50, .format = code, .traits = Shown},
            {.caption = QStringLiteral("業者名"), .width = 200, .traits = Shown},
            {.caption = QStringLiteral("処理月"), .width = 95, .traits = Shown},
            {.caption = QStringLiteral("行番号"), .width = 30, .format = QStringLiteral("##0"), .traits = Shown},
            {.caption = QStringLiteral("工事名"), .width = 235, .traits = Shown},
            {.caption = QStringLiteral("予算"), .width = 50, .bytes = 1, .format = QStringLiteral("0"),
             .searchKind = SearchBudget, .copiesAlso = 10, .rule = Rule::OnEnter, .next = 2, .nextRow = true,
             .nameCol = 10, .picker = codes::BudgetClassList()},
            {.width = 130, .traits = Shown},
            {.caption = QStringLiteral("支払内容"), .width = 250, .traits = Shown},
            {.caption = QStringLiteral("支払金額  "), .width = 95, .format = QStringLiteral("0;[赤]-0"),
             .traits = Shown | Number},
        },
        .totalsLabelCol = -1,
        .totalsLabel = {},
        .rowCommands = false,
        .totalsRow = false,
        .faultFields = kAssignFaults.all(),
        .faultColumns = {{QStringLiteral("MITUCD"), kMonthColumns.costItem},
                         {QStringLiteral("YOSANCD"), kMonthColumns.budgetClass}},
    };
}

// A code cell read as a number: the number its text begins with.
double codeValue(const QString& text) { return widgets::leadingNumber(text); }

}  // namespace

// The layout and cols_ are chosen by the same test and must stay a pair, since the cells are
// reached through cols_. Only one key box is set up: project_ by project, or month_ by month.
// month_ stays null on the project screen, so code using either box has to ask by_ first.
CostAssignment::CostAssignment(AssignBy by, QWidget* parent)
    : EntryFrame(by == AssignBy::Project ? projectLayout() : monthLayout(), parent), by_(by),
      cols_(by == AssignBy::Project ? kProjectColumns : kMonthColumns)
{
    grid()->setExitAtMaxLength(true);

    if (by_ == AssignBy::Project) {
        project_ = ProjectBox::add(this, 240, 300);
        setHeader({project_.box}, {{project_.box, project_.name, codes::ProjectList()}});
        setInputOrder({project_.box});
        // Lines are loaded by the box's Enter check, not by the constructor.
        setEnterCheck(project_.box, [this] { return loadProject(); });
        project_.box->setFocus();
    } else {
        // AddControls stores the new date box through the member pointer, so it has to run before
        // the lines below use month_.
        widgets::AddControls(this, {{.member = &month_,
                                     .objectName = "cdtYM",
                                     .format = QStringLiteral("yyyy/mm"),
                                     .twips = {240, 300, 1500, 375},
                                     .name = QStringLiteral("処理月")}});
        setHeader({month_});
        setInputOrder({month_});
        setEnterCheck(month_, [this] { return loadMonth(); });
        // A whole date stands for its month: LoadMonthLines turns it into a range with monthOf, so
        // the day in it makes no difference.
        month_->setValue(shell::Today());
        month_->setFocus();
    }
}

// --- the key box ---

bool CostAssignment::loadProject()
{
    // A failed lookup ends here, before a line is read or the grid changed.
    if (!project_.lookUp())
        return false;
    const std::vector<AssignLine> lines = LoadProjectLines(project_.code());
    // A project without lines leaves the grid open but nothing loaded to save.
    grid()->setEnabled(true);
    return fillLines(lines);
}

bool CostAssignment::loadMonth()
{
    if (!shell::RequireInput(month_->number() > 0, QStringLiteral("年月")))
        return false;
    return fillLines(LoadMonthLines(month_->value()));
}

// Shared by both screens. The grid and loaded_ are filled in step, so loaded_[i] is the line in
// grid row i. storeLines compares and writes by that pairing: anything that reordered rows would
// give codes to the wrong line.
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
        // The batch ends with this block, before the grid is enabled and editing begins in the
        // first row.
        widgets::Grid::Batch batch(g);
        for (size_t i = 0; i < lines.size(); ++i) {
            const AssignLine& line = lines[i];
            const int r = static_cast<int>(i);
            // Only the month screen has project columns; by project the position is -1 and must
            // not reach setCellText.
            if (cols_.project >= 0) {
                g->setCellText(r, cols_.project, NumberText(line.project));
                g->setCellText(r, cols_.projectName, line.projectName);
            }
            // A Null code was read as 0 and is shown as 0, so an unassigned line does not have a
            // blank cell.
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
            g->setCellText(r, cols_.month,
                           line.month.isValid() ? line.month.toString(QStringLiteral("yyyy/MM")) : QString());
            g->setCellText(r, cols_.lineNo, QString::number(line.lineNo));
            loaded_.push_back(line);
        }
    }
    grid()->setEnabled(true);
    beginEditing(0, cols_.costItem);
    return true;
}

// --- the grid ---

bool CostAssignment::cellRule(int row, int col, bool told)
{
    widgets::Grid* g = grid();
    g->setCellText(row, col, db::NzText(g->cellText(row, col)));
    // Cost items are looked up through the frame, while budget classes are a fixed set and are
    // checked right here.
    if (col == cols_.costItem)
        return lookUp(row, col, told);
    if (col != cols_.budgetClass)
        return true;
    const double value = codeValue(g->cellText(row, cols_.budgetClass));
    // For example 0 and 9 pass, while 2 is refused with MSG0110.
    if (!IsBudgetClass(value))
        return refuse(told, QStringLiteral("MSG0110"), QStringLiteral("予算№"));
    // Written only after the check, so a refused class leaves the name cell as it was. The cast
    // loses nothing, as the value is 0, 1 or 9 by now.
    g->setCellText(row, cols_.budgetClassName, shell::BudgetClassText(static_cast<int>(value)));
    return true;
}

// --- what the frame asks of the screen ---

std::optional<CellFault> CostAssignment::checkLines()
{
    // Every grid row goes in, changed or not, so the row index in a fault is the grid row itself.
    // A line loaded with a class outside the set, such as 2, is therefore reported even if nobody
    // touched it.
    widgets::Grid* g = grid();
    std::vector<AssignCells> rows;
    rows.reserve(static_cast<size_t>(g->items()));
    for (int r = 0; r < g->items(); ++r)
        rows.push_back({codeValue(g->cellText(r, cols_.costItem)), codeValue(g->cellText(r, cols_.budgetClass))});
    return CheckAssignments(rows);
}

// Compares each grid row with its loaded line, hands the changed ones to SaveAssignments and turns
// the indexes it returns into the text that linesStored shows.
void CostAssignment::storeLines()
{
    widgets::Grid* g = grid();
    // Only the lines whose codes were changed here: writing a line's loaded
    // codes back would undo what another screen gave it meanwhile.
    std::vector<LineWrite> writes;
    // rows[k] is the grid row of writes[k]. The two differ once a line is skipped: with rows 0, 3
    // and 5 changed, a missing index of 1 means grid row 3, told to the user as row 4.
    std::vector<int> rows;
    for (size_t i = 0; i < loaded_.size() && static_cast<int>(i) < g->items(); ++i) {
        const int r = static_cast<int>(i);
        const double code = codeValue(g->cellText(r, cols_.costItem));
        // The check let through 0, a code on file, or a value below 1: none.
        const LineWrite write{loaded_[i].id, code > 0 ? static_cast<int>(code) : 0,
                              static_cast<int>(codeValue(g->cellText(r, cols_.budgetClass)))};
        // Compared with the converted numbers, in which Null is 0, so a Null code left at 0 counts
        // as unchanged and stays Null in the file.
        if (write.costItem == loaded_[i].costItem && write.budgetClass == loaded_[i].budgetClass)
            continue;
        writes.push_back(write);
        rows.push_back(r);
    }
    // Cleared ahead of the early return below, so that text left from an earlier save cannot be
    // told after this one.
    notWritten_.clear();
    const std::vector<size_t> missing = SaveAssignments(writes);
    if (missing.empty())
        return;
    // Each line by its row, its month, vendor and line number as loaded.
    QStringList text{QStringLiteral("%1 件の明細は読み込んだ後に削除または変更されたため、更新できませんでした。")
                         .arg(missing.size())};
    for (size_t i : missing) {
        const int r = rows[i];
        // The four cell texts go in through a single arg() call, which replaces its markers in one
        // pass. Chained calls would take a % and digit inside the 支払内容 text for a marker.
        text << QStringLiteral("%1 行目（%2 業者№ %3 行番号 %4 %5）")
                    .arg(r + 1)
                    .arg(g->cellText(r, cols_.month), g->cellText(r, cols_.vendor), g->cellText(r, cols_.lineNo),
                         g->cellText(r, cols_.text));
    }
    notWritten_ = text.join(u'\n');
}

// The exchange empties notWritten_ before the box opens, so the same text is not told twice.
void CostAssignment::linesStored()
{
    // Told once the save's transaction is done: no box waits while it holds the file.
    if (!notWritten_.isEmpty())
        shell::ShowMessage(QString(), shell::MsgOk, std::exchange(notWritten_, QString()));
}

// The project box is cleared, but the month stays as it is and only gets the focus back.
void CostAssignment::resetHeader()
{
    if (by_ == AssignBy::Project)
        project_.reset();
    else
        month_->setFocus();
}

}  // namespace entry::costs

// Each factory returns a new widget without a parent, so whoever calls it has to take ownership.
TAKUCHO_REGISTER_SCREEN_WITH(KJI0030, []() -> QWidget* { return new entry::costs::KJI0030; });
TAKUCHO_REGISTER_SCREEN_WITH(KJI0040, []() -> QWidget* { return new entry::costs::KJI0040; });
