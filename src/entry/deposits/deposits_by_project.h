// KJI0080 入金伝票(工事別)入力: the deposits of one project over every
// processing month, beside its contract amount.
#pragma once

#include "entry/deposits/deposit_entry.h"

class QLabel;

namespace widgets {
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace entry::deposits {

EntryLayout DepositsByProjectLayout();

class KJI0080 : public DepositEntry {
    Q_OBJECT
public:
    KJI0080();

protected:
    bool keyRule(int row, bool told) override;
    int voucherDate(int row) const override;
    std::optional<CellFault> checkLines() override;
    void storeLines() override;
    std::optional<shell::StoredSet> storedSet() override;
    void resetHeader() override;
    void headerEntered(widgets::ImBox* box) override;

private:
    bool loadProject();

    widgets::ImNumber* project_ = nullptr;
    widgets::ImFrame3D* projectName_ = nullptr;
    QLabel* contractLabel_ = nullptr;
    widgets::ImFrame3D* contract_ = nullptr;
    double loaded_ = 0;  // the loaded project
};

}  // namespace entry::deposits
