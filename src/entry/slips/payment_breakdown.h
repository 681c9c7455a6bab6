// KJI0020 支払内訳入力: the payment headers of one month for every vendor,
// one row per vendor and pay day, with each row's invoiced total. The pay
// day is shown after the ten columns of the breakdown: it is part of a
// header's key, typed on new rows only.
#pragma once

#include "entry/frame/entry_frame.h"
#include "entry/slips/payment_breakdown_store.h"

#include <vector>

namespace entry::slips {

// The breakdown grid's columns.
namespace PayCol {
inline constexpr int Vendor = 0;
inline constexpr int VendorName = 1;
inline constexpr int Invoiced = 2;
inline constexpr int Tegata = 3;
inline constexpr int Settlement = 4;
inline constexpr int Anzen = 5;
inline constexpr int Kaihi2 = 6;
inline constexpr int Tatekae = 7;
inline constexpr int Method = 8;
inline constexpr int MethodName = 9;
inline constexpr int PayDay = 10;  // typed on new rows only: part of a header's key
inline constexpr int Count = 11;
}  // namespace PayCol

class KJI0020 : public entry::EntryFrame {
    Q_OBJECT
public:
    KJI0020();

protected:
    bool cellRule(int row, int col, bool told) override;
    std::optional<CellFault> checkLines() override;
    void storeLines() override;
    bool takesOthersChanges() const override { return true; }
    shell::OthersChanges othersChanges() override;
    void overwriteOthersChanges() override;
    void takeOthersChanges() override;
    void resetHeader() override;

private:
    bool loadMonth();
    void fillRow(int r, const PaymentRow& p);
    void showRows(const std::vector<PaymentRow>& rows);
    bool vendorRule(int row, bool told);
    bool payDayRule(int row, bool told);
    bool methodRule(int row, bool told);
    std::vector<PaymentRow> gridRows() const;
    void showPayDayOf(int row, int vendor, int payDay);
    // The vendor a row's pay day was taken for (0: none yet).
    int payDayVendor(int row) const;

    widgets::ImDate* monthBox_ = nullptr;
    QDate month_;
    LoadedPayments loaded_;
    PaymentsMet met_;  // what the last refused save met, read again
    std::vector<PaymentRow> checked_;  // the last save's rows, their pay days resolved
};

}  // namespace entry::slips
