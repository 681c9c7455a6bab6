// KJI0001 請求伝票（通常入力）: one vendor's invoice slip of a month and pay
// day, its lines against projects and the deductions from its payment.
#pragma once

#include "entry/frame/entry_frame.h"
#include "entry/slips/vendor_slip_store.h"

#include <vector>

// Declares the screen class that fills in the entry frame's hooks, along with the column numbers
// its layout and rules share. The overrides supply the slip's own rules, totals and storage, while
// the private members hold the widgets and the state of the loaded slip. That state is set by the
// vendor lookup and the load, then read by the rules and the save.
class QGroupBox;
class QLabel;
class QRadioButton;

namespace entry::slips {

// The line grid's columns.
namespace LineCol {
// These numbers are also positions in slipLayout's column list, so the two must change together.
inline constexpr int Project = 0;
inline constexpr int ProjectName = 1;
inline constexpr int Account = 2;
inline constexpr int AccountName = 3;
inline constexpr int Amount = 4;
inline constexpr int Tax = 5;
inline constexpr int Total = 6;
inline constexpr int Remark = 7;
inline constexpr int TaxClass = 8;
inline constexpr int TaxClassName = 9;
inline constexpr int Count = 10;
}  // namespace LineCol

class PayDayBox;

class KJI0001 : public entry::EntryFrame {
    Q_OBJECT
public:
    KJI0001();

    // The deduction grid's rows.
    enum Deduction { Anzen = 0, Tatekae = 1, Tegata = 2, Kaihi2 = 3 };

protected:
    bool cellRule(int row, int col, bool told) override;
    std::optional<CellFault> checkLines() override;
    void storeLines() override;
    std::optional<shell::StoredSet> storedSet() override;
    void resetHeader() override;
    void eraseSlip() override;
    void headerEntered(widgets::ImBox* box) override;
    void linesChanged() override;

private:
    void addControls();
    bool lookUpVendor();
    void loadSlip();
    void showHeader(const std::optional<SlipHeader>& header);
    void resetDeductions();
    bool deductionRule(int row, bool told);
    void recalc();
    void rowTotal(int row);
    std::vector<SlipLine> gridLines() const;
    SlipHeader headerValues() const;
    int voucherDate() const;

    // Null until addControls has run in the constructor.
    widgets::ImDate* month_ = nullptr;
    widgets::ImNumber* vendor_ = nullptr;
    widgets::ImFrame3D* vendorName_ = nullptr;
    widgets::ImNumber* payDay_ = nullptr;
    widgets::ImDate* settlement_ = nullptr;
    QLabel* sama_ = nullptr;
    widgets::Grid* deductions_ = nullptr;
    QGroupBox* methodFrame_ = nullptr;
    QRadioButton* collected_ = nullptr;
    QRadioButton* transfer_ = nullptr;
    PayDayBox* payDayBox_ = nullptr;

    // Both come from the vendor last found: the account fills empty rows, the method serves slips
    // without a usable stored one.
    int defaultAccount_ = 0;
    int vendorMethod_ = 1;
    // The slip now in the grids; changes only in loadSlip, after a successful read.
    SlipKey key_;
    std::optional<SlipHeader> storedHeader_;
};

}  // namespace entry::slips
