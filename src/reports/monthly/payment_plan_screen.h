// KJP0011, the screen of 払日別支払計画表: one month box.
#pragma once

#include "reports/monthly/month_report_screen.h"

namespace reports::monthly {

const MonthScreenSpec& paymentPlanScreen();

class KJP0011 : public MonthReportScreen {
    Q_OBJECT
public:
    explicit KJP0011(QWidget* parent = nullptr) : MonthReportScreen(paymentPlanScreen(), parent) {}
};

}  // namespace reports::monthly
