// 工事場所ﾏｽﾀ保守 and 技術資格ﾏｽﾀ保守: the construction sites BASY_MST that
// projects and the evaluation table name, and the technical qualifications
// SIKA_MST that employees hold. Both are whole-table grid masters.
#pragma once

#include "masters/gridmaster/gridmaster.h"

namespace evaluation {

masters::GridMasterConfig siteConfig();
masters::GridMasterConfig qualificationConfig();

class KSM0010 : public masters::GridMaster {
    Q_OBJECT
public:
    explicit KSM0010(QWidget* parent = nullptr);
};

class KSM0020 : public masters::GridMaster {
    Q_OBJECT
public:
    explicit KSM0020(QWidget* parent = nullptr);
};

}  // namespace evaluation
