// The running test's own folder, for what it leaves to be looked at
// (screenshots, PDF pages) and for what the program's printer writes: made
// when the test starts, removed when it ends unless the test failed or
// TAKUCHO_KEEP_TEST_FILES is set, when its path is printed instead. Tests
// run side by side never write to the same place.
#pragma once

#include <QString>

namespace testing_support {

// The folder, with a trailing separator.
QString testFolder();
QString testFile(const QString& name);
// Where the program's printer writes during the test: no test can reach a
// real printer.
QString printerFile();

// Called by the test main around every test.
void beginTestFolder(const char* suite, const char* test);
void endTestFolder(bool failed);

}  // namespace testing_support
