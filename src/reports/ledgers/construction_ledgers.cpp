// KJP0170, 工事台帳: the ledgers of all, completed and uncompleted works of
// a fiscal year by work type.
#include "reports/ledgers/construction_ledgers.h"

#include "shell/menu.h"

namespace reports {

const ReportScreenSpec& kjp0170()
{
    static const ReportScreenSpec spec = ledgerScreen(
        "KJP0170", u"工事台帳  【 B4用紙 】",
        {
            {0, u"工事台帳", [](ReportRun& run) { return printProjectLedger(constructionLedger(), run); }},
            {1, u"工事台帳(完成工事)", [](ReportRun& run) { return printProjectLedger(completedWorksLedger(), run); }},
            {2, u"工事台帳(未完成工事)",
             [](ReportRun& run) { return printProjectLedger(uncompletedWorksLedger(), run); }},
        },
        {.remembersPeriod = true});
    return spec;
}

}  // namespace reports

TAKUCHO_REPORT_SCREEN(KJP0170, reports::kjp0170);
