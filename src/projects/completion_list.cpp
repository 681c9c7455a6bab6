// The completion-month list's load, cell rules and in-place save.
#include "projects/completion_list.h"

#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "projects/project_record.h"
#include "projects/yearly_list_store.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>

namespace projects {

using namespace SheetCol;

SheetRows LoadCompletionList(int year, masters::LoadedCodes* codes)
{
    db::Database database = shell::OpenDatabase();
    const db::ReadSnapshot snapshot(database);
    // Read under the same snapshot as the rows below, so a change saved elsewhere between the two
    // reads cannot make the fingerprints and the listed rows disagree.
    if (codes)
        masters::ReadCodePrints(database, ProjectCodes(), QStringLiteral("NENDO = ?"), {year}, *codes);
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM KOJI_MST WHERE NENDO = ? ORDER BY KOJICD"),
                         db::ReadOnly, {year});
    shell::Lookups names;
    SheetRows rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        QVariantMap project;
        for (int i = 0; i < rs.FieldCount(); ++i)
            project.insert(rs.FieldName(i), rs.value(i));
        rows.push_back(SheetRowOf(project, names));
    }
    return rows;
}

// Goes from the top and stops at the first bad month; the returned row index is also the grid row,
// as rows() keeps the grid's order. Rows whose code does not read above 0 are skipped, so the
// filler rows that carry just a year pass. A blank month is allowed.
std::optional<CellFault> CheckCompletionList(const SheetRows& rows)
{
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& row = rows[static_cast<size_t>(r)];
        if (AmountOfText(row.value(Code)) <= 0)
            continue;
        const QString month = row.value(Completion).trimmed();
        if (!month.isEmpty() && !DateOfText(month).isValid())
            return CellFault{r, Completion, QStringLiteral("MSG0100"), QStringLiteral("完成月")};
    }
    return std::nullopt;
}

KJM0015::KJM0015(QWidget* parent) : ProjectListScreen(QStringLiteral("完成月（一覧）入力"), parent)
{
    setSizeTwips(12000, 8000);
    placeStatusBar();
    setStartRows(400);
    addYearBox(9000, 60, 2415, 555, 10420, 150, 795);
    widgets::placeTwips(pfgKouji, 0, 720, 11880, 5800);
    functionKeyBar()->setButtonLefts({45, 990, 1950, 2895, 3990, 4950, 5895, 6840, 7995, 8940, 9900, 10845});
    placeFunctionKeyBar(6620);

    setColumns(SheetColumns({Amount, Tax, Completion}));
    pfgKouji->setColWidth(widgets::Grid::RowHeaderCol, 0);
    setAmountColumn(Amount);
    setTrimmedColumns({Amount, Completion});
    setEnterOrder({Amount, Tax, Completion});
    setPick(WorkType, {&shell::master::Bume, WorkTypeName, QStringLiteral("部門検索")});
    setPick(Manager, {&shell::master::Syai, ManagerName, QStringLiteral("担当者検索")});
    setPick(Customer, {&shell::master::Kkya, CustomerName, QStringLiteral("顧客検索")});

    // Blanks keys 2 to 12 first; key 10 gets its caption and action further down, so this loop has
    // to stay ahead of that call.
    for (int n = 2; n <= 12; ++n)
        setFunctionKey(n, QString(), {});
    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { exitScreen(); });
    setLeavesScreen(1);
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });
    // 検索 is a button without a key.
    connect(cmdF(9), &QPushButton::clicked, this, [this] { search(); });

    widgets::CenterForm(this);
    resetRows();
    // Until a year is loaded there is nothing to edit, so the grid and the function keys start
    // disabled and the focus waits in the year box.
    pfgKouji->setEnabled(false);
    enableFunctionKeys(false);
    cnbYear->setFocus();
}

// Copies every grid row, fillers included, so that an index in the result is the grid's row
// number; showRefusal depends on that to find the cell.
SheetRows KJM0015::rows() const
{
    SheetRows out;
    for (int r = 0; r < pfgKouji->items(); ++r) {
        QStringList cells;
        for (int c = 0; c < Count; ++c)
            cells << pfgKouji->cellText(r, c);
        out.push_back(std::move(cells));
    }
    return out;
}

// Reads the year's projects, fills the grid and then records the rows as shown, in that order. A
// false return means no list was loaded: the year was not above 0, the read failed or the year has
// no projects.
bool KJM0015::loadYear()
{
    const int year = int(cnbYear->value());
    if (year <= 0) {
        shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, QStringLiteral("指定年度"));
        return false;
    }
    SheetRows listed;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    loaded_.clear();
    const bool ok = shell::RunWithErrorBox([&] {
        // Cleared within the work as well, so each run of it starts with no codes left from a run
        // that broke off.
        loaded_.clear();
        listed = LoadCompletionList(year, &loaded_);
    });
    // Comes before the result is tested, so a failed read does not leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!ok)
        return false;
    if (listed.empty()) {
        shell::ShowMessage(QStringLiteral("MSG0070"), shell::MsgOk, QString());
        cnbYear->setFocus();
        return false;
    }
    const int n = static_cast<int>(listed.size());
    {
        // The braces end the batch before rows() reads the grid back below.
        widgets::Grid::Batch batch(pfgKouji);
        ensureRows(n);
        for (int r = 0; r < n; ++r) {
            const QStringList& cells = listed[static_cast<size_t>(r)];
            for (int c = 0; c < Count; ++c)
                pfgKouji->setCellText(r, c, cells[c]);
            // A project of the overhead work type takes no completion month here, so its cell is
            // disabled.
            if (AmountOfText(cells[WorkType]) == shell::codes::OverheadWorkType)
                pfgKouji->setCellEnabled(r, Completion, false);
        }
        // Rows past the list get the year alone: with 3 projects this starts at row index 3.
        for (int r = n; r < pfgKouji->items(); ++r)
            pfgKouji->setCellText(r, Year, QString::number(year));
    }
    // Taken from the grid and not from the list just read, because store() passes rows() along
    // with loaded_. Whatever a cell changes in the text it is given then stands on both sides of
    // the comparison.
    for (const QStringList& row : rows())
        KeepLoadedRow(loaded_, row);
    cmdF(10)->setEnabled(true);
    finishLoad(0, Amount);
    return true;
}

void KJM0015::cellEntered(int, int col)
{
    if (col == Completion)
        stbMessage->showMessage(shell::GetMessage(QStringLiteral("MSG0020")));
}

bool KJM0015::enterRule(int row, int col)
{
    if (col == Amount) {
        amountRule(row, Amount, Tax, Budget);
        return true;
    }
    if (col == Completion) {
        const QString month = pfgKouji->cellText(row, Completion);
        // A blank month passes, as it does in CheckCompletionList; returning false reports the
        // cell as refused.
        if (!month.isEmpty() && !DateOfText(month).isValid()) {
            refuse(QStringLiteral("MSG0100"), QStringLiteral("完成月"));
            return false;
        }
    }
    return true;
}

// Checks the whole grid, then writes it. True means there is nothing left to save, which includes
// the case of no list loaded; false means a cell was refused or the save failed.
bool KJM0015::store()
{
    if (!listLoaded())
        return true;
    const SheetRows cells = rows();
    // Looks at the cells as they stand, so a month that never went through enterRule is caught
    // before anything is written.
    if (const auto refusal = CheckCompletionList(cells)) {
        showRefusal(*refusal);
        return false;
    }
    QList<double> vanished;
    if (!runSave([&] { vanished = UpdateSheetRows(cells, SheetFields::AmountsAndMonth, {}, &loaded_); }))
        return false;
    // Reached after a successful save; the projects UpdateSheetRows reported as vanished are shown
    // without turning the result into a failure.
    ShowVanishedProjects(vanished);
    return true;
}

TAKUCHO_REGISTER_SCREEN(KJM0015);

}  // namespace projects
