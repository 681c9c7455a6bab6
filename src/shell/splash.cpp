/*
 * Paints the borderless start window entirely in code, scaled from its own size, and supplies the
 * wait that holds start-up while it shows. The wait takes its clock and sleep as functions; the
 * overload without arguments passes the system clock and the thread's sleep.
 */
#include "shell/splash.h"

#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>

namespace shell {

tt0000::tt0000(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("tt0000"));
    // Closing only hides the window; the object stays until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(widgets::twipsToPixels(4455, this), widgets::twipsToPixels(3855, this));
    widgets::CenterForm(this);
}

void tt0000::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect();
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    sky.setColorAt(1, QColor(0x6b, 0x8f, 0xb8));
    p.fillRect(r, sky);

    // The fixed border of the window.
    p.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 2));
    // The pen straddles the outline, so the rectangle is inset to keep the outer half of the
    // stroke inside the widget.
    p.drawRect(r.adjusted(1, 1, -2, -2));

    QFont title(QStringLiteral("IPAMincho"));
    title.setPixelSize(r.height() / 4);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // Cutting a fifth off the bottom moves the centred title up by a tenth of the height, leaving
    // room for the lines below.
    p.drawText(r.adjusted(0, 0, 0, -r.height() / 5), Qt::AlignCenter, QStringLiteral("匠帳"));

    QFont sub(QStringLiteral("IPAGothic"));
    sub.setPixelSize(qMax(10, r.height() / 16));
    p.setFont(sub);
    p.drawText(r.adjusted(0, r.height() / 2, 0, -r.height() / 5), Qt::AlignCenter,
               QStringLiteral("工事台帳・支払管理システム"));
    p.drawText(r.adjusted(0, r.height() * 2 / 3, 0, -r.height() / 12), Qt::AlignCenter, QStringLiteral("Ver3.52"));
}

void waitSplashClock()
{
    waitSplashClock(&QDateTime::currentMSecsSinceEpoch,
                    [](qint64 ms) { QThread::msleep(static_cast<unsigned long>(ms)); });
}

// From 10,999 ms the target is (10 + 2) * 1000 = 12,000, a wait of 1,001 ms; from 10,000 ms it is
// the full 2,000.
void waitSplashClock(const SplashNow& now, const SplashSleep& sleep)
{
    // Whole seconds of the epoch rather than of the day: a start just before
    // midnight must not wait until the next day.
    const qint64 target = (now() / 1000 + 2) * 1000;
    // The clock is read again after each sleep, so one that returns early is followed by another
    // for the remainder.
    for (;;) {
        const qint64 left = target - now();
        if (left <= 0)
            break;
        sleep(left);
    }
}

}  // namespace shell
