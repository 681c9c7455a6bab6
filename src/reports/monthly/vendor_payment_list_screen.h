// KJP0010, the screen of 業者別支払一覧表: one month box.
#pragma once

#include "reports/monthly/month_report_screen.h"

namespace reports::monthly {

const MonthScreenSpec& vendorPaymentListScreen();

class KJP0010 : public MonthReportScreen {
    Q_OBJECT
public:
    explicit KJP0010(QWidget* parent = nullptr) : MonthReportScreen(vendorPaymentListScreen(), parent) {}
};

}  // namespace reports::monthly
