// The console report of a benchmark program, with the time per iteration
// of every benchmark kept for closing lines of their own: the ratio of a
// layer against its bare side, or a bound met or missed.
//
//     int main(int argc, char** argv)
//     {
//         return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
//             bench_support::printRatio("AccountDetails", ms, "BM_Layer", "BM_Bare", bench_support::kReportGoal);
//         });
//     }
//
// The benchmarks run in rounds (five unless --benchmark_repetitions says
// otherwise) after one that warms them and is not counted: every benchmark
// once a round (one that sets its own iterations or repetitions in the
// warming round only, and counted there), in the order registered and in
// the reverse order in the next round, so that the two sides of a pair run
// next to each other under the same load of the machine. A pair's ratio is
// the median of its rounds' ratios. The medians of two sides measured apart
// compare two moments of the machine: another program's load on the
// neighbouring core slows the same work by up to 1.7 times, for seconds,
// in CPU time as in wall time.
//
// The ratios are figures in CPU time (of the benchmark's thread), which such
// load moves less than the wall clock, and in wall time, which counts what
// the thread waits for (the disk's sync, a lock: printWaitingRatio). Even
// CPU time moves with the machine's caches: a goal is judged in
// instructions (tools/bench-instructions.sh), never here.
//
// --iterations=N instead runs each side registered with
// ->Apply(bench_support::side) for exactly N iterations, once: for counting
// its instructions (tools/bench-instructions.sh).
#pragma once

#include <benchmark/benchmark.h>

#include "shell/messages.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench_support {

// Milliseconds per iteration of one run of a benchmark.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// By benchmark function name ("BM_Lookup", "BM_Loop/0" for an argument):
// the median wall-clock milliseconds per iteration over the rounds, in
// `cpu` the median CPU milliseconds, in `rounds` every round's times in the
// order the rounds ran.
struct Medians : std::map<std::string, double> {
    std::map<std::string, double> cpu;
    std::map<std::string, std::vector<Timing>> rounds;
};

class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the figures are often kept in a file.
    MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    // The machine's description once, not once a run.
    bool ReportContext(const Context& context) override
    {
        if (described_)
            return true;
        described_ = true;
        return ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations <= 0)
                continue;
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            auto& times = ms_.rounds[name];
            // One that sets its own iterations or repetitions runs in the
            // first round only: it is no side of a pair.
            if (!warmed_ && times.empty() && r.run_name.iterations.empty() && r.run_name.repetitions.empty()) {
                order_.push_back(r.run_name.str());
                again_.push_back(name);
            }
            times.push_back({r.real_accumulated_time / double(r.iterations) * 1e3,
                             r.cpu_accumulated_time / double(r.iterations) * 1e3});
        }
    }
    void Finalize() override {}

    // The full names of the benchmarks that ran, in the order they first
    // ran, that the later rounds run again.
    const std::vector<std::string>& order() const { return order_; }
    // The first round only warmed what the later ones run again: the
    // connections, their page caches and the code were cold for it, and
    // one run of a long benchmark is its first iteration.
    void forgetWarmUp()
    {
        warmed_ = true;
        for (const std::string& name : again_)
            ms_.rounds[name].clear();
    }
    const Medians& medians()
    {
        for (const auto& [name, times] : ms_.rounds) {
            std::vector<double> wall, cpu;
            for (const Timing& t : times) {
                wall.push_back(t.wall);
                cpu.push_back(t.cpu);
            }
            ms_[name] = median(wall);
            ms_.cpu[name] = median(cpu);
        }
        return ms_;
    }

private:
    bool described_ = false;
    bool warmed_ = false;
    std::vector<std::string> order_;
    std::vector<std::string> again_;  // the same by the names of the medians
    Medians ms_;
};

// Whether a pair's work waits on the disk's sync or on a lock: its wall
// time then tells as much as its CPU time.
enum class Waits { No, Yes };

// The ratios of a pair, round by round (the two sides of one round ran next
// to each other): the medians, and the range of the CPU-time ratios.
struct PairRatios {
    double cpu = 0, wall = 0;
    double cpuLowest = 0, cpuHighest = 0;
    size_t rounds = 0;
};
inline std::optional<PairRatios> pairRatios(const Medians& ms, const std::string& layer, const std::string& bare)
{
    const auto l = ms.rounds.find(layer), b = ms.rounds.find(bare);
    if (l == ms.rounds.end() || b == ms.rounds.end())
        return std::nullopt;
    std::vector<double> cpu, wall;
    for (size_t i = 0; i < std::min(l->second.size(), b->second.size()); ++i) {
        cpu.push_back(l->second[i].cpu / b->second[i].cpu);
        wall.push_back(l->second[i].wall / b->second[i].wall);
    }
    if (cpu.empty())
        return std::nullopt;
    return PairRatios{median(cpu), median(wall), *std::min_element(cpu.begin(), cpu.end()),
                      *std::max_element(cpu.begin(), cpu.end()), cpu.size()};
}

// "name: CPU layer … ms, bare … ms, ratio … (… to … over 5 rounds; goal …
// in instructions); wall layer … ms, bare … ms, ratio …" when both ran: the
// sides' medians and the pair's ratios, figures beside the goal, which is
// judged in instructions (tools/bench-instructions.sh), never in time. The
// two sides may be called otherwise ("grid", "stock"). True when both ran.
inline bool printRatio(const char* name, const Medians& ms, const std::string& layer, const std::string& bare,
                       double goal, const char* layerWord = "layer", const char* bareWord = "bare",
                       Waits waits = Waits::No)
{
    const std::optional<PairRatios> r = pairRatios(ms, layer, bare);
    if (!r || !ms.count(layer) || !ms.count(bare))
        return false;
    // Microseconds when every median is below a millisecond.
    const bool micro = std::max({ms.at(layer), ms.at(bare), ms.cpu.at(layer), ms.cpu.at(bare)}) < 1;
    const double scale = micro ? 1e3 : 1;
    const char* unit = micro ? "us" : "ms";
    std::printf("%s: CPU %s %.2f %s, %s %.2f %s, ratio %.2f (%.2f to %.2f over %zu rounds; goal %.2f in instructions)",
                name, layerWord, ms.cpu.at(layer) * scale, unit, bareWord, ms.cpu.at(bare) * scale, unit, r->cpu,
                r->cpuLowest, r->cpuHighest, r->rounds, goal);
    std::printf("; wall %s %.2f %s, %s %.2f %s, ratio %.2f", layerWord, ms.at(layer) * scale, unit, bareWord,
                ms.at(bare) * scale, unit, r->wall);
    if (waits == Waits::Yes)
        std::printf(" (it waits: the wall ratio counts too)");
    std::printf("\n");
    return true;
}

// The same for a pair whose work syncs or waits on locks (a save, a backup).
inline bool printWaitingRatio(const char* name, const Medians& ms, const std::string& layer, const std::string& bare,
                              double goal)
{
    return printRatio(name, ms, layer, bare, goal, "layer", "bare", Waits::Yes);
}

// "name 12.3 ms CPU, 14.1 ms wall (bound 100 ms)": the sum of the medians
// of some benchmarks beside their bound, in CPU time and, for work that
// waits, in wall-clock time too; figures, no verdict. Nothing when one did
// not run; true when all ran.
inline bool printBound(const char* name, const Medians& ms, const std::vector<std::string>& benchmarks, double bound,
                       Waits waits = Waits::No)
{
    double wall = 0, cpu = 0;
    for (const std::string& b : benchmarks) {
        const auto w = ms.find(b), c = ms.cpu.find(b);
        if (w == ms.end() || c == ms.cpu.end())
            return false;
        wall += w->second;
        cpu += c->second;
    }
    std::printf("%s %.1f ms CPU, %.1f ms wall (bound %.0f ms %s)\n", name, cpu, wall, bound,
                waits == Waits::Yes ? "in both" : "in CPU time");
    return true;
}

// The goal of a report, list or file against its bare side, and of the
// saves and fills beside theirs.
constexpr double kReportGoal = 1.5;

// The sides of the pairs, registered with ->Apply(bench_support::side), for
// --iterations.
inline std::vector<benchmark::internal::Benchmark*>& sides()
{
    static std::vector<benchmark::internal::Benchmark*> all;
    return all;
}
inline void side(benchmark::internal::Benchmark* b) { sides().push_back(b); }

// A benchmark never waits on a box: the box's text ends the run as an error.
inline void refuseMessageBoxes()
{
    shell::setMessagePresenter([](const shell::MessageBoxSpec& box) -> int {
        std::fprintf(stderr, "%s: a message box came up: %s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(box.title), qPrintable(box.text));
        std::exit(1);
    });
}

// A benchmark's full name as a filter that takes it alone.
inline std::string onlyFilter(const std::string& name)
{
    std::string f = "^";
    for (const char c : name) {
        if (std::strchr(".[]{}()*+?|^$\\", c))
            f += '\\';
        f += c;
    }
    return f + "$";
}

// The benchmarks of the command line in rounds, once Qt is up; the closing
// lines get their medians (not after --iterations). The exit status.
inline int runRounds(int argc, char** argv, const std::function<void(const Medians&)>& closing)
{
    int rounds = 5, iterations = 0;
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        int* count = std::strncmp(argv[i], "--iterations=", 13) == 0              ? &iterations
                     : std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0 ? &rounds
                                                                                  : nullptr;
        if (count) {
            *count = std::atoi(std::strchr(argv[i], '=') + 1);
            if (*count < 1) {
                std::fprintf(stderr, "%s: %s takes a count above 0\n", argv[0], argv[i]);
                return 2;
            }
        } else if (std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) != 0
                   && std::strncmp(argv[i], "--benchmark_report_aggregates_only", 34) != 0) {
            // The order is the rounds', and there is nothing to aggregate.
            args.push_back(argv[i]);
        }
    }
    // The rounds are the repetitions: each run of a benchmark is one.
    static char once[] = "--benchmark_repetitions=1";
    args.push_back(once);
    args.push_back(nullptr);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    MedianReporter reporter;
    if (iterations > 0) {
        for (benchmark::internal::Benchmark* b : sides())
            b->Iterations(iterations);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.forgetWarmUp();
        std::printf("(the first round warmed the benchmarks; %d rounds follow)\n", rounds);
        const std::vector<std::string> order = reporter.order();
        for (int round = 1; round <= rounds; ++round) {
            const bool reverse = round % 2 == 1;
            for (size_t i = 0; i < order.size(); ++i)
                benchmark::RunSpecifiedBenchmarks(&reporter, onlyFilter(order[reverse ? order.size() - 1 - i : i]));
        }
        if (closing)
            closing(reporter.medians());
    }
    benchmark::Shutdown();
    return 0;
}

// A benchmark program's main: Qt on the offscreen platform unless another
// is named, no box waiting for a click, then the body with the arguments
// Qt left.
inline int runOffscreen(int argc, char** argv, const std::function<int(int, char**)>& body)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    refuseMessageBoxes();
    return body(argc, argv);
}

// The benchmarks in rounds with the closing lines.
inline int runWithMedians(int argc, char** argv, std::function<void(const Medians&)> closing)
{
    return runOffscreen(argc, argv, [&](int n, char** args) { return runRounds(n, args, closing); });
}

}  // namespace bench_support
