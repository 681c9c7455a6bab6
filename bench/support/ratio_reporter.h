// The report of the benchmarks that set the program's layer beside bare
// SQLite: Google Benchmark's table, then the median per-iteration time of
// each BM_<name>_Layer / BM_<name>_Bare pair, their ratio and whether it is
// within its target. And the main of such a program: Qt on the offscreen
// platform, the benchmarks, the report.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

struct RatioTarget {
    const char* pair;   // "Build" for BM_Build_Layer and BM_Build_Bare
    double target;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioTarget> targets) : targets_(std::move(targets)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred
                && r.iterations > 0)
                median_[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const RatioTarget& t : targets_) {
            const auto layer = median_.find(std::string("BM_") + t.pair + "_Layer");
            const auto bare = median_.find(std::string("BM_") + t.pair + "_Bare");
            if (layer == median_.end() || bare == median_.end())
                continue;
            const double ratio = layer->second / bare->second;
            std::printf("%-15s layer %8.2f ms   bare %8.2f ms   ratio %.2f (target %.1f: %s)\n", t.pair,
                        layer->second * 1e3, bare->second * 1e3, ratio, t.target, ratio <= t.target ? "met" : "MISSED");
        }
    }

private:
    std::vector<RatioTarget> targets_;
    std::map<std::string, double> median_;
};

inline int runWithRatios(int argc, char** argv, std::vector<RatioTarget> targets)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(targets));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
