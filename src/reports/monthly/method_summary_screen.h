// KJP0030, the screen of 支払内訳集計表: the month box and three options
// (集金分 / 振込分 / 両方).
#pragma once

#include "reports/monthly/month_report_screen.h"

class QRadioButton;

namespace reports::monthly {

const MonthScreenSpec& methodSummaryScreen();

class KJP0030 : public MonthReportScreen {
    Q_OBJECT
public:
    explicit KJP0030(QWidget* parent = nullptr);

    QRadioButton* Option1 = nullptr;   // 集金分を出力する (the default)
    QRadioButton* Option2 = nullptr;   // 振込分を出力する
    QRadioButton* Option3 = nullptr;   // 両方出力する

protected:
    ReportCondition condition() const override;
};

}  // namespace reports::monthly
