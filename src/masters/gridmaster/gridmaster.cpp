/*
 * Loads one code table into an editable grid, checks the cells as the user leaves them and again
 * as a whole, and hands the changed codes to SaveChangedCodes. loadTable fills the grid and leaves
 * two records for the save: the stored text values, kept with the cells, and loaded_, the cells
 * and fingerprints by code. On save the grid is copied into plain rows, checkRows must pass, and
 * only then does saveTable build one row per code from recordRows. Enter, loss of focus and the
 * row keys all use the same number test, so a number cell gets one verdict however it is left.
 */
#include "masters/gridmaster/gridmaster.h"

#include "platform/db/db.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/stored_cells.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHash>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <cmath>

namespace masters {

namespace {

// One left position for each of the twelve function keys, used when a screen's buttonLefts is
// empty.
const QList<int> kButtonLefts{45, 990, 1950, 2895, 3990, 4950, 5895, 6840, 7995, 8940, 9900, 10845};

// The columns stand beside the vertical scroll bar, all in sight: where
// their widths run past the grid, the widest gives up the difference, so no
// horizontal scroll bar is shown for a column the bar hides.
void fitColumnsBesideScrollBar(widgets::Grid* grid)
{
    // The width left for columns is the grid less its frame on both sides and the thickness of the
    // vertical scroll bar. The bar's thickness is taken off whether or not it is showing yet, so
    // rows added later do not cover a column.
    QTableView* view = grid->view();
    const int room = grid->width() - 2 * view->frameWidth()
                     - view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    int used = 0;
    int widest = 0;
    for (int c = 0; c < grid->cols(); ++c) {
        used += widgets::unitsToPixels(grid->colWidth(c), grid);
        // The comparison is strict, so among equally wide columns the leftmost one is narrowed.
        if (grid->colWidth(c) > grid->colWidth(widest))
            widest = c;
    }
    if (used <= room)
        return;
    // With 700 pixels of room, 730 used and a widest column of 300, the overrun of 30 leaves that
    // column 270. The sum is done in pixels and converted back to grid units afterwards.
    const int narrower = widgets::unitsToPixels(grid->colWidth(widest), grid) - (used - room);
    grid->setColWidth(widest, widgets::pixelsToUnits(narrower, grid));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Rows count from 0 in the code and from 1 in messages, so row 0 is named as 1行目.
QString rowName(int row, const QString& what) { return QStringLiteral("%1行目の%2").arg(row + 1).arg(what); }

// A column beyond the end of a short row reads as empty, so rows built by hand may leave off
// trailing cells. The row index itself must be valid.
QString cellOf(const GridRows& rows, int row, int col)
{
    const QStringList& r = rows[static_cast<size_t>(row)];
    return col < r.size() ? r[col] : QString();
}

// Asked only about rows whose name is empty. Under CodeNotEmpty a code cell of "0" or "ab" already
// demands a name; under CodeAboveZero both read as 0 and the row passes as blank, while "12ab"
// reads as 12 and needs a name.
bool needsName(const GridMasterConfig& config, const QString& code)
{
    if (config.nameNeeded == NameNeeded::CodeNotEmpty)
        return !code.isEmpty();
    return cellNumber(code) > 0;
}

// A named row's code: the refusal when it cannot be stored as typed.
std::optional<CellFault> codeRefusal(const GridMasterConfig& config, int row, const QString& code)
{
    // Column 0 is the code, so its header names the cell in both refusals.
    const QString what = config.columns.front().header;
    if (code.trimmed().isEmpty())
        return CellFault{row, 0, QStringLiteral("MSG0010"), rowName(row, what)};
    // "12a" and "-3" give no value at all, while "0" gives 0 and is refused only when lowestCode
    // is above it. All of these get MSG0100; MSG0010 is for a blank cell.
    const std::optional<qint64> value = codeOf(code);
    if (!value || *value < config.lowestCode)
        return CellFault{row, 0, QStringLiteral("MSG0100"), rowName(row, what)};
    return std::nullopt;
}

// `row` names the row by its code, for the refusal of an edited text.
QVariant storedValue(const GridMasterConfig& config, const GridMasterColumn& column, int textLimit,
                     const QString& cell, const QVariant& kept, const QString& code)
{
    // A number column is written from the cell alone; the kept value matters only for text.
    if (column.kind == CellKind::Number)
        return cellInteger(cell);
    return shell::TextToWrite(cell, kept, textLimit,
                              {config.table + u'.' + column.field,
                               config.columns.front().header + u' ' + code.trimmed()});
}

// A text column without a field has nothing stored behind it, so no value is kept for it.
bool keptText(const GridMasterColumn& column) { return column.kind == CellKind::Text && !column.field.isEmpty(); }

// The stored byte limit of each column, read from the schema once.
std::vector<int> textLimits(const GridMasterConfig& config)
{
    // The result has one entry per configured column, 0 where no byte limit applies, so it can be
    // indexed with the grid's column number.
    std::vector<int> limits;
    for (const GridMasterColumn& column : config.columns)
        limits.push_back(column.kind == CellKind::Text && !column.field.isEmpty()
                             ? shell::TextLimit(config.table, column.field)
                             : 0);
    return limits;
}

}  // namespace

// Commas go before the number is read; otherwise "1,234" would stop at the comma and give 1
// instead of 1234.
double cellNumber(const QString& text) { return widgets::leadingNumber(widgets::withoutGroupingCommas(text)); }

qint64 cellInteger(const QString& text)
{
    const double v = cellNumber(text);
    // Beyond 9.0e15 a double soon stops holding every whole number exactly, and far beyond it the
    // cast to qint64 would be undefined. Such values, infinities and NaN become 0.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        return 0;
    // In the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    return static_cast<qint64>(std::nearbyint(v));
}

std::optional<qint64> codeOf(const QString& text)
{
    const QString t = widgets::withoutGroupingCommas(text).trimmed();
    // Fifteen digits always fit a qint64, so the conversion at the end cannot overflow. The limit
    // counts characters, leading zeros included.
    if (t.isEmpty() || t.size() > 15)
        return std::nullopt;
    // The range is spelled out because QChar::isDigit would also accept full-width digits. A sign
    // or a decimal point fails here too.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // Leading zeros vanish: "007" and "7" are the same code, and checkRows treats them as
    // duplicates.
    return t.toLongLong();
}

// A check-box column may be stored as a number, but nobody types text into it, so it is left out
// of the number checks.
bool isNumberColumn(const GridMasterColumn& column)
{
    return column.kind == CellKind::Number && column.style != widgets::ColStyle::CheckBox;
}

// Stops at the first fault and returns its cell, so the caller can put the cursor there. Within a
// row the number cells are tested before the name and the code.
std::optional<CellFault> checkRows(const GridMasterConfig& config, const GridRows& rows)
{
    const QString codeHeader = config.columns.front().header;
    // Maps each accepted code to the row where it stood first, for the duplicate message.
    QHash<qint64, int> seen;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // This runs for every row, also one without a name that would otherwise pass as blank.
        for (size_t c = 0; c < config.columns.size(); ++c)
            if (isNumberColumn(config.columns[c]) && !widgets::typedNumber(cellOf(rows, r, int(c))))
                return CellFault{r, int(c), shell::NumberRefusal(cellOf(rows, r, int(c)), config.columns[c].maxLength),
                                 config.columns[c].header};
        const QString code = cellOf(rows, r, 0);
        // Only an empty text counts as no name; a name of blanks makes the row a named one, and
        // recordRows uses the same test.
        const bool named = !cellOf(rows, r, config.nameCol).isEmpty();
        if (!named) {
            if (needsName(config, code))
                return CellFault{r, config.nameCol, QStringLiteral("MSG0010"), config.nameCaption};
            // A blank row is skipped before its code is recorded, so it cannot clash with a named
            // row.
            continue;
        }
        if (auto refusal = codeRefusal(config, r, code))
            return refusal;
        // codeRefusal has just passed, which guarantees that codeOf returns a value here.
        const qint64 value = *codeOf(code);
        // If code 7 stands in rows 0 and 4, the fault points at row 4, the later one, and its text
        // ends in "7（1行目と5行目）".
        if (const auto earlier = seen.constFind(value); earlier != seen.constEnd())
            return CellFault{
                r, 0, QStringLiteral("MSG0130"),
                QStringLiteral("%1 %2（%3行目と%4行目）").arg(codeHeader).arg(value).arg(*earlier + 1).arg(r + 1)};
        seen.insert(value, r);
    }
    return std::nullopt;
}

// Applies the conditions of checkRows but skips an unfit row instead of reporting it. It does not
// look for duplicates, so it relies on checkRows having passed.
std::vector<int> recordRows(const GridMasterConfig& config, const GridRows& rows)
{
    std::vector<int> out;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        if (cellOf(rows, r, config.nameCol).isEmpty())
            continue;
        const auto code = codeOf(cellOf(rows, r, 0));
        if (code && *code >= config.lowestCode)
            out.push_back(r);
    }
    return out;
}

CodeTable codeTable(const GridMasterConfig& config)
{
    CodeTable t;
    t.table = config.table;
    t.codeField = config.codeField;
    // Through the code's index; a Null code comes under 0, as a code the
    // grid shows for it.
    t.match = QStringLiteral("%1 = ?").arg(t.codeField);
    // QString::arg replaces every %1 in one call, so the single argument fills both places.
    t.zeroMatch = QStringLiteral("(%1 = ? OR %1 IS NULL)").arg(t.codeField);
    // Must agree with the conditions above: a Null goes under 0 because zeroMatch selects it
    // there, and a value that is not an integer goes under no code.
    t.codeOf = [](const QVariant& stored) -> std::optional<qint64> {
        if (stored.isNull())
            return 0;
        switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong: return stored.toLongLong();
        default: return std::nullopt;  // no code the grid writes selects it
        }
    };
    t.bound = [](qint64 code) { return QVariant(qlonglong(code)); };
    // The header is copied into the function, so the table description may outlive the config it
    // was made from.
    t.name = [header = config.columns.front().header](qint64 code) { return QStringLiteral("%1 %2").arg(header).arg(code); };
    return t;
}

namespace {

// What the save compares of a row: the cells of the stored columns.
QStringList storedCells(const GridMasterConfig& config, const GridRows& rows, int row)
{
    // Both the load and the save build their cells here, so the lists line up when compared.
    // Columns without a field are left out; a change in one of them alone does not mark the code
    // as changed.
    QStringList cells;
    for (size_t c = 0; c < config.columns.size(); ++c)
        if (!config.columns[c].field.isEmpty())
            cells << cellOf(rows, row, int(c));
    return cells;
}

// A code the grid can save, as a row's code cell holds it.
std::optional<qint64> savedCode(const GridMasterConfig& config, const QString& cell)
{
    // Uses the same code rule as recordRows, so the codes noted at load are the ones a save could
    // write.
    const std::optional<qint64> code = codeOf(cell);
    if (code && *code >= config.lowestCode)
        return code;
    return std::nullopt;
}

}  // namespace

GridRows loadTable(const GridMasterConfig& config, KeptCells* stored, LoadedCodes* codes)
{
    db::Database database = shell::OpenDatabase();
    // The rows and their fingerprints as of one moment.
    db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(config.table, config.codeField),
                         db::ReadOnly);
    // A column with no field of the table shows empty.
    std::vector<char> onTable;
    // Looked up once, ahead of the row loop. A field that is configured but absent from the table
    // is treated like a column with no field.
    for (const GridMasterColumn& column : config.columns)
        onTable.push_back(!column.field.isEmpty() && rs.FieldIndex(column.field) >= 0);
    GridRows rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        QVariantList values;
        for (size_t c = 0; c < config.columns.size(); ++c) {
            const GridMasterColumn& column = config.columns[c];
            if (!onTable[c]) {
                cells << QString();
                values << QVariant();
                continue;
            }
            const QVariant v = rs.value(column.field);
            // A Null number becomes "0" here unless the column asks for an empty cell.
            if (column.kind == CellKind::Number && !column.nullShowsEmpty)
                cells << db::NzText(db::NzValue(v));
            else
                cells << db::NzText(v);
            // An invalid value is added for the other columns, so that values and cells share the
            // same column index.
            values << (keptText(column) ? rs.asStored(column.field) : QVariant());
        }
        rows.push_back(cells);
        if (stored)
            stored->push_back(values);
    }
    rs.Close();
    if (codes) {
        // Two stored rows with the same code both add their cells under it. The grid shows both,
        // and checkRows refuses the save until one is gone or recoded.
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            if (const auto code = savedCode(config, cellOf(rows, r, 0)))
                (*codes)[*code].cells.push_back(storedCells(config, rows, r));
        // The condition "1" holds for every row, so the whole table is fingerprinted, within the
        // snapshot opened above.
        ReadCodePrints(database, codeTable(config), QStringLiteral("1"), {}, *codes);
    }
    return rows;
}

void saveTable(const GridMasterConfig& config, const GridRows& rows, const KeptCells& kept, const LoadedCodes& loaded)
{
    CodeRows now;
    // recordRows returns only rows with a usable code, so the value can be taken directly. The
    // rows must have passed checkRows first: with a repeated code the later row would replace the
    // earlier one in the map.
    for (int r : recordRows(config, rows))
        now[*codeOf(cellOf(rows, r, 0))] = CodeRow{r, storedCells(config, rows, r)};
    const std::vector<int> limits = textLimits(config);
    // The function gets back the grid row number put into CodeRow, which indexes rows and kept
    // alike. It holds references to locals, so it is valid only during this call.
    SaveChangedCodes(codeTable(config), loaded, now, [&](db::Recordset& rs, int r) {
        rs.AddNew();
        for (size_t c = 0; c < config.columns.size(); ++c) {
            const GridMasterColumn& column = config.columns[c];
            if (column.field.isEmpty())
                continue;
            // kept may be shorter than rows, or empty; a missing entry gives an invalid value, and
            // the text is then handled as typed.
            const QVariant keptValue = size_t(r) < kept.size() ? kept[size_t(r)].value(int(c)) : QVariant();
            rs[column.field]
                = storedValue(config, column, limits[c], cellOf(rows, r, static_cast<int>(c)), keptValue, cellOf(rows, r, 0));
        }
        rs.Update();
    });
}

// --- the window ---

GridMaster::GridMaster(GridMasterConfig config, QWidget* parent)
    : FunctionKeyForm(widgets::KeyRegime::Entry, parent), config_(std::move(config)), grid_(new widgets::Grid(this)),
      numberRefusal_(new widgets::LeftRefusal(this, [this] { refuseNumberAt(refusedCell_.y(), refusedCell_.x()); }))
{
    setWindowTitle(config_.caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeTwips(config_.widthTwips, config_.heightTwips);
    widgets::CenterForm(this);
    shell::shared().DataFolderPath = shell::DataFolder();

    functionKeyBar()->setButtonLefts(config_.buttonLefts.isEmpty() ? kButtonLefts : config_.buttonLefts);
    placeFunctionKeyBar(6800);
    widgets::AddRule(this, 0, 6700, 12000);

    widgets::placeTwips(grid_, config_.gridTwips);
    // Read before the rows are loaded and kept for the life of the window, as onKeyDown needs the
    // limits at each Enter.
    textLimits_ = textLimits(config_);
    grid_->setCols(static_cast<int>(config_.columns.size()));
    grid_->setExitAtMaxLength(true);
    grid_->setExitMode(widgets::ExitMode::RowStepAndColumn);
    // A width of 0 hides the row header column.
    grid_->setColWidth(widgets::Grid::RowHeaderCol, 0);
    for (int c = 0; c < grid_->cols(); ++c) {
        const GridMasterColumn& column = config_.columns[static_cast<size_t>(c)];
        grid_->setColWidth(c, column.width);
        grid_->setColStyle(c, column.style);
        grid_->setColMaxLength(c, column.maxLength);
        grid_->setColNumber(c, isNumberColumn(column));
        grid_->setColEnabled(c, column.enabled);
        grid_->setCellText(widgets::Grid::HeaderRow, c, column.header);
    }
    // Has to follow the loop above, since it measures the widths set there.
    fitColumnsBesideScrollBar(grid_);

    connect(grid_, &widgets::Grid::keyDown, this, &GridMaster::onKeyDown);
    connect(grid_, &widgets::Grid::cellGotFocus, this, &GridMaster::onCellGotFocus);
    connect(grid_, &widgets::Grid::cellLostFocus, this, &GridMaster::onCellLostFocus);
    if (config_.gridErrorIsRequired)
        connect(grid_, &widgets::Grid::error, this,
                [] { shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, QString()); });
    else
        shell::ConnectGridError(grid_, shell::GridErrorParam::None);

    setFunctionKey(1, QStringLiteral("　終了　     ( &X )"), [this] { storeAndClose(); });
    setLeavesScreen(1);
    setStoreStep([this] { return save(); });
    setFunctionKey(2, QStringLiteral("  行挿入        ( &I )"), [this] { insertRow(); });
    setFunctionKey(3, QStringLiteral("  行削除       ( &D )"), [this] { deleteRow(); });
    setFunctionKey(4, QStringLiteral("  行追加       ( &A )"), [this] { appendRow(); });
    setFunctionKey(5, QStringLiteral("   複写         ( &C )"), [this] { copyAbove(); });
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"), {});
    setFunctionKey(10, QStringLiteral("   中止         ( &E )"), [this] { cancel(); });

    // The blank rows come first; loadRows fills them and adds only those the table needs beyond
    // them.
    widgets::AddStripedRows(grid_, config_.startRows);
    loadRows();
    grid_->selectCell(0, 0);
    grid_->visibleRow(0);

    // All keys are switched off first and the wanted ones back on, so this call has to stay ahead
    // of the setEnabled calls.
    enableFunctionKeys(false);
    if (config_.rowKeys)
        for (int n = 2; n <= 5; ++n)
            cmdF(n)->setEnabled(true);
    cmdF(10)->setEnabled(true);
    grid_->setCellErrorHold(false);
    grid_->setFocus();
}

GridMaster::~GridMaster() = default;

void GridMaster::loadRows()
{
    // A table that cannot be read leaves the grid blank; the error is told,
    // and a save from there would empty the table, so the window closes.
    GridRows rows;
    KeptCells stored;
    // loadRows runs inside the constructor, so closing is queued until the event loop runs and the
    // window is fully built.
    if (!shell::RunWithErrorBox([&] { rows = loadTable(config_, &stored, &loaded_); })) {
        QMetaObject::invokeMethod(
            this, [this] { unload(); }, Qt::QueuedConnection);
        return;
    }
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Rows are visited in order, so at most one row is missing at each step, and the new one
        // gets index r. A table of 120 rows on 100 starting rows adds 20.
        if (r >= grid_->items()) {
            grid_->addItem(grid_->items());
            grid_->setRowBackColor(r, widgets::stripeColor(r));
        }
        const QStringList& cells = rows[static_cast<size_t>(r)];
        const QVariantList& values = stored[static_cast<size_t>(r)];
        for (int c = 0; c < cells.size(); ++c)
            shell::ShowStoredText(grid_, r, c, cells[c], values.value(c));
    }
}

// Indexed by grid row and column exactly like rows(). The two must be taken together with no row
// inserted or removed between them, or a kept text would go to the wrong row.
KeptCells GridMaster::keptCells() const
{
    KeptCells out;
    out.reserve(static_cast<size_t>(grid_->items()));
    for (int r = 0; r < grid_->items(); ++r) {
        QVariantList cells;
        for (int c = 0; c < grid_->cols(); ++c)
            cells << shell::KeptCell(grid_, r, c);
        out.push_back(cells);
    }
    return out;
}

GridRows GridMaster::rows() const
{
    GridRows out;
    out.reserve(static_cast<size_t>(grid_->items()));
    for (int r = 0; r < grid_->items(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid_->cols(); ++c)
            cells << grid_->cellText(r, c);
        out.push_back(cells);
    }
    return out;
}

void GridMaster::goTo(int row, int col)
{
    grid_->setFocus();
    grid_->selectCell(row, col);
    grid_->visibleCell(row, col);
}

// Copies the grid, checks it, then writes. The check comes before the progress window opens, so a
// refusal leaves the database untouched.
bool GridMaster::save()
{
    // A number refusal still waiting from a cell just left is dropped, because checkRows tests
    // every number cell anyway.
    numberRefusal_->stop();
    // Set in advance and taken back on a refusal or an error, so the result is the same as what
    // saved() reports afterwards.
    saved_ = true;
    const GridRows cells = rows();
    const KeptCells kept = keptCells();
    if (const auto refusal = checkRows(config_, cells)) {
        shell::ShowMessage(refusal->messageId, shell::MsgOk, refusal->param);
        grid_->setCellErrorHold(true);
        goTo(refusal->row, refusal->col);
        saved_ = false;
        return false;
    }
    {
        // The inner block ends the progress window's life before the grid window is activated
        // again below.
        shell::ProgressWindow progress(shell::Progress::Updating);
        if (!shell::RunWithErrorBox(progress, [&] { saveTable(config_, cells, kept, loaded_); }))
            saved_ = false;
    }
    if (!saved_) {
        // Back to the grid as the user left it, for another try.
        activateWindow();
        grid_->setFocus();
    }
    return saved_;
}

// Goes straight to unload without passing through save(), and a waiting number refusal is stopped
// so that it does not appear while the window closes.
void GridMaster::cancel()
{
    numberRefusal_->stop();
    widgets::ClearGrid(grid_);
    unload();
}

void GridMaster::refuseCell(const QString& messageId, const QString& param)
{
    shell::ShowMessage(messageId, shell::MsgOk, param);
    grid_->holdCell();
}

// Reads the cell's text rather than the editor's, so onKeyDown must have put the typed text into
// the cell first.
bool GridMaster::checkCodeCell(int row)
{
    const QString code = grid_->cellText(row, 0);
    // An empty cell, "0" and "ab" all read as 0 and end here, whatever lowestCode is. "12a" reads
    // as 12, gets past this test and is refused below with MSG0100.
    if (cellNumber(code) == 0) {
        // The grid's error handling tells of it, as of its own refusals.
        grid_->raiseError(QStringLiteral("MSG0010"));
        grid_->holdCell();
        return false;
    }
    const auto value = codeOf(code);
    if (!value || *value < config_.lowestCode) {
        refuseCell(QStringLiteral("MSG0100"), config_.columns.front().header);
        return false;
    }
    return true;
}

// The defaults accept every cell and do nothing on focus; a screen overrides them for its own
// column rules.
bool GridMaster::enterCell(int, int) { return true; }
void GridMaster::cellFocused(int, int) {}

// Handles Return alone. The order matters: the typed text is tidied and put into the cell, then
// the number test, the code check and the screen's enterCell follow, each able to stop the move by
// returning early.
void GridMaster::onKeyDown(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return)
        return;
    const int r = grid_->row(), c = grid_->col();
    if (r < 0 || c < 0 || c >= grid_->cols() || r >= grid_->items())
        return;
    const GridMasterColumn& column = config_.columns[static_cast<size_t>(c)];
    // A text left as it was loaded is neither trimmed nor cut: the save writes it back as stored.
    const bool asLoaded = grid_->storedValue(r, c) && grid_->text() == grid_->cellText(r, c);
    if (column.style != widgets::ColStyle::CheckBox && !asLoaded) {
        QString t = grid_->text();
        if (column.onEnter != OnEnter::AsTyped)
            t = db::NzText(t);
        const int limit = textLimits_[static_cast<size_t>(c)];
        // A limit of 0 means the column has none, so nothing is cut.
        if (column.onEnter == OnEnter::TrimAndCut && limit > 0)
            t = text::TruncateBytes(t, limit);
        if (t != grid_->cellText(r, c))
            grid_->setCellText(r, c, t);
    }
    // The refusal is shown right here, so one waiting from an earlier loss of focus is stopped to
    // avoid a second message.
    if (isNumberColumn(column) && !shell::TakeNumberCell(grid_, r, c)) {
        numberRefusal_->stop();
        refuseCell(shell::NumberRefusal(grid_, r, c), column.header);
        return;
    }
    if (c == 0 && config_.codeCheckOnEnter && !checkCodeCell(r))
        return;
    if (!enterCell(r, c))
        return;
    grid_->setCellErrorHold(false);
    // The exit is set only once every check has passed. onCellGotFocus had set the exit column to
    // -1, which keeps the cursor in place, so an Enter refused earlier does not move on.
    grid_->setColExitRow(c, column.exitRow);
    grid_->setColExitCol(c, column.exitCol);
}

void GridMaster::onCellGotFocus(int row, int col)
{
    // Each cell starts with the hold on and no exit column; a passed Enter in onKeyDown undoes
    // both.
    grid_->setCellErrorHold(true);
    grid_->setColExitCol(col, -1);
    const int ime = config_.columns[static_cast<size_t>(col)].imeMode;
    if (ime != widgets::ImeMode::NoControl)
        grid_->setColIMEMode(col, ime);
    cellFocused(row, col);
}

void GridMaster::onCellLostFocus(int row, int col)
{
    if (config_.imeOffOnLeave)
        grid_->setColIMEMode(col, widgets::ImeMode::Off);
    // The row may already be gone when the focus leaves, so it is tested before the cell is read.
    // Columns that are not numbers need nothing more.
    if (row < 0 || row >= grid_->items() || !isNumberColumn(config_.columns[static_cast<size_t>(col)])
        || shell::TakeNumberCell(grid_, row, col))
        return;
    // Left by a key or the mouse: once the cursor has gone, it comes back to
    // the cell, which keeps its text, and the message names the column.
    refusedCell_ = QPoint(col, row);
    // This leads to the callback given in the constructor, which calls refuseNumberAt for the
    // noted cell.
    numberRefusal_->start(grid_);
}

bool GridMaster::refuseNumberAt(int row, int col)
{
    numberRefusal_->stop();
    // The cell is tested afresh, because between noting it and this call the row may have been
    // removed or the text corrected.
    if (row < 0 || row >= grid_->items() || col < 0 || col >= grid_->cols()
        || !isNumberColumn(config_.columns[static_cast<size_t>(col)]) || shell::TakeNumberCell(grid_, row, col))
        return false;
    activateWindow();
    goTo(row, col);
    refuseCell(shell::NumberRefusal(grid_, row, col), config_.columns[static_cast<size_t>(col)].header);
    return true;
}

void GridMaster::insertRow()
{
    // Each row key first settles the current cell: a number cell holding other text stops the
    // action, so that text is not moved or left behind unnoticed.
    if (refuseNumberAt(grid_->row(), grid_->col()))
        return;
    const int r = widgets::InsertRowAtCursor(grid_);
    // insertMarkCol is -1 on screens without such a column, and then nothing is ticked.
    if (config_.insertMarkCol >= 0)
        grid_->setCellChecked(r, config_.insertMarkCol, true);
    grid_->refresh();
    goTo(r, 0);
}

void GridMaster::deleteRow()
{
    if (refuseNumberAt(grid_->row(), grid_->col()))
        return;
    // The row is noted before the question, which shows it counted from 1. After a No, r is
    // unchanged and the cursor returns to that row; after a Yes it goes to the row the removal
    // returns.
    int r = grid_->row();
    const int answer = shell::ShowMessage(QStringLiteral("MSG0080"), shell::MsgYesNo, QString::number(r + 1));
    if (answer == shell::AnswerYes) {
        grid_->setCellErrorHold(true);
        r = widgets::RemoveRowAtCursor(grid_, 0);
    }
    grid_->refresh();
    goTo(r, 0);
}

void GridMaster::appendRow()
{
    if (refuseNumberAt(grid_->row(), grid_->col()))
        return;
    // The new row's index comes back from the call, and the cursor goes to its code cell.
    const int r = widgets::AppendStripedRow(grid_);
    grid_->setFocus();
    grid_->selectCell(r, 0);
    grid_->visibleRow(r);
    grid_->refresh();
}

void GridMaster::copyAbove()
{
    if (refuseNumberAt(grid_->row(), grid_->col()))
        return;
    // The position is noted before the copy, and the cursor is put back on it afterwards.
    const int r = grid_->row(), c = grid_->col();
    widgets::CopyCellAbove(grid_);
    grid_->setFocus();
    grid_->selectCell(r, c);
}

}  // namespace masters
