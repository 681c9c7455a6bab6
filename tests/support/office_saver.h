// Another computer that saves one row every half second as a screen saves
// (the program's lock wait, run once more on a replaced file), for the
// maintenance load test and the maintenance benchmark alike. Header only:
// the benchmarks link no test support.
#pragma once

#include "shell/database.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>

namespace testing_support {

inline constexpr int kSaveEveryMs = 500;

// Saves BUME_MST rows 9000, 9001 ... until the stop file appears. After each
// save, told hears how long it took and what refused it (nullptr: it went in).
inline void saveEveryHalfSecond(const QString& stop,
                                const std::function<void(qint64 ms, const std::exception* refused)>& told)
{
    for (int i = 0; !QFileInfo::exists(stop); ++i) {
        QElapsedTimer clock;
        clock.start();
        bool saved = false;
        try {
            shell::RunOnCurrentFile([&] {
                shell::ScopedTransaction tx;
                shell::ExecuteSql(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)"),
                                  {9000 + i, QStringLiteral("保存%1").arg(i)});
                tx.Commit();
            });
            saved = true;
        } catch (const std::exception& e) {
            told(clock.elapsed(), &e);
        }
        if (saved)
            told(clock.elapsed(), nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(0, kSaveEveryMs - clock.elapsed())));
    }
}

}  // namespace testing_support
