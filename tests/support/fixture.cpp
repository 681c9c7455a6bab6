/*
 * Gives a test its own copy of a template database in a temporary folder, and resolves paths
 * against folders fixed at build time. The constructor throws when the folder or the copy cannot
 * be made, so no test goes on with half of its data.
 */
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testing_support {

DataFolder::DataFolder()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    if (!QFile::copy(QStringLiteral(TAKUCHO_TEMPLATE_DB), databasePath()))
        throw std::runtime_error("cannot copy the fresh database");
    // QFile::copy carries the template's permissions over, so a read-only template would otherwise
    // give the test a database it cannot write to.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
}

QString DataFolder::path() const { return QDir(dir_.path()).absolutePath() + QDir::separator(); }
QString DataFolder::databasePath() const { return file(QStringLiteral("DATA.MDB")); }
QString DataFolder::file(const QString& name) const { return path() + name; }

void DataFolder::writeBytes(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QString sourcePath(const QString& relative) { return QStringLiteral(TAKUCHO_SOURCE_DIR "/") + relative; }
QString binPath(const QString& relative) { return QStringLiteral(TAKUCHO_BIN_DIR "/") + relative; }

bool runningInCi() { return !qEnvironmentVariableIsEmpty("CI"); }

bool postalCodesExpected() { return TAKUCHO_ZIP_LOADED || runningInCi(); }

}  // namespace testing_support
