// A user action run while the user looks at the screen: every few
// milliseconds a preview window is up, `up` meets it, for the tests and the
// benchmarks alike. Header only: the benchmarks link no test support.
#pragma once

#include "shell/preview/preview.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace testing_support {

inline void whilePreviewsShow(const std::function<void()>& press, const std::function<void(shell::PRN0000&)>& up)
{
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        shell::PRN0000* prn = shell::PRN0000::loaded();
        if (prn && prn->isVisible())
            up(*prn);
    });
    watch.start();
    press();
}

}  // namespace testing_support
