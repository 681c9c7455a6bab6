// KJP0010's description and its menu registration.
#include "reports/monthly/vendor_payment_list_screen.h"

#include "reports/monthly/vendor_payment_list.h"
#include "shell/menu.h"

namespace reports::monthly {

// Describes the month screen once and returns the same object on later calls; the registration at
// the end names this function for KJP0010.
const ReportScreenSpec& vendorPaymentListScreen()
{
    static const ReportScreenSpec spec = monthScreen(
        "KJP0010", u"業者別支払一覧表  【 A4用紙 】", u"業者別支払一覧表", print::Paper(print::PaperKind::A4),
        [](const ReportConditions& c, const DocumentSource& document, const Clock& clock) {
            // The month text is turned into a Month here, so the list never sees the screen's
            // conditions.
            return runVendorPaymentList(monthOf(c.month), document, clock);
        });
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REPORT_SCREEN(KJP0010, reports::monthly::vendorPaymentListScreen);
