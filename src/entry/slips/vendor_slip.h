// KJI0001 請求伝票（通常入力）: one vendor's invoice slip of a month and pay
// day, its lines against projects and the deductions from its payment.
#pragma once

#include "entry/frame/entry_frame.h"
#include "entry/slips/vendor_slip_store.h"

#include <vector>

class QGroupBox;
class QRadioButton;

namespace entry::slips {

class PayDayBox;

class KJI0001 : public entry::EntryFrame {
    Q_OBJECT
public:
    KJI0001();

    widgets::ImDate* cdtYMD;
    widgets::ImNumber* cnbGyosCD;
    widgets::ImFrame3D* cfrGyosCD;
    widgets::Grid* pfgSeik;
    widgets::Grid* pfgSeik2;
    QGroupBox* Frm_SKBN;
    QRadioButton* Opt_Genkin;
    QRadioButton* Opt_Furikomi;
    widgets::ImDate* imdKESSAIBI;
    widgets::ImNumber* imHaraibi;

    // The deduction grid's rows.
    enum Deduction { Anzen = 0, Tatekae = 1, Tegata = 2, Kaihi2 = 3 };

protected:
    bool cellRule(int row, int col, bool told) override;
    bool checkLines() override;
    void storeLines() override;
    void resetHeader() override;
    void search() override;
    void deleteSlip() override;
    void headerEntered(widgets::ImBox* box) override;
    void linesChanged() override;

private:
    bool lookUpVendor();
    void loadSlip();
    void commitDeduction();
    void resetDeductions();
    bool runDeductionRule(int row, bool told = false);
    void recalc();
    void rowTotal(int row);
    std::vector<SlipLine> gridLines() const;
    SlipHeader headerValues() const;
    int voucherDate() const;

    int defaultAccount_ = 0;
    int vendorMethod_ = 1;
    SlipKey key_;
    std::vector<StoredLine> stored_;
    std::optional<SlipHeader> storedHeader_;
    QString deductionEntry_;
    PayDayBox* payDay_ = nullptr;
};

}  // namespace entry::slips
