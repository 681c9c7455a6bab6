// The invoice slips keyed by project: KJI0002 in normal form (one amount a
// line) and KJI0011 in detailed form (the grid of KJI0010 with the vendor in
// column 0 and the line's pay day in column 18). The header is the month and
// the project; each line names its own vendor and pay day.
#pragma once

#include "entry/slips/detailed_slip.h"
#include "entry/slips/project_slip_store.h"

namespace entry::slips {

// KJI0002's columns.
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
}  // namespace NormalCol

// 請求伝票（通常入力）, 工事毎入力.
class KJI0002 : public EntryFrame {
    Q_OBJECT
public:
    KJI0002();

    std::vector<DetailLine> gridLines() const;

protected:
    bool cellRule(int row, int col, bool told) override;
    std::optional<CellFault> checkLines() override;
    void storeLines() override;
    std::optional<shell::StoredSet> storedSet() override;
    void resetHeader() override;
    void eraseSlip() override;

private:
    bool loadSlip();
    void fillRow(int r, const DetailLine& l);
    bool vendorRule(int row, bool told);
    double value(int row, int col) const;
    void setCell(int row, int col, const QString& text);

    widgets::ImDate* month_ = nullptr;
    widgets::ImNumber* project_ = nullptr;
    widgets::ImFrame3D* projectName_ = nullptr;
    ProjectKey key_;
};

// 請求伝票(詳細入力), 工事毎入力.
class KJI0011 : public DetailedSlipForm {
    Q_OBJECT
public:
    KJI0011();

protected:
    bool codeRule(int row, bool told) override;
    void storeLines() override;
    std::optional<shell::StoredSet> storedSet() override;
    void eraseSlip() override;

private:
    bool loadSlip();

    ProjectKey key_;
};

}  // namespace entry::slips
