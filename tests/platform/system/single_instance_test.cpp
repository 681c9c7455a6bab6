// One copy per user: a second guard of the same name finds the first, asks it
// forward and is told to end; guards of other names do not meet; a socket
// left by a crashed copy does not keep the next copy from starting.
#include "platform/system/single_instance.h"
#include "platform/system/sysinfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

namespace {

using platform::system::SingleInstanceGuard;

QString uniqueName()
{
    return QStringLiteral("takucho-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(SingleInstanceGuard, SecondCopyAsksTheFirstForwardAndEnds)
{
    const QString name = uniqueName();
    SingleInstanceGuard first(name);
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.isPrimary());
    QSignalSpy asked(&first, &SingleInstanceGuard::activationRequested);

    SingleInstanceGuard second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.isPrimary());
    EXPECT_TRUE(asked.count() == 1 || asked.wait(2000));
    EXPECT_EQ(asked.count(), 1);
}

TEST(SingleInstanceGuard, GuardsOfOtherNamesEachRunAlone)
{
    SingleInstanceGuard a(uniqueName());
    SingleInstanceGuard b(uniqueName());
    EXPECT_TRUE(a.claim());
    EXPECT_TRUE(b.claim());
}

TEST(SingleInstanceGuard, NextCopyStartsAfterTheFirstHasEnded)
{
    const QString name = uniqueName();
    {
        SingleInstanceGuard first(name);
        ASSERT_TRUE(first.claim());
    }
    SingleInstanceGuard next(name);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstanceGuard, SocketLeftByACrashedCopyIsCleared)
{
    const QString name = uniqueName();
    // What a killed copy leaves behind: the socket's file with nobody listening.
    const QString stale = QDir(QDir::tempPath()).filePath(name);
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SingleInstanceGuard guard(name);
    EXPECT_TRUE(guard.claim());
    EXPECT_TRUE(guard.isPrimary());
}

TEST(SingleInstanceGuard, DefaultNameIsTheSameWithinOneUser)
{
    EXPECT_EQ(SingleInstanceGuard::defaultServerName(), SingleInstanceGuard::defaultServerName());
    EXPECT_TRUE(SingleInstanceGuard::defaultServerName().startsWith(QStringLiteral("takucho-")));
}

TEST(SystemInfo, FoundOnTheSearchPathOrNotAtAll)
{
    QTemporaryDir bin;
    EXPECT_TRUE(platform::system::findSystemInfoProgram({bin.path()}).isEmpty());
    const QString program = QDir(bin.path()).filePath(QStringLiteral("hardinfo"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(platform::system::findSystemInfoProgram({bin.path()}), program);
    EXPECT_FALSE(platform::system::startProgram(QString()));
}

}  // namespace
