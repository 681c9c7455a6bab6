// 見積科目ﾏｽﾀ保守: the estimate cost items MITU_MST, each with a major-account
// group typed freely beside it.
#pragma once

#include "masters/gridmaster/gridmaster.h"

namespace masters {

GridMasterConfig estimateItemConfig();

class KJM0070 : public GridMaster {
    Q_OBJECT
public:
    explicit KJM0070(QWidget* parent = nullptr);
};

}  // namespace masters
