// A report screen run to its previews as a clerk runs it: the year and the
// month in its boxes, プレビュー, each preview window looked at for a while
// and closed by 閉じる, what each showed handed to the caller, and the event
// loop's deferred deletions run once the run is over.
#pragma once

#include "platform/widgets/inputbox.h"
#include "reports/frame/report_screen.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace bench_support {

// The previews the run showed.
inline int previewScreen(const reports::ReportScreenSpec& spec, int year, const QDate& month, int lookMs,
                         const std::function<void(shell::PRN0000&)>& shown = {})
{
    // The screen takes the data folder the program's settings name.
    shell::shared().DataPathFromSettings = true;
    reports::ReportScreen screen(spec);
    if (auto* y = screen.findChild<widgets::ImNumber*>(QStringLiteral("cnbNendo")))
        y->setValue(year);
    if (auto* m = screen.findChild<widgets::ImDate*>(QStringLiteral("cdtYM")))
        m->setText(month.toString(QStringLiteral("yyyy/MM")));
    int previews = 0;
    QPointer<shell::PRN0000> current;
    QElapsedTimer since;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        shell::PRN0000* prn = shell::PRN0000::loaded();
        if (!prn || !prn->isVisible())
            return;
        if (prn != current) {
            current = prn;
            since.start();
            ++previews;
            if (shown)
                shown(*prn);
        }
        if (since.elapsed() >= lookMs) {
            current = nullptr;
            prn->CmdEnd->click();
        }
    });
    watch.start();
    screen.run(shell::ReportOutput::Preview);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return previews;
}

}  // namespace bench_support
