// The keyboard conventions of the screens where they meet the message
// catalogue: the grids' error event, the required-input message, a refused
// grid cell, the "エラー" box of the saves, and the picker's hand-off into a
// grid. The controls themselves are in platform/widgets.
#pragma once

#include <QString>

#include <functional>

namespace widgets {
class Grid;
class ImBox;
class ImFrame3D;
}  // namespace widgets

namespace shell {

class PickerTarget;
class ProgressWindow;

// What a grid's error handler passes for the placeholder: the event's source
// (entry and report screens) or nothing (grid masters).
enum class GridErrorParam { Source, None };

// The grid error event: ShowMessage with the description as the identifier
// and the OK button.
void ShowGridError(const QString& description, const QString& source, GridErrorParam param);
// Makes the grid's error event show its messages that way.
void ConnectGridError(widgets::Grid* grid, GridErrorParam param = GridErrorParam::Source);

// A required input: when it is missing, "MSG0010" with the caption ("業者№";
// empty for none) and false; the caller keeps the focus where it is.
bool RequireInput(bool present, const QString& caption = QString());

// A cell check that failed: its message through the grid's error event,
// then the cursor held in the cell and the key release swallowed.
void RefuseCell(widgets::Grid* grid, const QString& messageId, const QString& param = QString());

// A number cell (an amount, a tax, a rate, a pay day, a number code) whose
// trimmed text is neither empty nor wholly a number is refused with this
// message, its parameter naming the column: a typo is never read as
// another amount.
inline const QString kNotANumber = QStringLiteral("MSG0140");
// The number cell's text as it is kept: true when it is a number (or
// empty; a comma only between groups of three digits counted from the
// point, so "1,0" and "1," are none), its grouping commas then dropped from
// the cell ("1,000" becomes "1000"); false for any other text, which stays
// as typed.
bool TakeNumberCell(widgets::Grid* grid, int row, int col);

// A paste that would take a number cell or box past its limit is refused
// whole with this message, its parameter naming the column: never cut.
inline const QString kOverLimit = QStringLiteral("MSG0030");
// A paste that left out characters with no code-page-932 form (as typing
// them would) says so once with this message, its parameter naming the box
// or column.
inline const QString kPasteLeftOut = QStringLiteral("MSG0150");
// The message a number cell's text that TakeNumberCell refuses is told
// with: kOverLimit where its digits fill the column's limit (`limit`
// characters, commas not counted) and its last group is short ("12,34" at
// four digits: what typing "12,345" leaves), kNotANumber for every other.
QString NumberRefusal(const QString& text, int limit);
QString NumberRefusal(const widgets::Grid* grid, int row, int col);

// The error trap of a save: runs the work (shell::RunOnCurrentFile: once
// more by itself on a file another computer's compaction replaced); when it
// throws, shows the error's text in the "エラー" box, or a refusal of data
// changed elsewhere in its own box (shell::ChangedElsewhere), and, once the
// box is closed, runs the rollback. True when the work went through.
bool RunWithErrorBox(const std::function<void()>& work, const std::function<void()>& rollback = {});
// The same for work shown by a progress window: the window is closed
// before any box comes up.
bool RunWithErrorBox(ProgressWindow& progress, const std::function<void()>& work,
                     const std::function<void()>& rollback = {});

// The picker's target for a grid's code and name cells (grid mode).
PickerTarget* GridPickerTarget(widgets::Grid* grid, int row, int codeCol, int nameCol);
// The picker's target for a code box (a number box takes the code as its
// value) and the 3D frame whose caption shows the name.
PickerTarget* BoxPickerTarget(widgets::ImBox* codeBox, widgets::ImFrame3D* nameFrame);

}  // namespace shell
