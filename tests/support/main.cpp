// One main for every test program: Qt on the offscreen platform, then gtest,
// each test with a folder of its own (support/test_folder.h).
#include "support/box_guard.h"
#include "support/print_service.h"
#include "support/test_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/widgets/program_fault.h"
#include "shell/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <string>

#include <sys/resource.h>

namespace {

class TestFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        testing_support::beginTestFolder(test.test_suite_name(), test.name());
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        testing_support::endTestFolder(test.result()->Failed());
    }
};

// What the processes this one started and has waited for have spent, and
// how many it has running: a test that changes either met another process.
struct Children {
    long ended = 0;
    bool running = false;
    static Children now()
    {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        Children c;
        c.ended = u.ru_minflt + u.ru_majflt + u.ru_nvcsw + u.ru_nivcsw;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(tasks.filePath(t + QStringLiteral("/children")));
            if (f.open(QIODevice::ReadOnly) && !f.readAll().trimmed().isEmpty())
                c.running = true;
        }
        return c;
    }
};

// In a test's second process a failed check is also said on the error
// output, which the parent's test shows; its standard output is the line
// protocol the parent reads.
class ChildFailures : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        // One line, so that it reads as one among the child's other lines.
        std::string message = result.message();
        std::replace(message.begin(), message.end(), '\n', ' ');
        std::fprintf(stderr, "child: failed at %s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), message.c_str());
    }
};

// With TAKUCHO_PROCESS_TESTS naming a file, each test that met another
// process (a child of this program, a second program, a print service, a
// lock held by one) adds its name to it: tools/slow-tests.sh runs those
// again on one loaded core. Found as the tests run, so the list never goes
// stale.
class ProcessTests : public ::testing::EmptyTestEventListener {
public:
    explicit ProcessTests(QString file) : file_(std::move(file)) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override { before_ = Children::now(); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const Children after = Children::now();
        if (after.ended == before_.ended && !after.running && !before_.running)
            return;
        QFile f(file_);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(QStringLiteral("%1 %2.%3\n")
                        .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                             QString::fromUtf8(test.test_suite_name()), QString::fromUtf8(test.name()))
                        .toUtf8());
    }
    QString file_;
    Children before_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    shell::Application app(argc, argv);
    // The print system asks the tests' own print service, running or not,
    // before anything asks it: never the machine's printers.
    qputenv("CUPS_SERVER", testing_support::printServiceSocket().toLocal8Bit());
    // The locks the tests' other processes hold are held until they are told
    // to let go: a second, not five, before each statement gives up.
    db::setBusyTimeoutMs(1000);
    testing_support::startBoxGuard();
    // A fault of the program's own tables fails the test that meets it.
    widgets::setProgramFaultHandler([](const char* where, const QString& what) {
        ADD_FAILURE() << where << ": " << what.toStdString();
    });
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestFolders);
    if (testing_support::isTestChild())
        ::testing::UnitTest::GetInstance()->listeners().Append(new ChildFailures);
    if (const QString file = qEnvironmentVariable("TAKUCHO_PROCESS_TESTS");
        !file.isEmpty() && !testing_support::isTestChild())
        ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessTests(file));
    return RUN_ALL_TESTS();
}
