// 顧客分類ﾏｽﾀ保守: the customer classes KBUN_MST that the customer master
// assigns.
#pragma once

#include "masters/gridmaster/gridmaster.h"

namespace masters {

GridMasterConfig customerClassConfig();

class KJM0130 : public GridMaster {
    Q_OBJECT
public:
    explicit KJM0130(QWidget* parent = nullptr);
};

}  // namespace masters
