// What the analysis tests share: a data folder whose export folder it is,
// no printer reached, and reports that stand in for a screen's own, so its
// frame can be tried before (and apart from) them. A stand-in records each
// call with the document's index, its group, the preview flag, the
// conditions and the window caption the user saw meanwhile, and draws a
// page when told to.
//
//     analysis_test::StandIns standIns;
//     const reports::ReportScreenSpec spec =
//         reports::analysis::analysisScreen("KJP0200", {standIns.report(0), standIns.report(1)});
//     auto* screen = new reports::ReportScreen(spec);   // the spec outlives the screen
#pragma once

#include "masters/gridmaster_test_support.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "reports/frame/report_screen.h"
#include "shell/picker.h"
#include "shell/preview/preview.h"

#include <QDir>
#include <QProcess>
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

class AnalysisTest : public masters_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        shell::previewValues() = {};
        shell::shared().ExportFolder = folder();
        print::setPrintHandler([](const print::PageDocument&) { return true; });
    }
    void TearDown() override
    {
        if (auto* p = shell::SRC0000::openPicker())
            p->close();
        print::setPrintHandler({});
        shell::PRN0000::Unload();
        shell::shared().ExportFolder.clear();
        ScreenTest::TearDown();
    }
    // The data folder, with its trailing separator.
    QString folder() const { return QDir(data.path()).absolutePath() + u'/'; }
    // A PDF's page size as pdfinfo tells it: "1032 x 729 pts".
    static QString pdfPageSize(const QString& pdf)
    {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(30000);
        for (const QString& l : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
            if (l.startsWith(QStringLiteral("Page size:")))
                return l.mid(10).simplified();
        return QString();
    }
};

}  // namespace analysis_test
