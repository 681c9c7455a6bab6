// 工種ﾏｽﾀ保守: the work types BUME_MST, the fullest grid code master.
#pragma once

#include "masters/gridmaster/gridmaster.h"

namespace masters {

GridMasterConfig workTypeConfig();

class KJM0050 : public GridMaster {
    Q_OBJECT
public:
    explicit KJM0050(QWidget* parent = nullptr);

protected:
    bool enterCell(int row, int col) override;
};

}  // namespace masters
