// KJM0020 業者ﾏｽﾀ保守: the vendor master GYOS_MST, one vendor at a time by
// its number, with the defaults the invoice slips take over (見積科目,
// 財務科目, payment method, pay day) and the bank data.
#pragma once

#include "masters/recordmaster/recordmaster.h"

class QFrame;

namespace masters {

class KJM0020 : public RecordMaster {
    Q_OBJECT
public:
    explicit KJM0020(QWidget* parent = nullptr);

    widgets::ImFrame3D* cfrGyosCD;
    widgets::ImNumber* cnbGyosCD;
    QLabel* Label1;
    QFrame* Line1;
    widgets::ImText* txtGyosName;
    widgets::ImText* txtGyosKana;
    widgets::ImText* txtGyosNM;
    widgets::ImText* txtPost;
    widgets::ImText* txtAddress;
    widgets::ImText* txtAddress2;
    widgets::ImText* txtTel;
    widgets::ImText* txtFax;
    widgets::ImNumber* cnbMituCD;
    QLabel* lblMituCDN;
    widgets::ImNumber* cnbZaimCD;
    QLabel* lblZaimCDN;
    widgets::ImNumber* cnbSitaKB;
    QLabel* lblSitaKBN;
    widgets::ImNumber* cnbSihaKB;
    QLabel* lblSihaKBN;
    widgets::ImNumber* cnbHARAIBI;
    widgets::ImText* txtBankNM;
    widgets::ImText* txtSitenNM;
    widgets::ImNumber* cnbKamoku;
    QLabel* lblKamokuN;
    widgets::ImText* cnbKouzaNO;
    widgets::ImText* txtKouzaNM;
    widgets::ImNumber* cnbUkeNO;

protected:
    void recordLoaded() override;

private:
    void addControls();
};

}  // namespace masters
