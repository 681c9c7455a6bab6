// What the estimate and the order screens share: the project box with its
// lookup and F9 list, the load of the project's lines into the grid, and a
// refused row of the check before a save shown with the cursor on its cell.
#pragma once

#include "entry/estimates/estimate_store.h"
#include "entry/frame/entry_frame.h"
#include "entry/frame/project_box.h"

namespace entry::estimates {

class ProjectLinesScreen : public EntryFrame {
    Q_OBJECT
public:
    widgets::ImNumber* cnbKojiCD;
    widgets::ImFrame3D* cfrKojiNM;

protected:
    ProjectLinesScreen(const EntryLayout& layout, QWidget* parent);

    const ProjectBox& project() const { return project_; }

    // Fills the grid with the project's lines; returns how many.
    virtual int fillLines(double project) = 0;

    // A row the check refused: its message, the cursor on its cell.
    void showFault(const RowFault& fault);
    // True when the rows passed the check; false has told the fault.
    bool passes(const std::optional<RowFault>& fault);

    void resetHeader() override;
    void search() override;
    // F9 in a grid column (search kinds 2 and up).
    virtual void searchCell(int kind) = 0;

private:
    bool load();

    ProjectBox project_;
};

}  // namespace entry::estimates
