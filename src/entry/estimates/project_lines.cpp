#include "entry/estimates/project_lines.h"

#include "platform/widgets/inputbox.h"
#include "shell/forms.h"
#include "shell/messages.h"

namespace entry::estimates {

ProjectLinesScreen::ProjectLinesScreen(const EntryLayout& layout, QWidget* parent)
    : EntryFrame(layout, parent), project_(ProjectBox::add(this, 240, 300))
{
    cnbKojiCD = project_.box;
    cfrKojiNM = project_.name;
    grid()->setColWidth(widgets::Grid::RowHeaderCol, 0);
    grid()->setExitAtMaxLength(true);
    connect(grid(), &widgets::Grid::keyDown, this, &ProjectLinesScreen::gridKeyDown);
    setHeader({cnbKojiCD}, {cnbKojiCD});
    setInputOrder({cnbKojiCD});
    setEnterCheck(cnbKojiCD, [this] { return load(); });
    cnbKojiCD->setFocus();
}

bool ProjectLinesScreen::load()
{
    if (!project_.lookUp())
        return false;
    int count = 0;
    if (!shell::RunWithErrorBox([&] { count = fillLines(project_.code()); }))
        return false;
    // The cursor on the first row after the lines, ready for a new one.
    beginEditing(count);
    return true;
}

void ProjectLinesScreen::gridKeyDown(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return)
        return;
    widgets::Grid* g = grid();
    const int r = g->row(), c = g->col();
    if (r < 0 || r >= g->items() || c < 0 || c >= g->cols())
        return;
    bool passed = false;
    if (!shell::RunWithErrorBox([&] { passed = enterCell(r, c); })) {
        g->holdCell();
        return;
    }
    if (!passed)
        return;
    const int at = static_cast<int>(enterOrder_.indexOf(c));
    if (at < 0)
        return;
    const bool last = at + 1 == enterOrder_.size();
    g->setColExitRow(c, last ? 1 : 0);
    g->setColExitCol(c, enterOrder_[last ? 0 : at + 1]);
}

void ProjectLinesScreen::showFault(const RowFault& fault)
{
    shell::ShowMessage(fault.messageId, shell::MsgOk, fault.param);
    setSuppressKeyUp(true);
    grid()->setFocus();
    grid()->selectCell(fault.row, fault.field);
    grid()->visibleRow(fault.row);
}

bool ProjectLinesScreen::runCheck(const std::function<std::optional<RowFault>()>& check)
{
    std::optional<RowFault> fault;
    if (!shell::RunWithErrorBox([&] { fault = check(); }))
        return false;
    if (!fault)
        return true;
    showFault(*fault);
    return false;
}

void ProjectLinesScreen::resetHeader() { project_.reset(); }

void ProjectLinesScreen::search()
{
    if (searchKind() == 1) {
        project_.pick();
        return;
    }
    if (searchKind() < 2)
        return;
    setSuppressKeyUp(true);
    searchCell(searchKind());
}

}  // namespace entry::estimates
