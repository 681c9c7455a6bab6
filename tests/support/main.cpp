// One main for every test program: Qt on the offscreen platform, then gtest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    if (!box) return;
    ADD_FAILURE() << "unanswered message box \"" << box->windowTitle().toStdString() << "\": "
                  << box->text().toStdString();
    box->done(QDialog::Rejected);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    shell::Application app(argc, argv);
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &closeUnansweredMessageBoxes);
    guard.start(2000);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
