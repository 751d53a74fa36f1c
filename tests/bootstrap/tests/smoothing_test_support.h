#pragma once
// A RunState set up for one smoothing job, with the report and the console
// in string streams, and the reference values of
// tests/fixtures/bootstrap/tests/make_smoothing_references.py.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../../fixtures/bootstrap/tests/smoothing_references.inc"
#include "run/run_state.h"
#include "util/matrix.h"

struct SmoothingRun {
  std::ostringstream report;
  std::ostringstream console;
  RunState run;

  // The options' defaults (SIMPLEX = 1, start_mode -10) and a job on the
  // sample for the target and largest degree given.
  SmoothingRun(const std::vector<double>& sample, int Ntarget, int max_degree) {
    run.report = &report;
    run.console_out = &console;
    run.smoothing.SIMPLEX = 1;
    run.smoothing.start_mode = -10;
    run.smoothing.sample_size = static_cast<int>(sample.size());
    run.smoothing.statistic_count = 1;
    run.smoothing.Ntarget = Ntarget;
    run.smoothing.max_degree = max_degree;
    run.smoothing.print_level = 2;
    run.smoothing_results.RawData = to_vector(sample);
  }

  static Vector to_vector(const std::vector<double>& values) {
    Vector v(static_cast<int>(values.size()));
    for (int i = 1; i <= v.size(); ++i) v(i) = values[static_cast<std::size_t>(i - 1)];
    return v;
  }
};

// The lines of a text, without their line ends.
inline std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The numbers of a free-format line, its texts skipped.
inline std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream in(line);
  for (std::string token; in >> token;) {
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (end != token.c_str() && *end == '\0') numbers.push_back(value);
  }
  return numbers;
}
