// KJP0290's description and its menu registration.
#include "reports/monthly/bills_payable_screen.h"

#include "reports/monthly/bills_payable.h"
#include "shell/menu.h"

namespace reports::monthly {

const ReportScreenSpec& billsPayableScreen()
{
    // Built on the first call and kept, so the returned reference stays valid. The date range
    // input matches the run, which reads only the two dates `from` and `to` from the conditions.
    static const ReportScreenSpec spec = monthScreen(
        "KJP0290", u"支払手形集計  【 A4用紙 】", u"支払手形集計", print::Paper(print::PaperKind::A4),
        [](const ReportConditions& c, const DocumentSource& document, const Clock& clock) {
            return runBillsPayable(c.from, c.to, document, clock);
        },
        ConditionInput::DateRange);
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REPORT_SCREEN(KJP0290, reports::monthly::billsPayableScreen);
