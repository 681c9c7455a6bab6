// The program's printer against a real print service (the tests' own cupsd):
// a printer removed since it was chosen is named before any job is made, and
// the service's default printer gets nothing in its place.
#include "platform/print/page_document.h"
#include "platform/print/print_queue.h"
#include "platform/print/printer.h"
#include "support/print_service.h"

#include <gtest/gtest.h>

#include <QPrinter>

namespace {

TEST(ProgramPrinter, APrinterRemovedSinceItWasChosenIsNamedAndTheDefaultGetsNothing)
{
    TAKUCHO_REQUIRE_PRINT_SERVICE();
    testing_support::PrintService service;
    ASSERT_TRUE(service.start()) << service.why().toStdString();
    const QString chosen = QStringLiteral("Office_Laser"), other = QStringLiteral("Front_Desk");
    ASSERT_TRUE(service.addPrinter(chosen)) << service.why().toStdString();
    ASSERT_TRUE(service.addPrinter(other)) << service.why().toStdString();
    ASSERT_TRUE(service.setDefault(other)) << service.why().toStdString();

    print::setPrintHandler({});
    QPrinter& printer = print::programPrinter();
    const QString file = printer.outputFileName();
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(chosen);
    ASSERT_EQ(printer.printerName(), chosen);
    ASSERT_TRUE(service.deletePrinter(chosen)) << service.why().toStdString();

    print::PageDocument doc;
    doc.setDocName(QStringLiteral("工種マスタリスト"));
    doc.StartDoc();
    doc.Text(QStringLiteral("工種マスタリスト\r"));
    doc.EndDoc();
    EXPECT_FALSE(print::sendToPrinter(doc));
    const print::PrintFailure failure = print::lastPrintFailure();
    EXPECT_EQ(failure.printer, chosen);
    EXPECT_TRUE(failure.reason.contains(QStringLiteral("このプリンタは見つかりません。"))) << failure.reason.toStdString();
    EXPECT_FALSE(failure.declined);
    EXPECT_TRUE(service.jobs(other).isEmpty());

    printer.setOutputFormat(format);
    printer.setOutputFileName(file);
}

// What the print service says of a queue, as the program reads it before
// it sends a job: only a stopped queue keeps its jobs, only one that says it
// takes none refuses them, and a printer the service says nothing of is
// unknown.
TEST(QueueState, EachPrinterStateAndAcceptingAttributeReadsAsItSays)
{
    const struct {
        const char* printerState;
        const char* accepting;
        bool known, takesJobs, stopped;
    } cases[] = {
        {"3", "true", true, true, false},  // idle
        {"4", "true", true, true, false},  // processing
        {"5", "true", true, true, true},   // stopped
        {"3", "false", true, false, false},
        {"4", "false", true, false, false},
        {"5", "false", true, false, true},
        {"3", nullptr, true, true, false},
        {"4", nullptr, true, true, false},
        {"5", nullptr, true, true, true},
        {nullptr, "true", true, true, false},
        {nullptr, "false", true, false, false},
        {nullptr, nullptr, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "printer-state " << (c.printerState ? c.printerState : "absent")
                                        << ", printer-is-accepting-jobs " << (c.accepting ? c.accepting : "absent"));
        const print::QueueState state = print::queueStateOf(c.printerState, c.accepting);
        EXPECT_EQ(state.known, c.known);
        EXPECT_EQ(state.accepting, c.takesJobs);
        EXPECT_EQ(state.stopped, c.stopped);
    }
}

}  // namespace
