// The screens of the vendor and project ledgers.
#include "reports/ledgers/account_ledger_screens.h"

#include "reports/ledgers/project_account_ledger.h"
#include "reports/ledgers/vendor_ledger.h"
#include "shell/menu.h"

namespace reports {

namespace {

template <bool (*Ledger)(MonthMode, LedgerRun&), MonthMode Mode>
bool run(LedgerRun& r)
{
    return Ledger(Mode, r);
}

constexpr auto Monthly = MonthMode::Monthly;
constexpr auto Cumulative = MonthMode::Cumulative;

}  // namespace

const LedgerScreenSpec& kjp0140()
{
    static const LedgerScreenSpec spec{
        "KJP0140",
        u"月別「業者別台帳」  【 B4用紙 】",
        {
            {1, u"業者別台帳", &run<&printVendorLedger, Monthly>, u"業者別台帳を計算中です。しばらくお待ちください。"},
            {2, u"業者別経費内訳台帳", &run<&printVendorExpenseLedger, Monthly>,
             u"業者別経費内訳台帳のグループ%1を計算中です。しばらくお待ちください。", true},
        },
    };
    return spec;
}

const LedgerScreenSpec& kjp0150()
{
    static const LedgerScreenSpec spec{
        "KJP0150",
        u"月別「工事別台帳」  【 B4用紙 】",
        {
            {0, u"工事別台帳", &run<&printProjectAccountLedger, Monthly>,
             u"工事別台帳を計算中です。しばらくお待ちください。"},
            {1, u"工事別経費内訳台帳", &run<&printProjectExpenseLedger, Monthly>,
             u"工事別経費内訳台帳のグループ%1を計算中です。しばらくお待ちください。", true},
        },
    };
    return spec;
}

const LedgerScreenSpec& kjp0160()
{
    static const LedgerScreenSpec spec{
        "KJP0160",
        u"累計業者別工事別台帳  【 B4用紙 】",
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
        true,
    };
    return spec;
}

}  // namespace reports

TAKUCHO_REGISTER_SCREEN_WITH(KJP0140, []() -> QWidget* { return new reports::LedgerScreen(reports::kjp0140()); });
TAKUCHO_REGISTER_SCREEN_WITH(KJP0150, []() -> QWidget* { return new reports::LedgerScreen(reports::kjp0150()); });
TAKUCHO_REGISTER_SCREEN_WITH(KJP0160, []() -> QWidget* { return new reports::LedgerScreen(reports::kjp0160()); });
