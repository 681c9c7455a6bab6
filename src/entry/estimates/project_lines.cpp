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
    grid()->setExitAtMaxLength(true);
    setHeader({cnbKojiCD}, {cnbKojiCD});
    setInputOrder({cnbKojiCD});
    setEnterCheck(cnbKojiCD, [this] { return load(); });
    cnbKojiCD->setFocus();
}

bool ProjectLinesScreen::load()
{
    if (!project_.lookUp())
        return false;
    const int count = fillLines(project_.code());
    // The cursor on the first row after the lines, ready for a new one.
    beginEditing(count);
    return true;
}

void ProjectLinesScreen::showFault(const RowFault& fault)
{
    shell::ShowMessage(fault.messageId, shell::MsgOk, fault.param);
    setSuppressKeyUp(true);
    grid()->setFocus();
    grid()->selectCell(fault.row, fault.field);
    grid()->visibleRow(fault.row);
}

bool ProjectLinesScreen::passes(const std::optional<RowFault>& fault)
{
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
