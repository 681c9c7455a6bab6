// KJP0010's description and its menu registration.
#include "reports/monthly/vendor_payment_list_screen.h"

#include "reports/monthly/vendor_payment_list.h"
#include "shell/menu.h"

namespace reports::monthly {

const MonthScreenSpec& vendorPaymentListScreen()
{
    static const MonthScreenSpec spec{
        "KJP0010",
        u"業者別支払一覧表  【 A4用紙 】",
        u"業者別支払一覧表",
        1,
        u"Ａ４用紙",
        [](const ReportCondition& c, const DocumentSource& document, const Clock& clock) {
            return runVendorPaymentList(c.month, document, clock);
        },
    };
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REGISTER_SCREEN_WITH(KJP0010, []() -> QWidget* { return new reports::monthly::KJP0010; });
