/*
 * Turns failed input checks, grid errors and exceptions thrown by saves into message boxes, and
 * builds the targets through which a picker writes its choice back. A refused cell travels as the
 * grid's error event, which reaches ShowGridError once ConnectGridError has joined the two. Number
 * cells go through TakeNumberCell, and NumberRefusal picks the message for text it turned down.
 * Both RunWithErrorBox forms end in one routine, with or without a progress window.
 */
#include "shell/forms.h"

#include "shell/dberror.h"

#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "shell/database.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/progress.h"
#include "shell/stored_sets.h"

#include <QObject>

#include <exception>

namespace shell {

void ShowGridError(const QString& description, const QString& source, GridErrorParam param)
{
    ShowMessage(description, MsgOk, param == GridErrorParam::Source ? source : QString());
}

void ConnectGridError(widgets::Grid* grid, GridErrorParam param)
{
    // The grid is also the connection's context, so the connection ends with it. Call this once
    // per grid: a second call adds a second connection, and one error would then show two boxes.
    QObject::connect(grid, &widgets::Grid::error, grid,
                     [param](int, const QString& description, const QString& source) {
                         ShowGridError(description, source, param);
                     });
}

bool RequireInput(bool present, const QString& caption)
{
    if (!present)
        ShowMessage(QStringLiteral("MSG0010"), MsgOk, caption);
    return present;
}

void RefuseCell(widgets::Grid* grid, const QString& messageId, const QString& param)
{
    grid->raiseError(messageId, param);
    grid->holdCell();
}

bool TakeNumberCell(widgets::Grid* grid, int row, int col)
{
    const QString text = grid->cellText(row, col);
    if (!widgets::typedNumber(text))
        return false;
    // Every comma of a number is a grouping one.
    if (text.contains(u','))
        grid->setCellText(row, col, QString(text).remove(u','));
    return true;
}

QString NumberRefusal(const QString& text, int limit)
{
    const qsizetype counted = QString(text).remove(u',').trimmed().size();
    // With limit 4, "12,34" counts 4 characters and its short last group gives kOverLimit; with
    // limit 5 the same text gives kNotANumber. A limit of 0 or less always gives kNotANumber.
    return limit > 0 && counted >= limit && widgets::groupCutShort(text) ? kOverLimit : kNotANumber;
}

QString NumberRefusal(const widgets::Grid* grid, int row, int col)
{
    return NumberRefusal(grid->cellText(row, col), grid->colMaxLength(col));
}

namespace {

// A null progress means there is no window to close, and an empty rollback is skipped. What
// rollback itself throws is not caught here and reaches the caller.
bool runWithErrorBox(ProgressWindow* progress, const std::function<void()>& work,
                     const std::function<void()>& rollback)
{
    QString error;
    try {
        // The work can be started again from its beginning, so it must not rely on state a first
        // attempt changed.
        RunOnCurrentFile(work);
        return true;
    } catch (const ChangedElsewhere& e) {
        if (progress)
            progress->close();
        TellChangedElsewhere(e);
        if (rollback)
            rollback();
        return false;
    } catch (const std::exception& e) {
        // Kept as text, since the box is shown only after the handler has ended.
        error = ErrorText(e);
    } catch (...) {
        error = QStringLiteral("予期しないエラーが発生しました。");
    }
    if (progress)
        progress->close();
    ShowErrorBox(error);
    if (rollback)
        rollback();
    return false;
}

}  // namespace

bool RunWithErrorBox(const std::function<void()>& work, const std::function<void()>& rollback)
{
    return runWithErrorBox(nullptr, work, rollback);
}

bool RunWithErrorBox(ProgressWindow& progress, const std::function<void()>& work,
                     const std::function<void()>& rollback)
{
    return runWithErrorBox(&progress, work, rollback);
}

PickerTarget* GridPickerTarget(widgets::Grid* grid, int row, int codeCol, int nameCol)
{
    // Both callbacks hold the bare grid pointer, so the grid must still exist whenever the target
    // calls them.
    return PickerTarget::forGrid(
        grid, row, codeCol, nameCol, [grid](int r, int c, const QString& text) { grid->setCellText(r, c, text); },
        [grid](int r, int c) {
            grid->setFocus();
            grid->selectCell(r, c);
            grid->visibleCell(r, c);
        });
}

PickerTarget* BoxPickerTarget(widgets::ImBox* codeBox, widgets::ImFrame3D* nameFrame)
{
    return PickerTarget::forControl(
        codeBox,
        [codeBox](const QString& code) {
            // The box's run-time type decides, so callers pass either kind of box the same way.
            if (auto* number = qobject_cast<widgets::ImNumber*>(codeBox))
                number->setValue(widgets::leadingNumber(code));
            else
                codeBox->setText(code);
        },
        nameFrame, [nameFrame](const QString& name) { nameFrame->setCaption(name); });
}

}  // namespace shell
