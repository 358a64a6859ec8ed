#pragma once
// Prints as usual and keeps each benchmark's time per iteration, so that a benchmark program can
// print its ratio against the yardstick measured in the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CRecordingReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double cpuNs = 0;
    double realNs = 0;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const double n = static_cast<double>(run.iterations);
        m_perIteration[run.benchmark_name()] = {run.cpu_accumulated_time * 1e9 / n,
                                                run.real_accumulated_time * 1e9 / n};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The times of one benchmark; nullptr when it did not run (filtered out).
  const Times* Find(const std::string& name) const {
    const auto it = m_perIteration.find(name);
    return it == m_perIteration.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Times> m_perIteration;
};
