// KJM0016 一覧個別入力: up to 100 stored projects called into the rows of one
// grid by their codes and edited side by side; 終了 and the close box update
// the shown fields of each project in place, keeping what the grid does not
// show. Opened by its code only; no menu item leads here.
#pragma once

#include "projects/project_sheet.h"

namespace projects {

// Column 17, hidden: the code a row's project was read under. A row whose
// code differs from it was never confirmed with Enter.
inline constexpr int ConfirmedCodeCol = SheetCol::Count;

// The rows' check, from the top, over the rows whose code reads above 0; a
// row not confirmed under its code is refused too. The save runs it inside
// its transaction, before its writes.
std::optional<CellFault> CheckListEntry(const SheetRows& rows);

class KJM0016 : public ProjectListScreen {
    Q_OBJECT
public:
    explicit KJM0016(QWidget* parent = nullptr);
    SheetRows rows() const;
    void cancel() override;  // closes, nothing written

protected:
    bool enterRule(int row, int col) override;
    bool store() override;
    void cellEntered(int row, int col) override;

private:
    bool codeRule(int row);
    void clearRow(int row);
    masters::LoadedCodes loaded_;  // each project as its code was entered: what the save compares against
};

}  // namespace projects
