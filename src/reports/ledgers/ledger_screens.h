// The ledger screens on the report frame: a fiscal year and a month, one
// check box per ledger, ﾌﾟﾚﾋﾞｭｰ, 印刷 and 終了, B4 landscape. A screen is
// its table of ledgers:
//
//     const ReportScreenSpec& kjp0170()
//     {
//         static const ReportScreenSpec spec = ledgerScreen(
//             "KJP0170", u"工事台帳  【 B4用紙 】",
//             {{0, u"工事台帳", [](ReportRun& run) { return printProjectLedger(constructionLedger(), run); }}, ...},
//             {.remembersPeriod = true});
//         return spec;
//     }
//
// A ledger reads the year and month of its run and draws at most one
// document through ReportRun::draw.
#pragma once

#include "reports/frame/report_screen.h"
#include "reports/ledgers/account_groups.h"
#include "reports/ledgers/project_ledger.h"

namespace reports {

struct LedgerBox {
    int index;  // the check box's index
    const char16_t* caption;
    ReportProcedure ledger;
    // The caption the window shows while the ledger runs; "%1" stands for
    // the group. None: the caption stays.
    const char16_t* progress = nullptr;
    bool byGroup = false;  // runs once for each breakdown group 1 to 9
};

// Where a ledger screen's frames stand, in twips. The check frame is as high
// as three boxes need; each box beyond three adds to it.
struct LedgerPlaces {
    widgets::Place yearFrame{510, 300, 2220, 795};    // cfrNendo
    widgets::Place monthFrame{510, 1200, 2220, 795};  // cfrYM
    widgets::Place checks{495, 2160, 4095, 1815};
};

// The layout every ledger screen shares, the frame of check boxes and the
// window grown by each box beyond three; the screens of other papers and
// month captions share it too.
ReportScreenSpec ledgerScreen(const char* code, const char16_t* caption, const std::vector<LedgerBox>& boxes,
                              ScreenOptions flags = {},
                              const print::Paper& paper = print::Paper(print::PaperKind::B4, print::Landscape),
                              const char16_t* monthCaption = u"出力対象年月.", const LedgerPlaces& places = {});

// The year and the month of a ledger's run.
LedgerPeriod periodOf(const ReportRun& run);
// The accounts as the run's ledgers group them, read once a run.
const AccountGroups& accountGroupsOf(ReportRun& run);

// A project-row ledger as a ledger procedure.
bool printProjectLedger(const ProjectLedger& ledger, ReportRun& run);

}  // namespace reports
