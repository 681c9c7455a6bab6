// The yearly project list's columns, cell rules and row operations.
#include "projects/yearly_list.h"

#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "projects/project_record.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/stored_cells.h"
#include "shell/textprompt.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace projects {

using widgets::ColStyle::Label;
using widgets::ImeMode::Hiragana;
using widgets::LengthUnit::Bytes;
using namespace YearCol;

namespace {

// Describes the grid's columns in the order of YearCol: title, width, style, entry limit and its
// unit, format, input mode, and a last flag set for the five money columns. The two names are
// limited in bytes, by the same constants SaveYearList fits them to. The two untitled columns of
// width 0 at the end carry the floor area and the term (Area, Kouki) through the grid unseen. They
// have to stay, because rows() hands the save whole rows and the save writes complete records from
// them.
std::vector<ListColumn> yearColumns()
{
    const widgets::LengthUnit chars = widgets::LengthUnit::Characters;
    const int text = widgets::ColStyle::Text;
    const int off = widgets::ImeMode::Off;
    return {
        {QStringLiteral("工事№"), 110, text, 10, chars, QStringLiteral("######0.00"), off, false},
        {QStringLiteral("工事名(略)"), 120, text, ShortNameBytes, Bytes, {}, Hiragana, false},
        {QStringLiteral("関連工事№"), 80, text, 10, chars, QStringLiteral("######0.00"), off, false},
        {QStringLiteral("工種№"), 60, text, 2, chars, {}, off, false},
        {QStringLiteral("建工種名"), 70, Label, 0, chars, {}, off, false},
        {QStringLiteral("契"), 20, text, 1, chars, {}, off, false},
        {QStringLiteral("契約名"), 60, Label, 0, chars, {}, off, false},
        {QStringLiteral("契約金"), 95, text, 11, chars, {}, off, true},
        {QStringLiteral("実行予算"), 95, text, 11, chars, {}, off, true},
        {QStringLiteral("顧客№"), 70, text, 7, Bytes, {}, off, false},
        {QStringLiteral("顧客名"), 70, Label, 0, chars, {}, off, false},
        {QStringLiteral("担当№"), 50, text, 4, Bytes, {}, off, false},
        {QStringLiteral("担当名"), 60, Label, 0, chars, {}, off, false},
        {QStringLiteral("年度"), 40, text, 4, chars, {}, off, false},
        {QStringLiteral("完成月"), 70, text, 7, chars, {}, off, false},
        {QStringLiteral("工事名"), 200, text, FullNameBytes, Bytes, {}, Hiragana, false},
        {QStringLiteral("場所№"), 60, text, 5, chars, {}, off, false},
        {QStringLiteral("場所名"), 70, Label, 0, chars, {}, off, false},
        {QStringLiteral("請"), 20, text, 1, chars, {}, off, false},
        {QStringLiteral("請区分"), 60, Label, 0, chars, {}, off, false},
        {QStringLiteral("消費税"), 95, text, 11, chars, {}, off, true},
        {QStringLiteral("ＰＣ"), 95, text, 11, chars, {}, off, true},
        {QStringLiteral("着工年月"), 70, text, 10, chars, {}, off, false},
        {QStringLiteral("完成予定"), 70, text, 10, chars, {}, off, false},
        {QStringLiteral("営業№"), 50, text, 4, Bytes, {}, off, false},
        {QStringLiteral("営業名"), 60, Label, 0, chars, {}, off, false},
        {QString(), 0, Label, 0, chars, {}, off, false},
        {QString(), 0, Label, 0, chars, {}, off, false},
    };
}

}  // namespace

// Builds the screen in its state before any listing: columns, search windows and function keys are
// set, but the grid and the keys stay disabled and the focus is on the year box. fillRows()
// enables the editing keys again once a listing is in.
KJM0010::KJM0010(QWidget* parent) : ProjectListScreen(QStringLiteral("工事名入力"), parent)
{
    setObjectName(QStringLiteral("KJM0010"));
    setSizeTwips(15360, 10240);
    setAutoFillBackground(true);
    QPalette window = palette();
    window.setColor(QPalette::Window, widgets::fromVbColor(0xC0C0C0));
    setPalette(window);
    placeStatusBar();
    setStartRows(800);
    addYearBox(9980, 60, 2415, 555, 11400, 150, 795);
    Label1 = new QLabel(QStringLiteral("0を入力するとすべての工事が工事No順に表示されます"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(true);
    QPalette p = Label1->palette();
    p.setColor(QPalette::Window, widgets::fromVbColor(0xFFFF80));
    Label1->setPalette(p);
    widgets::placeTwips(Label1, 12480, 0, 2655, 615);
    widgets::placeTwips(pfgKouji, 0, 720, 15148, 7000);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, widgets::twipsToPixels(8064, this), widgets::twipsToPixels(15360, this), 2);
    // Places the twelve function keys in three groups of four: 1000 between neighbours and 600
    // more before each new group. Key index 3 stands at 3120, index 4 at 120 + 4000 + 600 = 4720,
    // and index 11 at 120 + 11000 + 1200 = 12320.
    QList<int> lefts;
    for (int i = 0; i < 12; ++i)
        lefts << 120 + i * 1000 + (i / 4) * 600;
    functionKeyBar()->setButtonLefts(lefts);
    placeFunctionKeyBar(8180);

    setColumns(yearColumns());
    pfgKouji->setColWidth(widgets::Grid::RowHeaderCol, 40);
    setAmountColumn(Amount);
    setTrimmedColumns({Code, ShortName, WorkType, Contract, Amount, Customer, Manager, Year, FullName, Site,
                       Subcontract, Sales});
    setNumberColumns({WorkType, Contract, Year, Site, Subcontract});
    // The order of entry differs from the column order: year and completion month come right after
    // the code, and the names follow. The label columns are left out, since they take no entry.
    setEnterOrder({Code, Year, Completion, ShortName, FullName, GroupCode, WorkType, Site, Contract, Subcontract,
                   Amount, Tax, Budget, PC, Customer, Start, End, Manager, Sales});
    // Ties each code column to the master it is searched in, the label column that shows the name,
    // and the title of the search. Manager and Sales search the same master but fill different
    // labels. enterRule() pairs the same columns and masters for typed codes, so a change here
    // belongs there too.
    setPick(WorkType, {&shell::master::Bume, WorkTypeName, QStringLiteral("工種検索")});
    setPick(Manager, {&shell::master::Syai, ManagerName, QStringLiteral("担当者検索")});
    setPick(Customer, {&shell::master::Kkya, CustomerName, QStringLiteral("顧客検索")});
    setPick(Sales, {&shell::master::Syai, SalesName, QStringLiteral("営業者検索")});
    setPick(Contract, {&shell::master::Kkub, ContractName, QStringLiteral("経審区分検索")});
    setPick(Subcontract, {&shell::master::Ukkb, SubcontractName, QStringLiteral("請負区分検索")});
    setPick(Site, {&shell::master::Basyo, SiteName, QStringLiteral("場所検索")});

    // These keys have no use on this screen, so they get an empty caption and no action.
    for (int n : {6, 7, 8, 11, 12})
        setFunctionKey(n, QString(), {});
    setFunctionKey(1, QStringLiteral("　終了　　    ( &X )"), [this] { exitScreen(); });
    setLeavesScreen(1);
    setFunctionKey(2, QStringLiteral("  行挿入        ( &I )"), [this] { insertRow(); });
    setFunctionKey(3, QStringLiteral("  行削除       ( &D )"), [this] { deleteRow(); });
    setFunctionKey(4, QStringLiteral("  行追加       ( &A )"), [this] { appendRow(); });
    setFunctionKey(5, QStringLiteral("   複写         ( &C )"), [this] { copyAbove(); });
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"), [this] { search(); });
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });

    widgets::CenterForm(this);
    resetRows();
    widgets::NumberGridRows(pfgKouji);
    pfgKouji->setEnabled(false);
    enableFunctionKeys(false);
    cnbYear->setFocus();
}

// Copies the text of every grid row, blank ones included, so that an index in the result is also
// the grid row. store() relies on this: the kept names and the row of a refusal are matched by
// that index.
YearListRows KJM0010::rows() const
{
    YearListRows out;
    out.reserve(static_cast<size_t>(pfgKouji->items()));
    for (int r = 0; r < pfgKouji->items(); ++r) {
        QStringList cells;
        cells.reserve(Count);
        for (int c = 0; c < Count; ++c)
            cells << pfgKouji->cellText(r, c);
        out.push_back(std::move(cells));
    }
    return out;
}

bool KJM0010::loadYear()
{
    // Year 0 asks for a part of the project name instead. A cancelled prompt counts as empty text,
    // and with neither year nor name the listing takes in every project. With a year such as 2024
    // no prompt appears and the name stays empty.
    ProjectListing listing{int(cnbYear->value()), QString()};
    if (listing.year == 0)
        listing.nameText = shell::InputBox(QStringLiteral("工事名で検索する場合は、工事名を一部分入力してください"),
                                           QStringLiteral("工事名検索"))
                               .value_or(QString());
    return showList(listing);
}

bool KJM0010::showList(const ProjectListing& listing)
{
    // The listing is remembered before the read because the later steps go by it: the blank rows
    // take their year from it, and codeRule() and store() use it to tell which codes lie outside.
    // The list counts as not loaded until the rows are in, which keeps appendRow() from moving the
    // cursor and store() from writing.
    listing_ = listing;
    setLoaded(false);
    resetRows();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    YearListRows listed;
    masters::KeptCells stored;
    masters::LoadedCodes codes;
    const bool ok = shell::RunWithErrorBox([&] {
        // LoadYearList appends to both containers, so they are emptied whenever this body starts;
        // leftovers would shift the stored names against their rows.
        stored.clear();
        codes.clear();
        listed = LoadYearList(listing_, &stored, &codes);
    });
    // After a failed read the wait cursor has to be taken off here, since fillRows(), which does
    // it otherwise, is not reached. The list stays unloaded and the user is back at the year box.
    if (!ok) {
        QApplication::restoreOverrideCursor();
        cnbYear->setFocus();
        return false;
    }
    loaded_ = std::move(codes);
    fillRows(listed, stored);
    return true;
}

void KJM0010::showRows(const ProjectListing& listing, const YearListRows& listed, const masters::KeptCells& stored)
{
    // Follows showList() without the database read. The wait cursor is set here because fillRows()
    // restores it, and each override needs exactly one restore.
    listing_ = listing;
    setLoaded(false);
    resetRows();
    loaded_.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    fillRows(listed, stored);
}

// With the wait cursor set; it goes when the rows are in.
void KJM0010::fillRows(const YearListRows& listed, const masters::KeptCells& stored)
{
    const int n = static_cast<int>(listed.size());
    {
        widgets::Grid::Batch batch(pfgKouji);
        for (int r = 0; r < n; ++r) {
            // Rows are added only when the listing is longer than the grid. As the list is not yet
            // marked loaded, appendRow() returns early here and does no numbering or cursor move
            // for each row.
            if (r >= pfgKouji->items())
                appendRow();
            const QStringList& cells = listed[static_cast<size_t>(r)];
            // `stored` may be empty or shorter than the listing, as in a showRows() call without
            // it. Such a row gets an empty list, whose value(c) yields an invalid QVariant for
            // every column.
            const QVariantList values = size_t(r) < stored.size() ? stored[size_t(r)] : QVariantList();
            for (int c = 0; c < Count; ++c)
                shell::ShowStoredText(pfgKouji, r, c, cells[c], values.value(c));
            if (AmountOfText(cells[WorkType]) == shell::codes::OverheadWorkType)
                pfgKouji->setCellEnabled(r, Completion, false);
        }
        // Keeps at least 20 blank rows below the listed ones for new projects. With 800 rows in
        // the grid, 790 projects give 800 < 810 and the grid grows to 820; 100 projects give 800
        // >= 120 and nothing is added.
        if (pfgKouji->items() < n + 20)
            for (int i = 0; i < 20; ++i)
                appendRow();
        // Blank rows take the year of the listing, replacing what yearAndZeros() took from the
        // year box. In a listing by name or of all projects this is 0, which the year rule and
        // CheckYearList refuse, so a new project there needs its year typed. Rows left without a
        // code are skipped by the check and the save.
        const QString year = QString::number(listing_.year);
        for (int r = n; r < pfgKouji->items(); ++r)
            pfgKouji->setCellText(r, Year, year);
        widgets::NumberGridRows(pfgKouji);
    }
    QApplication::restoreOverrideCursor();
    for (int k : {2, 3, 4, 5, 10})
        cmdF(k)->setEnabled(true);
    finishLoad(n, Code);
}

// --- cell rules ---

bool KJM0010::enterRule(int row, int col)
{
    switch (col) {
    case Code: return codeRule(row);
    case ShortName: nameRule(row, ShortName, ShortNameBytes, FullName); return true;
    case FullName: nameRule(row, FullName, FullNameBytes); return true;
    case WorkType:
        // Work type is the one code that may not be left empty (EmptyCode::Refused). The last
        // argument is true for the columns given to setNumberColumns (work type, contract, site,
        // subcontract) and false for customer, manager and sales, whose codes are stored as text.
        // The date cells are adjusted only after the code was accepted.
        if (!lookupRule(row, WorkType, WorkTypeName, shell::master::Bume, QStringLiteral("工種№"), EmptyCode::Refused,
                        true))
            return false;
        workTypeDates(row);
        return true;
    case Contract:
        return lookupRule(row, Contract, ContractName, shell::master::Kkub, QStringLiteral("契約区分"),
                          EmptyCode::KeepsName, true);
    case Amount: amountRule(row, Amount, Tax, Budget); return true;
    case Customer:
        return lookupRule(row, Customer, CustomerName, shell::master::Kkya, QStringLiteral("顧客№"),
                          EmptyCode::ClearsName, false);
    case Manager:
        return lookupRule(row, Manager, ManagerName, shell::master::Syai, QStringLiteral("担当№"),
                          EmptyCode::ClearsName, false);
    case Sales:
        return lookupRule(row, Sales, SalesName, shell::master::Syai, QStringLiteral("営業№"), EmptyCode::ClearsName,
                          false);
    case Year:
        if (AmountOfText(pfgKouji->cellText(row, Year)) != 0)
            return true;
        refuse(QStringLiteral("MSG0010"), QStringLiteral("年度"));
        return false;
    case Site:
        return lookupRule(row, Site, SiteName, shell::master::Basyo, QStringLiteral("場所"), EmptyCode::KeepsName,
                          true);
    case Subcontract:
        return lookupRule(row, Subcontract, SubcontractName, shell::master::Ukkb, QStringLiteral("請負区分"),
                          EmptyCode::KeepsName, true);
    default: return true;
    }
}

// Checks a project code in steps: present and above 0, not above MaxProjectCode, not on another
// grid row, and not stored outside the listing. An accepted code then fills the group code, and an
// empty contract class gets its default.
bool KJM0010::codeRule(int row)
{
    const QString text = pfgKouji->cellText(row, Code);
    const double code = AmountOfText(text);
    bool ok = true;
    if (text.isEmpty() || code <= 0) {
        refuse(QStringLiteral("MSG0010"), QStringLiteral("工事№"));
        ok = false;
    } else if (code > MaxProjectCode) {
        refuse(QStringLiteral("MSG0110"), QStringLiteral("工事№"));
        ok = false;
    } else {
        // Both sides go through ProjectCode() before they are compared, so two spellings of one
        // code, such as 1200 and 1200.00, count as the same.
        const double key = ProjectCode(code);
        for (int r = 0; r < pfgKouji->items(); ++r) {
            if (r == row)
                continue;
            const QString other = pfgKouji->cellText(r, Code);
            if (!other.isEmpty() && ProjectCode(AmountOfText(other)) == key) {
                shell::ShowMessage(QStringLiteral("MSG0130"), shell::MsgOk, QStringLiteral("工事№"));
                ok = false;
            }
        }
        // The database is asked only when the grid holds no duplicate. If the query itself fails,
        // the rule returns false at once and fills no defaults.
        if (ok) {
            // A code another year holds would be stored twice by the save.
            bool outside = false;
            if (!shell::RunWithErrorBox([&] { outside = CodeOutsideListing(listing_, code); }))
                return false;
            if (outside) {
                shell::ShowMessage(QStringLiteral("MSG0130"), shell::MsgOk, QStringLiteral("工事№"));
                ok = false;
            }
        }
        // A project without a group code becomes its own group: 1200 typed beside an empty group
        // cell puts 1200 there too. SaveYearList does the same for a group of 0, so the grid shows
        // what will be stored.
        if (!ok)
            pfgKouji->holdCell();
        else if (AmountOfText(pfgKouji->cellText(row, GroupCode)) == 0)
            pfgKouji->setCellText(row, GroupCode, text);
    }
    if (AmountOfText(pfgKouji->cellText(row, Contract)) == 0) {
        pfgKouji->setCellText(row, Contract, QString::number(shell::codes::CertificateClass));
        // The default class is shown with its name, as a typed one is.
        std::optional<QString> name;
        // A failed lookup only leaves the name label empty; the verdict on the code is not
        // affected.
        shell::RunWithErrorBox([&] { name = shell::MasterName(shell::master::Kkub, shell::codes::CertificateClass); });
        pfgKouji->setCellText(row, ContractName, name.value_or(QString()));
    }
    return ok;
}

void KJM0010::workTypeDates(int row)
{
    // Sets the start and end cells both ways, so that changing the work type from overhead to
    // another opens them for entry again.
    const bool overhead = AmountOfText(pfgKouji->cellText(row, WorkType)) == shell::codes::OverheadWorkType;
    pfgKouji->setCellEnabled(row, Start, !overhead);
    pfgKouji->setCellEnabled(row, End, !overhead);
}

// --- rows ---

void KJM0010::yearAndZeros(int row, bool withSiteName)
{
    // Starting values of a new row, shared by insertRow() and appendRow(). The code stays empty,
    // and until one is typed the row is left out of the save.
    pfgKouji->setCellText(row, Year, PlainNumber(cnbYear->value()));
    for (int c : {Amount, Budget, Tax})
        pfgKouji->setCellText(row, c, QStringLiteral("0"));
    if (withSiteName)
        pfgKouji->setCellText(row, SiteName, QStringLiteral("0"));
}

void KJM0010::insertRow()
{
    // The new row pushes the ones below it down, so the row numbers are written again before the
    // cursor goes to its code cell.
    const int r = widgets::InsertRowAtCursor(pfgKouji, 0);
    yearAndZeros(r, false);
    widgets::NumberGridRows(pfgKouji);
    goTo(r, Code);
}

// Asks first, naming the row as the user sees it, counted from 1. Only the grid changes here; the
// stored project is not touched before store() runs. After a No the cursor goes to the code cell
// of the same row.
void KJM0010::deleteRow()
{
    int r = pfgKouji->row();
    if (shell::ShowMessage(QStringLiteral("MSG0080"), shell::MsgYesNo, QString::number(r + 1)) == shell::AnswerYes) {
        pfgKouji->setCellErrorHold(true);
        r = widgets::RemoveRowAtCursor(pfgKouji, 0);
        widgets::NumberGridRows(pfgKouji);
    }
    goTo(r, Code);
}

// Serves both the function key and fillRows(). The new row is the last one, so its index is
// items() - 1 once it has been added.
void KJM0010::appendRow()
{
    appendBlankRow();
    const int r = pfgKouji->items() - 1;
    yearAndZeros(r, true);
    if (!listLoaded())
        return;  // loading: the rows are numbered and the cursor placed once at the end
    widgets::NumberGridRows(pfgKouji);
    goTo(r, Code);
}

void KJM0010::copyAbove()
{
    // The position is read before the copy so that the cursor can be put back on the same cell
    // afterwards.
    const int r = pfgKouji->row(), c = pfgKouji->col();
    widgets::CopyCellAbove(pfgKouji);
    goTo(r, c);
}

// --- the save ---

bool KJM0010::store()
{
    // With no list loaded there is nothing to write, and true lets the caller go on.
    if (!listLoaded())
        return true;
    const YearListRows cells = rows();
    masters::KeptCells kept;
    for (int r = 0; r < pfgKouji->items(); ++r) {
        // One list per grid row, in step with rows(). Only the kKeptNameCols slots are filled; the
        // others stay invalid, which SaveYearList takes as "use the cell's text".
        QVariantList values(Count);
        for (int c : kKeptNameCols)
            values[c] = shell::KeptCell(pfgKouji, r, c);
        kept.push_back(std::move(values));
    }
    // The check and the writes see one snapshot: a code or name another
    // computer removes meanwhile is refused, never stored.
    std::optional<CellFault> refusal;
    const bool ok = runSave([&] {
        // A refusal left from an earlier run of this body must not survive into the next.
        refusal.reset();
        shell::ScopedTransaction tx;
        refusal = CheckYearList(listing_, cells);
        if (refusal)
            return;  // rolled back before its message
        SaveYearList(listing_, cells, kept, loaded_);
        tx.Commit();
    });
    // runSave() can succeed although nothing was stored: a refusal leaves the body normally,
    // without Commit(). It is shown only now, with the transaction closed, so that no message box
    // holds it open. False tells the caller that the rows were not saved.
    if (ok && refusal) {
        showRefusal(*refusal);
        return false;
    }
    return ok;
}

TAKUCHO_REGISTER_SCREEN(KJM0010);

}  // namespace projects
