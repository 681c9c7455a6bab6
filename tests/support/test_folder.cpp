/*
 * Keeps one temporary folder per process in a function-local static and derives the test's file
 * paths from it. beginTestFolder closes what is left, opens a folder named after the test and
 * points the program's printer into it; endTestFolder closes it, leaving it on disk if the test
 * failed. In a second process the parent's folder, passed through the environment, takes its
 * place: open does nothing there, so close finds nothing to remove.
 */
#include "support/test_folder.h"

#include "platform/print/printer.h"
#include "support/print_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testing_support {

namespace {

std::unique_ptr<QTemporaryDir>& current()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Set in a test's second process: the folder of the test that started it.
const char* const kParentFolder = "TAKUCHO_TEST_FOLDER";

QString parentFolder() { return qEnvironmentVariable(kParentFolder); }

bool keepAsked() { return !qEnvironmentVariableIsEmpty("TAKUCHO_KEEP_TEST_FILES"); }

void open(const QString& label)
{
    if (!parentFolder().isEmpty())
        return;
    // Parameterized test names contain slashes, which would read as subfolders: "A/B.C/0" becomes
    // "A_B.C_0".
    QString safe = label;
    for (QChar& c : safe)
        if (!c.isLetterOrNumber() && c != u'.' && c != u'_' && c != u'-')
            c = u'_';
    auto dir = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("takucho-%1-XXXXXX").arg(safe)));
    if (!dir->isValid())
        throw std::runtime_error("cannot make the test's folder");
    // Replacing a folder still held here would delete it from disk, so beginTestFolder calls close
    // first.
    current() = std::move(dir);
}

void close(bool keep)
{
    std::unique_ptr<QTemporaryDir>& dir = current();
    if (!dir)
        return;
    // An empty folder has nothing to look at.
    if (keep && !QDir(dir->path()).isEmpty()) {
        // Must come before the reset below, whose destructor would otherwise delete the folder.
        dir->setAutoRemove(false);
        std::printf("kept the test's files: %s\n", qPrintable(QDir::toNativeSeparators(dir->path())));
    }
    dir.reset();
}

}  // namespace

QString testFolder()
{
    if (const QString parent = parentFolder(); !parent.isEmpty())
        return QDir(parent).absolutePath() + QDir::separator();
    // Outside a test (a suite's set-up): a folder until the next test starts.
    if (!current())
        open(QStringLiteral("run"));
    return QDir(current()->path()).absolutePath() + QDir::separator();
}

QString testFile(const QString& name) { return testFolder() + name; }

QString printerFile() { return testFile(QStringLiteral("printer.pdf")); }

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // testFolder() makes the folder if none is open, so it exists before the child starts.
    env.insert(QString::fromLatin1(kParentFolder), testFolder());
    env.insert(QString::fromLatin1(kPrintServiceSocket), printServiceSocket());
    return env;
}

QString runTestChild(const QProcessEnvironment& env, const QString& filter)
{
    QProcess child;
    child.setProcessEnvironment(env);
    // Without the first flag Google Test would skip the disabled tests even when the filter names
    // them.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    // After a timeout the function still goes on, and QProcess kills the child when it is
    // destroyed.
    EXPECT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    return out;
}

bool isTestChild() { return !parentFolder().isEmpty(); }

QString shotsFolder() { return qEnvironmentVariable("TAKUCHO_SHOTS"); }

void keepShot(const QString& file)
{
    const QString shots = shotsFolder();
    if (shots.isEmpty())
        return;
    const QString copy = QDir(shots).filePath(QFileInfo(file).fileName());
    // QFile::copy does not overwrite, so a picture from an earlier run has to go first.
    QFile::remove(copy);
    QFile::copy(file, copy);
}

void keepShot(QWidget* window, const QString& name)
{
    const QString shots = shotsFolder();
    if (!shots.isEmpty())
        window->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
}

void beginTestFolder(const char* suite, const char* test)
{
    close(keepAsked());
    open(QStringLiteral("%1.%2").arg(QString::fromUtf8(suite), QString::fromUtf8(test)));
    // A printer whose settings a test changed is put back at the file too.
    QPrinter& printer = print::programPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printerFile());
    // QPrinter ignores a new file name while it is printing, so the name is read back to notice
    // that.
    if (printer.outputFileName() != printerFile())
        ADD_FAILURE() << "the program's printer would not take the test's file: it is stuck in a print run";
}

void endTestFolder(bool failed) { close(failed || keepAsked()); }

}  // namespace testing_support
