// One main for every test program: Qt on the offscreen platform, then gtest,
// each test with a folder of its own (support/test_folder.h).
#include "support/print_service.h"
#include "support/test_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/widgets/program_fault.h"
#include "shell/application.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

namespace {

// A test that reaches a real modal message box without answering it would
// hang the run; close such a box and fail the test instead.
void closeUnansweredMessageBoxes()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    ADD_FAILURE() << "unanswered message box \"" << box->windowTitle().toStdString()
                  << "\": " << box->text().toStdString();
    box->done(QDialog::Rejected);
}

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
    db::SetBusyTimeoutMs(1000);
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &closeUnansweredMessageBoxes);
    guard.start(2000);
    // A fault of the program's own tables fails the test that meets it.
    widgets::setProgramFaultHandler([](const char* where, const QString& what) {
        ADD_FAILURE() << where << ": " << what.toStdString();
    });
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestFolders);
    return RUN_ALL_TESTS();
}
