// Reports that stand in for an analysis screen's own, so its frame can be
// tried before (and apart from) them: each call is recorded with the
// document's index, its group, the preview flag, the conditions and the
// window caption the user saw meanwhile, and a page is drawn when told to.
//
//     analysis_test::StandIns standIns;
//     const reports::ReportScreenSpec spec =
//         reports::analysis::analysisScreen("KJP0200", {standIns.report(0), standIns.report(1)});
//     auto* screen = new reports::ReportScreen(spec);   // the spec outlives the screen
#pragma once

#include "platform/print/page_document.h"
#include "reports/frame/report_screen.h"

#include <QString>

#include <vector>

namespace analysis_test {

struct StandInCall {
    int document;
    int group;
    bool preview;
    reports::ReportConditions conditions;
    QString caption;   // the screen's window caption during the call
};

class StandIns {
public:
    std::vector<StandInCall> calls;
    bool draws = true;

    reports::ReportProcedure report(int document)
    {
        return [this, document](reports::ReportRun& run) {
            calls.push_back({document, run.group(), run.preview(), run.conditions(), run.screen().windowTitle()});
            return run.draw(QStringLiteral("代わりの帳票"), [this](print::PageDocument& vp) {
                if (draws)
                    vp.Text(QStringLiteral("代わりの帳票\r"));
                return draws;
            });
        };
    }
};

}  // namespace analysis_test
