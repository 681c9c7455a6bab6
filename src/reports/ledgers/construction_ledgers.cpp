// KJP0170, 工事台帳: the ledgers of all, completed and uncompleted works of
// a fiscal year by work type.
#include "reports/ledgers/construction_ledgers.h"

#include "shell/menu.h"

namespace reports {

const LedgerScreenSpec& kjp0170()
{
    static const LedgerScreenSpec spec{
        "KJP0170",
        u"工事台帳  【 B4用紙 】",
        {
            {0, u"工事台帳", [](LedgerRun& run) { return printProjectLedger(constructionLedger(), run); }},
            {1, u"工事台帳(完成工事)", [](LedgerRun& run) { return printProjectLedger(completedWorksLedger(), run); }},
            {2, u"工事台帳(未完成工事)",
             [](LedgerRun& run) { return printProjectLedger(uncompletedWorksLedger(), run); }},
        },
        false,
        true,
    };
    return spec;
}

}  // namespace reports

TAKUCHO_REGISTER_SCREEN_WITH(KJP0170, []() -> QWidget* { return new reports::LedgerScreen(reports::kjp0170()); });
