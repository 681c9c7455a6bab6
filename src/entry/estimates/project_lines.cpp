/*
 * Ties the grid to the project box: Enter there runs load(), which looks the project up, has the
 * derived screen fill the lines and then opens them for editing.
 */
#include "entry/estimates/project_lines.h"

#include "entry/frame/code_columns.h"
#include "platform/widgets/inputbox.h"
#include "shell/forms.h"
#include "shell/messages.h"

namespace entry::estimates {

ProjectLinesScreen::ProjectLinesScreen(const EntryLayout& layout, QWidget* parent)
    : EntryFrame(layout, parent), project_(ProjectBox::add(this, 240, 300))
{
    grid()->setExitAtMaxLength(true);
    setHeader({project_.box}, {{project_.box, project_.name, codes::ProjectList()}});
    setInputOrder({project_.box});
    setEnterCheck(project_.box, [this] { return load(); });
    project_.box->setFocus();
}

bool ProjectLinesScreen::load()
{
    if (!project_.lookUp())
        return false;
    // With three lines, rows 0 to 2 are filled and the cursor goes to row 3.
    const int count = fillLines(project_.code());
    // The cursor on the first row after the lines, ready for a new one.
    beginEditing(count);
    return true;
}

void ProjectLinesScreen::resetHeader() { project_.reset(); }

}  // namespace entry::estimates
