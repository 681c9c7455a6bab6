// The screens of the vendor and project ledgers.
#include "reports/ledgers/account_ledger_screens.h"

#include "reports/ledgers/project_account_ledger.h"
#include "reports/ledgers/vendor_ledger.h"
#include "shell/menu.h"

namespace reports {

namespace {

// Describes three ledger screens as data and registers each one. A document row joins a check box
// number and captions to a procedure, and the breakdown rows carry a caption with a place for the
// group number. This template fixes the ledger and the month mode at compile time, so one printing
// function serves both monthly and cumulative screens while taking only the run.
template <bool (*Ledger)(MonthMode, ReportRun&), MonthMode Mode>
bool run(ReportRun& r)
{
    return Ledger(Mode, r);
}

constexpr auto Monthly = MonthMode::Monthly;
constexpr auto Cumulative = MonthMode::Cumulative;

}  // namespace

const ReportScreenSpec& kjp0140()
{
    // Built on the first call and kept for good, because a ReportScreen holds only a reference to
    // it.
    static const ReportScreenSpec spec = ledgerScreen(
        "KJP0140", u"月別「業者別台帳」  【 B4用紙 】",
        {
            {1, u"業者別台帳", &run<&printVendorLedger, Monthly>, u"業者別台帳を計算中です。しばらくお待ちください。"},
            {2, u"業者別経費内訳台帳", &run<&printVendorExpenseLedger, Monthly>,
             u"業者別経費内訳台帳のグループ%1を計算中です。しばらくお待ちください。", true},
        });
    return spec;
}

const ReportScreenSpec& kjp0150()
{
    // Numbered from 0, where kjp0140 starts at 1.
    static const ReportScreenSpec spec = ledgerScreen(
        "KJP0150", u"月別「工事別台帳」  【 B4用紙 】",
        {
            {0, u"工事別台帳", &run<&printProjectAccountLedger, Monthly>,
             u"工事別台帳を計算中です。しばらくお待ちください。"},
            {1, u"工事別経費内訳台帳", &run<&printProjectExpenseLedger, Monthly>,
             u"工事別経費内訳台帳のグループ%1を計算中です。しばらくお待ちください。", true},
        });
    return spec;
}

const ReportScreenSpec& kjp0160()
{
    // The same four ledgers, now cumulative, with the project ones first.
    static const ReportScreenSpec spec = ledgerScreen(
        "KJP0160", u"累計業者別工事別台帳  【 B4用紙 】",
        {
            {0, u"累計工事別台帳", &run<&printProjectAccountLedger, Cumulative>,
             u"累計工事別台帳を計算中です。しばらくお待ちください。"},
            {1, u"累計工事別経費内訳台帳", &run<&printProjectExpenseLedger, Cumulative>,
             u"累計工事別経費内訳台帳のグループ%1を計算中です。しばらくお待ちください。", true},
            {2, u"累計業者別台帳", &run<&printVendorLedger, Cumulative>,
             u"累計業者別台帳を計算中です。しばらくお待ちください。"},
            {3, u"累計業者別経費内訳台帳", &run<&printVendorExpenseLedger, Cumulative>,
             u"累計業者別経費内訳台帳のグループ%1を計算中です。しばらくお待ちください。", true},
        },
        {.forcedPreview = true});
    return spec;
}

}  // namespace reports

// Stands outside the namespace because the macro opens its own; registering calls the function,
// which builds the description during static initialization.
TAKUCHO_REPORT_SCREEN(KJP0140, reports::kjp0140);
TAKUCHO_REPORT_SCREEN(KJP0150, reports::kjp0150);
TAKUCHO_REPORT_SCREEN(KJP0160, reports::kjp0160);
