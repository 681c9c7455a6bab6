// The console report of a benchmark program, with the median time per
// iteration of every benchmark kept for a closing line of its own: the
// ratio of a layer against its bare side, or a bound met or missed.
//
//     int main(int argc, char** argv)
//     {
//         return bench_support::runWithMedians(argc, argv, [](const bench_support::Medians& ms) {
//             bench_support::printRatio("AccountDetails", ms, "BM_Layer", "BM_Bare", 1.5);
//         });
//     }
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace bench_support {

// Milliseconds per iteration, by benchmark function name.
using Medians = std::map<std::string, double>;

class MedianReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianReporter(std::function<void(const Medians&)> closing) : closing_(std::move(closing)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred
                && r.iterations > 0)
                ms_[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations) * 1e3;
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

// "name: layer … ms, bare … ms, ratio … (target …: met)" when both ran.
inline void printRatio(const char* name, const Medians& ms, const std::string& layer, const std::string& bare,
                       double target)
{
    const auto l = ms.find(layer), b = ms.find(bare);
    if (l == ms.end() || b == ms.end())
        return;
    const double ratio = l->second / b->second;
    std::printf("%s: layer %.2f ms, bare %.2f ms, ratio %.2f (target %.1f: %s)\n", name, l->second, b->second, ratio,
                target, ratio <= target ? "met" : "MISSED");
}

// Qt on the offscreen platform, then the benchmarks with the closing lines.
inline int runWithMedians(int argc, char** argv, std::function<void(const Medians&)> closing)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter(std::move(closing));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
