// The guard against a modal message box nobody answers: a test that meets
// one fails rather than hangs. It is only for a fault: every test answers
// its own boxes, so a box is closed only once it has been up for its own
// full limit (a minute), however slow the machine, never at a tick that
// merely came round while it was up.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class QMessageBox;

namespace testing_support {

class BoxGuard : public QObject {
public:
    // Milliseconds on some steady clock.
    using Clock = std::function<qint64()>;
    // Told of each box the guard closed: its title and text, and how long it was up.
    using Closed = std::function<void(const QString& box, qint64 upMs)>;

    BoxGuard(qint64 limitMs, Clock clock, Closed closed);
    // Looks at the boxes up now every intervalMs.
    void start(int intervalMs);
    // Closes each box whose age has reached the limit.
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Up {
        QPointer<QMessageBox> box;
        qint64 since;
    };
    void saw(QMessageBox* box);
    void forget(QMessageBox* box);

    qint64 limitMs_;
    Clock clock_;
    Closed closed_;
    std::vector<Up> up_;
    QTimer timer_;
};

// A minute, or TAKUCHO_BOX_GUARD_SECONDS: the guard's own test shortens it
// in the child whose closed box its parent reads.
qint64 boxGuardLimitMs();

// The guard of every test program, started by the tests' main: a closed box
// fails the running test and, in a test's second process, is also said on a
// "child: " line and on the error output, so the parent's test shows it.
void startBoxGuard();

}  // namespace testing_support
