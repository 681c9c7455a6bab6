// The running test's own folder, for what it leaves to be looked at
// (screenshots, PDF pages) and for what the program's printer writes: made
// when the test starts, removed when it ends unless the test failed or
// TAKUCHO_KEEP_TEST_FILES is set, when its path is printed instead. Tests
// run side by side never write to the same place.
#pragma once

#include <QProcessEnvironment>
#include <QString>

class QWidget;

namespace testing_support {

// The folder, with a trailing separator.
QString testFolder();
QString testFile(const QString& name);
// Where the program's printer writes during the test: no test can reach a
// real printer.
QString printerFile();

// The environment of a second process of the running test, a copy of this
// program run for one of its disabled tests: it works in this test's folder,
// so nothing of it is left behind when it is killed or ends by _Exit.
QProcessEnvironment childEnvironment();
// This program run again in `env` (a childEnvironment with the test's own
// settings added) for its disabled tests of `filter` ("Suite.*"), to its
// end: what it printed. It must end within a minute and with 0.
QString runTestChild(const QProcessEnvironment& env, const QString& filter);
// Whether this process is such a second process.
bool isTestChild();

// TAKUCHO_SHOTS, when it names a folder: the pictures and PDFs the tests
// make are copied there as well, under fixed names, to be looked at or
// compared across runs. Empty when not asked.
QString shotsFolder();
// Copies the file there under its own name, when asked.
void keepShot(const QString& file);
// Saves the window there as rendered, as <name>.png, when asked.
void keepShot(QWidget* window, const QString& name);

// Called by the test main around every test.
void beginTestFolder(const char* suite, const char* test);
void endTestFolder(bool failed);

}  // namespace testing_support
