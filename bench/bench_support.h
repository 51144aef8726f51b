#pragma once

// Benchmarks report ratios against a baseline run in the same process, so the figures do not
// depend on the machine. Register pairs, then call run_with_ratios from main.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        seconds_[r.benchmark_name()] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double time_of(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

struct Ratio {
  std::string measured;
  std::string baseline;
  double target;  // 0: reported only
};

// Runs the benchmarks and prints measured/baseline for each pair; returns 1 when a pair could not
// be measured, so a broken benchmark is noticed.
inline int run_with_ratios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int status = 0;
  for (const Ratio& r : ratios) {
    const double m = reporter.time_of(r.measured);
    const double b = reporter.time_of(r.baseline);
    if (m <= 0 || b <= 0) {
      std::printf("ratio %s / %s: not measured\n", r.measured.c_str(), r.baseline.c_str());
      status = 1;
      continue;
    }
    if (r.target <= 0) {
      std::printf("ratio %s / %s = %.3f (reported)\n", r.measured.c_str(), r.baseline.c_str(),
                  m / b);
      continue;
    }
    std::printf("ratio %s / %s = %.3f (target at most %.2f): %s\n", r.measured.c_str(),
                r.baseline.c_str(), m / b, r.target, m / b <= r.target ? "met" : "NOT met");
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace bench
