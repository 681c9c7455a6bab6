// The packages a computer that takes a copied program installs
// (tools/runtime-packages.txt), held to the program this build made, as the
// package manager knows the files: every library the program links comes
// from a package on the list, and every library those link in turn from
// one of them or of what they depend on (what apt installs with them). So
// does what the program needs at run time without linking it: the
// desktop's platform plugin (xcb), Qt's plugin of the print service and the
// service's client library, the fonts its screens and pages name, Qt's
// texts in Japanese.
#include "platform/print/page_fonts.h"
#include "support/fixture.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>

#include <dlfcn.h>
#include <link.h>

#include <map>
#include <set>

namespace {

QString output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QStringList listed()
{
    QFile f(testing_support::sourcePath(QStringLiteral("tools/runtime-packages.txt")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList names;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (const QString name = line.section(u'#', 0, 0).trimmed(); !name.isEmpty())
            names << name;
    return names;
}

// The packages installed here: what each depends on (each dependency its
// alternatives) and what each provides.
struct Installed {
    std::map<QString, std::vector<QStringList>> depends;
    std::map<QString, std::set<QString>> providers;  // by the virtual name
    bool has(const QString& name) const { return depends.contains(name) || providers.contains(name); }
};

// "libc6 (>= 2.34) | libc6:any" as its package names.
QStringList alternatives(const QString& dependency)
{
    QStringList names;
    for (const QString& a : dependency.split(u'|')) {
        const QString name = a.trimmed().section(u' ', 0, 0).section(u'(', 0, 0).section(u':', 0, 0);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

Installed installed()
{
    Installed out;
    const QString all = output(QStringLiteral("dpkg-query"),
                               {QStringLiteral("-W"),
                                QStringLiteral("-f=${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, "
                                               "${Depends}\n")});
    for (const QString& line : all.split(u'\n')) {
        const QStringList f = line.split(u'\t');
        if (f.size() < 4 || !f[0].startsWith(QLatin1String("ii")))
            continue;
        std::vector<QStringList>& deps = out.depends[f[1]];
        for (const QString& d : f[3].split(u','))
            if (const QStringList a = alternatives(d); !a.isEmpty())
                deps.push_back(a);
        for (const QString& p : f[2].split(u','))
            for (const QString& name : alternatives(p))
                out.providers[name].insert(f[1]);
    }
    return out;
}

// The packages on the list and every installed package they depend on.
std::set<QString> withDependencies(const Installed& packages, const QStringList& names)
{
    std::set<QString> seen;
    QStringList next = names;
    while (!next.isEmpty()) {
        const QString name = next.takeLast();
        if (!packages.depends.contains(name) || !seen.insert(name).second)
            continue;
        for (const QStringList& dependency : packages.depends.at(name))
            for (const QString& a : dependency) {
                next << a;
                if (const auto p = packages.providers.find(a); p != packages.providers.end())
                    next << QStringList(p->second.begin(), p->second.end());
            }
    }
    return seen;
}

// The packages each file belongs to, as dpkg -S finds it: by the path
// given, its target, or either with or without /usr (a merged /usr).
std::map<QString, std::set<QString>> owners(const QStringList& files)
{
    std::map<QString, QString> fileOf;  // each form of a path: its file
    for (const QString& file : files) {
        QStringList forms{file, QFileInfo(file).canonicalFilePath()};
        for (const QString& form : QStringList(forms))
            forms << (form.startsWith(QLatin1String("/usr/")) ? form.mid(4) : QStringLiteral("/usr") + form);
        for (const QString& form : forms)
            if (!form.isEmpty())
                fileOf.emplace(form, file);
    }
    QStringList args{QStringLiteral("-S")};
    for (const auto& [form, file] : fileOf)
        args << form;
    std::map<QString, std::set<QString>> out;
    for (const QString& line : output(QStringLiteral("dpkg-query"), args).split(u'\n')) {
        const qsizetype at = line.indexOf(QLatin1String(": /"));
        if (at < 0 || line.startsWith(QLatin1String("diversion ")))
            continue;
        const auto file = fileOf.find(line.mid(at + 2));
        if (file == fileOf.end())
            continue;
        for (const QString& p : line.left(at).split(u','))
            out[file->second].insert(p.trimmed().section(u':', 0, 0));
    }
    return out;
}

struct Library {
    QString name, path;  // path empty: not found
};

// Every library the file loads, with what those load in turn (ldd).
std::vector<Library> librariesOf(const QString& file)
{
    std::vector<Library> out;
    for (const QString& line : output(QStringLiteral("ldd"), {file}).split(u'\n')) {
        const QString l = line.trimmed();
        if (const qsizetype arrow = l.indexOf(QLatin1String(" => ")); arrow >= 0) {
            const QString to = l.mid(arrow + 4);
            out.push_back({l.left(arrow), to.startsWith(u'/') ? to.section(u' ', 0, 0) : QString()});
        } else if (l.startsWith(u'/')) {
            out.push_back({QFileInfo(l.section(u' ', 0, 0)).fileName(), l.section(u' ', 0, 0)});
        }
    }
    return out;
}

// The libraries the file itself names (its NEEDED entries).
QStringList neededBy(const QString& file)
{
    QStringList out;
    for (const QString& line : output(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), file})
                                   .split(u'\n'))
        if (line.contains(QLatin1String("(NEEDED)")))
            out << line.section(u'[', 1).section(u']', 0, 0);
    return out;
}

QString loadedPath(const char* library)
{
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {};
    link_map* map = nullptr;
    QString path;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
        path = QString::fromLocal8Bit(map->l_name);
    ::dlclose(handle);
    return path;
}

bool anyOn(const std::set<QString>& packages, const std::set<QString>& on)
{
    for (const QString& p : packages)
        if (on.contains(p))
            return true;
    return false;
}

QString joined(const std::set<QString>& names) { return QStringList(names.begin(), names.end()).join(u' '); }

TEST(RuntimePackages, EveryFileTheProgramLoadsComesWithAPackageOfTheList)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a sanitized build's program is not built, and would link the sanitizers' runtime";
#endif
    const QString program = testing_support::binPath(QStringLiteral("takucho"));
    ASSERT_TRUE(QFileInfo(program).isFile()) << program.toStdString();
    const QStringList names = listed();
    const std::set<QString> list(names.begin(), names.end());
    const Installed packages = installed();
    for (const QString& name : names)
        EXPECT_TRUE(packages.has(name)) << name.toStdString() << " is on the list, but no package installed here";
    const std::set<QString> with = withDependencies(packages, names);

    // What the program loads without linking it.
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    std::map<QString, QString> needs{
        {QStringLiteral("the desktop's platform plugin"), plugins + QStringLiteral("/platforms/libqxcb.so")},
        {QStringLiteral("the print service's plugin"),
         plugins + QStringLiteral("/printsupport/libcupsprintersupport.so")},
        {QStringLiteral("the print service's client"), loadedPath("libcups.so.2")},
    };
    // The fonts the screens and the pages name, for the Windows names the
    // screens are described with.
    for (const QString windows : {u"ＭＳ ゴシック"_qs, u"ＭＳ Ｐゴシック"_qs, u"ＭＳ 明朝"_qs, u"ＭＳ Ｐ明朝"_qs}) {
        const QString family = print::detail::substituteFamily(windows);
        const QStringList match = output(QStringLiteral("fc-match"), {QStringLiteral("-f"),
                                                                      QStringLiteral("%{family}\n%{file}"), family})
                                      .split(u'\n');
        EXPECT_TRUE(match.value(0).split(u',').contains(family))
            << family.toStdString() << " is not installed: fc-match gives " << match.value(0).toStdString();
        needs[QStringLiteral("the font ") + family] = match.value(1);
    }
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    needs[QStringLiteral("Qt's texts")] = translations + QStringLiteral("/qt_ja.qm");
    needs[QStringLiteral("Qt's base texts")] = translations + QStringLiteral("/qtbase_ja.qm");

    QStringList files{program};
    std::map<QString, std::vector<Library>> libraries;
    for (const auto& [what, file] : needs) {
        EXPECT_TRUE(QFileInfo(file).isFile()) << what.toStdString() << ": " << file.toStdString();
        files << file;
    }
    for (const QString& file : QStringList(files))
        if (!file.endsWith(QLatin1String(".ttf")) && !file.endsWith(QLatin1String(".otf"))
            && !file.endsWith(QLatin1String(".qm")))
            for (const Library& l : libraries[file] = librariesOf(file))
                files << l.path;
    const std::map<QString, std::set<QString>> packageOf = owners(files);
    const auto packagesOf = [&](const QString& file) {
        const auto p = packageOf.find(file);
        return p == packageOf.end() ? std::set<QString>() : p->second;
    };

    // The program's own libraries from the list, what they load with it.
    const QStringList needed = neededBy(program);
    EXPECT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so.6"))) << needed.join(u' ').toStdString();
    for (const auto& [file, loads] : libraries) {
        const bool own = file == program;
        for (const Library& l : loads) {
            SCOPED_TRACE(testing::Message() << file.toStdString() << " loads " << l.name.toStdString());
            ASSERT_FALSE(l.path.isEmpty()) << "not found";
            const std::set<QString> from = packagesOf(l.path);
            if (own && needed.contains(l.name))
                EXPECT_TRUE(anyOn(from, list))
                    << l.path.toStdString() << " comes from " << joined(from).toStdString() << ", not on the list";
            else
                EXPECT_TRUE(anyOn(from, with)) << l.path.toStdString() << " comes from " << joined(from).toStdString()
                                               << ", neither on the list nor brought by one";
        }
    }
    for (const auto& [what, file] : needs) {
        const std::set<QString> from = packagesOf(file);
        EXPECT_TRUE(anyOn(from, list)) << what.toStdString() << ": " << file.toStdString() << " comes from "
                                       << joined(from).toStdString() << ", not on the list";
    }
}

}  // namespace
