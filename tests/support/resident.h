// The process's resident size, as the kernel counts it (VmRSS), in KiB; -1
// where the system tells none.
#pragma once

#include <QByteArray>
#include <QFile>

namespace testing_support {

inline long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace testing_support
