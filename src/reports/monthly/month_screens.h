// The single-input report screens of the monthly payment reports on the
// report frame: one month box (or, for the bills, a start and an end date),
// プレビュー, 印刷 (F7) and 終了 (F12). A screen is its caption, paper, the
// condition it takes and the list it runs:
//
//     const ReportScreenSpec& vendorPaymentListScreen()
//     {
//         static const ReportScreenSpec spec = monthScreen(
//             "KJP0010", u"業者別支払一覧表  【 A4用紙 】", u"業者別支払一覧表",
//             print::Paper(print::PaperKind::A4),
//             [](const ReportConditions& c, const DocumentSource& document, const Clock& clock) {
//                 return runVendorPaymentList(monthOf(c.month), document, clock);
//             });
//         return spec;
//     }
#pragma once

#include "reports/document/list_printer.h"
#include "reports/document/report_values.h"
#include "reports/frame/report_screen.h"

namespace reports::monthly {

// A list that lays out its own document from the run's conditions.
using ReportFunction = ListRun (*)(const ReportConditions& conditions, const DocumentSource& document,
                                   const Clock& clock);

enum class ConditionInput {
    Month,      // cdtYM "yyyy/mm", the remembered month at load
    DateRange,  // cdtYMStart / cdtYMEnd "yyyy/mm/dd": today and today + 183 days
};

// The month's frame of ConditionInput::Month: where it stands, in twips,
// and what Up does in its box.
struct MonthFrame {
    widgets::Place place{1390, 1080, 2220, 795};  // cfrYM
    UpRule up = UpRule::PassedOn;
};

ReportScreenSpec monthScreen(const char* code, const char16_t* caption, const char16_t* previewCaption,
                             const print::Paper& paper, ReportFunction report,
                             ConditionInput input = ConditionInput::Month, const MonthFrame& month = {});

}  // namespace reports::monthly
