// 財務大科目ﾏｽﾀ保守: the major financial accounts ZDAI_MST. Rows are saved by
// their name; a narrow last column ticks the rows inserted since opening.
#pragma once

#include "masters/gridmaster/gridmaster.h"

namespace masters {

GridMasterConfig majorAccountConfig();

class KJM0140 : public GridMaster {
    Q_OBJECT
public:
    explicit KJM0140(QWidget* parent = nullptr);
};

}  // namespace masters
