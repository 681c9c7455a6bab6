// The report run as a report meets it: the paper question and its answers,
// no data, a body that fails, a printer that refuses, the preview, and the
// page heads of the body's pages.
#include "shell/report_run.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/print/page_view.h"
#include "platform/print/printer.h"
#include "platform/system/memory.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/printer.h"
#include "shell/settings.h"
#include "support/fixture.h"
#include "support/pdf_read.h"
#include "support/preview_watch.h"
#include "support/print_service.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using shell::PRN0000;
using shell::ReportOutcome;
using shell::ReportOutput;
using shell::ReportPages;

class ReportRunTest : public ::testing::Test {
protected:
    shell::MessageRecorder boxes;
    int printed = 0;
    bool printerAccepts = true;
    shell::ReportDescription report;

    void SetUp() override
    {
        shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
        shell::previewValues() = {};
        print::setPrintHandler([this](const print::PageDocument&) {
            ++printed;
            return printerAccepts;
        });
        report.previewCaption = QStringLiteral("試験リスト");
        report.paper = print::Paper(print::PaperKind::B4, print::Landscape);
        report.linesPerPage = 3;
        report.format = QStringLiteral("<+1000|<+2000;");
        report.header = QStringLiteral("コード|名前;");
        report.head = [](print::PageDocument& vp, int page) { vp.Text(QStringLiteral("頭%1\r").arg(page)); };
    }
    void TearDown() override
    {
        print::setPrintHandler({});
        PRN0000::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::previewValues() = {};
        shell::setProgramFolder(QString());
    }

    static bool rows(ReportPages& pages, int n)
    {
        for (int i = 1; i <= n; ++i)
            pages.addRow({QString::number(i), QStringLiteral("名%1").arg(i)});
        return n > 0;
    }
};

TEST_F(ReportRunTest, DirectPrintGoesOnOnlyOnYes)
{
    const struct {
        const char* name;
        int answer;
        ReportOutcome outcome;
        int printed;
    } cases[] = {
        {"yes", shell::AnswerYes, ReportOutcome::Printed, 1},
        {"no", shell::AnswerNo, ReportOutcome::Declined, 0},
        {"closed box", shell::AnswerCancel, ReportOutcome::Declined, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printed = 0;
        boxes.clear();
        boxes.queueAnswer(c.answer);
        bool bodyRan = false;
        EXPECT_EQ(shell::RunReport(report, ReportOutput::Print,
                                   [&](ReportPages& p) {
                                       bodyRan = true;
                                       return rows(p, 2);
                                   }),
                  c.outcome);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(bodyRan, c.printed > 0);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().text, "Ｂ４用紙をセットしてください。印刷してよろしいですか？");
        EXPECT_EQ(PRN0000::loaded(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A report printed to a PDF (the program's printer writes one in the tests)
// names its caption as the document's title, where a reader's window and
// a document list show it.
TEST_F(ReportRunTest, APdfItPrintsIsTitledWithTheReportsCaption)
{
    print::setPrintHandler({});
    QFile::remove(testing_support::printerFile());
    boxes.queueAnswer(shell::AnswerYes);
    report.previewCaption = QStringLiteral("工種ﾏｽﾀﾘｽﾄ");
    EXPECT_EQ(shell::RunReport(report, ReportOutput::Print, [](ReportPages& p) { return rows(p, 2); }),
              ReportOutcome::Printed);
    const QString info = testing_support::pdfInfo(testing_support::printerFile());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Title:\\s+工種ﾏｽﾀﾘｽﾄ$"),
                                                 QRegularExpression::MultilineOption)))
        << info.toStdString();
}

TEST_F(ReportRunTest, AQuestionThatCannotBeAskedPrintsNothing)
{
    // No catalogue: the question fails with the "ＰＧエラー" box and answers 0.
    QTemporaryDir empty;
    shell::setProgramFolder(empty.path() + u'/');
    EXPECT_EQ(shell::RunReport(report, ReportOutput::Print, [](ReportPages& p) { return rows(p, 1); }),
              ReportOutcome::Declined);
    EXPECT_EQ(printed, 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.last().title, "ＰＧエラー");
}

TEST_F(ReportRunTest, NoRowsSaysSoAndAFailingBodyShowsTheErrorWithNothingLeftOver)
{
    for (ReportOutput output : {ReportOutput::Preview, ReportOutput::Print}) {
        boxes.clear();
        EXPECT_EQ(shell::RunReport(report, output, [](ReportPages& p) { return rows(p, 0); }), ReportOutcome::NoData);
        EXPECT_EQ(boxes.last().text, "該当するデータがありません。");
        EXPECT_EQ(PRN0000::loaded(), nullptr);

        // A database that is not there: the engine's error, the preview dropped,
        // the busy cursor gone before the box.
        boxes.clear();
        testing_support::DataFolder folder;
        bool cursorAtBox = true;
        const shell::MessagePresenter recorder = shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
            cursorAtBox = QApplication::overrideCursor() != nullptr;
            return box.answers().value(0);
        });
        const ReportOutcome outcome = shell::RunReport(report, output, [&](ReportPages& p) {
            rows(p, 1);
            db::Database::Open(folder.databasePath()).Execute(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
            return true;
        });
        shell::setMessagePresenter(recorder);
        EXPECT_EQ(outcome, ReportOutcome::Failed);
        EXPECT_FALSE(cursorAtBox);
        EXPECT_EQ(printed, 0);
        EXPECT_EQ(PRN0000::loaded(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(ReportRunTest, TheErrorBoxSaysWhatFailed)
{
    testing_support::DataFolder folder;
    EXPECT_EQ(shell::RunReport(
                  report, ReportOutput::Preview,
                  [&](ReportPages&) -> bool {
                      db::Database::Open(folder.databasePath()).Execute(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
                      return true;
                  }),
              ReportOutcome::Failed);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "エラー");
    EXPECT_TRUE(boxes.last().text.contains("NO_SUCH_TABLE")) << boxes.last().text.toStdString();
}

TEST_F(ReportRunTest, APrinterThatRefusesSaysSoWithItsName)
{
    // A real refusal: the program's printer writes a file into a folder that is not there.
    print::setPrintHandler({});
    QPrinter& printer = shell::ProgramPrinter();
    const QString before = printer.outputFileName();
    printer.setOutputFileName(QStringLiteral("/no/such/folder/list.pdf"));
    boxes.queueAnswer(shell::AnswerYes);
    EXPECT_EQ(shell::RunReport(report, ReportOutput::Print, [](ReportPages& p) { return rows(p, 1); }),
              ReportOutcome::Failed);
    printer.setOutputFileName(before);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.last().title, "エラー");
    EXPECT_TRUE(boxes.last().text.contains("/no/such/folder/list.pdf")) << boxes.last().text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportRunTest, APrintFromThePreviewThatFailsKeepsThePreviewOpen)
{
    printerAccepts = false;
    bool openAfter = false;
    QTimer::singleShot(0, [&] {
        PRN0000* prn = PRN0000::loaded();
        ASSERT_NE(prn, nullptr);
        prn->CmdPrint->click();
        openAfter = prn->isVisible();
        prn->reject();
    });
    EXPECT_EQ(shell::RunReport(report, ReportOutput::Preview, [](ReportPages& p) { return rows(p, 1); }),
              ReportOutcome::Shown);
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "エラー");
}

// A printer chosen in the printer set-up on a real print service, then
// deleted, stopped, or the service itself stopped: F7 in the preview and the
// screen's own print each say so, naming the printer, and the preview stays.
TEST_F(ReportRunTest, APrinterThatHasGoneOrStoppedSaysSoWithItsName)
{
    TAKUCHO_REQUIRE_PRINT_SERVICE();
    enum class Gone { Deleted, ServiceStopped };
    const struct {
        const char* what;
        Gone gone;
        ReportOutput output;
        const char* reason;
    } cases[] = {
        {"deleted, F7 in the preview", Gone::Deleted, ReportOutput::Preview, "このプリンタは見つかりません。"},
        {"deleted, the screen's print", Gone::Deleted, ReportOutput::Print, "このプリンタは見つかりません。"},
        {"the service stopped, F7", Gone::ServiceStopped, ReportOutput::Preview, "このプリンタは見つかりません。"},
        {"the service stopped, print", Gone::ServiceStopped, ReportOutput::Print, "このプリンタは見つかりません。"},
    };
    print::setPrintHandler({});
    const QString name = QStringLiteral("Office_Laser");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::PrintService service;
        ASSERT_TRUE(service.start()) << service.why().toStdString();
        ASSERT_TRUE(service.addPrinter(name)) << service.why().toStdString();
        QPrinter& printer = shell::ProgramPrinter();
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);  // as the printer set-up chooses it
        ASSERT_EQ(printer.printerName(), name);
        ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
        switch (c.gone) {
        case Gone::Deleted: ASSERT_TRUE(service.deletePrinter(name)) << service.why().toStdString(); break;
        case Gone::ServiceStopped: service.stop(); break;
        }
        boxes.clear();
        bool openAfter = false;
        if (c.output == ReportOutput::Preview) {
            QTimer::singleShot(0, [&] {
                PRN0000* prn = PRN0000::loaded();
                ASSERT_NE(prn, nullptr);
                QTest::keyClick(prn->pageView(), Qt::Key_F7);
                openAfter = PRN0000::loaded() == prn && prn->isVisible();
                prn->reject();
            });
            EXPECT_EQ(shell::RunReport(report, c.output, [](ReportPages& p) { return rows(p, 1); }),
                      ReportOutcome::Shown);
            EXPECT_TRUE(openAfter);
        } else {
            boxes.queueAnswer(shell::AnswerYes);  // the paper question
            EXPECT_EQ(shell::RunReport(report, c.output, [](ReportPages& p) { return rows(p, 1); }),
                      ReportOutcome::Failed);
        }
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.last().title, "エラー");
        EXPECT_TRUE(boxes.last().text.contains(name)) << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(c.reason))) << boxes.last().text.toStdString();
    }
}

// The queue chosen in the printer set-up on a real print service, asked
// before a job exists: one set to reject jobs, one stopped (jobs kept and
// printed once it is started again), and the chosen printer deleted while
// another, the service's default, remains.
class PrintServiceQueues : public ReportRunTest {
protected:
    testing_support::PrintService service;
    const QString name = QStringLiteral("Office_Laser");
    const QString other = QStringLiteral("Front_Desk");

    void SetUp() override
    {
        ReportRunTest::SetUp();
        TAKUCHO_REQUIRE_PRINT_SERVICE();
        print::setPrintHandler({});
        ASSERT_TRUE(service.start()) << service.why().toStdString();
        ASSERT_TRUE(service.addPrinter(name)) << service.why().toStdString();
        // As the printer set-up chooses it: the printer, and no file.
        QPrinter& printer = shell::ProgramPrinter();
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
        ASSERT_EQ(printer.printerName(), name);
        ASSERT_TRUE(printer.outputFileName().isEmpty());
    }
    void TearDown() override
    {
        // The program's printer back on the test's own PDF file.
        QPrinter& printer = shell::ProgramPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(testing_support::printerFile());
        ReportRunTest::TearDown();
    }
    // F7 in the preview: whether the preview was still open after it.
    bool f7InThePreview()
    {
        bool openAfter = false;
        QTimer::singleShot(0, [&] {
            PRN0000* prn = PRN0000::loaded();
            ASSERT_NE(prn, nullptr);
            QTest::keyClick(prn->pageView(), Qt::Key_F7);
            openAfter = PRN0000::loaded() == prn && prn->isVisible();
            if (openAfter)
                prn->reject();
        });
        EXPECT_EQ(shell::RunReport(report, ReportOutput::Preview, [](ReportPages& p) { return rows(p, 1); }),
                  ReportOutcome::Shown);
        return openAfter;
    }
    // The screen's own print (印刷), the paper question answered Yes.
    ReportOutcome printDirectly()
    {
        boxes.queueAnswer(shell::AnswerYes);
        return shell::RunReport(report, ReportOutput::Print, [](ReportPages& p) { return rows(p, 1); });
    }
};

TEST_F(PrintServiceQueues, AQueueThatRejectsJobsIsToldBeforeSendingAndThePreviewStays)
{
    ASSERT_TRUE(service.rejectJobs(name)) << service.why().toStdString();
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "F7 in the preview" : "the screen's print");
        boxes.clear();
        if (preview)
            EXPECT_TRUE(f7InThePreview());
        else
            EXPECT_EQ(printDirectly(), ReportOutcome::Failed);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.last().title, "エラー");
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("印刷できませんでした。")))
            << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("プリンタ: ") + name)) << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("印刷を受け付けない設定")))
            << boxes.last().text.toStdString();
    }
    EXPECT_TRUE(service.jobs(name).isEmpty());
}

TEST_F(PrintServiceQueues, AStoppedQueueIsAskedAboutAndAJobSentAnywayIsToldAsWaiting)
{
    ASSERT_TRUE(service.stopPrinter(name)) << service.why().toStdString();
    // いいえ: nothing sent, the preview stays, no failure told.
    boxes.queueAnswer(shell::AnswerNo);
    EXPECT_TRUE(f7InThePreview());
    ASSERT_EQ(boxes.boxes().size(), 1);
    const shell::MessageBoxSpec question = boxes.last();
    EXPECT_TRUE(question.text.contains(QStringLiteral("プリンタ「%1」は停止しています。").arg(name)))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QStringLiteral("プリンタが再開されたときに印刷されます")))
        << question.text.toStdString();
    EXPECT_EQ(question.buttons(), shell::MsgYesNo);
    EXPECT_TRUE(service.jobs(name).isEmpty());

    // はい: the job waits in the queue, told so; the preview closes.
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    EXPECT_FALSE(f7InThePreview());
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, question.text);
    EXPECT_NE(boxes.last().title, "エラー");
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("プリンタ「%1」の待ち行列に送りました").arg(name)))
        << boxes.last().text.toStdString();
    EXPECT_FALSE(boxes.last().text.contains(QStringLiteral("できませんでした"))) << boxes.last().text.toStdString();
    EXPECT_EQ(service.jobs(name).size(), 1);

    // The screen's own print asks the same.
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);  // the paper question
    boxes.queueAnswer(shell::AnswerNo);
    EXPECT_EQ(shell::RunReport(report, ReportOutput::Print, [](ReportPages& p) { return rows(p, 1); }),
              ReportOutcome::Failed);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.last().text, question.text);
    EXPECT_EQ(service.jobs(name).size(), 1);
}

TEST_F(PrintServiceQueues, ARemovedPrinterIsNamedAndNothingGoesToTheOneThatRemains)
{
    ASSERT_TRUE(service.addPrinter(other)) << service.why().toStdString();
    ASSERT_TRUE(service.setDefault(other)) << service.why().toStdString();
    ASSERT_TRUE(service.deletePrinter(name)) << service.why().toStdString();
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "F7 in the preview" : "the screen's print");
        boxes.clear();
        if (preview)
            EXPECT_TRUE(f7InThePreview());
        else
            EXPECT_EQ(printDirectly(), ReportOutcome::Failed);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.last().title, "エラー");
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("プリンタ: ") + name)) << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("このプリンタは見つかりません。")))
            << boxes.last().text.toStdString();
    }
    EXPECT_TRUE(service.jobs(other).isEmpty());
}

// A landscape report names its paper and its orientation to the print
// service, as a real printer needs to print it landscape on that paper;
// a portrait one names its paper and portrait. Each job is named by the
// report's caption.
TEST_F(PrintServiceQueues, AJobNamesItsPaperAndOrientation)
{
    const struct {
        const char* what;
        print::PaperKind kind;
        print::OrientationCodes orientation;
        const char* media;
        const char* requested;  // IPP orientation-requested: 3 portrait, 4 landscape
    } cases[] = {
        {"B4 landscape", print::PaperKind::B4, print::Landscape, "jis_b4_257x364mm", "4"},
        {"A4 landscape", print::PaperKind::A4, print::Landscape, "iso_a4_210x297mm", "4"},
        {"A4 portrait", print::PaperKind::A4, print::Portrait, "iso_a4_210x297mm", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report.paper = print::Paper(c.kind, c.orientation);
        const QList<int> before = service.jobs(name);
        boxes.clear();
        EXPECT_FALSE(f7InThePreview());
        EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
        const QList<int> jobs = service.jobsSince(name, before);
        ASSERT_EQ(jobs.size(), 1);
        const QMap<QString, QStringList> attributes = service.jobAttributes(jobs[0]);
        ASSERT_FALSE(attributes.isEmpty()) << service.why().toStdString();
        EXPECT_EQ(attributes.value(QStringLiteral("media")), QStringList{QString::fromLatin1(c.media)});
        EXPECT_EQ(attributes.value(QStringLiteral("orientation-requested")),
                  QStringList{QString::fromLatin1(c.requested)});
        // In a shared queue the job is known by the report's caption.
        EXPECT_EQ(attributes.value(QStringLiteral("job-name")), QStringList{report.previewCaption});
    }
}

// The README's way to a PDF: a queue of the program's PDF file driver,
// chosen in the printer set-up. A landscape A4 report and a B4 ledger come
// out on their paper, upright, their text as text.
TEST_F(PrintServiceQueues, AReportThroughThePdfFileQueueKeepsItsPaperUprightAndItsText)
{
    const QString file = testing_support::testFile(QStringLiteral("queue.pdf"));
    ASSERT_TRUE(service.addPdfFilePrinter(QStringLiteral("PDF-File"), file)) << service.why().toStdString();
    shell::ProgramPrinter().setPrinterName(QStringLiteral("PDF-File"));
    const struct {
        const char* what;
        print::PaperKind kind;
        const char* size;
    } cases[] = {
        {"A4 landscape", print::PaperKind::A4, "Page size:       842 x 595 pts (A4)"},
        {"B4 landscape", print::PaperKind::B4, "Page size:       1032 x 729 pts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        report.paper = print::Paper(c.kind, print::Landscape);
        boxes.clear();
        EXPECT_FALSE(f7InThePreview());
        EXPECT_TRUE(boxes.empty()) << boxes.last().text.toStdString();
        // The service writes the file once it has taken the job.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().endsWith("%%EOF");
            },
            30000));
        const QString info = testing_support::pdfInfo(file);
        EXPECT_TRUE(info.contains(QString::fromLatin1(c.size))) << info.toStdString();
        EXPECT_TRUE(info.contains(u"Page rot:        0"_qs)) << info.toStdString();
        const QString text = testing_support::pdfText(file);
        for (const char* said : {"頭1", "名1"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(said))) << text.toStdString();
    }
}

TEST_F(ReportRunTest, PreviewShowsThePagesUnderTheirHeadsAfterAReset)
{
    // What a previous report left on the page control is reset first.
    PRN0000::Load()->vsPrinter().setMarginLeft(5000);
    QStringList caption;
    std::vector<QStringList> pages;
    double marginLeft = -1;
    QTimer::singleShot(0, [&] {
        PRN0000* prn = PRN0000::loaded();
        ASSERT_NE(prn, nullptr);
        caption << prn->windowTitle();
        for (int i = 0; i < prn->vsPrinter().PageCount(); ++i)
            pages.push_back(prn->vsPrinter().pageTexts(i));
        marginLeft = prn->vsPrinter().MarginLeft();
        prn->reject();
    });
    EXPECT_EQ(shell::RunReport(report, ReportOutput::Preview, [](ReportPages& p) { return rows(p, 5); }),
              ReportOutcome::Shown);
    EXPECT_EQ(caption, QStringList{"試験リスト【 B4用紙 】"});
    EXPECT_EQ(marginLeft, 0);
    // A page is full once its counter passes three lines, the head counting one.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], (QStringList{"頭1", "1", "名1", "2", "名2", "3", "名3"}));
    EXPECT_EQ(pages[1], (QStringList{"頭2", "4", "名4", "5", "名5"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(PRN0000::loaded(), nullptr);
}

// A series of documents (a screen's ticked reports): previews one after
// another, one paper question, the first failure ends it, MSG0070 once.
TEST_F(ReportRunTest, ASeriesPreviewsEachDocumentInTurnAndSaysNoDataOnce)
{
    std::vector<QString> shown;
    std::vector<bool> printOn;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        PRN0000* prn = PRN0000::loaded();
        if (!prn || !prn->isVisible())
            return;
        shown.push_back(prn->vsPrinter().pageTexts(0).value(1));
        printOn.push_back(prn->CmdPrint->isEnabled());
        prn->reject();
    });
    watch.start();
    const int docRows[] = {2, 0, 1};
    for (bool previewPrints : {true, false}) {
        SCOPED_TRACE(previewPrints);
        shown.clear();
        printOn.clear();
        boxes.clear();
        {
            // A forced preview asks nothing even when 印刷 was pressed.
            shell::ReportSeries run(previewPrints ? ReportOutput::Preview : ReportOutput::Print, report.paper,
                                    previewPrints);
            ASSERT_TRUE(run.start());
            for (int n : docRows)
                EXPECT_TRUE(run.document(report, [n](ReportPages& p) { return rows(p, n); }));
            EXPECT_EQ(run.finish(), ReportOutcome::Shown);
            EXPECT_EQ(run.drawn(), 2);
        }
        EXPECT_EQ(shown, (std::vector<QString>{"1", "1"}));
        EXPECT_EQ(printOn, (std::vector<bool>{previewPrints, previewPrints}));
        EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(printed, 0);
    }

    shell::ReportSeries empty(ReportOutput::Preview, report.paper);
    ASSERT_TRUE(empty.start());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(empty.document(report, [](ReportPages& p) { return rows(p, 0); }));
    EXPECT_EQ(empty.finish(), ReportOutcome::NoData);
    EXPECT_EQ(empty.finish(), ReportOutcome::NoData);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().text, "該当するデータがありません。");
    EXPECT_EQ(PRN0000::loaded(), nullptr);
}

// A closed preview lets its pages go at once (its window is deleted once
// the event loop runs again: in a series, after the whole run), and only
// then are the file's cache and the heap given back; a printed document
// gives them back too.
TEST_F(ReportRunTest, AClosedPreviewLetsItsPagesGoBeforeItsMemoryIsGivenBack)
{
    std::vector<QPointer<PRN0000>> shown;
    std::vector<int> pagesLeft;  // at each give-back, the pages of the windows shown
    platform::system::setGiveBackHook([&] {
        int pages = 0;
        for (const QPointer<PRN0000>& w : shown)
            if (w)
                pages += w->vsPrinter().PageCount();
        pagesLeft.push_back(pages);
    });
    // Run from the event loop, as a screen's button runs it.
    const auto seen = testing_support::previewing(
        [&] {
            QEventLoop loop;
            QTimer::singleShot(0, [&] {
                shell::ReportSeries run(ReportOutput::Preview, report.paper);
                if (run.start())
                    for (int i = 0; i < 2; ++i)
                        run.document(report, [](ReportPages& p) { return rows(p, 5); });
                run.finish();
                loop.quit();
            });
            loop.exec();
        },
        nullptr, [&](PRN0000* prn, size_t) { shown.push_back(prn); });
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(pagesLeft, (std::vector<int>{0, 0}));

    boxes.queueAnswer(shell::AnswerYes);
    EXPECT_EQ(shell::RunReport(report, ReportOutput::Print, [](ReportPages& p) { return rows(p, 5); }),
              ReportOutcome::Printed);
    platform::system::setGiveBackHook({});
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(pagesLeft, (std::vector<int>{0, 0, 0}));
}

TEST_F(ReportRunTest, ASeriesAsksForThePaperOnceAndStopsAtTheFirstFailure)
{
    boxes.queueAnswer(shell::AnswerYes);
    {
        shell::ReportSeries run(ReportOutput::Print, report.paper);
        ASSERT_TRUE(run.start());
        EXPECT_TRUE(run.document(report, [](ReportPages& p) { return rows(p, 1); }));
        EXPECT_TRUE(run.document(report, [](ReportPages& p) { return rows(p, 4); }));
        EXPECT_EQ(run.finish(), ReportOutcome::Printed);
    }
    EXPECT_EQ(printed, 2);  // a job each
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(PRN0000::loaded(), nullptr);

    boxes.clear();
    boxes.queueAnswer(shell::AnswerNo);
    {
        shell::ReportSeries run(ReportOutput::Print, report.paper);
        EXPECT_FALSE(run.start());
        EXPECT_FALSE(run.document(report, [](ReportPages& p) { return rows(p, 1); }));
        EXPECT_EQ(run.finish(), ReportOutcome::Declined);
    }
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(boxes.boxes().size(), 1);

    // A database that fails in the first document: the error box, nothing after it.
    boxes.clear();
    testing_support::DataFolder folder;
    bool secondRan = false;
    {
        shell::ReportSeries run(ReportOutput::Preview, report.paper, false);
        ASSERT_TRUE(run.start());
        EXPECT_FALSE(run.document(report, [&](ReportPages& p) {
            rows(p, 1);
            db::Database::Open(folder.databasePath()).Execute(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
            return true;
        }));
        EXPECT_FALSE(run.document(report, [&](ReportPages& p) {
            secondRan = true;
            return rows(p, 1);
        }));
        EXPECT_EQ(run.finish(), ReportOutcome::Failed);
    }
    EXPECT_FALSE(secondRan);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "エラー");
    EXPECT_EQ(PRN0000::loaded(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(shell::previewValues().PreviewPrintEnabled);

    // A printer that refuses the first job ends the run too.
    boxes.clear();
    boxes.queueAnswer(shell::AnswerYes);
    printerAccepts = false;
    printed = 0;
    {
        shell::ReportSeries run(ReportOutput::Print, report.paper);
        ASSERT_TRUE(run.start());
        EXPECT_FALSE(run.document(report, [](ReportPages& p) { return rows(p, 1); }));
        EXPECT_FALSE(run.document(report, [](ReportPages& p) { return rows(p, 1); }));
        EXPECT_EQ(run.finish(), ReportOutcome::Failed);
    }
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.last().title, "エラー");
}

}  // namespace
