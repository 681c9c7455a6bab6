// The invoice slips keyed by project: KJI0002 in normal form (one amount a
// line) and KJI0011 in detailed form (the grid of KJI0010 with the vendor in
// column 0 and the line's pay day in column 18). The header is the month and
// the project; each line names its own vendor and pay day.
#pragma once

#include "entry/slips/detailed_slip.h"
#include "entry/slips/project_slip_store.h"

namespace entry::slips {

// KJI0002's columns: the shown ones, then what a loaded line holds that the
// screen does not show (hidden), so that rows carry it as they move.
namespace NormalCol {
inline constexpr int VendorCode = 0;
inline constexpr int VendorName = 1;
inline constexpr int Account = 2;
inline constexpr int AccountName = 3;
inline constexpr int Amount = 4;
inline constexpr int Tax = 5;
inline constexpr int Total = 6;
inline constexpr int Remark = 7;
inline constexpr int TaxClass = 8;
inline constexpr int TaxClassName = 9;
inline constexpr int PayDay = 10;
inline constexpr int LoadedAmount = 11;   // empty for a typed line
inline constexpr int Quantity = 12;
inline constexpr int Unit = 13;
inline constexpr int UnitPrice = 14;
inline constexpr int CostItem = 15;
inline constexpr int Advance = 16;
inline constexpr int Budget = 17;
}  // namespace NormalCol

// 請求伝票（通常入力）, 工事毎入力.
class KJI0002 : public EntryFrame {
    Q_OBJECT
public:
    KJI0002();

    widgets::ImDate* cdtYMD;
    widgets::ImNumber* cnbGyosCD;
    widgets::ImFrame3D* cfrGyosCD;

    std::vector<DetailLine> gridLines() const;

protected:
    bool checkLines() override;
    void storeLines() override;
    void resetHeader() override;
    void search() override;
    void deleteSlip() override;

private:
    bool loadSlip();
    void onEnter();
    bool runRule(int row, int col);
    void rowTotal(int row);
    double value(int row, int col) const;
    void setCell(int row, int col, const QString& text);

    ProjectKey key_;
    int oldRate_ = 0;
    int newRate_ = 0;
    QDate revision_;
};

// 請求伝票(詳細入力), 工事毎入力.
class KJI0011 : public DetailedSlipForm {
    Q_OBJECT
public:
    KJI0011();

protected:
    bool codeRule(int row, bool enter) override;
    std::pair<int, int> exitOf(int col) const override;
    void storeLines() override;
    void resetHeader() override;
    void search() override;
    void deleteSlip() override;

private:
    bool loadSlip();

    ProjectKey key_;
};

}  // namespace entry::slips
