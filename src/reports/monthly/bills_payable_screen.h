// KJP0290, the screen of 支払手形集計: a start and an end date.
#pragma once

#include "reports/monthly/month_report_screen.h"

namespace reports::monthly {

const MonthScreenSpec& billsPayableScreen();

class KJP0290 : public MonthReportScreen {
    Q_OBJECT
public:
    explicit KJP0290(QWidget* parent = nullptr) : MonthReportScreen(billsPayableScreen(), parent) {}
};

}  // namespace reports::monthly
