// The program's printer as every test meets it, writing into the test's own
// folder, and the printer after a print it refused.
#include "platform/print/printer.h"
#include "platform/print/page_document.h"
#include "shell/messages.h"
#include "shell/printer.h"
#include "shell/report_run.h"
#include "support/print_service.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>

namespace {

// A page to print, drawn in preview so that only sendToPrinter prints it.
struct OnePage {
    print::PageDocument doc;
    OnePage()
    {
        doc.setPreview(true);
        doc.StartDoc();
        doc.Text(QStringLiteral("印刷の確認"));
        doc.EndDoc();
    }
};

QByteArray head(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}

TEST(ProgramPrinter, WritesAPdfIntoTheTestsOwnFolder)
{
    QPrinter& printer = shell::ProgramPrinter();
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), testing_support::printerFile());
    EXPECT_TRUE(printer.outputFileName().startsWith(testing_support::testFolder()));
    ASSERT_TRUE(print::sendToPrinter(OnePage().doc));
    EXPECT_EQ(head(testing_support::printerFile()), "%PDF-");
}

TEST(ProgramPrinter, APrintAfterARefusedOneGoesThrough)
{
    const struct {
        const char* what;
        QString file;
        const char* reason;
    } refusals[] = {
        {"a PDF printer without a file", QString(), "出力先のプリンタがありません"},
        {"a folder that is not there", QStringLiteral("/no/such/folder/list.pdf"), "ファイルに書き込めません"},
    };
    QPrinter& printer = shell::ProgramPrinter();
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.what);
        printer.setOutputFileName(c.file);
        printer.setOutputFormat(QPrinter::PdfFormat);
        ASSERT_EQ(printer.outputFileName(), c.file);
        EXPECT_FALSE(print::sendToPrinter(OnePage().doc));
        EXPECT_TRUE(print::lastPrintFailure().reason.contains(QString::fromUtf8(c.reason)))
            << print::lastPrintFailure().reason.toStdString();
        EXPECT_NE(printer.printerState(), QPrinter::Active);

        QFile::remove(testing_support::printerFile());
        printer.setOutputFileName(testing_support::printerFile());
        ASSERT_EQ(printer.outputFileName(), testing_support::printerFile());
        EXPECT_TRUE(print::sendToPrinter(OnePage().doc));
        EXPECT_EQ(head(testing_support::printerFile()), "%PDF-");
    }
}

// The printer chosen in ﾌﾟﾘﾝﾀｰ設定 is the user's default of the print
// service, as lpoptions -d makes it: the program's next start (a second
// process) prints on it, and the service names it the user's default. Each
// start is a child process with a home and settings folder of the test's,
// where the print service keeps the user's choice.
TEST(PrinterSetup, TheChosenPrinterIsTheDefaultAtTheNextStart)
{
    TAKUCHO_REQUIRE_PRINT_SERVICE();
    testing_support::PrintService service;
    ASSERT_TRUE(service.start()) << service.why().toStdString();
    for (const QString& name : {QStringLiteral("Front_Desk"), QStringLiteral("Office_Laser")})
        ASSERT_TRUE(service.addPrinter(name)) << service.why().toStdString();
    ASSERT_TRUE(service.setDefault(QStringLiteral("Front_Desk"))) << service.why().toStdString();

    const testing_support::PrintUser user;
    const auto start = [&](const QString& choose) {
        QProcessEnvironment e = user.environment();
        e.insert(QStringLiteral("TAKUCHO_PRINTER_CHILD"), choose);
        const QString out = testing_support::runTestChild(e, u"PrinterSetupChild.*"_qs);
        const qsizetype at = out.indexOf(u"printer: "_qs);
        return at < 0 ? QString() : out.mid(at + 9).section(u'\n', 0, 0).trimmed();
    };
    EXPECT_EQ(start(QString()), QStringLiteral("Front_Desk"));
    EXPECT_EQ(start(QStringLiteral("Office_Laser")), QStringLiteral("Office_Laser"));
    // Restarted: the choice holds, for the program and for the service.
    EXPECT_EQ(start(QString()), QStringLiteral("Office_Laser"));
    EXPECT_EQ(user.defaultPrinter(), QStringLiteral("Office_Laser"));
}

// A start after the printer chosen in ﾌﾟﾘﾝﾀｰ設定 was removed from the print
// service: its print is sent nowhere, not to the service's other printer,
// and the box names the printer chosen and that it is not there. Back in
// the service, the next start prints on it.
TEST(PrinterSetup, APrinterChosenAtAnEarlierStartAndGoneSinceIsNamedAndNothingIsSent)
{
    TAKUCHO_REQUIRE_PRINT_SERVICE();
    testing_support::PrintService service;
    ASSERT_TRUE(service.start()) << service.why().toStdString();
    const QString chosen = QStringLiteral("Office_Laser"), other = QStringLiteral("Front_Desk");
    for (const QString& name : {other, chosen})
        ASSERT_TRUE(service.addPrinter(name)) << service.why().toStdString();
    ASSERT_TRUE(service.setDefault(other)) << service.why().toStdString();

    const testing_support::PrintUser user;
    const auto start = [&](const QString& choose, bool print) {
        QProcessEnvironment e = user.environment();
        e.insert(QStringLiteral("TAKUCHO_PRINTER_CHILD"), choose);
        if (print)
            e.insert(QStringLiteral("TAKUCHO_PRINTER_PRINT"), QStringLiteral("1"));
        return testing_support::runTestChild(e, u"PrinterSetupChild.*"_qs);
    };
    EXPECT_TRUE(start(chosen, false).contains(u"printer: Office_Laser"_qs));
    ASSERT_TRUE(service.deletePrinter(chosen)) << service.why().toStdString();

    const QString out = start(QString(), true);
    EXPECT_TRUE(out.contains(u"sent: 0"_qs)) << out.toStdString();
    for (const QString& said : {u"box: 印刷できませんでした。"_qs, u"プリンタ: Office_Laser"_qs,
                                u"このプリンタは見つかりません。プリンタの設定を確かめてください。"_qs})
        EXPECT_TRUE(out.contains(said)) << out.toStdString() << "\nwanted: " << said.toStdString();
    EXPECT_TRUE(service.jobs(other).isEmpty());

    ASSERT_TRUE(service.addPrinter(chosen)) << service.why().toStdString();
    const QString back = start(QString(), true);
    EXPECT_TRUE(back.contains(u"sent: 1"_qs)) << back.toStdString();
    EXPECT_EQ(service.jobs(chosen).size(), 1);
    EXPECT_TRUE(service.jobs(other).isEmpty());
}

// One start of the program for the tests above: ﾌﾟﾘﾝﾀｰ設定 with the printer
// named in TAKUCHO_PRINTER_CHILD chosen and confirmed, if one is named; then
// the printer a new start takes; with TAKUCHO_PRINTER_PRINT, a page printed
// on the program's printer as the start found it, and the box of a print
// that failed.
TEST(PrinterSetupChild, DISABLED_ChoosesAndTellsThePrinter)
{
    if (qEnvironmentVariableIsSet("TAKUCHO_PRINTER_PRINT")) {
        QPrinter& printer = shell::ProgramPrinter();
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        shell::MessageRecorder boxes;
        const bool sent = print::sendToPrinter(OnePage().doc);
        std::printf("sent: %d\n", sent ? 1 : 0);
        if (!sent) {
            shell::ShowPrintFailure();
            ASSERT_FALSE(boxes.empty());
            std::printf("box: %s\n", qPrintable(boxes.last().text));
            if (!testing_support::shotsFolder().isEmpty()) {
                QTimer::singleShot(0, [] {
                    if (QWidget* shown = QApplication::activeModalWidget()) {
                        testing_support::keepShot(shown, QStringLiteral("print-chosen-printer-gone"));
                        shown->close();
                    }
                });
                shell::execMessageBox(boxes.last());
            }
        }
        return;
    }
    const QString choose = qEnvironmentVariable("TAKUCHO_PRINTER_CHILD");
    if (!choose.isEmpty()) {
        QPrinter& printer = shell::ProgramPrinter();
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (QComboBox* list : dialog->findChildren<QComboBox*>()) {
                const int at = list->findText(choose);
                if (at < 0)
                    continue;
                list->setCurrentIndex(at);
                chosen = true;
            }
            dialog->accept();
        });
        EXPECT_TRUE(shell::ChoosePrinter(nullptr));
        EXPECT_TRUE(chosen);
        EXPECT_EQ(printer.printerName(), choose);
    }
    std::printf("printer: %s\n", qPrintable(QPrinter(QPrinter::HighResolution).printerName()));
}

}  // namespace
