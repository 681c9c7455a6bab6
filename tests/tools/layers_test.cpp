// The layers of docs/ARCHITECTURE.md held to the code: every include of
// src, tests and bench, in quotes or in angle brackets, that names a file
// of src is checked against the two tables there, the order of the layers
// and each layer's interface, read from the document itself so that the
// code and its description cannot part.
#include "support/fixture.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <set>
#include <vector>

namespace {

struct Layers {
    QStringList order;                               // the lowest first
    std::map<QString, std::set<QString>> interface;  // each layer's headers, by their path in the layer
};

// The cells of each row of the table whose header row starts with `head`.
std::vector<QStringList> tableRows(const QStringList& lines, const QString& head)
{
    std::vector<QStringList> rows;
    qsizetype i = 0;
    while (i < lines.size() && !lines[i].startsWith(head))
        ++i;
    for (i += 2; i < lines.size() && lines[i].startsWith(u'|'); ++i) {
        const QString line = lines[i].trimmed();
        QStringList cells = line.mid(1, line.size() - 2).split(u'|');
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows.push_back(cells);
    }
    return rows;
}

// The spans of a cell written as code (`grid.h`).
QStringList codeSpans(const QString& cell)
{
    static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    QStringList out;
    for (const QRegularExpressionMatch& m : span.globalMatch(cell))
        out << m.captured(1);
    return out;
}

QString sourceText(const QString& relative)
{
    QFile f(testing_support::sourcePath(relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QString::fromUtf8(f.readAll());
}

Layers readLayers()
{
    const QStringList lines = sourceText(QStringLiteral("docs/ARCHITECTURE.md")).split(u'\n');
    Layers layers;
    for (const QStringList& row : tableRows(lines, QStringLiteral("| layer | holds |")))
        if (const QStringList names = codeSpans(row.value(0)); !names.isEmpty())
            layers.order << names[0];
    for (const QStringList& row : tableRows(lines, QStringLiteral("| layer | its interface"))) {
        const QStringList names = codeSpans(row.value(0));
        if (names.isEmpty())
            continue;
        std::set<QString>& headers = layers.interface[names[0]];
        for (const QString& h : codeSpans(row.value(1)))
            if (h.endsWith(QLatin1String(".h")))
                headers.insert(h);
    }
    return layers;
}

const Layers& layers()
{
    static const Layers l = readLayers();
    return l;
}

// The layer of a path under src ("masters/lists/x.cpp": masters), "" for none.
QString layerOfSource(const QString& path)
{
    QString best;
    for (const QString& layer : layers().order)
        if (path.startsWith(layer + u'/') && layer.size() > best.size())
            best = layer;
    return best;
}

// The layer a file of the repository counts as: a file of src its own;
// a test its folder's, the tests of no layer's folder and the benchmarks
// the program's.
QString layerOf(const QString& file)
{
    if (file.startsWith(QLatin1String("src/")))
        return layerOfSource(file.mid(4));
    if (file.startsWith(QLatin1String("bench/")))
        return QStringLiteral("app");
    if (!file.startsWith(QLatin1String("tests/")))
        return {};
    const QString inTests = file.mid(6);
    for (const char* app : {"program/", "documents/", "support/", "helpers/", "tools/"})
        if (inTests.startsWith(QLatin1String(app)))
            return QStringLiteral("app");
    return layerOfSource(inTests);
}

// Why `file` (a path in the repository) may not include `header` (a path in
// src); empty when it may.
QString refusal(const QString& file, const QString& header)
{
    const QString from = layerOf(file);
    const QString to = layerOfSource(header);
    if (from.isEmpty() || to.isEmpty())
        return QStringLiteral("in no layer of the table");
    const QString name = header.mid(to.size() + 1);
    if (to == QLatin1String("platform/db") && name == QLatin1String("connection.h") && from != to)
        return QStringLiteral("connection.h is platform/db's own, even to tests and benchmarks");
    if (from == to)
        return {};
    if (layers().order.indexOf(to) > layers().order.indexOf(from))
        return QStringLiteral("%1 is above %2").arg(to, from);
    if (!file.startsWith(QLatin1String("src/")))
        return {};
    if (from.startsWith(QLatin1String("platform/")) && to != QLatin1String("platform/text"))
        return QStringLiteral("a platform library uses platform/text only");
    const auto interface = layers().interface.find(to);
    if (interface == layers().interface.end() || !interface->second.contains(name))
        return QStringLiteral("%1 is not in the interface of %2").arg(name, to);
    return {};
}

struct Include {
    QString file;  // in the repository
    int line;
    QString header;  // in src
};

// The includes of one file (its path in the repository, its lines) that
// name a file of src, found as the compiler finds them, a relative name
// resolved first: a "…" beside the including file, then a "…" or a <…> on
// the include path (src for every file, then tests for a test, whose own
// helpers share the layers' folder names). The first file found is the one
// taken: a name of no file of src (<QDir>, "../tests/support/…" from bench,
// "../monthly/month_data.h" of a test beside a test's own) is none of the
// layers'.
std::vector<Include> includesOf(const QString& file, const QStringList& lines)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>))re"));
    const QDir root(testing_support::sourcePath(QString()));
    const QString src = root.filePath(QStringLiteral("src"));
    QStringList path{src};
    if (file.startsWith(QLatin1String("tests/")))
        path << root.filePath(QStringLiteral("tests"));
    const QDir beside = QFileInfo(root.filePath(file)).dir();
    std::vector<Include> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = include.match(lines[i]);
        if (!m.hasMatch())
            continue;
        const bool quoted = m.capturedStart(1) >= 0;
        const QString named = quoted ? m.captured(1) : m.captured(2);
        QStringList candidates;
        if (quoted)
            candidates << beside.filePath(named);
        for (const QString& dir : path)
            candidates << QDir(dir).filePath(named);
        for (const QString& candidate : candidates) {
            const QString found = QDir::cleanPath(candidate);
            if (!QFileInfo(found).isFile())
                continue;
            if (found.startsWith(src + u'/'))
                out.push_back({file, int(i + 1), QDir(src).relativeFilePath(found)});
            break;
        }
    }
    return out;
}

// Every include of src, tests and bench that names a file of src.
std::vector<Include> includesOfSource()
{
    const QDir root(testing_support::sourcePath(QString()));
    std::vector<Include> out;
    for (const char* top : {"src", "tests", "bench"}) {
        QDirIterator it(root.filePath(QLatin1String(top)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = root.relativeFilePath(it.next());
            for (Include& i : includesOf(file, sourceText(file).split(u'\n')))
                out.push_back(std::move(i));
        }
    }
    return out;
}

TEST(Layers, TheTablesNameEveryLayerAndOnlyHeadersThatExist)
{
    const Layers& l = layers();
    ASSERT_GE(l.order.size(), 14) << l.order.join(u' ').toStdString();
    EXPECT_EQ(l.order.first(), QStringLiteral("platform/text"));
    EXPECT_EQ(l.order.last(), QStringLiteral("app"));
    for (const QString& layer : l.order) {
        SCOPED_TRACE(layer.toStdString());
        ASSERT_TRUE(l.interface.contains(layer)) << "no row in the interface table";
        for (const QString& h : l.interface.at(layer))
            EXPECT_TRUE(QFileInfo(testing_support::sourcePath(QStringLiteral("src/%1/%2").arg(layer, h))).isFile())
                << h.toStdString();
    }
    EXPECT_TRUE(l.interface.at(QStringLiteral("masters")).contains(QStringLiteral("gridmaster/code_rows.h")));
    QDirIterator it(testing_support::sourcePath(QStringLiteral("src")),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    const QDir src(testing_support::sourcePath(QStringLiteral("src")));
    while (it.hasNext()) {
        const QString file = src.relativeFilePath(it.next());
        EXPECT_FALSE(layerOfSource(file).isEmpty()) << file.toStdString() << " is in no layer";
    }
}

// Each rule on both sides, as the tables give it today.
TEST(Layers, EachRuleRefusesWhatItSaysAndLetsTheRestBe)
{
    const struct {
        const char* file;
        const char* header;
        bool allowed;
    } cases[] = {
        {"src/masters/x.cpp", "masters/lists/master_lists.h", true},  // its own
        {"src/masters/x.cpp", "shell/database.h", true},              // an interface below
        {"src/masters/x.cpp", "shell/about.h", false},                // a header of shell's own
        {"src/shell/x.cpp", "masters/cell_fault.h", false},           // upward
        {"src/evaluation/x.cpp", "entry/entry_values.h", true},
        {"src/app/main.cpp", "shell/indexes.h", false},
        {"src/platform/widgets/x.cpp", "platform/text/cp932.h", true},
        {"src/platform/print/x.cpp", "platform/widgets/fonts.h", false},  // another platform library
        {"src/shell/x.cpp", "platform/db/connection.h", false},
        {"src/platform/db/x.cpp", "platform/db/connection.h", true},
        {"tests/platform/db/x.cpp", "platform/db/connection.h", true},
        {"tests/shell/x.cpp", "platform/db/connection.h", false},
        {"bench/x.cpp", "platform/db/connection.h", false},
        {"tests/shell/x.cpp", "shell/about.h", true},                   // its layer's own
        {"tests/shell/x.cpp", "platform/widgets/paste.h", true},        // a lower layer's own
        {"tests/shell/x.cpp", "masters/cell_fault.h", false},           // upward
        {"tests/platform/db/x.cpp", "platform/widgets/grid.h", false},  // later in the order
        {"tests/reports/analysis/x.cpp", "reports/ledgers/ledger_screens.h", true},
        {"tests/reports/x.cpp", "export/export_frame.h", false},
        {"tests/program/x.cpp", "evaluation/letter_text.h", true},
        {"tests/support/x.h", "shell/mainwindow.h", true},
        {"bench/support/x.h", "export/journal/account_names.h", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " includes " << c.header);
        const QString why = refusal(QString::fromLatin1(c.file), QString::fromLatin1(c.header));
        EXPECT_EQ(why.isEmpty(), c.allowed) << why.toStdString();
    }
}

TEST(Layers, NoIncludeOfSrcTestsOrBenchBreaksTheTables)
{
    const std::vector<Include> includes = includesOfSource();
    EXPECT_GT(includes.size(), 1000u);  // the scan read the tree
    QStringList broken;
    for (const Include& i : includes)
        if (const QString why = refusal(i.file, i.header); !why.isEmpty())
            broken << QStringLiteral("%1:%2: %3: %4").arg(i.file).arg(i.line).arg(i.header, why);
    EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
}

// Both forms of include are read: an upward <masters/…> in a file of shell
// (it compiles: src is on every library's include path) breaks the tables
// as its "…" form does, and a name of no file of src is passed over.
TEST(Layers, AnIncludeInAngleBracketsIsCheckedAsOneInQuotes)
{
    const QStringList lines = {
        QStringLiteral("#include \"shell/about.h\""),
        QStringLiteral("#include <masters/cell_fault.h>"),
        QStringLiteral("#  include   <QDir>"),
        QStringLiteral("#include <gtest/gtest.h>"),
        QStringLiteral("#include \"masters/cell_fault.h\""),
        QStringLiteral("#include <platform/text/cp932.h>"),
    };
    const std::vector<Include> found = includesOf(QStringLiteral("src/shell/about.cpp"), lines);
    QStringList seen;
    for (const Include& i : found) {
        const bool allowed = refusal(i.file, i.header).isEmpty();
        seen << QStringLiteral("%1 %2 %3").arg(i.line).arg(i.header, allowed ? u"allowed"_qs : u"refused"_qs);
    }
    EXPECT_EQ(seen, (QStringList{u"1 shell/about.h allowed"_qs, u"2 masters/cell_fault.h refused"_qs,
                                 u"5 masters/cell_fault.h refused"_qs, u"6 platform/text/cp932.h allowed"_qs}));
}

// A relative name is resolved before it is judged, as the compiler takes
// it: beside the including file for a "…", on the include path for both
// forms, in src and in tests alike. A name that reaches a file outside src
// first (a test's helper beside it) is none of the layers'.
TEST(Layers, ARelativeIncludeIsJudgedByTheFileItReaches)
{
    const struct {
        const char* file;
        const char* line;
        const char* seen;  // "" for none of the layers'
    } cases[] = {
        {"tests/shell/x_test.cpp", "#include \"../../src/masters/cell_fault.h\"", "masters/cell_fault.h refused"},
        {"tests/shell/x_test.cpp", "#include <../src/masters/cell_fault.h>", "masters/cell_fault.h refused"},
        {"tests/shell/x_test.cpp", "#include \"../../src/shell/about.h\"", "shell/about.h allowed"},
        {"tests/platform/db/x_test.cpp", "#include \"../../../src/platform/db/connection.h\"",
         "platform/db/connection.h allowed"},
        {"tests/platform/db/x_test.cpp", "#include \"../../../src/platform/widgets/grid.h\"",
         "platform/widgets/grid.h refused"},
        {"src/shell/about.cpp", "#include \"../masters/cell_fault.h\"", "masters/cell_fault.h refused"},
        {"src/shell/about.cpp", "#include \"../../src/masters/cell_fault.h\"", "masters/cell_fault.h refused"},
        {"src/shell/preview/x.cpp", "#include \"../about.h\"", "shell/about.h allowed"},
        {"src/masters/x.cpp", "#include \"../shell/about.h\"", "shell/about.h refused"},
        {"bench/x_bench.cpp", "#include \"../src/masters/cell_fault.h\"", "masters/cell_fault.h allowed"},
        {"bench/x_bench.cpp", "#include \"../src/platform/db/connection.h\"", "platform/db/connection.h refused"},
        {"tests/reports/payments/x_test.cpp", "#include \"../monthly/month_data.h\"", ""},
        {"bench/x_bench.cpp", "#include \"../tests/support/office_saver.h\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ": " << c.line);
        QStringList seen;
        for (const Include& i : includesOf(QString::fromLatin1(c.file), {QString::fromLatin1(c.line)}))
            seen << QStringLiteral("%1 %2").arg(i.header, refusal(i.file, i.header).isEmpty() ? u"allowed"_qs
                                                                                              : u"refused"_qs);
        EXPECT_EQ(seen.join(u'|'), QString::fromLatin1(c.seen));
    }
}

}  // namespace
