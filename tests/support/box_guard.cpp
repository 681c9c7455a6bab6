/*
 * Closes modal message boxes that stay up too long and reports each one. An event filter on the
 * application notes when a box is shown and drops it when it is hidden. A timer then compares the
 * noted times with the clock, closes what is due and hands its title, text and age to a callback.
 * The function at the end ties this to a real clock and to a failure of the running test.
 */
#include "support/box_guard.h"

#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>

namespace testing_support {

BoxGuard::BoxGuard(qint64 limitMs, Clock clock, Closed closed)
    : limitMs_(limitMs), clock_(std::move(clock)), closed_(std::move(closed))
{
    // A box's age starts when it is shown, not when a tick first sees it.
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &BoxGuard::tick);
}

void BoxGuard::start(int intervalMs) { timer_.start(intervalMs); }

bool BoxGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide)
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->isWindow()) {
            if (type == QEvent::Show)
                saw(box);
            else
                forget(box);
        }
    // The filter only watches; false lets the event go on to its receiver.
    return false;
}

void BoxGuard::saw(QMessageBox* box)
{
    // A box shown again gets a single entry with a new starting time.
    forget(box);
    up_.push_back({box, clock_()});
}

void BoxGuard::forget(QMessageBox* box)
{
    // Entries whose box has been destroyed are cleared out along the way.
    std::erase_if(up_, [box](const Up& u) { return u.box.isNull() || u.box == box; });
}

void BoxGuard::tick()
{
    const qint64 now = clock_();
    // Closing a box hides it, and the filter then erases from up_, so the boxes due are copied
    // before any is closed.
    std::vector<Up> due;
    for (const Up& u : up_)
        if (u.box && u.box->isVisible() && u.box->isModal() && now - u.since >= limitMs_)
            due.push_back(u);
    // The newest first: a box opened over another ends its own loop first.
    std::sort(due.begin(), due.end(), [](const Up& a, const Up& b) { return a.since > b.since; });
    for (const Up& u : due) {
        // Closing a newer box can end code that destroys this one; the QPointer is then null.
        if (!u.box)
            continue;
        // The text is taken before the box is closed, as it may not exist afterwards.
        const QString what = QStringLiteral("\"%1\": %2").arg(u.box->windowTitle(), u.box->text());
        forget(u.box);
        u.box->done(QDialog::Rejected);
        closed_(what, now - u.since);
    }
}

qint64 boxGuardLimitMs()
{
    // Unset, unreadable, zero and negative values all fall back to 60000; 5 gives 5000.
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TAKUCHO_BOX_GUARD_SECONDS", &ok);
    return ok && seconds > 0 ? seconds * 1000LL : 60000;
}

void startBoxGuard()
{
    // Static, because the guard's clock function goes on using it after this function returns.
    static QElapsedTimer clock;
    clock.start();
    auto* guard = new BoxGuard(
        boxGuardLimitMs(), [] { return clock.elapsed(); },
        [](const QString& box, qint64 upMs) {
            const QByteArray line
                = QStringLiteral("unanswered message box closed after %1 s: %2").arg(upMs / 1000).arg(box).toUtf8();
            if (isTestChild()) {
                std::printf("child: %s\n", line.constData());
                std::fflush(stdout);
                std::fprintf(stderr, "child: %s\n", line.constData());
            }
            ADD_FAILURE() << line.constData();
        });
    guard->setParent(qApp);
    guard->start(1000);
}

}  // namespace testing_support
