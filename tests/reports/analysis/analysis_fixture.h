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
//     auto* screen = new reports::ReportScreen(spec);   // the description outlives the screen
#pragma once

#include "masters/gridmaster_test_support.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "reports/frame/report_screen.h"
#include "shell/picker.h"
#include "shell/preview/preview.h"
#include "support/pdf_read.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

#include <vector>

namespace analysis_test {

struct StandInCall {
    int document;
    int group;
    bool preview;
    reports::ReportConditions conditions;
    QString caption;  // the screen's window caption during the call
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

// A PDF as the print system reads it back: pdfinfo's page size and count,
// pdftotext's layout text, and a picture of each page under `pictures`.
struct PdfReadBack {
    QString info;
    QString text;
    bool landscapeA4() const
    {
        return info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts")));
    }
    bool pages(int n) const { return info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(n))); }
};
inline PdfReadBack readBack(const QString& pdf, const QString& pictures)
{
    PdfReadBack r{testing_support::pdfInfo(pdf), testing_support::pdfText(pdf)};
    testing_support::pdfPictures(pdf, pictures);
    return r;
}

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
};

}  // namespace analysis_test
