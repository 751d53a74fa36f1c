#pragma once
// A RunState whose units are string streams, for the specification tests.
#include <sstream>
#include <string>
#include <vector>

#include "run/run_state.h"
#include "run/specification_reader.h"
#include "support/text_lines.h"
#include "util/text_file.h"

struct SpecRun {
  std::istringstream input;
  std::ostringstream report;
  std::ostringstream output;
  std::ostringstream console;
  std::istringstream console_in;
  RunState run;

  explicit SpecRun(const std::string& text = "") : input(text) {
    run.input = &input;
    run.report = &report;
    run.output = &output;
    run.console_out = &console;
    run.console_in = &console_in;
  }
};

// An upper-cased 256-character record of the text, as the reader hands it on.
inline std::string head_record(const std::string& text) {
  std::string line = pad_to(text, kRecordLength);
  upper_case_line(line);
  return line;
}

// The lines with trailing blanks removed.
inline std::vector<std::string> trimmed_lines_of(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  for (std::string& line : lines) line = trim_trailing_blanks(line);
  return lines;
}
