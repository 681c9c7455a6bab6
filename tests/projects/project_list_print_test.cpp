// The project list print on its page document: 45 lines a page under the
// page head, the totals after an empty line, the selections and titles;
// and once through real PDF output on JIS B4 landscape.
#include "projects/project_list_print.h"

#include "platform/print/page_document.h"
#include "projects_fixture.h"
#include "shell/report_run.h"
#include "support/pdf_read.h"

#include <QTemporaryDir>

using namespace projects;

namespace {

// Checks the printed project list in two halves that share no data: the layout, fed with made-up
// lines, and the selection, read from project rows in the test database. For the layout, linesOf
// builds n equal lines and writeList runs them through the report writer into a page document,
// whose texts are then compared page by page or read back from a PDF. The selection tests skip the
// document and compare the cells ReadProjectPrintLines returns. Line n carries the name 工事n, so a
// test can tell which page a given line landed on.
std::vector<ProjectPrintLine> linesOf(int n)
{
    std::vector<ProjectPrintLine> lines;
    for (int i = 1; i <= n; ++i) {
        ProjectPrintLine l;
        l.amount = 1000;
        l.tax = 80;
        l.budget = 800;
        l.cells << u"新築"_qs << QStringLiteral("%1.00").arg(i) << QStringLiteral("工事%1").arg(i) << u"さくら市"_qs
                << u"民間工事"_qs << u"元請"_qs << u"1,000"_qs << u"80"_qs << u"1,080"_qs << u"800"_qs << u"山田"_qs;
        lines.push_back(l);
    }
    return lines;
}

// Fixed so the page head can be compared as exact text; the one-digit hour, minute and second show
// the zero padding, 09:05:07.
const QDateTime kMoment(QDate(2026, 12, 15), QTime(9, 5, 7));

// ASSERT_TRUE needs a void function and leaves only this helper, so a caller goes on to its own
// checks after a failure here.
void writeList(print::PageDocument& doc, const QString& title, const std::vector<ProjectPrintLine>& lines)
{
    const shell::ReportWritten written = shell::WriteReport(ProjectListReport(title, kMoment), doc,
                                                            [&](shell::ReportPages& pages) {
                                                                return WriteProjectList(pages, lines);
                                                            });
    ASSERT_TRUE(written.drew);
}

TEST(ProjectListPrint, FortyFiveLinesAPageThenTheTotals)
{
    // Both sides of the page limit: 45 lines fill one page exactly, the 46th opens a second.
    for (int n : {45, 46}) {
        SCOPED_TRACE(n);
        print::PageDocument doc;
        doc.setPreview(true);
        writeList(doc, ProjectListTitle(2005), linesOf(n));
        EXPECT_EQ(doc.docPaperSize(), print::PaperB4);
        EXPECT_EQ(doc.docOrientation(), print::Landscape);
        EXPECT_GT(doc.docPageWidth(), doc.docPageHeight());
        ASSERT_EQ(doc.PageCount(), n == 45 ? 1 : 2);
        const QStringList first = doc.pageTexts(0);
        EXPECT_EQ(first.count(u"2005年度 工事マスタリスト"_qs), 1);
        EXPECT_TRUE(first.contains(u"2026.12.15 09:05:07  Page:1"_qs)) << first.join(u'/').toStdString();
        EXPECT_EQ(first.count(u"工事№"_qs), 1);
        EXPECT_TRUE(first.contains(u"工事45"_qs));
        // With 45 lines this is the first page again, so the totals must fit below a full page.
        const QStringList last = doc.pageTexts(doc.PageCount() - 1);
        const QString total = QString::number(n * 1000);
        EXPECT_FALSE(first.contains(u"工事46"_qs));
        if (n == 46) {
            EXPECT_EQ(last.count(u"2005年度 工事マスタリスト"_qs), 1);
            EXPECT_TRUE(last.contains(u"2026.12.15 09:05:07  Page:2"_qs));
            EXPECT_EQ(last.count(u"工事№"_qs), 1);
            EXPECT_TRUE(last.contains(u"工事46"_qs));
        }
        // The totals follow the last line, without a page head of their own.
        const qsizetype at = last.indexOf(u"【総合計】"_qs);
        // indexOf gives -1 for a missing text, hence this check first; that the last line itself
        // is present is checked above.
        ASSERT_GE(at, 0);
        EXPECT_GT(at, last.indexOf(QStringLiteral("工事%1").arg(n)));
        // Each line adds 1,000, 80 and 800, so 45 lines give 45,000 + 3,600 = 48,600 with a budget
        // of 36,000. A list contains only whole texts, so a line's own "1,000" cannot match.
        EXPECT_TRUE(last.contains(n == 45 ? u"45,000"_qs : u"46,000"_qs)) << total.toStdString();
        EXPECT_TRUE(last.contains(n == 45 ? u"48,600"_qs : u"49,680"_qs));
        EXPECT_TRUE(last.contains(n == 45 ? u"36,000"_qs : u"36,800"_qs));
    }
    EXPECT_EQ(ProjectListTitle(0), u"工事マスタリスト(全件)"_qs);
}

class ProjectListSelection : public projects_test::ProjectScreenTest {};

TEST_F(ProjectListSelection, YearCodeRangeAndNameText)
{
    addProject(120, 2004, u"駅前ビル"_qs, u"KKYACD, KEISKB, UKEKB, KINGAKU, Tax, ZIKKOKIN, TANTOCD"_qs,
               u"'C01', 2, 1, 1000000, 80000, 800000, 'T1'"_qs);
    addProject(12.5, 2005, u"ビル改修"_qs);
    addProject(130, 2005, u"学校"_qs);
    addProject(140, 2004, u"50%ビル"_qs);
    addProject(150, 2005, u"505ビル"_qs);
    // A Null amount, as opposed to 0, for the last check of this test.
    exec(u"UPDATE KOJI_MST SET KINGAKU = NULL WHERE KOJICD = 130"_qs);
    const auto codes = [](const ProjectPrintRange& range) {
        QStringList out;
        for (const ProjectPrintLine& l : ReadProjectPrintLines(range))
            out << l.cells[1];
        return out.join(u' ');
    };
    struct Case {
        const char* what;
        ProjectPrintRange range;
        const char* expected;
    };
    // The range holds year, first code, last code and name; 0 or an empty name leaves that part
    // out. Results come in code order, though 120 is stored before 12.5. The name matches anywhere
    // in the text. As wildcards, "0%" would also find 505ビル and "5_" would find both 50%ビル and
    // 505ビル; taken literally they find one project and none.
    const Case cases[] = {
        {"every project", {0, 0, 150, {}}, "12.50 120.00 130.00 140.00 150.00"},
        {"a year", {2005, 0, 0, {}}, "12.50 130.00 150.00"},
        {"a single code", {0, 120, 120, {}}, "120.00"},
        {"a year and a range", {2005, 10, 140, {}}, "12.50 130.00"},
        {"a range makes the name irrelevant", {0, 130, 9999999.99, u"ビル"_qs}, "130.00 140.00 150.00"},
        {"a name in every year", {0, 0, 0, u"ビル"_qs}, "12.50 120.00 140.00 150.00"},
        {"a name in a year", {2004, 0, 0, u"ビル"_qs}, "120.00 140.00"},
        {"* any run", {0, 0, 0, u"駅*ル"_qs}, "120.00"},
        {"? one character", {0, 0, 0, u"50?ビル"_qs}, "140.00 150.00"},
        {"% itself", {0, 0, 0, u"0%"_qs}, "140.00"},
        {"_ itself", {0, 0, 0, u"5_"_qs}, ""},
        {"quotes", {0, 0, 0, u"'"_qs}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(c.range), QString::fromLatin1(c.expected)) << c.what;

    // One project with its codes filled in shows the cell order, the looked-up names and the total
    // cell, 1,000,000 + 80,000.
    const std::vector<ProjectPrintLine> lines = ReadProjectPrintLines({0, 120, 120, {}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].cells,
              (QStringList{u"新築"_qs, u"120.00"_qs, u"駅前ビル"_qs, u"さくら市"_qs, u"民間工事"_qs, u"元請"_qs,
                           u"1,000,000"_qs, u"80,000"_qs, u"1,080,000"_qs, u"800,000"_qs, u"山田"_qs}));
    EXPECT_EQ(ReadProjectPrintLines({0, 130, 130, {}})[0].cells[6], u"0"_qs);
}

TEST(ProjectListPrint, ThroughRealPdfOnB4Landscape)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    print::PageDocument doc;
    doc.setPreview(true);
    writeList(doc, ProjectListTitle(0), linesOf(46));
    ASSERT_TRUE(doc.writePdf(pdf));
    const QString meta = testing_support::pdfInfo(pdf);
    // JIS B4 is 364 × 257 mm, about 1031.8 × 728.5 points; the pattern allows for rounding either
    // way.
    EXPECT_TRUE(
        meta.contains(QRegularExpression(QStringLiteral("Page size:\\s+103[12](\\.\\d+)? x 72[89](\\.\\d+)? pts"))))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << meta.toStdString();
    const QString body = testing_support::pdfText(pdf);
    // Once in the head of each of the two pages.
    EXPECT_EQ(body.count(u"工事マスタリスト(全件)"_qs), 2);
    EXPECT_TRUE(body.contains(u"Page:2"_qs));
    // Any white space may stand between the columns, as text extraction sets its own gaps.
    EXPECT_TRUE(body.contains(QRegularExpression(u"【総合計】\\s+46,000\\s+3,680\\s+49,680\\s+36,800"_qs)))
        << body.toStdString();
}

}  // namespace
