// KJM0010 工事名入力: the projects of one fiscal year (or of every year by a
// part of their short name) in one grid, edited row by row with the row
// operations and the code searches, and saved by 終了 or the close box:
// the projects whose rows changed since the listing was read are written,
// code by code, in one transaction with the rows' check (a project another
// computer changed meanwhile is refused; masters/gridmaster/code_rows.h).
#pragma once

#include "projects/project_list.h"
#include "projects/yearly_list_store.h"

class QLabel;

namespace projects {

class KJM0010 : public ProjectListScreen {
    Q_OBJECT
public:
    explicit KJM0010(QWidget* parent = nullptr);

    QLabel* Label1;
    const ProjectListing& listing() const { return listing_; }
    YearListRows rows() const;

    // Lists the projects of the listing in the grid, as Enter in the year
    // box does once the listing is known.
    bool showList(const ProjectListing& listing);
    // Shows rows already read for the listing with their stored names, as
    // showList does once it has them (without what a save compares
    // against: for showing only).
    void showRows(const ProjectListing& listing, const YearListRows& listed, const masters::KeptCells& stored = {});

    void insertRow();  // 行挿入
    void deleteRow();  // 行削除
    void appendRow();  // 行追加
    void copyAbove();  // 複写

protected:
    bool enterRule(int row, int col) override;
    bool loadYear() override;
    bool store() override;

private:
    // With each row's stored names (LoadYearList), kept with their cells.
    void fillRows(const YearListRows& listed, const masters::KeptCells& stored = {});
    bool codeRule(int row);
    void workTypeDates(int row);
    void yearAndZeros(int row, bool withSiteName);

    ProjectListing listing_;
    masters::LoadedCodes loaded_;  // what the save compares the rows against
};

}  // namespace projects
