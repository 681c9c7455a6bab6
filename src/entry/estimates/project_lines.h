// What the estimate and the order screens share: the project box with its
// lookup and F9 list, and the load of the project's lines into the grid.
#pragma once

#include "entry/estimates/estimate_store.h"
#include "entry/frame/entry_frame.h"
#include "entry/frame/project_box.h"

namespace entry::estimates {

class ProjectLinesScreen : public EntryFrame {
    Q_OBJECT
protected:
    ProjectLinesScreen(const EntryLayout& layout, QWidget* parent);

    const ProjectBox& project() const { return project_; }

    // Fills the grid with the project's lines; returns how many.
    virtual int fillLines(double project) = 0;

    void resetHeader() override;

private:
    bool load();

    ProjectBox project_;
};

}  // namespace entry::estimates
