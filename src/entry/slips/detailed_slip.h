// The detailed invoice slips: KJI0010 keyed by vendor (month, vendor, pay
// day) and KJI0011 keyed by project (month, project). Both carry the same
// line grid (text, amount and total, tax class, account, cost item, budget
// class, quantity, unit, unit price, tax, advance) with its cell rules; they
// differ in what column 0 names and in the header. A cell's rule runs on
// Enter, with its message, and also, silently, whenever a changed cell is
// left by any other way, so quantity × unit price and the names never lag
// behind what was typed; the save checks every line again.
// KJI0010's pay day comes with the vendor and may be typed: another day is
// another slip (pay_day_box.h).
#pragma once

#include "entry/frame/entry_frame.h"
#include "entry/slips/detailed_slip_store.h"
#include "shell/pickerlists.h"

#include <QDate>

class QLabel;
class QGroupBox;
class QRadioButton;

namespace widgets {
class ImDate;
class ImFrame3D;
class ImNumber;
}  // namespace widgets

namespace entry::slips {

// The detailed line grid's columns. Column 0 holds the project (by vendor)
// or the vendor (by project); 18 is the line's pay day (by project only).
namespace DetailCol {
inline constexpr int Code = 0;
inline constexpr int CodeName = 1;
inline constexpr int Text = 2;
inline constexpr int Amount = 3;
inline constexpr int Total = 4;
inline constexpr int TaxClass = 5;
inline constexpr int Account = 6;
inline constexpr int AccountName = 7;
inline constexpr int CostItem = 8;
inline constexpr int CostItemName = 9;
inline constexpr int Budget = 10;
inline constexpr int BudgetName = 11;
inline constexpr int Quantity = 12;
inline constexpr int Unit = 13;
inline constexpr int UnitPrice = 14;
inline constexpr int Tax = 15;
inline constexpr int Advance = 16;
inline constexpr int TaxClassName = 17;
inline constexpr int PayDay = 18;
}  // namespace DetailCol

class PayDayBox;

class DetailedSlipForm : public EntryFrame {
    Q_OBJECT
public:
    // The grid's rows as lines (every row, with or without a code).
    std::vector<DetailLine> gridLines() const;

protected:
    DetailedSlipForm(const EntryLayout& layout, LineCode code);

    // Column 0's rule; told: the user pressed Enter (messages shown).
    virtual bool codeRule(int row, bool told) = 0;

    void fillRow(int row, const DetailLine& line);
    // The rows of a load, the cursor after the last.
    void showLines(const std::vector<DetailLine>& lines);
    void fillDefaults(int row, int account, int costItem);

    bool cellRule(int row, int col, bool told) override;
    std::optional<CellFault> checkLines() override;
    void resetHeader() override;

    QString cell(int row, int col) const;
    double value(int row, int col) const;
    void setCell(int row, int col, const QString& text);

    widgets::ImDate* month_ = nullptr;
    widgets::ImNumber* code_ = nullptr;  // the vendor or the project
    widgets::ImFrame3D* codeName_ = nullptr;

private:
    void computeAmount(int row);

    QLabel* sama_ = nullptr;
    LineCode lineCode_;
};

// The column table of a detailed slip: column 0 names the project (by
// vendor) or the vendor (by project), and the slip by project ends with
// each line's pay day.
EntryLayout DetailedLayout(LineCode code);

// 請求伝票(詳細入力), 業者毎入力.
class KJI0010 : public DetailedSlipForm {
    Q_OBJECT
public:
    KJI0010();

    const SlipKey& slipKey() const { return key_; }

protected:
    bool codeRule(int row, bool told) override;
    void storeLines() override;
    std::optional<shell::StoredSet> storedSet() override;
    void resetHeader() override;
    void eraseSlip() override;

private:
    bool lookUpVendor();
    void loadSlip();

    QGroupBox* methodFrame_ = nullptr;
    QRadioButton* collected_ = nullptr;
    QRadioButton* transfer_ = nullptr;
    widgets::ImNumber* payDay_ = nullptr;
    PayDayBox* payDayBox_ = nullptr;
    SlipKey key_;
    int vendorMethod_ = 1;
    int defaultAccount_ = 0;
    int defaultCostItem_ = 0;
};

}  // namespace entry::slips
