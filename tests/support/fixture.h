// A temporary data folder holding a fresh copy of the shipped database, and
// a program folder with the shipped Message.ini and Takucho.ini.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class DataFolder {
public:
    DataFolder();
    // The folder, with a trailing separator as the program keeps it.
    QString path() const;
    QString databasePath() const;  // <path>DATA.MDB
    QString file(const QString& name) const;
    // Writes a file of raw bytes (for settings and catalogues in code page 932).
    void writeBytes(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

QString sourcePath(const QString& relative);  // a file of the repository
QString binPath(const QString& relative);     // a file beside the built program

// Whether the tests run in CI, which is set up in full (as root, with the
// postal codes): what a developer's machine may lack must be there.
bool runningInCi();
// Whether the fresh database must hold the postal codes: the build loaded
// them, or CI, whose set-up fetches them.
bool postalCodesExpected();

}  // namespace testing_support
