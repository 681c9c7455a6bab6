// KJP0290's description and its menu registration.
#include "reports/monthly/bills_payable_screen.h"

#include "reports/monthly/bills_payable.h"
#include "shell/menu.h"

namespace reports::monthly {

const MonthScreenSpec& billsPayableScreen()
{
    static const MonthScreenSpec spec{
        "KJP0290",
        u"支払手形集計  【 A4用紙 】",
        u"支払手形集計",
        1,
        u"Ａ４用紙",
        [](const ReportCondition& c, const DocumentSource& document, const Clock& clock) {
            return runBillsPayable(c.from, c.to, document, clock);
        },
        4000,
        ConditionInput::DateRange,
    };
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REGISTER_SCREEN_WITH(KJP0290, []() -> QWidget* { return new reports::monthly::KJP0290; });
