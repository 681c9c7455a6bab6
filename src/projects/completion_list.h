// KJM0015 完成月（一覧）入力: the projects of one fiscal year with their
// contract amount, tax and completion month open for correction; 終了 and
// the close box write those (and the budget they give) back into the
// stored projects in place. Opened by its code only; no menu item leads here.
#pragma once

#include "projects/project_sheet.h"

namespace projects {

// The year's projects in code order as the sheet shows them; with `codes`,
// the fingerprints of their stored rows, read in the same snapshot.
SheetRows LoadCompletionList(int year, masters::LoadedCodes* codes = nullptr);
// The first row with a code whose 完成月 is no date.
std::optional<CellFault> CheckCompletionList(const SheetRows& rows);

class KJM0015 : public ProjectListScreen {
    Q_OBJECT
public:
    explicit KJM0015(QWidget* parent = nullptr);
    SheetRows rows() const;

protected:
    bool enterRule(int row, int col) override;
    bool loadYear() override;
    bool store() override;
    void cellEntered(int row, int col) override;

private:
    masters::LoadedCodes loaded_;  // what the save compares the rows against
};

}  // namespace projects
