// What the estimate and the order screens share: the project box with its
// lookup and F9 list, the load of the project's lines into the grid, the
// Enter rules run by column with the order Enter moves in, and a refused
// row of the check before a save shown with the cursor on its cell.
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
    // The columns Enter goes through, in order; the last leads to the
    // first of the next row.
    void setEnterOrder(const QList<int>& columns) { enterOrder_ = columns; }

    // Fills the grid with the project's lines; returns how many. A throw is
    // told in the "エラー" box.
    virtual int fillLines(double project) = 0;
    // The Enter rule of a cell; false has refused it (RefuseCell).
    virtual bool enterCell(int row, int col) = 0;

    // A row the check refused: its message, the cursor on its cell.
    void showFault(const RowFault& fault);
    // Runs a check under the "エラー" box; true when it passed.
    bool runCheck(const std::function<std::optional<RowFault>()>& check);

    void resetHeader() override;
    void search() override;
    // F9 in a grid column (search kinds 2 and up).
    virtual void searchCell(int kind) = 0;

private:
    bool load();
    void gridKeyDown(widgets::KeyArgs* key);

    ProjectBox project_;
    QList<int> enterOrder_;
};

}  // namespace entry::estimates
