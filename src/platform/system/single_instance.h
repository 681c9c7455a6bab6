// Keeps one copy of the program per user: the first copy listens on a local
// socket; a later copy finds it there, asks it to come to the front and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace platform::system {

class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // serverName: the socket's name; defaultServerName() for the program,
    // any other name for a test that wants guards of its own.
    explicit SingleInstanceGuard(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when no other copy runs: this one now answers later copies.
    // False when another copy runs: it has been asked to come forward and
    // this copy should end.
    bool claim();

    bool isPrimary() const { return server_ != nullptr; }
    QString serverName() const { return name_; }

    // One name per user, so two users of one machine each get their own copy.
    static QString defaultServerName();

signals:
    // A later copy asked this one to show itself restored and in front.
    void activationRequested();

private:
    bool askRunningCopy(int timeoutMs);
    void onNewConnection();

    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace platform::system
