#include "platform/system/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QVariant>

namespace platform::system {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
}

SingleInstanceGuard::SingleInstanceGuard(const QString& serverName, QObject* parent)
    : QObject(parent), name_(serverName)
{}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (server_)
        server_->close();
}

QString SingleInstanceGuard::defaultServerName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    const QByteArray key = (user + QLatin1Char('|') + QDir::homePath()).toUtf8();
    return QStringLiteral("takucho-")
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

bool SingleInstanceGuard::askRunningCopy(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(timeoutMs);
    // The request stays readable for the first copy after we have gone.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstanceGuard::claim()
{
    if (server_)
        return true;
    // Two copies started at the same moment must not both decide they are
    // first: the check and the listen happen under one lock file.
    const QString lockPath = QDir(QDir::tempPath()).filePath(name_ + QStringLiteral(".lock"));
    QLockFile lock(lockPath);
    lock.setStaleLockTime(10000);
    lock.tryLock(5000);

    if (askRunningCopy(1000))
        return false;

    // No one answered: a socket left by a copy that crashed is stale.
    QLocalServer::removeServer(name_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) {
        // Cannot listen (no socket support): run alone rather than not at all.
        delete server;
        return true;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    return true;
}

void SingleInstanceGuard::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto read = [this, socket] {
            if (socket->property("answered").toBool())
                return;
            if (socket->readAll().contains(kActivate.trimmed())) {
                socket->setProperty("answered", true);
                emit activationRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QLocalSocket::disconnected, this, [socket, read] {
            read();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            read();
    }
}

}  // namespace platform::system
