// KJM0012 工事名個別入力: one project of KOJI_MST at a time by its code, with
// its names, work type, site, classes, amounts (the tax and the execution
// budget derived from the contract amount), customer, dates and persons.
// 登録 replaces the stored project in one transaction, keeping its KOUKI,
// which this screen does not show. A tax or budget derived from 契約金 goes
// with it where another computer's change meets them.
#pragma once

#include "masters/recordmaster/recordmaster.h"

#include <optional>

namespace projects {

class KJM0012 : public masters::RecordMaster {
    Q_OBJECT
public:
    explicit KJM0012(QWidget* parent = nullptr);

    widgets::ImFrame3D* cfrGyosCD;
    widgets::ImNumber* imnKOJICD;
    widgets::ImNumber* imnNENDO;
    widgets::ImDate* imdKANSEIYM;
    widgets::ImText* imtKOJINM;
    widgets::ImText* imtKOJINAME;
    widgets::ImNumber* imnKANKOJICD;
    widgets::ImNumber* imnBUCD;
    QLabel* lblBUCD;
    widgets::ImNumber* imnBASYOCD;
    QLabel* lblBASYOCD;
    widgets::ImNumber* imnMENSEKI;
    widgets::ImNumber* imnKEISKB;
    QLabel* lblKEISKB;
    widgets::ImNumber* imnUKEKB;
    QLabel* lblUKEKB;
    widgets::ImNumber* imnKINGAKU;
    widgets::ImNumber* imnTAX;
    widgets::ImNumber* imnZIKKOKIN;
    widgets::ImNumber* imnPC;
    QLabel* Label5;
    QLabel* lblGOUKEI;
    widgets::ImText* imtKKYACD;
    QLabel* lblKKYACD;
    widgets::ImDate* imdSTARTYM;
    widgets::ImDate* imdENDYM;
    widgets::ImText* imtTANTOCD;
    QLabel* lblTANTOCD;
    widgets::ImText* imtEIGYOCD;
    QLabel* lblEIGYOCD;

    int newRate() const { return newRate_; }
    double rememberedAmount() const { return rememberedAmount_; }

protected:
    void recordLoaded() override;
    void recordStarted() override;
    void screenCleared() override;
    // The tax and the budget while they hold what 契約金 gave them.
    QStringList computedFrom(const QString& column) const override;

private:
    void addControls();
    // The table and its columns, and the walk of Enter and Up.
    void describeRecord();
    void enterAmount();
    void showTotal();
    void showNames();

    int newRate_ = 0;
    double rememberedAmount_ = 0;
    std::optional<double> computedTax_;     // what 契約金 last gave 消費税
    std::optional<double> computedBudget_;  // ... and 実行予算
};

}  // namespace projects
