// KJP0030's description and its menu registration.
#include "reports/monthly/method_summary_screen.h"

#include "reports/monthly/method_summary.h"
#include "shell/menu.h"

namespace reports::monthly {

// Describes the summary's screen by taking the common month screen and replacing its height,
// buttons and tab order and adding three options. The description is built on the first call and
// the same object is returned from then on. At a run the lambda turns the month box into a Month
// and the option's index, counted from 0, into a MethodChoice: index 2 becomes 3, Both.
const ReportScreenSpec& methodSummaryScreen()
{
    static const ReportScreenSpec spec = [] {
        ReportScreenSpec s = monthScreen(
            "KJP0030", u"支払内訳集計表  【 A4用紙 】", u"支払内訳集計表", print::Paper(print::PaperKind::A4),
            [](const ReportConditions& c, const DocumentSource& document, const Clock& clock) {
                // Option1, 2 and 3 are the choices 1, 2 and 3.
                return runMethodSummary(monthOf(c.month), MethodChoice(c.choice("method") + 1), document, clock);
            },
            ConditionInput::Month, {.place = {960, 240, 2220, 795}, .up = UpRule::Swallowed});
        // The extra height makes room for the option panel, which ends at 1200 + 1800 = 3000.
        s.height = 5000;
        s.options = {{.key = "method",
                      .options = {{"Option1", u"集金分を出力する", {480, 240, 2655, 495}},
                                  {"Option2", u"振込分を出力する", {480, 720, 2655, 495}},
                                  {"Option3", u"両方出力する", {480, 1200, 2655, 495}}},
                      .frame = FrameKind::Panel,
                      .frameName = "Frame1",
                      // Its foot stands clear of the buttons below it.
                      .framePlace = {720, 1200, 3375, 1800},
                      .mincho = false}};
        // Replaces the common buttons at 2700, which the panel would cover.
        s.buttons = {{Button::Preview, {615, 3180, 1200, 735}},
                     {Button::Print, {1905, 3180, 1095, 735}},
                     {Button::Close, {3060, 3180, 1095, 735}}};
        s.tabOrder = {"cdtYM", "Option1", "Option2", "Option3", "CmdF7", "CmdF12", "CmdPrev"};
        return s;
    }();
    return spec;
}

}  // namespace reports::monthly

TAKUCHO_REPORT_SCREEN(KJP0030, reports::monthly::methodSummaryScreen);
