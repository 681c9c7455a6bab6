// The editable grid of list, entry and selection screens. Cells are text by
// row and column, held in the grid's model; the view only shows them.
// Numbering as the screens use it: rows 0 .. items()-1, row -1 the column
// headers, row 32701 the fixed totals row at the bottom; columns 0 .. cols()-1,
// column -1 the row-header column. Widths and heights are in the grid's units,
// pixels at 96 dpi (15 twips), scaled with the screen's logical dpi.
//
// Keys: every key-down and key-up is handed to the screen first (keyDown,
// keyUp; a screen swallows a key by setting its code to 0). Then Enter moves
// the cursor as the exit settings say (ExitMode 2: ColExitRow is a step from
// the current row, ColExitCol an absolute column, -1 keeps the cursor in the
// cell); Tab, Shift+Tab and the arrow keys are the grid's own movement.
// An editable cell is typed into as soon as it holds the cursor; what is
// typed is in the cell at once (Text and CellText agree), Esc restores what
// the cell held when the cursor came.
#pragma once

#include "platform/widgets/keys.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QSpacerItem;
class QTableView;

namespace widgets {

class GridModel;
class GridFooterModel;
class GridView;
class GridDelegate;
struct GridColumn;

namespace ColStyle {
inline constexpr int Label = 0;
inline constexpr int Text = 1;
inline constexpr int CheckBox = 3;
}  // namespace ColStyle

// Where Enter takes the cursor (setExitMode).
namespace ExitMode {
inline constexpr int NextCell = 0;
inline constexpr int RowStepAndColumn = 2;  // ColExitRow a step, ColExitCol an absolute column
}  // namespace ExitMode

enum class LengthUnit { Characters, Bytes };

class Grid : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderRow = -1;
    static constexpr int RowHeaderCol = -1;
    static constexpr int TotalsRow = 32701;

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Holds back the grid's repaints while a screen fills many cells (a
    // load of 800 rows); the grid repaints once when the last batch ends.
    class Batch {
    public:
        explicit Batch(Grid* grid);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        QPointer<Grid> grid_;
    };

    // --- columns ---
    void setCols(int count);
    int cols() const;
    void setColWidth(int col, int units);  // col -1: the row-header column, 0 hides it
    int colWidth(int col) const;
    // The column is shown no narrower than this text needs in the grid's
    // font, each digit as the widest: the widest value it must show whole
    // ("" none). The width set stays what colWidth answers.
    void setColWidest(int col, const QString& text);
    void setColStyle(int col, int style);  // ColStyle::Label, Text, CheckBox
    int colStyle(int col) const;
    // The typing limit; counted in characters unless told otherwise. A key
    // that would pass it is not taken; a paste takes the leading part that
    // fits, a double-byte character never split.
    void setColMaxLength(int col, int length, LengthUnit unit = LengthUnit::Characters);
    int colMaxLength(int col) const;
    // A number column: its limit counts digits, the sign and the point, never
    // a comma ("1,234,567" is seven), and a paste that would pass it is
    // refused whole (PasteRefusal::OverLimit), never cut.
    void setColNumber(int col, bool number);
    // What a paste's refusal calls a cell: the screen's name for it
    // (setCellName), else its column's caption as shown in the header.
    using CellName = std::function<QString(int row, int col)>;
    void setCellName(CellName name) { cellName_ = std::move(name); }
    QString cellName(int row, int col) const;
    // What the program shows once a paste into a cell was refused (a number
    // past the limit) or left out characters with no code-page-932 form, as
    // typing them would have; the one installed before is returned. Without
    // one the grid says nothing.
    enum class PasteRefusal { OverLimit, LeftOut };
    using PasteHandler = std::function<void(Grid* grid, int row, int col, PasteRefusal why)>;
    static PasteHandler setPasteHandler(PasteHandler handler);
    void setColFormatString(int col, const QString& format);  // display of plain-number cells
    QString colFormatString(int col) const;
    void setColIMEMode(int col, int mode);
    int colIMEMode(int col) const;
    void setColMagValue(int col, double value);  // marks a number column (right-aligned)
    void setColAlignment(int col, Qt::Alignment alignment);
    void setColEnabled(int col, bool enabled);
    bool colEnabled(int col) const;

    // --- where Enter goes ---
    void setExitMode(int mode);  // ExitMode::RowStepAndColumn or NextCell
    void setColExitRow(int col, int step);
    void setColExitCol(int col, int target);  // -1 keeps the cursor in the cell
    int colExitCol(int col) const;
    void setExitAtMaxLength(bool on) { exitAtMaxLength_ = on; }
    bool exitAtMaxLength() const { return exitAtMaxLength_; }

    // --- rows ---
    int items() const;
    void setTextAtAddItem(const QString& text);  // the text of every cell of an added row
    void addItem(int index);                     // a blank row before index (items(): at the end)
    void addItems(int index, int count);
    void removeItem(int index);
    void removeItems(int index, int count);
    void setRowHeight(int units);
    void setTotalsRowVisible(bool visible);  // the fixed grey row 32701
    bool totalsRowVisible() const;

    // --- cells ---
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString& text);
    double cellValue(int row, int col) const;  // the text read as a leading number
    // The text a cell shows as painted: a number in its column's format,
    // "###" for a number wider than its cell (whose tooltip holds it whole;
    // fewer marks where even those do not fit).
    QString shownText(int row, int col) const;
    int rowBackColor(int row) const;  // &HBBGGRR, -1 the default colour
    void setRowBackColor(int row, int bgr);
    int cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, int bgr);
    bool cellChecked(int row, int col) const;
    void setCellChecked(int row, int col, bool checked);
    bool cellEnabled(int row, int col) const;
    void setCellEnabled(int row, int col, bool enabled);
    // What a screen keeps with a row beside its cells (the stored line it
    // stands for): it moves with its row, a new row has none, and no cell
    // command reaches it.
    void setRowData(int row, std::any data);
    const std::any& rowData(int row) const;
    template <class T>
    const T* rowDataAs(int row) const
    {
        return std::any_cast<T>(&rowData(row));
    }
    // A cell filled from a stored value keeps that value beside the text it
    // was given: while the cell still shows that text, storedValue() hands
    // the value back, so a save can write what the user did not edit
    // exactly as it was stored. It moves with its row; a new row and a
    // cell that shows another text have none.
    void setStoredCell(int row, int col, const QString& text, const QVariant& stored);
    std::optional<QVariant> storedValue(int row, int col) const;

    // --- the cursor ---
    int row() const;
    int col() const;
    QString text() const;  // the current cell as being typed
    void setText(const QString& text);
    void selectCell(int row, int col);
    // No cell shows as the current one until the cursor comes into the grid,
    // which then takes it to the cell it had (a grid whose codes are not in use).
    void clearCurrentCell();
    void visibleRow(int row);
    void visibleCell(int row, int col);
    void refresh();

    // While set, the grid swallows the next key release and clears it: the
    // release of an Enter whose check failed, or that brought the cursor.
    void setCellErrorHold(bool on) { cellErrorHold_ = on; }
    bool cellErrorHold() const { return cellErrorHold_; }
    // A refused cell check: the exit column of the current column becomes
    // -1, the grid takes the focus back and holds the next key release.
    void holdCell();

    // Raises the grid's error event; the screen's handler shows the message
    // named by the description.
    void raiseError(const QString& description, const QString& source = QString(), int number = 0);

    QTableView* view() const;  // the body, for tests and pickers
    QTableView* totalsView() const;
    QWidget* editor() const;  // the open cell editor, if any

signals:
    void keyDown(widgets::KeyArgs* key);
    void keyUp(widgets::KeyArgs* key);
    void cellGotFocus(int row, int col);
    void cellLostFocus(int row, int col);
    void cellClick(int row, int col);
    void dblClick(int row, int col);
    void error(int number, const QString& description, const QString& source);
    // The text of a body cell changed, typed or set.
    void cellTextChanged(int row, int col);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class GridView;
    friend class GridDelegate;
    friend class CellEditor;

    GridColumn& column(int col);
    const GridColumn* columnOrNull(int col) const;
    bool isEditable(int row, int col) const;
    void onFocusChanged(QWidget* old, QWidget* now);
    void onCurrentChanged(int row, int col, int oldRow, int oldCol);
    void openEditor();
    void closeEditor();
    bool handleKeyPress(QKeyEvent* event, bool fromEditor);
    bool handleKeyRelease(QKeyEvent* event);
    void exitCell();
    void moveTo(int row, int col);
    void moveBy(int rows, int cols);
    void nextTabCell(bool forward);
    void editorTextEdited(const QString& text);
    void pasteIntoCell(QLineEdit* editor, const QString& text);
    void refusePaste(PasteRefusal why);
    void toggleCheck();
    void syncWidths(int col);
    int widestPixels(int col) const;
    int shownWidth(int col) const;  // a body cell's width as painted
    void followBody();              // the totals row's viewport as wide as the body's

    std::unique_ptr<std::vector<GridColumn>> columns_;
    GridModel* model_;
    GridFooterModel* footer_;
    GridView* view_;
    QTableView* totals_ = nullptr;
    QSpacerItem* totalsGap_ = nullptr;
    GridDelegate* delegate_;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editorIndex_;
    QString textAtEntry_;
    CellName cellName_;
    int row_ = 0;
    int col_ = 0;
    int exitMode_ = 0;
    int rowHeaderWidth_ = 40;
    bool exitAtMaxLength_ = false;
    bool cellErrorHold_ = false;
    bool focused_ = false;
    bool moving_ = false;
};

// The row commands of every grid screen, on the cursor's row; a screen adds
// its zeros, its question and where the cursor goes.
// 行挿入: a blank row at the cursor's row, the rows from it moved down, every
// row striped anew (as restripe with the column). Returns the new row.
int InsertRowAtCursor(Grid* grid, int stripedCol = -1);
// 行削除 once asked: the cursor's row removed, one blank row left when none
// is, every row striped anew. Returns the row the cursor belongs on.
int RemoveRowAtCursor(Grid* grid, int stripedCol = -1);
// 行追加: a blank row after the last, in its stripe. Returns it.
int AppendStripedRow(Grid* grid);
// 複写: the cursor's cell (and a second column, -1 none) takes the text of
// the cell above; nothing on the first row. True when it copied.
bool CopyCellAbove(Grid* grid, int alsoCol = -1);
// Every row in its stripe; with a column, that column's cells too.
void restripe(Grid* grid, int cellCol = -1);

// Rows for a grid as every screen starts it: n rows inserted at 0, the odd
// ones light green (&HBBFFBB), the even ones the default colour.
void AddStripedRows(Grid* grid, int count);
// Removes every row.
void ClearGrid(Grid* grid);
// Writes "0001", "0002", ... into the row headers.
void NumberGridRows(Grid* grid);
// The stripe colour of a row index: &HBBFFBB for odd rows, -1 for even.
int stripeColor(int row);

}  // namespace widgets
