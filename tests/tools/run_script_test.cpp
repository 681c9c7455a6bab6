// tools/run.sh as an office meets it, in a copy of the tree whose set-up,
// build and program are stand-ins that note each call: a second run with
// nothing changed calls neither the set-up nor the build, any change of
// what they go by calls both again; Takucho.ini beside the program is
// written only where there is none or where it is still the one the
// script or the build wrote, and a clerk's is kept by both; Message.ini is
// the build's copy of data/Message.ini, and one edited beside the program
// is kept aside and told.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <utility>

namespace {

const QString kSource = QStringLiteral(TAKUCHO_SOURCE_DIR);

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The build's step that puts a file of data/ beside the program
// (cmake/BuildCopy.cmake, as data/CMakeLists.txt runs it); what it said.
QString buildCopy(const QString& source, const QString& shown, const QString& copy, const char* edited)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("cmake"), {QStringLiteral("-DSOURCE=") + source, QStringLiteral("-DSHOWN=") + shown,
                                      QStringLiteral("-DCOPY=") + copy, QStringLiteral("-DEDITED=") + QLatin1String(edited),
                                      QStringLiteral("-P"), kSource + QStringLiteral("/cmake/BuildCopy.cmake")});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString said = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << said.toStdString();
    return said;
}

struct ScriptRun {
    int exitCode = -1;
    QStringList calls;  // "setup", "build <targets>", "program"
    QString out;
};

class RunScript : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString tree;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tree = dir.filePath(QStringLiteral("tree"));
        for (const char* f : {"tools/run.sh", "tools/packages.txt", ".gitignore"})
            write(tree + u'/' + QLatin1String(f), readAll(kSource + u'/' + QLatin1String(f)), true);
        // The calls are noted outside the tree, whose files are the sources.
        write(tree + QStringLiteral("/tools/setup.sh"),
              "#!/usr/bin/env bash\necho setup >>\"$RUN_CALLS\"\n"
              "[ -n \"${NO_POSTAL_CODES:-}\" ] && exit 0\n"
              "mkdir -p build/zip/package && echo '{\"version\": \"1\"}' >build/zip/package/package.json\n",
              true);
        write(tree + QStringLiteral("/tools/build.sh"),
              "#!/usr/bin/env bash\necho \"build $*\" >>\"$RUN_CALLS\"\n"
              "mkdir -p build/bin build/data\n"
              "[ -f build/bin/takucho ] || printf '#!/bin/sh\\necho program >>\"$RUN_CALLS\"\\n' >build/bin/takucho\n"
              "chmod +x build/bin/takucho; touch build/data/DATA.MDB build/bin/Message.ini\n",
              true);
        write(tree + QStringLiteral("/src/screen.cpp"), "int screen;\n");
        // The packages as the package manager reports them.
        write(dir.filePath(QStringLiteral("bin/dpkg-query")), "#!/bin/sh\ncat \"$PACKAGE_STATE\"\n", true);
        setPackages("g++ 4:12.2.0-3 ii\nqt6-base-dev 6.4.2 ii\n");
    }
    void setPackages(const QByteArray& state) { write(dir.filePath(QStringLiteral("packages")), state); }

    ScriptRun run(const QStringList& extraEnv = {})
    {
        const QString calls = dir.filePath(QStringLiteral("calls"));
        QFile::remove(calls);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"TAKUCHO_BUILD", "TAKUCHO_DATA", "NO_POSTAL_CODES"})
            env.remove(QLatin1String(v));
        env.insert(QStringLiteral("RUN_CALLS"), calls);
        env.insert(QStringLiteral("PACKAGE_STATE"), dir.filePath(QStringLiteral("packages")));
        env.insert(QStringLiteral("PATH"),
                   dir.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
        for (const QString& kv : extraEnv)
            env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(tree);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), {tree + QStringLiteral("/tools/run.sh")});
        EXPECT_TRUE(p.waitForFinished(60000));
        ScriptRun r{p.exitCode(), QString::fromUtf8(readAll(calls)).split(u'\n', Qt::SkipEmptyParts),
                    QString::fromUtf8(p.readAll())};
        return r;
    }
    QString ini() const { return tree + QStringLiteral("/build/bin/Takucho.ini"); }
};

const QStringList kEverything{QStringLiteral("setup"), QStringLiteral("build takucho template_db"),
                              QStringLiteral("program")};
const QStringList kProgramOnly{QStringLiteral("program")};

TEST_F(RunScript, ASecondRunWithNothingChangedSkipsTheSetUpAndTheBuild)
{
    // A clone, as the README sets a computer up, and a tree without git.
    for (const bool clone : {true, false}) {
        SCOPED_TRACE(clone ? "a git clone" : "a tree without git");
        if (clone && QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty()) {
            ADD_FAILURE() << "git is not installed: the clone the README sets up is not met";
            continue;
        }
        if (clone)
            ASSERT_EQ(QProcess::execute(QStringLiteral("git"),
                                        {QStringLiteral("-C"), tree, QStringLiteral("init"), QStringLiteral("-q")}),
                      0);
        else
            QDir(tree + QStringLiteral("/.git")).removeRecursively();
        QDir(tree + QStringLiteral("/build")).removeRecursively();

        ScriptRun first = run();
        EXPECT_EQ(first.exitCode, 0) << first.out.toStdString();
        EXPECT_EQ(first.calls, kEverything);
        ScriptRun second = run();
        EXPECT_EQ(second.calls, kProgramOnly) << second.out.toStdString();
        EXPECT_TRUE(second.out.contains(QStringLiteral("set-up and build skipped"))) << second.out.toStdString();

        // Whatever the set-up or the build goes by, changed, runs both again;
        // the run after that skips them again.
        const std::pair<const char*, std::function<void()>> changes[] = {
            {"a source edited", [&] { write(tree + QStringLiteral("/src/screen.cpp"), "int screen = 1;\n"); }},
            {"a source added", [&] { write(tree + QStringLiteral("/src/other.cpp"), "int other;\n"); }},
            {"a source removed", [&] { QFile::remove(tree + QStringLiteral("/src/other.cpp")); }},
            {"a package upgraded", [&] { setPackages("g++ 4:12.2.0-3 ii\nqt6-base-dev 6.4.3 ii\n"); }},
            {"a package removed", [&] { setPackages("g++ 4:12.2.0-3 ii\n"); }},
            {"the program built by something else",
             [&] {
                 write(tree + QStringLiteral("/build/bin/takucho"),
                       readAll(tree + QStringLiteral("/build/bin/takucho")) + "\n", true);
             }},
            {"the fresh database gone", [&] { QFile::remove(tree + QStringLiteral("/build/data/DATA.MDB")); }},
            {"the stamp gone", [&] { QFile::remove(tree + QStringLiteral("/build/run.stamp")); }},
        };
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(what);
            change();
            const ScriptRun changed = run();
            EXPECT_EQ(changed.calls, kEverything) << changed.out.toStdString();
            EXPECT_EQ(run().calls, kProgramOnly);
        }
        // An offline set-up leaves no postal codes: the next run tries again.
        QDir(tree + QStringLiteral("/build/zip")).removeRecursively();
        write(tree + QStringLiteral("/src/screen.cpp"), "int screen = 2;\n");
        EXPECT_EQ(run({QStringLiteral("NO_POSTAL_CODES=1")}).calls, kEverything);
        EXPECT_EQ(run({QStringLiteral("NO_POSTAL_CODES=1")}).calls, kEverything);
        EXPECT_EQ(run().calls, kEverything);
        EXPECT_EQ(run().calls, kProgramOnly);
    }
}

TEST_F(RunScript, TakuchoIniIsWrittenOnlyWhereItIsStillTheScriptsOrTheBuildsOwn)
{
    const QString runData = tree + QStringLiteral("/run-data/");
    const auto ours = [](const QString& folder) {
        return QByteArray("[Caption]\r\nBackColor=&H00C0C0C0\r\n[Dataname]\r\nDataname=DATA.MDB\r\nDataPath=")
               + folder.toUtf8() + "\r\n";
    };
    ScriptRun first = run();
    EXPECT_EQ(first.calls, kEverything);
    EXPECT_EQ(readAll(ini()), ours(runData));
    EXPECT_TRUE(QFile::exists(runData + QStringLiteral("DATA.MDB")));
    EXPECT_TRUE(first.out.contains(QStringLiteral("starting on the data folder ") + runData))
        << first.out.toStdString();

    // Still its own: written again for another data folder.
    const QString other = dir.filePath(QStringLiteral("other")) + u'/';
    ScriptRun moved = run({QStringLiteral("TAKUCHO_DATA=") + dir.filePath(QStringLiteral("other"))});
    EXPECT_EQ(readAll(ini()), ours(other));
    EXPECT_TRUE(moved.out.contains(QStringLiteral("starting on the data folder ") + other)) << moved.out.toStdString();

    // The build's rule (data/CMakeLists.txt): the sample goes where there
    // is none or its own copy, never over the script's file or a clerk's.
    const QString sample = dir.filePath(QStringLiteral("sample.ini"));
    const auto build = [&](const QByteArray& sampleBytes) {
        write(sample, sampleBytes);
        EXPECT_EQ(buildCopy(sample, ini(), tree + QStringLiteral("/build/data/Takucho.ini.sample"), "keep"), QString());
    };
    build("; sample\r\n");
    EXPECT_EQ(readAll(ini()), ours(other));

    // A clerk points it at the share (the README's second computer), saved
    // in any form: kept byte for byte by the script and the build. The run
    // says only that it kept it; which folder it names is the program's to
    // read (a file saved with a mark, in UTF-16, or in UTF-8 beyond ASCII,
    // which the program refuses), so the run names none.
    const QString shareUtf16 = QStringLiteral("[Dataname]\r\nDataname=DATA.MDB\r\nDataPath=/mnt/takucho/\r\n");
    const std::pair<const char*, QByteArray> edited[] = {
        {"code page 932", "[Dataname]\r\nDataname=DATA.MDB\r\nDataPath=/mnt/takucho/\r\n"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[Dataname]\r\nDataname=DATA.MDB\r\nDataPath=/mnt/takucho/\r\n"},
        {"UTF-16 with a mark",
         QByteArray("\xFF\xFE")
             + QByteArray(reinterpret_cast<const char*>(shareUtf16.utf16()), shareUtf16.size() * 2)},
        {"a Japanese folder in UTF-8", QStringLiteral("[Dataname]\r\nDataPath=/srv/事務/\r\n").toUtf8()},
        {"names in another case, blanks and quotes",
         "[Caption]\r\n[ DATANAME ]\r\n  datapath = \"/srv/\x8e\x96\x96\xb1/DATA.MDB\"  \r\n"},
    };
    for (const auto& [how, bytes] : edited) {
        SCOPED_TRACE(how);
        write(ini(), bytes);
        ScriptRun shared = run();
        EXPECT_EQ(shared.calls, kProgramOnly);
        EXPECT_EQ(readAll(ini()), bytes);
        EXPECT_TRUE(shared.out.contains(QStringLiteral("run: %1 kept as edited\n").arg(ini())))
            << shared.out.toStdString();
        EXPECT_FALSE(shared.out.contains(QStringLiteral("data folder"))) << shared.out.toStdString();
        build("; sample, changed\r\n");
        EXPECT_EQ(readAll(ini()), bytes);
    }

    // With none there, and where the build's copy is left unchanged, the
    // build writes the sample and the script then its own.
    QFile::remove(ini());
    build("; sample\r\n");
    EXPECT_EQ(readAll(ini()), QByteArray("; sample\r\n"));
    build("; sample, changed\r\n");
    EXPECT_EQ(readAll(ini()), QByteArray("; sample, changed\r\n"));
    run();
    EXPECT_EQ(readAll(ini()), ours(runData));
}

// The build's rule for Message.ini (data/CMakeLists.txt): every build puts
// data/Message.ini beside the program, so a later version's messages reach
// it; one edited there since the build's last copy is replaced all the
// same, but kept beside it and told, naming both files.
TEST(BuildCopy, MessageIniIsCopiedByEveryBuildAndOneEditedBesideTheProgramIsKeptAndTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("data/Message.ini"));
    const QString shown = dir.filePath(QStringLiteral("build/bin/Message.ini"));
    const QString copy = dir.filePath(QStringLiteral("build/data/Message.ini.copied"));
    const auto build = [&] { return buildCopy(source, shown, copy, "aside"); };
    const auto kept = [&] {
        QList<QByteArray> out;
        for (const QFileInfo& f : QDir(QFileInfo(shown).path())
                                      .entryInfoList({QStringLiteral("Message.ini.edited-*")}, QDir::Files, QDir::Name))
            out << readAll(f.filePath());
        return out;
    };
    const QByteArray first("[MSG0070]\r\nMSG=1\r\n"), later("[MSG0070]\r\nMSG=2\r\n[MSG0071]\r\nMSG=3\r\n");

    // None there; then a later version over the build's own copy: silently.
    write(source, first);
    EXPECT_EQ(build(), QString());
    EXPECT_EQ(readAll(shown), first);
    write(source, later);
    EXPECT_EQ(build(), QString());
    EXPECT_EQ(readAll(shown), later);

    // Edited beside the program (MSG0070 reworded, saved as UTF-16): the
    // catalogue takes its place, the edit kept byte for byte, and told.
    const QString reworded = QStringLiteral("[MSG0070]\r\nMSG=登録しました\r\n");
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(reworded.utf16()), reworded.size() * 2);
    write(shown, utf16);
    const QString said = build();
    EXPECT_EQ(readAll(shown), later);
    ASSERT_EQ(kept(), QList<QByteArray>{utf16});
    for (const QString& named : {shown, source, QStringLiteral("Message.ini.edited-")})
        EXPECT_TRUE(said.contains(named)) << said.toStdString() << "\nwanted: " << named.toStdString();
    // The next build finds its own copy: nothing to say, nothing kept again.
    EXPECT_EQ(build(), QString());
    EXPECT_EQ(kept().size(), 1);

    // A second edit never takes the place of the first one kept.
    write(shown, "; edited again\r\n");
    EXPECT_FALSE(build().isEmpty());
    EXPECT_EQ(kept().size(), 2);
    EXPECT_TRUE(kept().contains("; edited again\r\n"));
    // An edit that is the catalogue itself loses nothing.
    write(source, first);
    write(shown, first);
    EXPECT_EQ(build(), QString());
    EXPECT_EQ(kept().size(), 2);
    // Without the record of an earlier build, one that is not the catalogue
    // counts as edited.
    QFile::remove(copy);
    write(shown, later);
    EXPECT_FALSE(build().isEmpty());
    EXPECT_EQ(readAll(shown), first);
    EXPECT_EQ(kept().size(), 3);
}

}  // namespace
