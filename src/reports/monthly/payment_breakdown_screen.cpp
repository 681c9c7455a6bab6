// KJP0020's description and its menu registration.
#include "reports/monthly/payment_breakdown_screen.h"

#include "reports/monthly/payment_breakdown.h"
#include "shell/menu.h"

namespace reports::monthly {

const MonthScreenSpec& paymentBreakdownScreen()
{
    static const MonthScreenSpec spec{
        "KJP0020",
        u"工事別支払内訳明細  【 B4用紙 】",
        u"工事別支払内訳明細出力",
        2,
        u"Ｂ４用紙",
        [](const ReportCondition& c, const DocumentSource& document, const Clock& clock) {
            return runPaymentBreakdown(c.month, document, clock);
        },
    };
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REGISTER_SCREEN_WITH(KJP0020, []() -> QWidget* { return new reports::monthly::KJP0020; });
