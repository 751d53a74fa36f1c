#pragma once
// A run whose text units are string streams: the specification text is its
// input, and the report, the output file and the console are kept for the
// test to read. Record files are the user's to open.
#include <sstream>
#include <string>

#include "run/run_state.h"

struct StreamRun {
  std::istringstream input;
  std::ostringstream report;
  std::ostringstream output;
  std::ostringstream console;
  std::istringstream console_in;
  RunState run;

  explicit StreamRun(const std::string& text = "") : input(text) {
    run.input = &input;
    run.report = &report;
    run.output = &output;
    run.console_out = &console;
    run.console_in = &console_in;
  }
  StreamRun(const StreamRun&) = delete;
  StreamRun& operator=(const StreamRun&) = delete;
};
