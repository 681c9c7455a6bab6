// What the tests of the reports over a month range and of the vendor
// totals share: a page document to draw into, the rows of a page below its
// column heads, a data file's bytes, and a screen run as the user makes it.
#pragma once

#include "reports/analysis/analysis_fixture.h"
#include "reports/analysis/analysis_report.h"
#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "platform/text/cp932.h"
#include "support/page_rows.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QFile>
#include <QPointer>

#include <functional>

namespace analysis_test {

class RangeReportTest : public AnalysisTest {
protected:
    print::PageDocument vp;

    void SetUp() override
    {
        AnalysisTest::SetUp();
        shell::ResetPrinter(vp);
        vp.setPreview(true);
    }
    // Ends what `drew` says was drawn, drops the rest.
    bool ended(bool drew)
    {
        if (drew)
            vp.EndDoc();
        else
            vp.KillDoc();
        return drew;
    }
    // The rows of a page under the row of column heads that ends in `lastHead`.
    QStringList body(int page, const QString& lastHead) const
    {
        const QStringList rows = testing_support::pageRows(vp, page);
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].endsWith(lastHead))
                return rows.mid(i + 1);
        return {};
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // A data file's records as a user reads them, each without its CR LF.
    static QStringList fileLines(const QString& path)
    {
        QStringList lines = cp932::decode(fileBytes(path)).split(u"\r\n"_qs);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // `write` with the data file `name` beside it: the file's records.
    QStringList withFile(const QString& name, const std::function<bool(reports::analysis::DataFile*)>& write)
    {
        const QString path = folder() + name;
        reports::analysis::DataFile file(path);
        EXPECT_TRUE(write(&file));
        file.commit();
        return fileLines(path);
    }
    static QStringList pdfText(const QString& pdf, QString* info)
    {
        *info = testing_support::pdfInfo(pdf);
        return testing_support::pdfText(pdf).split(u'\n');
    }

    static QPointer<reports::ReportScreen> open(const reports::ReportScreenSpec& spec)
    {
        QPointer<reports::ReportScreen> s = new reports::ReportScreen(spec);
        EXPECT_TRUE(masters_test::showActive(s));
        return s;
    }
    // The codes typed into the grid, one a row, then プレビュー.
    std::vector<testing_support::ShownPreview> run(reports::ReportScreen* s, const QStringList& codes = {})
    {
        widgets::Grid* grid = reports_test::codeGrid(s);
        for (int r = 0; r < codes.size(); ++r) {
            grid->setFocus();
            grid->selectCell(r, 0);
            masters_test::enter(codes[r]);
        }
        boxes.clear();
        auto seen = testing_support::previewing([&] { reports_test::button(s, "CmdPrev")->click(); }, s);
        masters_test::showActive(s);
        return seen;
    }
    static void setMonths(reports::ReportScreen* s, const QString& first, const QString& last)
    {
        reports_test::control<widgets::ImDate>(s, "cdtYM(0)")->setText(first);
        reports_test::control<widgets::ImDate>(s, "cdtYM(1)")->setText(last);
    }
};

}  // namespace analysis_test
