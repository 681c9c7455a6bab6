// The splash window tt0000, shown while the program starts.
#pragma once

#include <QWidget>

#include <functional>

namespace shell {

class tt0000 : public QWidget {
    Q_OBJECT
public:
    explicit tt0000(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Blocks, without letting window messages run, until the clock read in whole
// seconds has moved on two seconds: between one and two seconds in all.
void waitSplashClock();

// The same wait on a given clock (milliseconds of the epoch) and sleep.
using SplashNow = std::function<qint64()>;
using SplashSleep = std::function<void(qint64 ms)>;
void waitSplashClock(const SplashNow& now, const SplashSleep& sleep);

}  // namespace shell
