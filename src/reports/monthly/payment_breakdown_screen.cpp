// KJP0020's description and its menu registration.
#include "reports/monthly/payment_breakdown_screen.h"

#include "reports/monthly/payment_breakdown.h"
#include "shell/menu.h"

namespace reports::monthly {

// Describes the month screen once, on the first call, and returns that same object afterwards; the
// registration at the end names this function for KJP0020.
const ReportScreenSpec& paymentBreakdownScreen()
{
    static const ReportScreenSpec spec = monthScreen(
        "KJP0020", u"工事別支払内訳明細  【 B4用紙 】", u"工事別支払内訳明細出力", print::Paper(print::PaperKind::B4),
        [](const ReportConditions& c, const DocumentSource& document, const Clock& clock) {
            // The lambda captures nothing, as ReportFunction is a plain function pointer.
            return runPaymentBreakdown(monthOf(c.month), document, clock);
        });
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REPORT_SCREEN(KJP0020, reports::monthly::paymentBreakdownScreen);
