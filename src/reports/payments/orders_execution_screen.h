// KJP0070, the screen of 注文額実行明細: the year, the month and up to ten
// projects.
#pragma once

#include "reports/payments/selection_screen.h"

namespace reports::payments {

const SelectionScreenSpec& ordersExecutionScreen();

class KJP0070 : public SelectionScreen {
    Q_OBJECT
public:
    explicit KJP0070(QWidget* parent = nullptr) : SelectionScreen(ordersExecutionScreen(), parent) {}
};

}  // namespace reports::payments
