// The report screens' code grid: entry, lookup, duplicates, the picker and
// the check before a run.
#include "reports/frame/code_grid.h"

#include "masters/search/search_dialogs.h"
#include "platform/db/db.h"
#include "platform/text/csv_writer.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/units.h"
#include "shell/database.h"
#include "shell/forms.h"
#include "shell/master_tables.h"
#include "shell/messages.h"
#include "shell/picker.h"

#include <QPushButton>
#include <QTableView>

#include <cmath>

namespace reports {

namespace {

constexpr int kCodeCol = 0;
constexpr int kNameCol = 1;
constexpr int kAreaCol = 2;

QString str(const char16_t* s) { return QString::fromUtf16(s); }

// The master of a code table, and which of its names the grid shows.
struct TableName {
    const shell::MasterTable& master;
    shell::NameLength length;
};

TableName tableName(CodeTable table)
{
    switch (table) {
    case CodeTable::Projects: return {shell::master::Koji, shell::NameLength::Short};
    case CodeTable::Vendors: return {shell::master::Gyos, shell::NameLength::Full};
    case CodeTable::VendorShortNames: return {shell::master::Gyos, shell::NameLength::Short};
    case CodeTable::Customers: return {shell::master::Kkya, shell::NameLength::Short};
    case CodeTable::CustomerClasses: return {shell::master::Kbun, shell::NameLength::Short};
    }
    return {shell::master::Koji, shell::NameLength::Short};
}

QString lookupSql(CodeTable table)
{
    const TableName t = tableName(table);
    return QStringLiteral("SELECT %1 AS CODE, %2 AS NAME FROM %3 WHERE %1 = ?")
        .arg(t.master.codeColumn(), t.master.nameColumn(t.length), t.master.tableName());
}

std::optional<CodeOnFile> lookUp(CodeTable table, const QVariant& code)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, lookupSql(table), db::ReadOnly, {code});
    if (rs.Eof())
        return std::nullopt;
    return CodeOnFile{db::NzText(rs.value(u"CODE")), db::NzText(rs.value(u"NAME"))};
}

// The summed floor area of the completion group of a project, or none
// when no project of that group is on file. A project without a group
// belongs to group 0.
std::optional<double> groupFloorArea(double project)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT ifnull(Sum(g.MENSEKI), 0) AS xMen FROM KOJI_MST AS p"
                                        " JOIN KOJI_MST AS g ON g.KANKOJICD = ifnull(p.KANKOJICD, 0)"
                                        " WHERE p.KOJICD = ? GROUP BY g.KANKOJICD"),
                         db::ReadOnly, {project});
    if (rs.Eof())
        return std::nullopt;
    return rs.value(u"xMen").toDouble();
}

// A number typed as a code: the whole text, blanks aside, or none.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<CodeOnFile> lookUpCode(CodeTable table, const QString& code)
{
    // KKYACD compares without regard to letter case.
    return lookUp(table, code.trimmed());
}

std::optional<CodeOnFile> lookUpCode(CodeTable table, double code) { return lookUp(table, code); }

// The picker's hand-off into the grid. A pick counts only while the grid
// takes input and still holds the rows it was asked for.
class CodeGrid::PickTarget : public shell::PickerTarget {
public:
    PickTarget(CodeGrid* owner, int row)
        : shell::PickerTarget(owner->grid_, true, row, kCodeCol, kNameCol), owner_(owner),
          generation_(owner->generation_)
    {}
    bool isAlive() const override { return owner_ && owner_->grid_->isEnabled() && owner_->generation_ == generation_; }
    void write(const QString& code, const QString& name) override
    {
        owner_->grid_->setCellText(row(), codeCol(), code);
        owner_->grid_->setCellText(row(), nameCol(), name);
        refocus();
    }
    void refocus() override
    {
        shell::FocusControl(owner_->grid_);
        owner_->grid_->selectCell(row(), codeCol());
        owner_->grid_->visibleCell(row(), codeCol());
    }

private:
    QPointer<CodeGrid> owner_;
    int generation_;
};

CodeGrid::CodeGrid(const CodeGridSpec& spec, QWidget* screen, QPushButton* search, std::function<int()> pickerYear,
                   std::function<QWidget*()> upTarget)
    : QObject(screen), spec_(spec), grid_(new widgets::Grid(screen)), search_(search),
      pickerYear_(std::move(pickerYear)), upTarget_(std::move(upTarget))
{
    grid_->setObjectName(QString::fromLatin1(spec.name));
    widgets::placeTwips(grid_, spec.place);
    grid_->setExitAtMaxLength(true);
    grid_->setExitMode(widgets::ExitMode::RowStepAndColumn);
    grid_->setCols(spec.extraColumn ? 3 : 2);
    grid_->setColWidth(widgets::Grid::RowHeaderCol, spec.rowHeaderWidth);
    auto column = [this](int col, const GridColumn& c, int style) {
        grid_->setColWidth(col, c.width);
        grid_->setColStyle(col, style);
        if (c.format[0])
            grid_->setColFormatString(col, str(c.format));
        if (c.maxLength > 0)
            grid_->setColMaxLength(col, c.maxLength);
        if (c.alignRight)
            grid_->setColAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
        grid_->setCellText(widgets::Grid::HeaderRow, col, str(c.caption));
    };
    column(kCodeCol, spec.codeColumn, widgets::ColStyle::Text);
    column(kNameCol, spec.nameColumn, widgets::ColStyle::Label);
    if (spec.extraColumn)
        column(2, *spec.extraColumn, widgets::ColStyle::Text);
    grid_->setColIMEMode(kCodeCol, widgets::ImeMode::Off);
    // The rows never grow: each one whole in sight, nothing to scroll. Rows
    // a little lower than usual rather than the last one cut off (the
    // seals' twelve rows have 15.5 units each).
    constexpr int kHeaderUnits = 20;
    constexpr int kFrameUnits = 2;
    const int heightUnits = spec.place.height / 15;  // grid units are pixels at 96 dpi
    grid_->setRowHeight(std::max(1, (heightUnits - kHeaderUnits - kFrameUnits) / spec.rows));
    grid_->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillRows();

    connect(grid_, &widgets::Grid::cellGotFocus, this, &CodeGrid::cellFocus);
    connect(grid_, &widgets::Grid::cellClick, this, &CodeGrid::cellFocus);
    connect(grid_, &widgets::Grid::cellLostFocus, this,
            [this](int, int col) { grid_->setColIMEMode(col, widgets::ImeMode::Off); });
    connect(grid_, &widgets::Grid::keyDown, this, &CodeGrid::keyDown);
    // The grid's own errors are texts, not catalogue identifiers.
    connect(grid_, &widgets::Grid::error, this, [](int, const QString& description, const QString&) {
        shell::ShowMessage(QString(), shell::MsgOk, description);
    });
    // The release of the key that opened the screen is not the grid's.
    grid_->setCellErrorHold(true);
}

CodeGrid::~CodeGrid() { closeOwnPicker(); }

void CodeGrid::fillRows()
{
    widgets::Grid::Batch batch(grid_);
    widgets::AddStripedRows(grid_, spec_.rows);
    for (int r = 0; r < spec_.rows; ++r)
        grid_->setCellText(r, widgets::Grid::RowHeaderCol, QString::number(r + 1));
    ++generation_;
}

void CodeGrid::reset()
{
    closeOwnPicker();
    widgets::ClearGrid(grid_);
    fillRows();
}

void CodeGrid::closeOwnPicker()
{
    shell::SRC0000* picker = shell::SRC0000::openPicker();
    if (picker && picker->target() && picker->target()->parent() == grid_)
        picker->close();
}

void CodeGrid::setEnabled(bool on) { grid_->setEnabled(on); }

bool CodeGrid::isNoCode(const QString& text) const
{
    if (spec_.compare == CodeCompare::ByText)
        return text.trimmed().isEmpty();
    const double v = widgets::leadingNumber(text);
    return v == 0 || (v < 0 && !spec_.negativeLookedUp);
}

bool CodeGrid::sameCode(int row, const QString& text) const
{
    if (spec_.compare == CodeCompare::ByText)
        return grid_->cellText(row, kCodeCol) == text;
    return grid_->cellValue(row, kCodeCol) == widgets::leadingNumber(text);
}

QList<double> CodeGrid::values() const
{
    QList<double> codes;
    for (int r = 0; r < grid_->items(); ++r) {
        const double v = grid_->cellValue(r, kCodeCol);
        if (v != 0)
            codes << v;
    }
    return codes;
}

QList<double> CodeGrid::extraValues() const
{
    QList<double> extra;
    if (!spec_.extraColumn)
        return extra;
    for (int r = 0; r < grid_->items(); ++r)
        if (grid_->cellValue(r, kCodeCol) != 0)
            extra << grid_->cellValue(r, kAreaCol);
    return extra;
}

QStringList CodeGrid::texts() const
{
    QStringList codes;
    for (int r = 0; r < grid_->items(); ++r) {
        const QString code = grid_->cellText(r, kCodeCol).trimmed();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

void CodeGrid::cellFocus(int row, int col)
{
    curRow_ = row;
    curCol_ = col;
    grid_->setCellErrorHold(false);
    grid_->setColExitCol(col, -1);
    if (col == kCodeCol) {
        grid_->setColIMEMode(kCodeCol, widgets::ImeMode::Off);
        if (search_)
            search_->setEnabled(grid_->isEnabled());
        searchReady_ = true;
    } else if (col == kAreaCol) {
        // The picker offers codes, not what this column holds.
        grid_->setColIMEMode(kCodeCol, widgets::ImeMode::Off);
        if (search_)
            search_->setEnabled(false);
        searchReady_ = false;
    }
}

void CodeGrid::keyDown(widgets::KeyArgs* key)
{
    const int code = key->keyCode;
    if (code == widgets::Key::Up && spec_.upLeavesFirstRow && curRow_ == 0) {
        key->swallow();
        if (QWidget* target = upTarget_ ? upTarget_() : nullptr)
            target->setFocus();
        return;
    }
    if (code != widgets::Key::Return && code != widgets::Key::Tab)
        return;
    const bool area = spec_.floorArea && curCol_ == kAreaCol;
    if (curCol_ != kCodeCol && !area)
        return;
    const bool tab = code == widgets::Key::Tab;
    const int row = curRow_;
    const int col = curCol_;
    if (!(area ? areaEntry() : entry())) {
        // A refused entry keeps the cursor in its cell, Tab too.
        grid_->holdCell();  // the grid drops the key release itself
        if (tab)
            key->swallow();
        return;
    }
    // A code goes on to its floor area, where there is one; else to the next row's code.
    const bool toArea = spec_.floorArea && col == kCodeCol;
    grid_->setColExitRow(col, toArea ? 0 : 1);
    grid_->setColExitCol(col, toArea ? kAreaCol : kCodeCol);
    if (tab && spec_.tabMovesOn) {
        key->swallow();
        if (toArea)
            grid_->selectCell(row, kAreaCol);
        else
            grid_->selectCell(std::min(row + 1, grid_->items() - 1), kCodeCol);
    }
}

bool CodeGrid::entry()
{
    const int row = curRow_;
    QString text = grid_->text();
    if (spec_.trim)
        text = text.trimmed();
    grid_->setCellText(row, kCodeCol, text);
    if (isNoCode(text)) {
        grid_->setCellText(row, kCodeCol, QString());
        grid_->setCellText(row, kNameCol, QString());
        return true;
    }
    const QString param = str(spec_.codeCaption);
    const bool byText = spec_.compare == CodeCompare::ByText;
    std::optional<CodeOnFile> found;
    // A text that is no number is no code on file of a numbered master.
    const std::optional<double> number = spec_.numberKey ? numberOf(text) : std::nullopt;
    if (!spec_.numberKey || number) {
        const bool read = shell::RunWithErrorBox([&] {
            found = spec_.numberKey ? lookUpCode(spec_.table, *number)
                    : byText        ? lookUpCode(spec_.table, text)
                                    : lookUpCode(spec_.table, widgets::leadingNumber(text));
        });
        if (!read)
            return false;
    }
    bool accepted = true;
    if (!found) {
        // The name (and floor area) of the code typed over are no longer this row's.
        grid_->setCellText(row, kNameCol, QString());
        if (spec_.floorArea)
            grid_->setCellText(row, kAreaCol, QString());
        shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, param);
        accepted = false;
    } else {
        if (byText && !spec_.numberKey) {
            // The code as stored, so the report lists what the name promises.
            text = found->code;
            grid_->setCellText(row, kCodeCol, text);
        }
        grid_->setCellText(row, kNameCol, found->name);
    }
    for (int i = 0; i < grid_->items(); ++i) {
        if (i != row && sameCode(i, text)) {
            shell::ShowMessage(QStringLiteral("MSG0130"), shell::MsgOk, param);
            accepted = false;
        }
    }
    if (accepted && spec_.floorArea)
        fillFloorArea(row, widgets::leadingNumber(text));
    return accepted;
}

void CodeGrid::fillFloorArea(int row, double code)
{
    // The group's whole floor area is the row's default; the user may type over it.
    std::optional<double> area;
    if (!shell::RunWithErrorBox([&] { area = groupFloorArea(code); }) || !area)
        return;
    grid_->setCellText(row, kAreaCol, text::numberText(*area, 15));
}

bool CodeGrid::areaEntry()
{
    const int row = curRow_;
    grid_->setCellText(row, kAreaCol, grid_->text());
    if (grid_->cellText(row, kCodeCol).isEmpty() || grid_->cellValue(row, kAreaCol) != 0)
        return true;
    shell::ShowMessage(QStringLiteral("MSG0120"), shell::MsgOk, QStringLiteral("延べ面積"));
    return false;
}

void CodeGrid::putCursor(int row, int col)
{
    grid_->setFocus();
    grid_->selectCell(row, col);
    grid_->visibleCell(row, col);
    grid_->holdCell();
}

bool CodeGrid::checkAll()
{
    const QString param = str(spec_.codeCaption);
    const bool byText = spec_.compare == CodeCompare::ByText;
    bool passed = true;
    for (int r = 0; r < grid_->items(); ++r) {
        const QString text = grid_->cellText(r, kCodeCol).trimmed();
        const double value = grid_->cellValue(r, kCodeCol);
        if (byText ? text.isEmpty() : !(value > 0))
            continue;
        std::optional<CodeOnFile> found;
        const std::optional<double> number = spec_.numberKey ? numberOf(text) : std::nullopt;
        if (!shell::RunWithErrorBox([&] {
                if (spec_.numberKey)
                    found = number ? lookUpCode(spec_.table, *number) : std::nullopt;
                else
                    found = byText ? lookUpCode(spec_.table, text) : lookUpCode(spec_.table, value);
            }))
            return false;
        if (!found) {
            grid_->setCellText(r, kNameCol, QString());
            shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, param);
            putCursor(r);
            return false;
        }
        if (byText && !spec_.numberKey) {
            // Typed and never confirmed: the code as stored, and its name.
            grid_->setCellText(r, kCodeCol, found->code);
            grid_->setCellText(r, kNameCol, found->name);
        }
        if (spec_.duplicatesAtRun) {
            for (int i = 0; i < grid_->items(); ++i) {
                if (i != r && sameCode(i, grid_->cellText(r, kCodeCol))) {
                    shell::ShowMessage(QStringLiteral("MSG0130"), shell::MsgOk, param);
                    putCursor(r);
                    passed = false;
                    break;
                }
            }
        }
        // A pick from the list brings no floor area: the run waits for one.
        if (spec_.floorArea && grid_->cellValue(r, kAreaCol) == 0) {
            shell::ShowMessage(QStringLiteral("MSG0120"), shell::MsgOk, QStringLiteral("延べ面積"));
            putCursor(r, kAreaCol);
            return false;
        }
    }
    return passed;
}

void CodeGrid::search()
{
    if (!searchReady_ || !grid_->isEnabled())
        return;
    grid_->setCellErrorHold(true);  // the release of the key that decides lands in the grid
    auto* target = new PickTarget(this, curRow_);
    const bool shown = shell::RunWithErrorBox([&] {
        const QString title = str(spec_.pickerCaption);
        switch (spec_.picker) {
        case PickerList::ProjectsOfYear:
            shell::ShowPicker(target, shell::FillKojiListByYear(qint16(pickerYear_ ? pickerYear_() : 0)), title);
            break;
        case PickerList::AllProjects: shell::ShowPicker(target, shell::master::Koji.list(), title); break;
        case PickerList::ProjectsByCompletion:
            shell::ShowPicker(target, shell::FillKojiListByCompletion(), title);
            break;
        case PickerList::Vendors: shell::ShowPicker(target, shell::master::Gyos.list(), title); break;
        case PickerList::VendorSearch: masters::KJM0025::open(target); break;
        case PickerList::Customers: shell::ShowPicker(target, shell::master::Kkya.list(), title); break;
        case PickerList::CustomerClasses: shell::ShowPicker(target, shell::master::Kbun.list(), title); break;
        }
    });
    if (!shown)
        delete target;
}

}  // namespace reports
