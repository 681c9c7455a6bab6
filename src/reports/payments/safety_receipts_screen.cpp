// KJP0045's description and its menu registration.
#include "reports/payments/safety_receipts_screen.h"

#include "reports/payments/safety_receipts.h"
#include "shell/menu.h"
#include "shell/today.h"

namespace reports::payments {

namespace {

// Joins the selection screen to the receipt code: writeRun reads the receipts by month for a batch
// or by the grid's codes otherwise, then draws them with the issuer row and today's date. Its
// result is false when there was no receipt to draw.
bool writeRun(const SelectionRun& run, print::PageDocument& vp)
{
    const QList<SafetyReceipt> receipts = run.batch ? monthSafetyReceipts(run.month)
                                                    : chosenSafetyReceipts(run.month, run.codes);
    return writeSafetyReceipts(vp, receipts, readReceiptIssuer(), shell::Today(), !run.batch);
}

}  // namespace

const SelectionReport& safetyReceiptsSelection()
{
    // With previewCaption empty, the caption set in the report description is used for every run.
    static const SelectionReport report{.description = safetyReceiptsReport(), .body = &writeRun, .previewCaption = {}};
    return report;
}

const ReportScreenSpec& safetyReceiptsScreen()
{
    static const ReportScreenSpec spec = selectionScreen("KJP0045", u"安全会費領収書  【 A4用紙 】",
                                                         SelectionKind::Vendor, safetyReceiptsSelection());
    return spec;
}

}  // namespace reports::payments

TAKUCHO_REPORT_SCREEN(KJP0045, reports::payments::safetyReceiptsScreen);
