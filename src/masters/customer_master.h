// KJM0040 顧客ﾏｽﾀ保守: the customer master KKYA_MST, one customer at a time by
// its code of up to seven half-width characters, with its person in charge
// (an employee) and its customer class.
#pragma once

#include "masters/recordmaster/recordmaster.h"

class QFrame;

namespace masters {

class KJM0040 : public RecordMaster {
    Q_OBJECT
public:
    explicit KJM0040(QWidget* parent = nullptr);

    widgets::ImFrame3D* cfrKkyaCD;
    widgets::ImText* txtKkyaCD;
    QLabel* Label1;
    QFrame* Line1;
    widgets::ImText* txtKkyaKana;
    widgets::ImText* txtKkyaNM;
    widgets::ImText* txtKkyaNM2;
    widgets::ImNumber* cnbSimebi;
    widgets::ImText* txtTantoCD;
    QLabel* lblTantoCDN;
    widgets::ImText* txtPost;
    widgets::ImText* txtAddr1;
    widgets::ImText* txtAddr2;
    widgets::ImText* txtTel;
    widgets::ImText* txtFax;
    widgets::ImText* txtEMail;
    widgets::ImNumber* imnBUNCD;
    QLabel* lblBUNCD;
    widgets::ImText* txtBikou;

protected:
    void recordLoaded() override;

private:
    void addControls();
};

}  // namespace masters
