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

    widgets::ImNumber* cnbKojiCD;
    widgets::ImFrame3D* cfrKojiNM;
    QLabel* Label1;
    widgets::ImFrame3D* lblKINGAKU;

protected:
    bool keyRule(int row, bool told) override;
    int voucherDate(int row) const override;
    std::optional<CellFault> checkRows(const std::vector<Deposit>& rows) const override;
    void storeLines() override;
    void resetHeader() override;
    void search() override;
    void headerEntered(widgets::ImBox* box) override;

private:
    bool loadProject();

    double project_ = 0;   // the loaded project
};

}  // namespace entry::deposits
