// KJP0011's description and its menu registration.
#include "reports/monthly/payment_plan_screen.h"

#include "reports/monthly/payment_plan.h"
#include "shell/menu.h"

namespace reports::monthly {

const MonthScreenSpec& paymentPlanScreen()
{
    static const MonthScreenSpec spec{
        "KJP0011",
        u"払日別支払計画表  【 A4用紙 】",
        u"払日別支払計画表",
        1,
        u"Ａ４用紙",
        [](const ReportCondition& c, const DocumentSource& document, const Clock& clock) {
            return runPaymentPlan(c.month, document, clock);
        },
    };
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REGISTER_SCREEN_WITH(KJP0011, []() -> QWidget* { return new reports::monthly::KJP0011; });
