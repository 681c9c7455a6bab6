// The console report of a benchmark program, with the median time per
// iteration of every benchmark kept for a closing line of its own: the
// ratio of a layer against its bare side, or a bound met or missed.
//
//     int main(int argc, char** argv)
//     {
//         return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
//             bench_support::printRatio("AccountDetails", ms, "BM_Layer", "BM_Bare", bench_support::kReportGoal);
//         });
//     }
//
// Unless the command line says otherwise the two sides run interleaved
// with three repetitions, reporting their aggregates.
#pragma once

#include <benchmark/benchmark.h>

#include "shell/messages.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench_support {

// Milliseconds per iteration, by benchmark function name ("BM_Lookup",
// "BM_Loop/0" for an argument).
using Medians = std::map<std::string, double>;

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the figures are often kept in a file.
    explicit MedianReporter(std::function<void(const Medians&)> closing)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular), closing_(std::move(closing))
    {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred
                && r.iterations > 0)
                ms_[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)]
                    = r.real_accumulated_time / double(r.iterations) * 1e3;
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (closing_)
            closing_(ms_);
    }

private:
    std::function<void(const Medians&)> closing_;
    Medians ms_;
};

// "name: layer … ms, bare … ms, ratio … (goal …: met)" when both ran; the
// two sides may be called otherwise ("grid", "stock").
inline void printRatio(const char* name, const Medians& ms, const std::string& layer, const std::string& bare,
                       double goal, const char* layerWord = "layer", const char* bareWord = "bare")
{
    const auto l = ms.find(layer), b = ms.find(bare);
    if (l == ms.end() || b == ms.end())
        return;
    const double ratio = l->second / b->second;
    const bool micro = l->second < 1 && b->second < 1;
    const double scale = micro ? 1e3 : 1;
    std::printf("%s: %s %.2f %s, %s %.2f %s, ratio %.2f (goal %.2f: %s)\n", name, layerWord, l->second * scale,
                micro ? "us" : "ms", bareWord, b->second * scale, micro ? "us" : "ms", ratio, goal,
                ratio <= goal ? "met" : "MISSED");
}

// The goal of a report, list or file against its bare side, and of the
// saves and fills beside theirs.
constexpr double kReportGoal = 1.5;

// The command line with what a run needs to compare anything: the two
// sides interleaved, repetitions and their medians. An argument given
// wins over the default.
inline std::vector<char*> withDefaults(int argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=3";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    for (char* flag : {interleave, repetitions, aggregates}) {
        const std::string name(flag, std::strchr(flag, '=') - flag);
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given = given || std::strncmp(argv[i], name.c_str(), name.size()) == 0;
        if (!given)
            args.push_back(flag);
    }
    args.push_back(nullptr);
    return args;
}

// A benchmark never waits on a box: the box's text ends the run as an error.
inline void refuseMessageBoxes()
{
    shell::setMessagePresenter([](const shell::MessageBoxSpec& box) -> int {
        std::fprintf(stderr, "%s: a message box came up: %s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(box.title), qPrintable(box.text));
        std::exit(1);
    });
}

// Qt on the offscreen platform, then the benchmarks with the closing lines.
inline int runWithMedians(int argc, char** argv, std::function<void(const Medians&)> closing)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    refuseMessageBoxes();
    std::vector<char*> args = withDefaults(argc, argv);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    MedianReporter reporter(std::move(closing));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
