// KJP0011's description and its menu registration.
#include "reports/monthly/payment_plan_screen.h"

#include "reports/monthly/payment_plan.h"
#include "shell/menu.h"

namespace reports::monthly {

// Describes the month screen once and returns the same object on later calls; the registration at
// the end names this function for KJP0011.
const ReportScreenSpec& paymentPlanScreen()
{
    static const ReportScreenSpec spec = monthScreen(
        "KJP0011", u"払日別支払計画表  【 A4用紙 】", u"払日別支払計画表", print::Paper(print::PaperKind::A4),
        [](const ReportConditions& c, const DocumentSource& document, const Clock& clock) {
            // c.month becomes a Month here, so runPaymentPlan knows nothing of the screen.
            return runPaymentPlan(monthOf(c.month), document, clock);
        });
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REPORT_SCREEN(KJP0011, reports::monthly::paymentPlanScreen);
