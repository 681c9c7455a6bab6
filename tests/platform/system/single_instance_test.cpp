// One copy per user: a second guard of the same name finds the first, asks it
// forward and is told to end; guards of other names do not meet; a copy
// killed while it runs does not keep the next copy from starting.
#include "platform/system/single_instance.h"
#include "platform/system/sysinfo.h"
#include "support/child.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

namespace {

using platform::system::SingleInstanceGuard;

QString uniqueName() { return QStringLiteral("takucho-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12); }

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

TEST(SingleInstanceGuard, ACopyKilledWhileRunningDoesNotKeepTheNextFromStarting)
{
    const QString name = uniqueName();
    testing_support::Child running(QStringLiteral(TAKUCHO_INSTANCE_CHILD), {name});
    ASSERT_TRUE(running.ready());
    {
        SingleInstanceGuard second(name);
        EXPECT_FALSE(second.claim());
    }
    running.p.kill();  // SIGKILL: its socket stays behind with nobody listening
    ASSERT_TRUE(running.p.waitForFinished(10000));
    ASSERT_EQ(running.p.exitStatus(), QProcess::CrashExit);

    SingleInstanceGuard next(name);
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.isPrimary());
    // And it is the one running copy now.
    testing_support::Child later(QStringLiteral(TAKUCHO_INSTANCE_CHILD), {name});
    ASSERT_TRUE(later.p.waitForReadyRead(10000));
    EXPECT_EQ(later.p.readLine().trimmed(), "other");
}

// One name per user, so two users of one machine each run their own copy.
TEST(SingleInstanceGuard, DefaultNameIsOnePerUser)
{
    const bool hadUser = qEnvironmentVariableIsSet("USER");
    const QByteArray user = qgetenv("USER");
    const auto nameFor = [](const char* u) {
        qputenv("USER", u);
        return SingleInstanceGuard::defaultServerName();
    };
    const QString tanaka = nameFor("tanaka");
    EXPECT_TRUE(tanaka.startsWith(QStringLiteral("takucho-")));
    EXPECT_EQ(nameFor("tanaka"), tanaka);
    EXPECT_NE(nameFor("suzuki"), tanaka);
    if (hadUser)
        qputenv("USER", user);
    else
        qunsetenv("USER");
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
