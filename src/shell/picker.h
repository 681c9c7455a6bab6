// The code picker SRC0000: the one list window through which screens offer
// the codes of a master. A screen names where the pick goes (a PickerTarget),
// hands the picker a list from pickerlists.h and shows it; the user decides
// or cancels, and the picker writes the code and the trimmed name into the
// caller's own controls and gives them the focus. No result comes back.
//
//     shell::ShowPicker(shell::PickerTarget::forControl(cnbGyosCD, lblGyosName),
//                       shell::FillGyosList(), QStringLiteral("業者検索"));
#pragma once

#include "shell/pickerlists.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace widgets {
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace shell {

// Where a pick is written. The target lives as a child of the caller's
// widget, so it goes when the calling window goes, and the picker holds it
// through a QPointer: deciding after the caller has closed writes nothing.
class PickerTarget : public QObject {
    Q_OBJECT
public:
    using TextSetter = std::function<void(const QString&)>;
    using CellSetter = std::function<void(int row, int col, const QString&)>;
    using CellSelector = std::function<void(int row, int col)>;

    // A code box and the label, frame or box that shows the name.
    static PickerTarget* forControl(QWidget* codeBox, TextSetter setCode, QObject* nameDisplay, TextSetter setName);
    // The same for the usual kinds: a text box (ImText or any line edit) or a
    // number box (ImNumber) for the code; a label, a frame (ImFrame3D, its
    // Caption) or a text box for the name.
    template <class CodeBox, class NameDisplay>
    static PickerTarget* forControl(CodeBox* codeBox, NameDisplay* nameDisplay)
    {
        return forControl(codeBox, setterFor(codeBox), nameDisplay, setterFor(nameDisplay));
    }

    // A cell pair of a grid: PickerRow, PickerCodeCol, PickerNameCol.
    static PickerTarget* forGrid(QWidget* grid, int row, int codeCol, int nameCol, CellSetter setCell,
                                 CellSelector selectCell);
    // A grid on a QTableView: cells written through its model, the code
    // cell made current.
    static PickerTarget* forGrid(QAbstractItemView* grid, int row, int codeCol, int nameCol);

    bool isGrid() const { return isGrid_; }   // PickerTargetIsGrid
    int row() const { return row_; }          // PickerRow (0 in control mode)
    int codeCol() const { return codeCol_; }  // PickerCodeCol
    int nameCol() const { return nameCol_; }  // PickerNameCol

    // False once a widget it writes into has been destroyed.
    virtual bool isAlive() const = 0;
    // Code unchanged, name trimmed by the picker; the target takes the focus.
    virtual void write(const QString& code, const QString& name) = 0;
    // Focus back to the code box (in a grid: the code cell selected).
    virtual void refocus() = 0;

protected:
    PickerTarget(QObject* owner, bool isGrid, int row, int codeCol, int nameCol);

    static TextSetter setterFor(QLineEdit* box);
    static TextSetter setterFor(widgets::ImNumber* box);
    static TextSetter setterFor(QLabel* label);
    static TextSetter setterFor(widgets::ImFrame3D* frame);

private:
    bool isGrid_;
    int row_, codeCol_, nameCol_;
};

class SRC0000 : public QWidget {
    Q_OBJECT
public:
    // The picker that is open, or a fresh one (loading an open picker
    // does nothing more).
    static SRC0000* load();
    static SRC0000* openPicker();  // null when none is open

    // A new request replaces the earlier target and list entirely. The
    // picker owns the target from here on.
    void setTarget(PickerTarget* target);
    PickerTarget* target() const { return target_; }
    // At most PickerMaxRows rows; always at least one (empty) row.
    void setList(const CodeList& rows);
    CodeList list() const;
    int currentRow() const;
    QTableView* codeList() const { return list_; }  // pfgCodeList

    // Shows the picker modeless with the list's title, focus on the list.
    void showList(const QString& title);

    void decide();  // cmdEnd, Enter, double-click, F12
    void cancel();  // CmdCancel, Esc

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SRC0000();
    ~SRC0000() override;
    void unload();
    void fitNames();

    class Model;
    Model* model_;
    QTableView* list_;
    QPushButton* cmdEnd_;
    QPushButton* cmdCancel_;
    QPointer<PickerTarget> target_;
};

// Brings the control's window to the front and gives the control the focus.
void FocusControl(QWidget* control);

// Load, set the target, fill, show with the title and let the window paint.
SRC0000* ShowPicker(PickerTarget* target, const CodeList& rows, const QString& title);

}  // namespace shell
