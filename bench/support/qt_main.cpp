// The main of every benchmark program without a comparison of its own: Qt
// on the offscreen platform, then Google Benchmark with the shared defaults.
#include "median_reporter.h"

int main(int argc, char** argv) { return bench_support::runWithMedians(argc, argv, {}); }
