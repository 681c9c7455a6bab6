// A screen's run as a clerk runs it: the year and the month (or a range of
// months) in its boxes, プレビュー or 印刷, each preview window looked at for
// a while and closed by 閉じる, what each showed handed to the caller, and
// the event loop's deferred deletions run once the run is over, as the
// program's own event loop runs them when the screen's button returns.
#pragma once

#include "platform/widgets/inputbox.h"
#include "reports/frame/report_screen.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "../../tests/support/preview_shown.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

namespace bench_support {

// Runs `press` while a clerk watches for preview windows. The previews shown.
inline int asTheClerk(const std::function<void()>& press, int lookMs,
                      const std::function<void(shell::PRN0000&)>& shown = {})
{
    int previews = 0;
    QPointer<shell::PRN0000> current;
    QElapsedTimer since;
    testing_support::whilePreviewsShow(press, [&](shell::PRN0000& prn) {
        if (&prn != current) {
            current = &prn;
            since.start();
            ++previews;
            if (shown)
                shown(prn);
        }
        if (since.elapsed() >= lookMs) {
            current = nullptr;
            prn.CmdEnd->click();
        }
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return previews;
}

// A report screen on the office useOffice named, its year and month set,
// or with `from` its range of months.
inline std::unique_ptr<reports::ReportScreen> reportScreen(const reports::ReportScreenSpec& spec, int year,
                                                           const QDate& month, const QDate& from = {})
{
    // The screen takes the data folder the program's settings name.
    shell::shared().DataPathFromSettings = true;
    auto screen = std::make_unique<reports::ReportScreen>(spec);
    const auto monthBox = [&](const char* name, const QDate& m) {
        if (auto* box = screen->findChild<widgets::ImDate*>(QString::fromLatin1(name)))
            box->setText(m.toString(QStringLiteral("yyyy/MM")));
    };
    if (auto* y = screen->findChild<widgets::ImNumber*>(QStringLiteral("cnbNendo")))
        y->setValue(year);
    monthBox("cdtYM", month);
    monthBox("cdtYM(0)", from);
    monthBox("cdtYM(1)", month);
    return screen;
}

// プレビュー of a report screen; the previews the run showed.
inline int previewScreen(const reports::ReportScreenSpec& spec, int year, const QDate& month, int lookMs,
                         const std::function<void(shell::PRN0000&)>& shown = {})
{
    const auto screen = reportScreen(spec, year, month);
    return asTheClerk([&] { screen->run(shell::ReportOutput::Preview); }, lookMs, shown);
}

}  // namespace bench_support
