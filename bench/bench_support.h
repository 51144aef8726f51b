#pragma once

// Benchmarks report ratios against a baseline run in the same process, so the figures do not
// depend on the machine. Register pairs, then call run_with_ratios from main.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "window/form.h"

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
  // Asked after the runs: why the baseline is no fair floor, or empty when it is one.
  std::function<std::string()> refusal = nullptr;
};

// Runs the benchmarks and prints measured/baseline for each pair; returns 1 when a pair could not
// be measured or its baseline was refused, so a broken benchmark or an unfair floor is noticed.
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
    const std::string refused = r.refusal ? r.refusal() : std::string();
    if (!refused.empty()) {
      std::printf("ratio %s / %s: refused, %s\n", r.measured.c_str(), r.baseline.c_str(),
                  refused.c_str());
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

// A floor written by hand is fair only while it makes what the window table lists: as many
// controls of each kind. Started with "--counts FILE", a floor writes one "Kind count" line per
// kind it made, in the table's kind names, and exits; the bench holds that against the table.
using KindCounts = std::map<std::string, int>;

inline constexpr std::array kKinds{
    ui::Kind::Frame,    ui::Kind::Label,        ui::Kind::TextBox, ui::Kind::MultiLineTextBox,
    ui::Kind::CheckBox, ui::Kind::OptionButton, ui::Kind::Button,  ui::Kind::Picture};

inline const char* kind_name(ui::Kind kind) {
  switch (kind) {
    case ui::Kind::Frame:
      return "Frame";
    case ui::Kind::Label:
      return "Label";
    case ui::Kind::TextBox:
      return "TextBox";
    case ui::Kind::MultiLineTextBox:
      return "MultiLineTextBox";
    case ui::Kind::CheckBox:
      return "CheckBox";
    case ui::Kind::OptionButton:
      return "OptionButton";
    case ui::Kind::Button:
      return "Button";
    case ui::Kind::Picture:
      return "Picture";
  }
  return "?";
}

// Every kind is listed, those the table has none of with 0, hidden controls included.
inline KindCounts table_counts(const ui::FormDef& form) {
  KindCounts counts;
  for (ui::Kind k : kKinds) counts[kind_name(k)] = 0;
  for (const ui::ControlDef& c : form.controls) ++counts[kind_name(c.kind)];
  return counts;
}

// "Frame 3, Label 7, ...", the kinds in the table's order.
inline std::string counts_text(const KindCounts& counts) {
  std::string text;
  for (ui::Kind k : kKinds) {
    const auto it = counts.find(kind_name(k));
    text += (text.empty() ? "" : ", ") + std::string(kind_name(k)) + " " +
            std::to_string(it == counts.end() ? 0 : it->second);
  }
  return text;
}

// A floor's counts file; nothing when it is missing, empty or has a line that is not
// "Name count", so a floor that wrote nothing is not taken for one that made nothing.
inline std::optional<KindCounts> read_counts(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  KindCounts counts;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string name;
    int count = -1;
    std::string rest;
    if (!(fields >> name >> count) || count < 0 || (fields >> rest) || counts.count(name) != 0) {
      return std::nullopt;
    }
    counts[name] = count;
  }
  if (counts.empty()) return std::nullopt;
  return counts;
}

// Empty when the floor made as many controls of each kind as the table lists; otherwise why a
// ratio against it means nothing, every kind that differs given as "floor vs table".
inline std::string floor_refusal(const std::optional<KindCounts>& floor, const KindCounts& table,
                                 const std::string& where) {
  if (!floor) return "the floor's control counts could not be read from " + where;
  const auto count_in = [](const KindCounts& counts, const std::string& name) {
    const auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
  };
  std::vector<std::string> names;
  for (ui::Kind k : kKinds) names.emplace_back(kind_name(k));
  for (const auto& [name, count] : *floor) {
    if (table.count(name) == 0) names.push_back(name);  // a kind the table does not know
  }
  std::string differences;
  for (const std::string& name : names) {
    const int f = count_in(*floor, name);
    const int t = count_in(table, name);
    if (f == t) continue;
    differences += (differences.empty() ? "" : ", ") + name + " " + std::to_string(f) + " vs " +
                   std::to_string(t);
  }
  if (differences.empty()) return {};
  return "floor differs from the window table (floor vs table): " + differences;
}

}  // namespace bench
