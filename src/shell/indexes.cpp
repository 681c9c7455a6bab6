// The index step runs on a thread of its own while the start waits for it
// in an event loop, so that the progress window keeps moving through a step
// that takes seconds on a large office.
#include "shell/indexes.h"

#include "shell/folder_gate.h"
#include "shell/progress.h"
#include "shell/shared.h"

#include <QEventLoop>
#include <QThread>

namespace shell {

db::IndexUpgrade UpgradeIndexes()
{
    const QString path = DatabasePath();
    const QString sql = QString::fromUtf8(kIndexesSql);
    db::IndexUpgrade result;
    // Only while no other program has the folder open; else a later start.
    const FolderAlone alone(QStringLiteral("索引の更新"), path);
    if (alone.refused()) {
        result.outcome = db::IndexUpgrade::LeftAsItWas;
        result.why = alone.refusalText();
        return result;
    }
    std::unique_ptr<ProgressWindow> progress;
    QEventLoop loop;
    // The window comes up only once the step holds the file and has work to
    // do; an office up to date never sees it.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = db::upgradeIndexes(path, sql, [&] {
            QMetaObject::invokeMethod(
                &loop, [&] { progress = std::make_unique<ProgressWindow>(Progress::UpdatingIndexes); },
                Qt::QueuedConnection);
        });
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // Keys and clicks wait until the start is done.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return result;
}

}  // namespace shell
