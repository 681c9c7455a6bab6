// The program's printer as every test meets it, writing into the test's own
// folder, and the printer after a print it refused.
#include "platform/print/printer.h"
#include "platform/print/page_document.h"
#include "shell/printer.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>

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

}  // namespace
