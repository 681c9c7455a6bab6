// KJM0030 社員ﾏｽﾀ保守: the employee master SYAI_MST, one employee (or a
// purchased machine, with its purchase date and price) at a time by its code
// of up to four half-width characters.
#pragma once

#include "masters/recordmaster/recordmaster.h"

class QFrame;

namespace masters {

class KJM0030 : public RecordMaster {
    Q_OBJECT
public:
    explicit KJM0030(QWidget* parent = nullptr);

    widgets::ImFrame3D* cfrSyaiCD;
    widgets::ImText* txtSyaiCD;
    QLabel* Label4;
    widgets::ImText* txtSyaiKana;
    widgets::ImText* txtSyaiNM;
    widgets::ImText* txtPost;
    widgets::ImText* txtAddress;
    widgets::ImText* txtTel;
    widgets::ImDate* cdtBirthDay;
    QLabel* Label2;
    widgets::ImNumber* imnKKIN;
    QLabel* Label3;
    widgets::ImNumber* imnGCode;
    QLabel* lblGijyutu;
    QLabel* Label1;
    QFrame* Line1;

protected:
    void recordLoaded() override;

private:
    void addControls();
};

}  // namespace masters
