// The list-individual project entry's cell rules, check and in-place save.
#include "projects/list_entry.h"

#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "projects/project_record.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/stored_cells.h"

#include <QCloseEvent>
#include <QHash>
#include <QPushButton>
#include <QStatusBar>

namespace projects {

using namespace SheetCol;

namespace {
// The code in hundredths as a whole number, so it can be hashed and compared exactly: 12.5 and
// 12.50 both give 1250, although their texts differ.
qint64 codeKey(const QString& text) { return std::llround(ProjectCode(AmountOfText(text)) * 100); }
}  // namespace

// Takes each row's cells in a fixed order and returns at the first fault, with the row and column
// showRefusal needs. It reads the database for the masters, and for a project whose row is
// unconfirmed: MSG0010 if that project exists, MSG0060 if not. Run it in the transaction that
// writes, or a code could go between check and write.
std::optional<CellFault> CheckListEntry(const SheetRows& rows)
{
    const auto refusal = [](int row, int col, const char* id, const char16_t* param) {
        return CellFault{row, col, QString::fromLatin1(id), QString::fromUtf16(param)};
    };
    QHash<qint64, int> seen;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& row = rows[static_cast<size_t>(r)];
        const QString code = row.value(Code);
        // Unused rows have no code above 0 and are passed over, so the grid need not be filled
        // without gaps.
        if (AmountOfText(code) <= 0)
            continue;
        const qint64 key = codeKey(code);
        // The later of two equal codes is refused: with 100 in rows 0 and 3, the fault is at row
        // 3. Without this, one project would be written from two rows.
        if (seen.contains(key))
            return refusal(r, Code, "MSG0130", u"工事№");
        seen.insert(key, r);
        // The row holds the project it was read for, or none at all.
        if (codeKey(row.value(ConfirmedCodeCol)) != key)
            return refusal(r, Code, ReadProject(AmountOfText(code)) ? "MSG0010" : "MSG0060", u"工事№");
        if (AmountOfText(row.value(Year)) == 0)
            return refusal(r, Year, "MSG0010", u"年度");
        // The work type has no exemption for a blank, unlike the manager and the customer below,
        // which are looked up just when filled in.
        if (!shell::MasterName(shell::master::Bume, AmountOfText(row.value(WorkType))))
            return refusal(r, WorkType, "MSG0010", u"部№");
        const QString manager = row.value(Manager).trimmed();
        if (!manager.isEmpty() && !shell::MasterName(shell::master::Syai, manager))
            return refusal(r, Manager, "MSG0060", u"担当№");
        const QString customer = row.value(Customer).trimmed();
        if (!customer.isEmpty() && !shell::MasterName(shell::master::Kkya, customer))
            return refusal(r, Customer, "MSG0060", u"顧客№");
        const QString month = row.value(Completion).trimmed();
        if (!month.isEmpty() && !DateOfText(month).isValid())
            return refusal(r, Completion, "MSG0100", u"完成月");
    }
    return std::nullopt;
}

KJM0016::KJM0016(QWidget* parent) : ProjectListScreen(QStringLiteral("一覧個別入力"), parent)
{
    setSizeTwips(12000, 8000);
    placeStatusBar();
    setStartRows(100);
    widgets::placeTwips(pfgKouji, 0, 120, 11880, 6400);
    functionKeyBar()->setButtonLefts({45, 990, 1950, 2895, 3990, 4950, 5895, 6840, 7995, 8940, 9900, 10845});
    placeFunctionKeyBar(6620);

    std::vector<ListColumn> columns = SheetColumns({Code, ShortName, GroupCode, WorkType, Amount, Budget, Manager, Area,
                                                    Year, FullName, Tax, Kouki, Customer, Completion});
    // Has to be added last: ConfirmedCodeCol equals SheetCol::Count, so the column's index is
    // right only if the sheet's own columns all come before it. Its width of 0 keeps it out of
    // sight.
    columns.push_back(
        {QString(), 0, widgets::ColStyle::Label, 0, widgets::LengthUnit::Characters, {}, widgets::ImeMode::Off, false});
    setColumns(columns);
    pfgKouji->setColWidth(widgets::Grid::RowHeaderCol, 0);
    setAmountColumn(Amount);
    setTrimmedColumns({Code, ShortName, WorkType, Amount, Manager, Year, FullName, Customer});
    setNumberColumns({WorkType, Year});
    // Enter does not follow the columns from left to right: after the code it goes to the year,
    // and the full name comes right after the short one.
    setEnterOrder({Code, Year, ShortName, FullName, GroupCode, WorkType, Amount, Tax, Budget, Kouki, Manager, Customer,
                   Area, Completion});
    setPick(Code, {&shell::master::Koji, FullName, QStringLiteral("工事検索")});
    setPick(WorkType, {&shell::master::Bume, WorkTypeName, QStringLiteral("部門検索")});
    setPick(Manager, {&shell::master::Syai, ManagerName, QStringLiteral("担当者検索")});
    setPick(Customer, {&shell::master::Kkya, CustomerName, QStringLiteral("顧客検索")});

    // Must precede the settings of keys 9 and 10 below, which it would otherwise blank again.
    for (int n = 2; n <= 12; ++n)
        setFunctionKey(n, QString(), {});
    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { exitScreen(); });
    setLeavesScreen(1);
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"), {});
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });
    // 検索 is a button without a key.
    connect(cmdF(9), &QPushButton::clicked, this, [this] { search(); });

    widgets::CenterForm(this);
    resetRows();
    enableFunctionKeys(false);
    // Set after the call that disables the function keys, so that cancelling is possible from the
    // start.
    cmdF(10)->setEnabled(true);
    setLoaded(true);  // no year: the rows are there from the start
    goTo(0, Code);
    pfgKouji->setCellErrorHold(false);
}

// Runs up to and including the hidden confirmed code, one column more than the sheet shows,
// because CheckListEntry compares that column with the typed code.
SheetRows KJM0016::rows() const
{
    SheetRows out;
    for (int r = 0; r < pfgKouji->items(); ++r) {
        QStringList cells;
        for (int c = 0; c <= ConfirmedCodeCol; ++c)
            cells << pfgKouji->cellText(r, c);
        out.push_back(std::move(cells));
    }
    return out;
}

void KJM0016::cellEntered(int, int col)
{
    if (col == Completion)
        stbMessage->showMessage(shell::GetMessage(QStringLiteral("MSG0020")));
}

// Leaves the code cell as typed, so it can be corrected, but clears the hidden confirmed code too;
// the row then counts as unconfirmed until codeRule succeeds.
void KJM0016::clearRow(int row)
{
    for (int c = ShortName; c <= ConfirmedCodeCol; ++c)
        pfgKouji->setCellText(row, c, QString());
}

// Calls the stored project into the row. A blank or unknown code empties the rest of the row and
// is refused; a failed read leaves the row as it was. On success the cells are filled first, then
// the code is confirmed, and last the row is recorded for the save's comparison.
bool KJM0016::codeRule(int row)
{
    const QString code = pfgKouji->cellText(row, Code);
    if (code.isEmpty()) {
        clearRow(row);
        refuse(QStringLiteral("MSG0010"), QStringLiteral("工事№"));
        return false;
    }
    std::optional<QVariantMap> project;
    QStringList cells;
    // The names are looked up within the same guarded work, so an error there also ends the rule
    // before any cell has changed.
    const bool ok = shell::RunWithErrorBox([&] {
        project = ReadProject(AmountOfText(code), loaded_);
        if (project) {
            shell::Lookups names;
            cells = SheetRowOf(*project, names);
        }
    });
    if (!ok)
        return false;
    if (!project) {
        clearRow(row);
        refuse(QStringLiteral("MSG0060"), QStringLiteral("工事№"));
        return false;
    }
    for (int c = ShortName; c < Count; ++c)
        pfgKouji->setCellText(row, c, cells[c]);
    // These columns are set a second time, now with the stored value beside the shown text;
    // store() collects them again through KeptCell.
    for (int c : kKeptSheetCols)
        shell::ShowStoredText(pfgKouji, row, c, cells[c], StoredSheetValue(*project, c));
    // Written only after the project was read. If 200 is typed over a confirmed 100 and the read
    // fails, this cell still holds 100, and CheckListEntry refuses the row instead of saving
    // project 100's fields under 200.
    pfgKouji->setCellText(row, ConfirmedCodeCol, code);
    QStringList shown;
    for (int c = 0; c <= ConfirmedCodeCol; ++c)
        shown << pfgKouji->cellText(row, c);
    // Built from the grid's own text, the form in which rows() later gives the row to the save.
    KeepLoadedRow(loaded_, shown);
    return true;
}

// Returns whether the cell's entry is accepted. The name and amount rules adjust cells and always
// let the entry pass; the code, year, work type, manager and customer can be refused.
bool KJM0016::enterRule(int row, int col)
{
    switch (col) {
    case Code: return codeRule(row);
    case Year:
        if (AmountOfText(pfgKouji->cellText(row, Year)) != 0)
            return true;
        refuse(QStringLiteral("MSG0010"), QStringLiteral("年度"));
        return false;
    // The short name's rule is also given the full name's column; the full name's own rule has no
    // such second column.
    case ShortName: nameRule(row, ShortName, ShortNameBytes, FullName); return true;
    case FullName: nameRule(row, FullName, FullNameBytes); return true;
    case WorkType: {
        if (!lookupRule(row, WorkType, WorkTypeName, shell::master::Bume, QStringLiteral("部№"), EmptyCode::Refused,
                        true))
            return false;
        const bool overhead = AmountOfText(pfgKouji->cellText(row, WorkType)) == shell::codes::OverheadWorkType;
        if (overhead)
            pfgKouji->setCellText(row, WorkTypeName, QString());
        // Set both ways, because a row can change from overhead to another work type and then
        // needs its month cell enabled again.
        pfgKouji->setCellEnabled(row, Completion, !overhead);
        return true;
    }
    case Amount: amountRule(row, Amount, Tax, Budget); return true;
    case Manager:
        return lookupRule(row, Manager, ManagerName, shell::master::Syai, QStringLiteral("担当№"),
                          EmptyCode::ClearsName, false);
    case Customer:
        return lookupRule(row, Customer, CustomerName, shell::master::Kkya, QStringLiteral("顧客№"),
                          EmptyCode::ClearsName, false);
    default: return true;
    }
}

// Gathers the grid's cells and kept values first, then checks and writes within one transaction.
// True means the rows were saved, even if some projects had vanished.
bool KJM0016::store()
{
    const SheetRows cells = rows();
    // Runs parallel to cells: kept[r] belongs to row r. Each list has Count entries, and those
    // outside kKeptSheetCols stay invalid variants.
    std::vector<QVariantList> kept;
    for (int r = 0; r < pfgKouji->items(); ++r) {
        QVariantList values(Count);
        for (int c : kKeptSheetCols)
            values[c] = shell::KeptCell(pfgKouji, r, c);
        kept.push_back(std::move(values));
    }
    // The check and the writes see one snapshot: a code another computer
    // removes meanwhile is refused at its cell, never stored.
    std::optional<CellFault> refusal;
    QList<double> vanished;
    const bool ok = runSave([&] {
        // Reset at the start of the work, so an earlier run's refusal cannot outlast it.
        refusal.reset();
        shell::ScopedTransaction tx;
        refusal = CheckListEntry(cells);
        if (refusal)
            return;  // rolled back before its message
        vanished = UpdateSheetRows(cells, SheetFields::Shown, kept, &loaded_);
        tx.Commit();
    });
    if (!ok)
        return false;
    // Shown after the work has ended, so no transaction stays open while the user reads the
    // message.
    if (refusal) {
        showRefusal(*refusal);
        return false;
    }
    ShowVanishedProjects(vanished);
    return true;
}

void KJM0016::cancel() { closeUnsaved(); }

TAKUCHO_REGISTER_SCREEN(KJM0016);

}  // namespace projects
