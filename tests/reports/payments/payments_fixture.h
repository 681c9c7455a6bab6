// What the payment report tests share: a fresh data folder the reports
// read, rows put in with bound values, a run written into a page document
// of the test's own, and a page read back as PDF text.
#pragma once

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "reports/payments/selection_reports.h"
#include "shell/database.h"
#include "shell/preview/preview.h"
#include "shell/report_run.h"
#include "shell/settings.h"
#include "support/fixture.h"
#include "support/page_rows.h"
#include "support/pdf_read.h"
#include "support/program_data.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <ostream>

namespace payments_test {

class ReportTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    print::PageDocument vp;

    void SetUp() override
    {
        testing_support::UseDataFolder(folder);
        shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
    }
    void TearDown() override { shell::setProgramFolder(QString()); }

    static void sql(const QString& statement, const db::Params& params = {}) { shell::ExecuteSql(statement, params); }

    static reports::payments::SelectionRun batch(int year = 2024, int month = 202405)
    {
        reports::payments::SelectionRun run;
        run.year = year;
        run.month = reports::monthOf(month * 100 + 1);
        return run;
    }
    static reports::payments::SelectionRun individual(const QList<double>& codes, int year = 2024)
    {
        reports::payments::SelectionRun run = batch(year);
        run.batch = false;
        run.codes = codes;
        return run;
    }

    // The run written as the screen's run writes it: reset, started, ended.
    bool write(const reports::payments::SelectionReport& report, const reports::payments::SelectionRun& run)
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const shell::ReportWritten w = shell::WriteReport(report.description, vp, [&](shell::ReportPages& pages) {
            return report.body(run, pages.document());
        });
        return w.drew;
    }

    QStringList rows(int page) const { return testing_support::pageRows(vp, page); }

    // The texts of a page whose line starts with `start`.
    QString rowStarting(int page, const QString& start) const
    {
        for (const QString& r : rows(page))
            if (r.startsWith(start))
                return r;
        return QString();
    }

    QString pdfText(const QString& name, bool layout = true) const
    {
        const QString pdf = folder.file(name);
        EXPECT_TRUE(vp.writePdf(pdf));
        using testing_support::PdfLayout;
        return testing_support::pdfText(pdf, layout ? PdfLayout::Kept : PdfLayout::Flowing);
    }

    void savePng(const QString& name, int page = 1) const
    {
        const QString pdf = folder.file(name + QStringLiteral(".pdf"));
        vp.writePdf(pdf);
        testing_support::pdfPictures(pdf, testing_support::testFile(name), page);
    }
};

}  // namespace payments_test
