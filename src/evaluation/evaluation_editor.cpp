/*
 * Edits the whole evaluation table in a grid and turns its records into cell texts and back. The
 * table kCells ties each grid column to a field and a kind, and loading and saving both walk it.
 * Loading puts the texts into the grid together with kept values, the stored form of the texts;
 * the cell rules then tidy or refuse what is typed. Saving must check the rows first, because the
 * conversion to records drops rows without a work type and turns unreadable dates into Null.
 */
#include "evaluation/evaluation_editor.h"

#include "entry/entry_values.h"
#include "platform/db/db.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/master_tables.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/stored_cells.h"
#include "shell/tax.h"

#include <QPalette>
#include <QStatusBar>

#include <cmath>

namespace evaluation {

namespace {

using namespace entry::Trait;
using namespace EditorCol;
using widgets::ImeMode::Hiragana;

// How a column is kept in KEIS_HYO.
enum class Kind { None, Number, Amount, Text, Date };

// Where a grid column lives in a record: field is the index into KeisinValues, or -1 with
// Kind::None for a column that is only shown.
struct CellField {
    int field;
    Kind kind;
};

// Indexed by the EditorCol numbers, so the order here must be that of the grid's columns. The one
// entry without a field is the contract class name, which is looked up from KEISKB for display and
// not saved. The entries after it are the hidden carried fields; they make the trip through the
// grid so that saving does not lose them.
constexpr CellField kCells[Count] = {
    {Field::BUCD, Kind::Number},
    {Field::BUNM, Kind::Text},
    {Field::KKYACD, Kind::Text},
    {Field::KKYANM, Kind::Text},
    {Field::UKEKB, Kind::Number},
    {Field::UKENM, Kind::Text},
    {Field::KOJI, Kind::Number},
    {Field::KOJINAME, Kind::Text},
    {Field::BASYOCD, Kind::Number},
    {Field::BASYONM, Kind::Text},
    {Field::TANTOCD, Kind::Text},
    {Field::SYAINM, Kind::Text},
    {Field::KINGAKU, Kind::Amount},
    {Field::TAX, Kind::Amount},
    {Field::PC, Kind::Amount},
    {Field::STARTYM, Kind::Date},
    {Field::ENDYM, Kind::Date},
    {Field::KEISKB, Kind::Number},
    {-1, Kind::None},
    {Field::KNO, Kind::Number},
    {Field::NENDO, Kind::Number},
    {Field::KOJICD, Kind::Number},
    {Field::KOJINM, Kind::Text},
    {Field::RYAKU, Kind::Text},
    {Field::SYUCD, Kind::Number},
    {Field::KKYANM2, Kind::Text},
    {Field::POST, Kind::Text},
    {Field::ADDR1, Kind::Text},
    {Field::ADDR2, Kind::Text},
    {Field::TEL, Kind::Text},
};

// The number of a cell: its text read as a number, 0 for a text that is none.
double cellNumber(const QString& text)
{
    // Infinity and NaN become 0 too, so the comparisons and rounding done with the result stay
    // meaningful.
    const double v = entry::AmountValue(text);
    return std::isfinite(v) ? v : 0.0;
}

QString yenText(double value) { return entry::NumberText(entry::WholeYen(value)); }

// Decides whether the two date cells of a row are locked. The code is compared as a number, so a
// leading zero makes no difference.
bool isWorkTypeWithoutDates(const QString& code) { return cellNumber(code) == OverheadWorkType; }

// A code column's lookup: an empty work type, contract type, site or class
// is refused; an empty customer or person in charge empties its name, and one
// not on file leaves the name as typed.
entry::EntryLookup requiredCode(const shell::MasterTable& master, const char16_t* param)
{
    return {.master = &master, .param = QString::fromUtf16(param), .empty = entry::EmptyCode::Refused};
}

entry::EntryLookup optionalCode(const shell::MasterTable& master, const char16_t* param)
{
    return {.master = &master,
            .param = QString::fromUtf16(param),
            .empty = entry::EmptyCode::ClearsName,
            .keepsNameWhenMissing = true};
}

// F9 in a code column: its master's list; the pick fills the code and its name.
entry::EntryPicker listOf(const shell::MasterTable& master, const char16_t* caption)
{
    return {master.list, QString::fromUtf16(caption)};
}

// The byte limits of the text columns come from the schema of the database
// the window opens on.
entry::EntryLayout editorLayout()
{
    using entry::SearchButton;
    using entry::Rule::OnLeave;
    namespace master = shell::master;
    // Asks the schema while the layout is being built, so the database must be reachable before
    // the window is constructed.
    const auto bytes = [](const char* field) {
        return shell::TextLimit(QStringLiteral("KEIS_HYO"), QString::fromLatin1(field));
    };
    // Each typed column has its rule on Enter, and quietly however a changed
    // cell is left; Enter walks them in order, the last to the next row. 検索
    // stays on in the project number, which has no list, and keeps its state
    // in the typed names and the amount. The number columns take their
    // largest figures whole; the grid scrolls sideways.
    entry::EntryLayout l{
        .caption = QStringLiteral("工事経歴書編集"),
        .columns = {
            {.caption = u"工種№"_qs, .width = 40, .bytes = 2, .searchKind = 2, .rule = OnLeave, .next = Customer,
             .nameCol = WorkTypeName, .lookup = requiredCode(master::Bume, u"工種№"),
             .picker = listOf(master::Bume, u"工種検索")},
            {.caption = u"建工種名"_qs, .width = 50, .traits = Label},
            {.caption = u"注文者"_qs, .width = 48, .bytes = bytes("KKYACD"), .searchKind = 3, .rule = OnLeave,
             .next = CustomerName, .nameCol = CustomerName, .lookup = optionalCode(master::Kkya, u"顧客№"),
             .picker = listOf(master::Kkya, u"顧客検索")},
            {.caption = u"注文者"_qs, .width = 56, .bytes = bytes("KKYANM"), .ime = Hiragana, .rule = OnLeave,
             .next = ContractType, .search = SearchButton::Kept},
            {.caption = u"請"_qs, .width = 18, .bytes = 1, .searchKind = 4, .rule = OnLeave, .next = Project,
             .nameCol = ContractTypeName, .lookup = requiredCode(master::Ukkb, u"請負区分"),
             .picker = listOf(master::Ukkb, u"請負区分検索")},
            {.caption = u"請区分"_qs, .width = 40, .traits = Label},
            {.caption = u"工事№"_qs, .width = 110, .bytes = 10, .format = u"######0.00"_qs, .rule = OnLeave,
             .next = ProjectName, .search = SearchButton::On},
            {.caption = u"工事名"_qs, .width = 70, .bytes = bytes("KOJINAME"), .ime = Hiragana, .rule = OnLeave,
             .next = Site, .search = SearchButton::Kept},
            {.caption = u"場所№"_qs, .width = 40, .bytes = 5, .searchKind = 5, .rule = OnLeave, .next = Employee,
             .nameCol = SiteName, .lookup = requiredCode(master::Basyo, u"場所"),
             .picker = listOf(master::Basyo, u"場所検索"), .widest = entry::WidestValue({5})},
            {.caption = u"場所名"_qs, .width = 48, .traits = Label},
            {.caption = u"担当№"_qs, .width = 40, .bytes = bytes("TANTOCD"), .searchKind = 6, .rule = OnLeave,
             .next = EmployeeName, .nameCol = EmployeeName, .lookup = optionalCode(master::Syai, u"担当№"),
             .picker = listOf(master::Syai, u"担当者検索")},
            {.caption = u"担当名"_qs, .width = 50, .bytes = bytes("SYAINM"), .ime = Hiragana, .rule = OnLeave,
             .next = Amount, .search = SearchButton::Kept},
            {.caption = u"契約金"_qs, .width = 95, .bytes = 11, .traits = Zero | Number, .rule = OnLeave, .next = Tax,
             .search = SearchButton::Kept},
            {.caption = u"消費税"_qs, .width = 95, .bytes = 11, .traits = Zero | Number, .rule = OnLeave, .next = Pc},
            {.caption = u"ＰＣ"_qs, .width = 95, .bytes = 11, .traits = Zero | Number, .rule = OnLeave, .next = Start},
            // A date cell disabled by the work type is passed over.
            {.caption = u"着工年月"_qs, .width = 76, .bytes = 10, .rule = OnLeave, .next = End},
            {.caption = u"完成予定"_qs, .width = 76, .bytes = 10, .rule = OnLeave, .next = ContractClass},
            {.caption = u"契"_qs, .width = 18, .bytes = 1, .searchKind = 7, .rule = OnLeave, .next = WorkType,
             .nextRow = true, .nameCol = ContractClassName, .lookup = requiredCode(master::Kkub, u"契約区分"),
             .picker = listOf(master::Kkub, u"経審区分検索")},
            {.caption = u"契約名"_qs, .width = 56, .traits = Label},
        },
        .totalsLabelCol = -1,
        .totalsLabel = {},
        .totalsRow = false,
        .wholeTable = true,
        .rowNumbers = true,
        .cellLocks = {{WorkType, isWorkTypeWithoutDates, {Start, End}}},
        .widthTwips = 15360,
        .heightTwips = 10240,
        .gridTwips = {60, 60, 15180, 8520},
        .barTopTwips = 8800,
    };
    // The carried fields: never shown, never typed into.
    for (int c = FirstCarried; c < Count; ++c)
        l.columns.push_back({.width = 0, .traits = Label | NoCopy});
    // The columns must now number Count, with the carried ones starting at FirstCarried, because
    // the rules index this list by the same column numbers as kCells.
    return l;
}

}  // namespace

// --- rows and values ---

QStringList editorCells(const KeisinValues& row, const QString& className)
{
    // The class name comes from the caller because the record holds only its code. A Null number
    // turns into 0 and a Null text into an empty cell.
    QStringList cells;
    cells.reserve(Count);
    for (const CellField& cell : kCells) {
        if (cell.kind == Kind::None) {
            cells << className;
            continue;
        }
        const QVariant& v = row[static_cast<size_t>(cell.field)];
        switch (cell.kind) {
        case Kind::Number:
        case Kind::Amount: cells << entry::NumberText(db::NzValue(v).toDouble()); break;
        case Kind::Date:
            // A stored date that did not arrive as a QDate is shown as its own text, so the user
            // can see and correct it; checkEditorRows refuses it if it cannot be read.
            cells << (v.typeId() == QMetaType::QDate ? v.toDate().toString(u"yyyy/MM/dd"_qs) : db::NzText(v));
            break;
        default: cells << db::NzText(v); break;
        }
    }
    return cells;
}

QVariantList editorKeptValues(const KeisinValues& stored)
{
    // One entry for each column, so an index here is a column number. Only text columns can hold a
    // value; numbers and dates are rebuilt from their cells, and their entries stay invalid.
    QVariantList kept;
    kept.reserve(Count);
    for (const CellField& cell : kCells) {
        // A Null text is saved empty, as ever.
        const QVariant* v = cell.kind == Kind::Text ? &stored[static_cast<size_t>(cell.field)] : nullptr;
        kept << (v && !db::storedValueOf(*v).isNull() ? db::asStored(*v) : QVariant());
    }
    return kept;
}

KeisinValues editorValues(const QStringList& cells, const QVariantList& kept)
{
    // The way back from editorCells. A row shorter than Count is read as if its missing cells were
    // empty, and the name-only column is passed over.
    KeisinValues values;
    for (int c = 0; c < Count; ++c) {
        const CellField& cell = kCells[c];
        if (cell.kind == Kind::None)
            continue;
        const QString text = c < cells.size() ? db::NzText(cells[c]) : QString();
        QVariant& v = values[static_cast<size_t>(cell.field)];
        switch (cell.kind) {
        // Not rounded, unlike an amount: a project number such as 1234.01 keeps its decimals.
        case Kind::Number: v = cellNumber(text); break;
        case Kind::Amount: v = entry::WholeYen(cellNumber(text)); break;
        case Kind::Date: {
            const QDate d = entry::ParseDateText(text);
            // An empty cell and an unreadable one both become Null, so a mistyped date would be
            // lost silently unless checkEditorRows has refused it first.
            v = d.isValid() ? QVariant(d) : QVariant();
            break;
        }
        default:
            // The kept value goes along with the cell's text so that a text loaded from the table
            // can be written back in its stored form. The last argument names the field and the
            // row's project number.
            v = shell::TextToWrite(text, c < kept.size() ? kept[c] : QVariant(), 0,
                                   {u"KEIS_HYO."_qs + QLatin1String(keisinFields()[size_t(cell.field)]),
                                    u"工事№ "_qs + (Project < cells.size() ? cells[Project].trimmed() : QString())});
            break;
        }
    }
    return values;
}

QString dateRefusal(int col)
{
    return QStringLiteral("%1に正しい日付を入力してください。").arg(col == Start ? u"着工年月"_qs : u"完成予定"_qs);
}

namespace {

QString cellOf(const QStringList& row, int col) { return col < row.size() ? db::NzText(row[col]) : QString(); }

// The single test of whether a row is a record, used by both the check and the conversion. An
// empty cell, 0 and a text that is no number all count as no work type.
bool hasWorkType(const QStringList& row) { return cellNumber(cellOf(row, WorkType)) > 0; }

// Nothing in the row but the zeros a new row is given.
bool isBlank(const QStringList& row)
{
    // The hidden carried columns are looked at as well. A row with 0 in the amount, tax and PC
    // cells and nothing else is blank; the same 0 in another column makes it a row that was begun.
    for (int c = 0; c < Count; ++c) {
        const QString t = cellOf(row, c);
        const bool zeroed = c == Amount || c == Tax || c == Pc;
        if (!t.isEmpty() && !(zeroed && t == u"0"))
            return false;
    }
    return true;
}

}  // namespace

std::optional<masters::CellFault> checkEditorRows(const masters::GridRows& rows)
{
    // Stops at the first fault, going down the rows. A blank row is skipped, while a row with some
    // content but no work type is refused, since saving would otherwise drop what was typed in it.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& row = rows[size_t(r)];
        if (!hasWorkType(row)) {
            if (isBlank(row))
                continue;
            return masters::CellFault{r, WorkType, QStringLiteral("MSG0010"), QStringLiteral("工種№")};
        }
        // Checked again although the cells have their own rule, because a cell can be left quietly
        // with a bad date in it. An empty date is accepted. The fault carries its full text and no
        // message id.
        for (int c : {Start, End}) {
            const QString t = cellOf(row, c);
            if (!t.isEmpty() && !entry::ParseDateText(t).isValid())
                return masters::CellFault{r, c, QString(), dateRefusal(c)};
        }
    }
    return std::nullopt;
}

std::vector<KeisinValues> editorRecords(const masters::GridRows& rows, const masters::KeptCells& kept)
{
    // Rows are left out here and not earlier, because rows and kept values are paired by grid row.
    // If the second of three rows is blank, two records come out and the second of them uses
    // kept[2].
    std::vector<KeisinValues> out;
    for (size_t r = 0; r < rows.size(); ++r)
        if (hasWorkType(rows[r]))
            out.push_back(editorValues(rows[r], r < kept.size() ? kept[r] : QVariantList()));
    return out;
}

// --- the window ---

KSI0010::KSI0010(QWidget* parent) : EntryFrame(editorLayout(), parent), stbMessage(new QStatusBar(this))
{
    setObjectName(QStringLiteral("KSI0010"));
    // With CustomizeWindowHint the title bar has only what is listed, so there are no minimise and
    // maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(p);

    widgets::Grid* g = grid();
    g->setObjectName(QStringLiteral("pfgKouji"));
    g->setColWidth(widgets::Grid::RowHeaderCol, 34);
    g->setExitAtMaxLength(true);
    QList<int> lefts;
    // Twelve keys in three groups of four: a step of 1270 twips, and 60 more before each new
    // group. The first group starts at 60, the second at 60 + 5080 + 60 = 5200, and the last key
    // at 60 + 13970 + 120 = 14150, inside the window's 15360.
    for (int i = 0; i < 12; ++i)
        lefts << 60 + i * 1270 + (i / 4) * 60;
    functionKeyBar()->setButtonLefts(lefts, 1200, 615);
    placeFunctionKeyBar(8800);
    widgets::AddRule(this, 0, 8700, 15360);
    stbMessage->setObjectName(QStringLiteral("stbMessage"));
    stbMessage->setSizeGripEnabled(false);
    const int h = stbMessage->sizeHint().height();
    // Placed by hand along the bottom edge, from the window's size at this moment.
    stbMessage->setGeometry(0, height() - h, width(), h);

    int oldRate = 0;
    QDate revision;
    // Read before the table is opened, because the amount rule needs the rate as soon as cells can
    // be edited. Only the new rate is kept; the old one and the revision date are not used
    // further. The outcome is not tested, so opening goes on after an error.
    shell::RunWithErrorBox([&] { shell::GetTaxRates(oldRate, newRate_, revision); });
    openTable([this] { fill(); });
}

// Loads the records and shows them cell by cell. The grid is grown before the loop because the
// rows must exist to be filled: 130 records give 150 rows.
void KSI0010::fill()
{
    shell::RowsPrint print;
    std::vector<KeisinValues> stored;
    // Two lists in step: loaded holds the values to show, and stored the same rows as the table
    // has them. The loop reads both with one index.
    const std::vector<KeisinValues> loaded = LoadEvaluationRows(&print, &stored);
    setLoadedPrint(print);
    // Room below the rows for new ones.
    growTo(static_cast<int>(loaded.size()) + 20);
    shell::Lookups lookups;
    widgets::Grid* g = grid();
    for (int r = 0; r < static_cast<int>(loaded.size()); ++r) {
        const KeisinValues& row = loaded[size_t(r)];
        const QStringList cells = editorCells(row,
                                              lookups.GetKkubName(int(db::NzValue(row[Field::KEISKB]).toDouble())));
        // Taken from the stored row and not from the shown one, so that what is kept is the
        // table's own form of the text.
        const QVariantList kept = editorKeptValues(stored[size_t(r)]);
        for (int c = 0; c < Count; ++c)
            shell::ShowStoredText(g, r, c, cells[c], kept[c]);
    }
}

// Gives an entry for each grid row, blank ones included, so that row r here is row r of rows().
masters::KeptCells KSI0010::keptCells() const
{
    const widgets::Grid* g = grid();
    masters::KeptCells out;
    out.reserve(size_t(g->items()));
    for (int r = 0; r < g->items(); ++r) {
        QVariantList cells;
        cells.reserve(Count);
        for (int c = 0; c < Count; ++c)
            cells << shell::KeptCell(g, r, c);
        out.push_back(std::move(cells));
    }
    return out;
}

// The cell texts of the whole grid, hidden columns and blank rows included. Nothing is filtered
// here, which keeps the row numbers in a fault equal to those of the grid.
masters::GridRows KSI0010::rows() const
{
    const widgets::Grid* g = grid();
    masters::GridRows out;
    out.reserve(size_t(g->items()));
    for (int r = 0; r < g->items(); ++r) {
        QStringList cells;
        cells.reserve(Count);
        for (int c = 0; c < Count; ++c)
            cells << g->cellText(r, c);
        out.push_back(std::move(cells));
    }
    return out;
}

void KSI0010::cellEntered(int row, int col)
{
    stbMessage->clearMessage();
    // Remembers the amount before it is edited; taxFromAmount compares with it to tell a real
    // change from merely passing through the cell.
    if (col == Amount)
        amountAtEntry_ = cellNumber(grid()->cellText(row, col));
}

bool KSI0010::cellRule(int row, int col, bool told)
{
    // While the table is still loading, nothing is judged, so filling the grid does not recompute
    // taxes. The range tests must stand before the look at the column's traits, which would
    // otherwise index outside the list.
    if (!dataLoaded() || row < 0 || row >= grid()->items() || col < 0 || col >= Count
        || (layout().columns[size_t(col)].traits & Label))
        return true;
    const QString trimmed = db::NzText(grid()->cellText(row, col));
    // Set only when trimming changed something, so a cell that is merely passed is not written
    // again.
    if (trimmed != grid()->cellText(row, col))
        grid()->setCellText(row, col, trimmed);
    return rule(row, col, told);
}

bool KSI0010::rule(int row, int col, bool tell)
{
    widgets::Grid* g = grid();
    const QString cell = db::NzText(g->cellText(row, col));
    // Gives false in either case; the message appears only when the caller wants the user told.
    const auto refuse = [&](const QString& id, const QString& param) {
        if (tell)
            shell::RefuseCell(g, id, param);
        return false;
    };
    // Columns with a master are settled by the frame's lookup, so the cases below concern only
    // those without one.
    if (layout().columns[size_t(col)].lookup)
        return lookUp(row, col, tell);
    switch (col) {
    case Project:
        // Refuses an empty cell and a text that is no number as well as 0.
        if (cellNumber(cell) == 0)
            return refuse(QStringLiteral("MSG0010"), QStringLiteral("工事№"));
        return true;
    case ProjectName: {
        // A name left as it was loaded goes back as stored, never cut.
        if (shell::KeptCell(g, row, col).isValid())
            return true;
        // The limit counts bytes, not characters, so a name of wide characters is cut after fewer
        // of them.
        const QString cut = text::TruncateBytes(cell, shell::TextLimit(u"KEIS_HYO"_qs, u"KOJINAME"_qs));
        if (cut != g->cellText(row, col))
            g->setCellText(row, col, cut);
        return true;
    }
    case Amount: taxFromAmount(row); return true;
    case Tax:
    // Rewrites the cell as a whole yen figure; a text that is no number becomes 0 and is not
    // refused.
    case Pc: g->setCellText(row, col, yenText(cellNumber(cell))); return true;
    case Start:
    case End: {
        if (cell.isEmpty())
            return true;
        const QDate d = entry::ParseDateText(cell);
        if (!d.isValid())
            return refuse(QString(), dateRefusal(col));
        // Shows the date in one form whatever way it was typed: 1 April 2024 becomes 2024/04/01.
        g->setCellText(row, col, d.toString(u"yyyy/MM/dd"_qs));
        return true;
    }
    // Customer and employee names are taken as typed, apart from the trimming done in cellRule.
    default: return true;
    }
}

// Rounds the amount to whole yen and refreshes the tax beside it. Say the cell is entered with
// 100000 and the tax was set by hand to 9999: leaving it at 100000 keeps the 9999, while typing
// 200000 at a rate of 10 percent gives 20000.
void KSI0010::taxFromAmount(int row)
{
    widgets::Grid* g = grid();
    const double amount = entry::WholeYen(cellNumber(g->cellText(row, Amount)));
    g->setCellText(row, Amount, entry::NumberText(amount));
    // Stands before the test for an unchanged amount, so a zero or negative amount clears the tax
    // even when it was not edited.
    if (amount <= 0) {
        g->setCellText(row, Tax, QStringLiteral("0"));
        return;
    }
    // The same amount again keeps a tax corrected by hand.
    if (amount == amountAtEntry_)
        return;
    g->setCellText(row, Tax, entry::NumberText(shell::TaxOnNet(amount, newRate_)));
}

std::optional<masters::CellFault> KSI0010::checkLines() { return checkEditorRows(rows()); }

// Needs checkLines to have passed. Both lists are read from the grid with no edit in between, so
// their rows match.
void KSI0010::storeLines() { SaveEvaluationRows(editorRecords(rows(), keptCells())); }

std::optional<shell::StoredSet> KSI0010::storedSet() { return StoredEvaluationRows(); }

}  // namespace evaluation

using evaluation::KSI0010;
TAKUCHO_REGISTER_SCREEN(KSI0010);
