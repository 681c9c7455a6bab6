// 財務科目ﾏｽﾀ保守: the financial accounts ZAIM_MST, each with its major
// account (number and a copy of its name), breakdown group and the codes of
// the outside accounting software. Rows are added by typing into a blank
// row and removed by clearing the code: the row keys are off.
#pragma once

#include "masters/gridmaster/gridmaster.h"

class QLabel;

namespace masters {

GridMasterConfig financialAccountConfig();

// 大科目名 for a typed 大科目№: the major account's name, "" for a number
// ZDAI_MST does not hold, for a text that is no number and for no text.
QString majorAccountNameFor(const QString& typedCode);

class KJM0060 : public GridMaster {
    Q_OBJECT
public:
    explicit KJM0060(QWidget* parent = nullptr);

    void search();  // the 検索 button: the major-account picker for this row

protected:
    bool enterCell(int row, int col) override;
    void cellFocused(int row, int col) override;

private:
    QLabel* note_;
    bool searchFlag_ = false;
};

}  // namespace masters
