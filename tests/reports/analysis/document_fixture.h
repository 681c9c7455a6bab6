// What the tests of the year-and-month analysis reports share: a page
// document drawn as the run draws it, the rows of a page under its column
// heads, and a screen opened from the menu for May 2024.
#pragma once

#include "reports/analysis/analysis_fixture.h"
#include "reports/screen_controls.h"

#include "platform/print/page_document.h"
#include "shell/menu.h"
#include "shell/preview/preview.h"
#include "support/page_rows.h"

#include <QPointer>

namespace analysis_test {

class DocumentTest : public AnalysisTest {
protected:
    print::PageDocument vp;

    // Draws with `write` into a reset document: kept when it drew, dropped otherwise.
    template <class Write>
    bool draw(Write write)
    {
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const bool drew = write(vp);
        if (drew)
            vp.EndDoc();
        else
            vp.KillDoc();
        return drew;
    }
    // The rows of a page under the last line that holds `lastHead`.
    QStringList body(int page, const QString& lastHead) const
    {
        const QStringList rows = testing_support::pageRows(vp, page);
        qsizetype head = -1;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].contains(lastHead))
                head = i;
        return rows.mid(head + 1);
    }
    // The screen `code` as its menu item opens it, set to 2024 and 2024/05.
    static QPointer<reports::ReportScreen> openForMay(const char* code)
    {
        QPointer<reports::ReportScreen> s = qobject_cast<reports::ReportScreen*>(
            shell::createScreen(QString::fromLatin1(code)));
        EXPECT_TRUE(s);
        if (!s)
            return s;
        EXPECT_TRUE(masters_test::showActive(s));
        reports_test::yearBox(s.data())->setValue(2024);
        reports_test::monthBox(s.data())->setText(QStringLiteral("2024/05"));
        return s;
    }
};

}  // namespace analysis_test
