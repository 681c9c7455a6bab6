// KJI0030 工事別種目予算入力 and KJI0040 月別種目予算入力: the stored invoice
// lines of one project or of one month, given their cost item (見積№) and
// budget class (予算: 1 注文内, 9 予算外, 0 none). Only those two cells are
// typed; 登録 writes the changed ones back into the lines that were loaded,
// in one transaction, and names the lines that had gone or changed
// meanwhile.
#pragma once

#include "entry/costs/cost_assignment_store.h"
#include "entry/frame/entry_frame.h"
#include "entry/frame/project_box.h"

namespace widgets {
class ImDate;
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace entry::costs {

enum class AssignBy { Project, Month };

// The grid columns of either screen; -1 where it has none.
struct AssignColumns {
    int project = -1, projectName = -1;
    int costItem, costItemName, budgetClass, budgetClassName;
    int vendor, vendorName, text, amount, month, lineNo;
};

class CostAssignment : public EntryFrame {
    Q_OBJECT
public:
    explicit CostAssignment(AssignBy by, QWidget* parent = nullptr);

    const AssignColumns& columns() const { return cols_; }

protected:
    bool cellRule(int row, int col, bool told) override;
    std::optional<CellFault> checkLines() override;
    void storeLines() override;
    void linesStored() override;
    void resetHeader() override;

private:
    bool loadProject();
    bool loadMonth();
    bool fillLines(const std::vector<AssignLine>& lines);

    AssignBy by_;
    AssignColumns cols_;
    ProjectBox project_;                // by project
    widgets::ImDate* month_ = nullptr;  // by month
    std::vector<AssignLine> loaded_;    // by grid row
    QString notWritten_;                // the lines the last save found changed, told once it is done
};

class KJI0030 : public CostAssignment {
public:
    explicit KJI0030(QWidget* parent = nullptr) : CostAssignment(AssignBy::Project, parent)
    {
        setObjectName(QStringLiteral("KJI0030"));
    }
};

class KJI0040 : public CostAssignment {
public:
    explicit KJI0040(QWidget* parent = nullptr) : CostAssignment(AssignBy::Month, parent)
    {
        setObjectName(QStringLiteral("KJI0040"));
    }
};

}  // namespace entry::costs
