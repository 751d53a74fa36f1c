#include "run/specification_reader.h"

#include <string_view>

#include "run/parse_options.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/text_file.h"

namespace {

constexpr int kMaxParagraphs = 200;
constexpr int kMaxBlankLines = 50;
constexpr std::size_t kHeadWidth = 8;
// The end marker counts only when it begins within the first 78 columns.
constexpr std::size_t kLastMarkerColumn = 78;

bool is_blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

[[noreturn]] void stop_at_end_of_file(RunState& run, int model) {
  write_free(run.report_unit(), {std::string("The specification file ended before the *** line that ends model ") +
                                     std::to_string(model) + std::string("'s paragraphs.")});
  write_free(run.console(), {std::string("Error Stop, Look at your output file")});
  throw FatalStop{};
}

// Reads the next head line, skipping at most 49 blank lines: the 50th blank
// line is taken as the head line (and then lacks its "=").
void read_head_line(RunState& run, int model, std::string& line) {
  for (int read = 1;; ++read) {
    if (!read_text_record(run.input_unit(), line)) stop_at_end_of_file(run, model);
    if (!is_blank(line) || read == kMaxBlankLines) return;
  }
}

bool is_end_marker(const std::string& line) {
  const std::size_t at = line.find("***");
  return at != std::string::npos && at < kLastMarkerColumn;
}

// The head: the non-blank characters before the first "=", blank-padded.
std::string paragraph_head(RunState& run, const std::string& line, std::size_t eq) {
  std::string head;
  for (std::size_t i = 0; i < eq; ++i) {
    if (line[i] == ' ') continue;
    if (head.size() == kHeadWidth) {
      write_free(run.console(), {std::string("Error Stop")});
      write_free(run.console(), {std::string("The head names for some paragraph is too long")});
      throw FatalStop{};
    }
    head += line[i];
  }
  return pad_to(head, kHeadWidth);
}

// The text behind the "=" and the blanks that follow it goes to the front of
// the title; the title's last characters keep what they held.
void copy_title(RunState& run, const std::string& line, std::size_t eq) {
  std::size_t from = eq + 1;
  while (from < line.size() && line[from] == ' ') ++from;
  run.context.title.replace(0, line.size() - from, line, from, std::string::npos);
}

void report_unrecognized_head(RunState& run, const std::string& head) {
  write_free(run.console(), {std::string("Error Stop, look at your output file")});
  write_free(run.report_unit(),
             {head + std::string(" is not recognized as a paragraph head/or OPTIONS have been specified")});
}

// Handles one head line; false when the head is not taken.
bool dispatch_paragraph(RunState& run, int model, const std::string& head, const std::string& line,
                        std::size_t eq) {
  if (head == "TITLE   ") {
    copy_title(run, line, eq);
    return true;
  }
  if (head == "OPTIONS ") {
    parse_options(run, model, line, static_cast<int>(eq) + 1);
    return true;
  }
  return false;
}

void complete_bootstrap_settings(RunState& run) {
  BootstrapOptions& b = run.boot;
  b.isample_copy = b.ISAMPLE;
  b.bnumber_copy = b.BNUMBER;
}

}  // namespace

void upper_case_line(std::string& line) {
  for (char& c : line)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void read_input_specification(RunState& run, int model) {
  ModelSpecification& spec = run.spec(model);
  spec.options_seen = 0;
  run.context.input_unit = 2;
  run.context.report_unit = 3;
  std::string line;
  for (int heads = 0; heads < kMaxParagraphs; ++heads) {
    read_head_line(run, model, line);
    upper_case_line(line);
    if (is_end_marker(line)) break;
    run.report_unit() << line << '\n';
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      write_free(run.console(), {std::string("Error Stop")});
      write_free(run.report_unit(), {std::string("The equal sign did not appear, check your input lines.")});
      throw FatalStop{};
    }
    const std::string head = paragraph_head(run, line, eq);
    if (!dispatch_paragraph(run, model, head, line, eq)) report_unrecognized_head(run, head);
  }
  if (model == 1) complete_bootstrap_settings(run);
}
