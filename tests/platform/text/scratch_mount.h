// A small tmpfs mounted on a folder for the length of a test, so a write
// meets a real full disk or a real read-only folder. Mounting needs root;
// elsewhere mounted() is false and the test skips (TAKUCHO_NEED_MOUNT).
#pragma once

#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

namespace testing_support {

class ScratchMount {
public:
    ScratchMount(const QString& folder, int kilobytes) : path_(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", path_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~ScratchMount()
    {
        if (mounted_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }

    // From now on nothing in the folder can be written, by root neither.
    bool makeReadOnly() { return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

    // Fills the disk with a file of its own until not one more byte fits.
    void fill()
    {
        QFile filler(QString::fromLocal8Bit(path_) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }

private:
    QByteArray path_;
    bool mounted_ = false;
};

}  // namespace testing_support

// Skips the test when its scratch disk is not there; CI runs as root, where a
// tmpfs mounts, so there a skip would pass the case untried and fails instead.
#define TAKUCHO_NEED_MOUNT(disk)                                                                                    \
    do {                                                                                                            \
        if (!(disk).mounted()) {                                                                                    \
            if (testing_support::runningInCi())                                                                     \
                FAIL() << "CI could not mount a scratch disk: the full disk and the read-only folder went untried"; \
            GTEST_SKIP() << "mounting a scratch disk needs root";                                                   \
        }                                                                                                           \
    } while (false)
