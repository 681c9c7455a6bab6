// KJP0045, the screen of 安全会費領収書: the month and up to ten vendors.
#pragma once

#include "reports/payments/selection_screen.h"

namespace reports::payments {

const SelectionScreenSpec& safetyReceiptsScreen();

class KJP0045 : public SelectionScreen {
    Q_OBJECT
public:
    explicit KJP0045(QWidget* parent = nullptr) : SelectionScreen(safetyReceiptsScreen(), parent) {}
};

}  // namespace reports::payments
