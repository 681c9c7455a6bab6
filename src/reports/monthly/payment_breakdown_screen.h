// KJP0020, the screen of 工事別支払内訳明細: one month box.
#pragma once

#include "reports/monthly/month_report_screen.h"

namespace reports::monthly {

const MonthScreenSpec& paymentBreakdownScreen();

class KJP0020 : public MonthReportScreen {
    Q_OBJECT
public:
    explicit KJP0020(QWidget* parent = nullptr) : MonthReportScreen(paymentBreakdownScreen(), parent) {}
};

}  // namespace reports::monthly
