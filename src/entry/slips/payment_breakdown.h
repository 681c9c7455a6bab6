// KJI0020 支払内訳入力: the payment headers of one month for every vendor,
// one row per vendor and pay day, with each row's invoiced total.
#pragma once

#include "entry/frame/entry_frame.h"
#include "entry/slips/kji0020_store.h"

#include <vector>

namespace entry::slips {

class KJI0020 : public entry::EntryFrame {
    Q_OBJECT
public:
    KJI0020();

    widgets::ImDate* cdtYMD;
    widgets::Grid* pfgSeik;

protected:
    bool checkLines() override;
    void storeLines() override;
    void resetHeader() override;
    void search() override;

private:
    bool loadMonth();
    void onKeyDown(widgets::KeyArgs* key);
    bool runRule(int row, int col);
    std::vector<PaymentRow> gridRows() const;
    void showPayDayOf(int row, int vendor, int payDay);

    QDate month_;
    std::vector<PayKey> loaded_;
    std::vector<PaymentRow> checked_;
};

}  // namespace entry::slips
