// KJP0045's description and its menu registration.
#include "reports/payments/safety_receipts_screen.h"

#include "reports/payments/safety_receipts.h"
#include "shell/menu.h"
#include "shell/today.h"

namespace reports::payments {

namespace {

bool writeRun(const SelectionRun& run, print::PageDocument& vp)
{
    const QList<SafetyReceipt> receipts =
        run.batch ? monthSafetyReceipts(run.month) : chosenSafetyReceipts(run.month, run.codes);
    return writeSafetyReceipts(vp, receipts, readReceiptIssuer(), shell::Today(), !run.batch);
}

}  // namespace

const SelectionScreenSpec& safetyReceiptsScreen()
{
    static const SelectionScreenSpec spec{
        .code = "KJP0045",
        .caption = u"安全会費領収書  【 A4用紙 】",
        .kind = SelectionKind::Vendor,
        .report = {.description = safetyReceiptsReport(), .body = &writeRun, .previewCaption = {}},
        .checksBeforeQuestion = false,
    };
    return spec;
}

}  // namespace reports::payments

TAKUCHO_REGISTER_SCREEN_WITH(KJP0045, []() -> QWidget* { return new reports::payments::KJP0045; });
