#pragma once
// Shared by the specification tests: runs on string streams, the records
// the reader hands on, and report lines without their trailing blanks.
#include <string>
#include <vector>

#include "run/specification_reader.h"
#include "support/stream_run.h"
#include "support/text_lines.h"
#include "util/text_file.h"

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
