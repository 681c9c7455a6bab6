// KJI0001 請求伝票（通常入力）: one vendor's invoice slip of a month and pay
// day, its lines against projects and the deductions from its payment.
#pragma once

#include "entry/frame/entry_frame.h"
#include "entry/slips/kji0001_store.h"

#include <vector>

class QGroupBox;
class QRadioButton;

namespace entry::slips {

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
    bool checkLines() override;
    void storeLines() override;
    void resetHeader() override;
    void search() override;
    void deleteSlip() override;
    void cellEntered(int row, int col) override;
    void headerEntered(widgets::ImBox* box) override;

private:
    bool lookUpVendor();
    void loadSlip();
    bool changePayDay();
    // A cell's rule; told: its message and the cursor held, else quietly.
    bool runLineRule(int row, int col, bool told);
    void onLineKeyDown(widgets::KeyArgs* key);
    void onLineCellLeft(int row, int col);
    void commitCurrentCell();
    void resetDeductions();
    bool runDeductionRule(int row, bool told = false);
    void recalc();
    void rowTotal(int row);
    std::vector<SlipLine> gridLines() const;
    SlipHeader headerValues() const;
    int voucherDate() const;

    int oldRate_ = 0, newRate_ = 0;
    QDate revision_;
    int defaultAccount_ = 0;
    int vendorMethod_ = 1;
    bool switching_ = false;
    bool inRule_ = false;
    SlipKey key_;
    std::vector<StoredLine> stored_;
    bool keepHeader_ = false;
    QString entryText_;
    int entryRow_ = -1, entryCol_ = -1;
    QString deductionEntry_;
};

}  // namespace entry::slips
