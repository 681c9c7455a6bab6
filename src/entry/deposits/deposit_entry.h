// What the two deposit screens share on the entry grid frame: the tax rates
// read at opening, the 内税で入力 box, the Enter rules of the kind, amount,
// tax and date columns, the check before a save shown at its cell, and the
// rows read out of the grid. A screen adds its header, its key column and
// the month its rows are taxed for. Amounts and taxes left by Tab, an arrow
// or the mouse stay as typed until the next Enter in the row.
#pragma once

#include "entry/deposits/deposit_arithmetic.h"
#include "entry/deposits/deposits_store.h"
#include "entry/frame/entry_frame.h"

#include <QDate>

class QCheckBox;

namespace entry::deposits {

// Where a screen's columns stand.
struct DepositColumns {
    int key;          // 工事№ or 処理月
    bool keyIsMonth;  // 処理月: taken as typed, the rows keyed by it
    int kind;
    int kindName;
    int amount;
    int tax;
    int total;
    int received;
};

// The columns from the kind on, as both screens show them; the screens
// differ in a few widths.
struct DepositWidths {
    int kind;
    QString kindFormat;
    int kindName;
    int tax;
};
void AddDepositColumns(std::vector<EntryColumn>& columns, const DepositWidths& widths);

class DepositEntry : public EntryFrame {
    Q_OBJECT
public:
    DepositEntry(EntryLayout layout, const DepositColumns& cols);

    // The rows of the grid as the check and the save take them.
    std::vector<Deposit> gridDeposits() const;

protected:
    // The rule of the key column: true accepts the cell.
    virtual bool keyRule(int row, bool told) = 0;
    // The month whose rate a row's tax takes, as a yyyymmdd number (0: none).
    virtual int voucherDate(int row) const = 0;

    int rateFor(int row) const;
    // A loaded deposit into grid row r (the key column is the screen's).
    void fillRow(int r, const Deposit& d);
    // The row's figures for its month's rate after the month changed from
    // `before` (a yyyymmdd number).
    void retax(int row, int before);
    double cell(int row, int col) const;
    void setNumber(int row, int col, double value);

    bool cellRule(int row, int col, bool told) override;

    QCheckBox* taxIncluded_ = nullptr;

private:
    DepositColumns cols_;
};

}  // namespace entry::deposits
