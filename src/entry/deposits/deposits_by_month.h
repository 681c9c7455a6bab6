// KJI0070 入金伝票(処理日別)入力: the deposits of one processing month over
// every project.
#pragma once

#include "entry/deposits/deposit_entry.h"

namespace widgets {
class ImDate;
}

namespace entry::deposits {

EntryLayout DepositsByMonthLayout();

class KJI0070 : public DepositEntry {
    Q_OBJECT
public:
    KJI0070();

protected:
    bool keyRule(int row, bool told) override;
    int voucherDate(int row) const override;
    std::optional<CellFault> checkLines() override;
    void storeLines() override;
    bool takesOthersChanges() const override { return true; }
    shell::OthersChanges othersChanges() override;
    void overwriteOthersChanges() override;
    void takeOthersChanges() override;
    void resetHeader() override;

private:
    bool loadMonth();
    void showRows(const std::vector<Deposit>& rows);
    std::vector<Deposit> gridRows() const;

    widgets::ImDate* month_ = nullptr;
    QDate monthLoaded_;  // the month the rows are of
    std::vector<StoredDeposit> loaded_;
    DepositsMet met_;  // what the last refused save met, read again
};

}  // namespace entry::deposits
