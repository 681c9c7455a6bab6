// The program's printer against a real print service (the tests' own cupsd):
// a printer removed since it was chosen is named before any job is made, and
// the service's default printer gets nothing in its place; a job is named by
// its report's caption; a printer chosen is the user's one default; a job
// whose PDF is not written whole is not sent.
#include "platform/print/printer.h"
#include "platform/print/page_document.h"
#include "platform/print/print_queue.h"
#include "platform/text/scratch_mount.h"
#include "support/file_faults.h"
#include "support/print_service.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcessEnvironment>

#include <cstdio>

#include <optional>

#include <cerrno>

namespace {

// The program's printer on a queue of the print service for one test, put
// back on the test's file afterwards.
struct OnQueue {
    QPrinter& printer = print::programPrinter();
    QString file = printer.outputFileName();
    QPrinter::OutputFormat format = printer.outputFormat();
    explicit OnQueue(const QString& name)
    {
        print::setPrintHandler({});
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
    }
    ~OnQueue()
    {
        printer.setOutputFormat(format);
        printer.setOutputFileName(file);
    }
    OnQueue(const OnQueue&) = delete;
    OnQueue& operator=(const OnQueue&) = delete;
};

TEST(ProgramPrinter, APrinterRemovedSinceItWasChosenIsNamedAndTheDefaultGetsNothing)
{
    TAKUCHO_REQUIRE_PRINT_SERVICE();
    testing_support::PrintService service;
    ASSERT_TRUE(service.start()) << service.why().toStdString();
    const QString chosen = QStringLiteral("Office_Laser"), other = QStringLiteral("Front_Desk");
    ASSERT_TRUE(service.addPrinter(chosen)) << service.why().toStdString();
    ASSERT_TRUE(service.addPrinter(other)) << service.why().toStdString();
    ASSERT_TRUE(service.setDefault(other)) << service.why().toStdString();

    OnQueue queue(chosen);
    ASSERT_EQ(queue.printer.printerName(), chosen);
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
}

// A job's PDF the disk would not take whole (a write refused part way, its
// close refused, the temporary folder full): no job is made of it, the
// failure names the file and why, nothing is left in the folder, and the
// next print goes through.
TEST(ProgramPrinter, AJobWhosePdfIsNotWrittenWholeIsNotSentAndSaysWhereAndWhy)
{
    TAKUCHO_REQUIRE_PRINT_SERVICE();
    testing_support::PrintService service;
    ASSERT_TRUE(service.start()) << service.why().toStdString();
    const QString name = QStringLiteral("Office_Laser");
    ASSERT_TRUE(service.addPrinter(name)) << service.why().toStdString();
    OnQueue queue(name);
    ASSERT_EQ(queue.printer.printerName(), name);

    print::PageDocument doc;
    doc.setDocName(QStringLiteral("業者別支払一覧表"));
    // Drawn in preview, so that only sendToPrinter prints it.
    doc.setPreview(true);
    doc.StartDoc();
    for (int page = 0; page < 30; ++page) {
        if (page > 0)
            doc.NewPage();
        for (int line = 0; line < 40; ++line)
            doc.Text(QStringLiteral("%1 頁 %2 行 山田工務店 1,234,567\r").arg(page + 1).arg(line + 1));
    }
    doc.EndDoc();

    const QString temp = testing_support::testFile(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const QByteArray savedTemp = qgetenv("TMPDIR");
    using testing_support::FileCall;
    const struct {
        const char* what;
        bool fullDisk;
        FileCall refused;  // else the call refused, the nth of the work file's
        int nth;
        int error;
        const char* why;
    } cases[] = {
        {"the tenth write refused", false, FileCall::Write, 10, ENOSPC, "ディスクに空きがありません"},
        // The work file is made, written and closed once.
        {"its close refused", false, FileCall::Close, 1, EIO, "ディスクの読み書きでエラーが起きました"},
        {"the temporary folder full", true, FileCall::Write, 0, 0, "ディスクに空きがありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<testing_support::ScratchMount> small;
        if (c.fullDisk) {
            small.emplace(temp, 256);
            TAKUCHO_NEED_MOUNT(*small);
            small->fill();
        } else {
            testing_support::FileFaults::failNthOf(c.refused, temp, QStringLiteral("TAKUCHO-PRINT.PDF"), c.error, c.nth);
        }
        qputenv("TMPDIR", QFile::encodeName(temp));
        const bool sent = print::sendToPrinter(doc);
        qputenv("TMPDIR", savedTemp);
        if (!c.fullDisk) {
            EXPECT_TRUE(testing_support::FileFaults::fired());
            testing_support::FileFaults::disarm();
        }
        EXPECT_FALSE(sent);
        const print::PrintFailure failure = print::lastPrintFailure();
        EXPECT_EQ(failure.printer, name);
        EXPECT_FALSE(failure.declined);
        for (const QString& said : {QStringLiteral("印刷用の一時ファイル「%1").arg(QDir::toNativeSeparators(temp)),
                                    QString::fromUtf8(c.why), QStringLiteral("プリンタには何も送っていません。"),
                                    QStringLiteral("一時フォルダ「%1」").arg(QDir::toNativeSeparators(temp))})
            EXPECT_TRUE(failure.reason.contains(said))
                << failure.reason.toStdString() << "\nwanted: " << said.toStdString();
        EXPECT_TRUE(service.jobs(name).isEmpty());
        QStringList left = QDir(temp).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        EXPECT_EQ(left, QStringList());
    }
    // Written whole, the same document is one job.
    qputenv("TMPDIR", QFile::encodeName(temp));
    EXPECT_TRUE(print::sendToPrinter(doc)) << print::lastPrintFailure().reason.toStdString();
    qputenv("TMPDIR", savedTemp);
    EXPECT_EQ(service.jobs(name).size(), 1);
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

// In a shared queue each job is known by its report's caption, never by
// the work file its pages were drawn into.
TEST(ProgramPrinter, AJobIsNamedByItsReportsCaption)
{
    TAKUCHO_REQUIRE_PRINT_SERVICE();
    testing_support::PrintService service;
    ASSERT_TRUE(service.start()) << service.why().toStdString();
    const QString name = QStringLiteral("Office_Laser");
    ASSERT_TRUE(service.addPrinter(name)) << service.why().toStdString();
    OnQueue queue(name);
    ASSERT_EQ(queue.printer.printerName(), name);
    for (const QString& caption : {QStringLiteral("工種マスタリスト"), QStringLiteral("支払予定表 (2005/06)")}) {
        SCOPED_TRACE(caption.toStdString());
        const QList<int> before = service.jobs(name);
        print::PageDocument doc;
        doc.setPreview(true);
        doc.setDocName(caption);
        doc.StartDoc();
        doc.Text(caption + u'\r');
        ASSERT_TRUE(doc.EndDoc());
        ASSERT_TRUE(print::sendToPrinter(doc)) << print::lastPrintFailure().reason.toStdString();
        const QList<int> jobs = service.jobsSince(name, before);
        ASSERT_EQ(jobs.size(), 1);
        const QMap<QString, QStringList> attributes = service.jobAttributes(jobs[0]);
        ASSERT_FALSE(attributes.isEmpty()) << service.why().toStdString();
        EXPECT_EQ(attributes.value(QStringLiteral("job-name")), QStringList{caption});
    }
}

// Choosing a printer makes it the user's one default, as lpoptions -d does:
// the printer that was the default before (the service's own, or the one
// chosen last) is no longer marked, and a printer the service does not list
// changes nothing. Each choice is a child of the test with a home and
// settings folder of the test's, where the service's library keeps the
// user's choice (it reads where once a process).
TEST(UserDefault, ChoosingAnotherPrinterClearsTheFormerDefault)
{
    TAKUCHO_REQUIRE_PRINT_SERVICE();
    testing_support::PrintService service;
    ASSERT_TRUE(service.start()) << service.why().toStdString();
    for (const QString& name : {QStringLiteral("Front_Desk"), QStringLiteral("Office_Laser")})
        ASSERT_TRUE(service.addPrinter(name)) << service.why().toStdString();
    ASSERT_TRUE(service.setDefault(QStringLiteral("Front_Desk"))) << service.why().toStdString();

    const testing_support::PrintUser user;
    const auto choose = [&](const QString& name) {
        QProcessEnvironment e = user.environment();
        e.insert(QStringLiteral("TAKUCHO_DEFAULT_CHILD"), name);
        return testing_support::runTestChild(e, u"UserDefaultChild.*"_qs).contains(u"set: yes"_qs);
    };
    // The user's destinations marked default in the options file the
    // service's library keeps for them (under CUPS_SERVERROOT for root,
    // under HOME otherwise).
    const auto marked = [&] {
        QStringList defaults;
        for (const QString& path : {user.file(u"lpoptions"_qs), user.file(u".cups/lpoptions"_qs)}) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("Default "))
                    defaults << QString::fromUtf8(line.mid(8).split(' ').value(0));
        }
        return defaults;
    };
    const struct {
        const char* chosen;
        bool listed;
        const char* isDefault;
    } steps[] = {
        {"Office_Laser", true, "Office_Laser"},  // over the service's own default
        {"Front_Desk", true, "Front_Desk"},      // over the user's last choice
        {"No_Such_Printer", false, "Front_Desk"},
        {"Office_Laser", true, "Office_Laser"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.chosen);
        EXPECT_EQ(choose(QString::fromLatin1(step.chosen)), step.listed);
        EXPECT_EQ(marked(), QStringList{QString::fromLatin1(step.isDefault)});
        EXPECT_EQ(user.defaultPrinter(), QString::fromLatin1(step.isDefault));
    }
}

// One choice for the test above: the printer named in TAKUCHO_DEFAULT_CHILD.
TEST(UserDefaultChild, DISABLED_MakesThePrinterTheUsersDefault)
{
    const bool set = print::setUserDefault(qEnvironmentVariable("TAKUCHO_DEFAULT_CHILD"));
    std::printf("set: %s\n", set ? "yes" : "no");
    std::fflush(stdout);
}

}  // namespace
