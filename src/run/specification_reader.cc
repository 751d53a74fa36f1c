#include "run/specification_reader.h"

#include <array>
#include <string>

#include "run/matrix_paragraphs.h"
#include "run/parse_options.h"
#include "run/pattern_notes.h"
#include "run/specification_checks.h"
#include "run/specification_defaults.h"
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

// The message's line, then the lines of more (already formatted).
[[noreturn]] void refuse_paragraph(RunState& run, const std::string& message, const std::string& more = "") {
  write_free(run.console(), {std::string("Error Stop, Look at your output file")});
  stop_with_lines(run.report_unit(), free_format_line({message}) + more);
}

// Where one reading of a model started: the last line read before it, so
// that the second model's reading can say where it looked for the model.
struct ReadingStart {
  int model;
  long after_line;
};

// The second model's reading meets a line without "=", or the end of the
// file, before the model's first OPTIONS line when the file holds no second
// model: the line that says what the nested-model test needs, and where the
// reading ran out (what).
std::string missing_second_model(RunState& run, const ReadingStart& start, const std::string& what) {
  if (start.model != 2 || run.spec(2).options_seen != 0) return std::string();
  return free_format_line({"The nested-model test (BOOTTEST = 2) needs a second model: its paragraphs and its own *** "
                           "line after line " + std::to_string(start.after_line) +
                           ", where the first model's paragraphs end, and before the data; " + what + "."});
}

[[noreturn]] void stop_at_end_of_file(RunState& run, const ReadingStart& start) {
  const long last = text_records_read(run.input_unit());
  refuse_paragraph(run,
                   "The specification file ended before the *** line that ends model " + std::to_string(start.model) +
                       "'s paragraphs.",
                   missing_second_model(run, start, "the file ends after line " + std::to_string(last)));
}

// A file in a form whose lines the reader would misread stops before its
// first line is taken: a UTF-16 file would read as heads full of NUL bytes,
// and a file of CR line ends as one line, the rest of the file lost.
void refuse_unreadable_form(RunState& run) {
  const char* const plain_text = "; the program reads plain text (ASCII or UTF-8) whose lines end in LF or CR LF. "
                                 "Save the file in that form and run again.";
  switch (text_form_ahead(run.input_unit())) {
    case TextForm::plain:
      return;
    case TextForm::utf16_le:
      refuse_paragraph(run, std::string("The specification file is UTF-16 text: it begins with the byte-order mark "
                                        "FF FE") + plain_text);
    case TextForm::utf16_be:
      refuse_paragraph(run, std::string("The specification file is UTF-16 text: it begins with the byte-order mark "
                                        "FE FF") + plain_text);
    case TextForm::nul_bytes:
      refuse_paragraph(run, std::string("The specification file holds NUL bytes: it is UTF-16 text without a "
                                        "byte-order mark, or not a text file") + plain_text);
    case TextForm::cr_line_ends:
      refuse_paragraph(run, std::string("The specification file ends its lines with a carriage return (CR) alone, "
                                        "as old Mac OS editors wrote them, so its lines cannot be told apart") +
                                plain_text);
  }
}

// Reads the next head line, skipping at most 49 blank lines: the 50th blank
// line is taken as the head line (and then lacks its "=").
void read_head_line(RunState& run, const ReadingStart& start, std::string& line) {
  for (int read = 1;; ++read) {
    if (!read_text_record(run.input_unit(), line)) stop_at_end_of_file(run, start);
    if (!is_blank(line) || read == kMaxBlankLines) return;
  }
}

bool is_end_marker(const std::string& line) {
  const std::size_t at = line.find("***");
  return at != std::string::npos && at < kLastMarkerColumn;
}

// Heads are shown with visible_bytes: a byte the eye misses (a second
// byte-order mark, a CR, a letter typed with an accent) is the likeliest
// reason why a head that reads right is refused. The line that says what a
// byte-order mark is, when the head holds one; empty otherwise.
std::string byte_order_mark_line(const std::string& head) {
  if (head.find("\xEF\xBB\xBF") == std::string::npos) return std::string();
  return free_format_line({std::string("The bytes <EF><BB><BF> of the head are a UTF-8 byte-order mark: only one at "
                                       "the start of the file is skipped; remove this one.")});
}

// The head: the non-blank characters before the first "=", blank-padded.
std::string paragraph_head(RunState& run, const std::string& line, std::size_t eq) {
  std::string head;
  for (std::size_t i = 0; i < eq; ++i)
    if (line[i] != ' ') head += line[i];
  if (head.size() > kHeadWidth) {
    write_free(run.console(), {std::string("Error Stop")});
    const std::string shown = visible_bytes(head);
    const std::string odd_bytes =
        shown == head ? std::string()
                      : free_format_line({"The head of line " + std::to_string(text_records_read(run.input_unit())) +
                                          " is \"" + shown + "\", with the bytes that are not plain ASCII shown as "
                                          "<XX>."}) +
                            byte_order_mark_line(head);
    stop_with_lines(run.console(),
                    free_format_line({std::string("The head names for some paragraph is too long")}) + odd_bytes);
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

// The reading goes on; the console sends the user to the output file, so the
// line stands there as well as in the report.
void report_unrecognized_head(RunState& run, const std::string& head) {
  write_free(run.console(), {std::string("Error Stop, look at your output file")});
  const std::string text = " is not recognized as a paragraph head/or OPTIONS have been specified";
  const std::string line = free_format_line({visible_bytes(head) + text}) + byte_order_mark_line(head);
  run.report_unit() << line;
  run.output_unit() << line;
}

// What one reading of a model remembers between its paragraphs.
struct ReaderState {
  NameCounters counters;
  bool dmnames_seen = false;
  bool targetl_seen = false;
  bool targeta_seen = false;
  bool targetb_seen = false;
  PatternHeads pattern_heads;
};

// A lag-1 paragraph creates its matrix anew for every lag.
void take_weight_head(std::array<std::string, kMaxWeightOrder>& heads, int lag, const std::string& head) {
  if (lag == 1) heads.fill(std::string());
  heads[static_cast<std::size_t>(lag - 1)] = head;
}

enum class PatternSyntax { paren, compact };

void read_pattern(ParagraphStreams& io, const std::string& head, PatternSyntax syntax, IntMatrix& fix,
                  IntMatrix& equ, Matrix& val, int rows, bool symmetric) {
  if (syntax == PatternSyntax::paren)
    read_pattern_paren(io, head, fix, equ, val, rows, symmetric);
  else
    read_pattern_compact(io, head, fix, equ, val, rows, symmetric);
}

// One lag of an AR or MA pattern, read through an nf x nf slice. The lag-1
// paragraph creates the pattern for all lags, every element not given.
void read_weight_pattern_lag(RunState& run, ParagraphStreams& io, const std::string& head, PatternSyntax syntax,
                             int lag, int order, const char* order_name, IntMatrix3& fix, IntMatrix3& equ,
                             Matrix3& val, int nf) {
  if (lag > order)
    refuse_paragraph(run, "The " + trim_trailing_blanks(head) + " paragraph gives lag " + std::to_string(lag) + ", beyond " +
                              order_name + " = " + std::to_string(order) + ".");
  if (lag == 1) {
    fix.assign(order, nf, nf, kNotGiven);
    equ.assign(order, nf, nf, 0);
    val.assign(order, nf, nf, kValueNotGiven);
  } else if (fix.empty()) {
    refuse_paragraph(run, "The " + trim_trailing_blanks(head) + " paragraph comes before the lag-1 paragraph of its matrix.");
  }
  IntMatrix slice_fix(nf, nf), slice_equ(nf, nf);
  Matrix slice_val(nf, nf);
  read_pattern(io, head, syntax, slice_fix, slice_equ, slice_val, nf, false);
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= nf; ++i) {
      fix(lag, i, j) = slice_fix(i, j);
      equ(lag, i, j) = slice_equ(i, j);
      val(lag, i, j) = slice_val(i, j);
    }
}

void refuse_second(RunState& run, bool& seen, const std::string& head) {
  if (seen) refuse_paragraph(run, "The model has a second " + trim_trailing_blanks(head) + " paragraph.");
  seen = true;
}

void take_options_line(RunState& run, int model, const std::string& line, std::size_t eq) {
  ModelSpecification& spec = run.spec(model);
  if (spec.options_seen == 0) {
    parse_options(run, model, line, static_cast<int>(eq) + 1);
    check_model_sizes(run, model);
    return;
  }
  const ModelSpecification before = spec;
  parse_options(run, model, line, static_cast<int>(eq) + 1);
  check_sizes_unchanged(run, model, before);
}

// The weight-matrix paragraphs: head, syntax, AR (true) or MA, lag.
struct WeightHead {
  const char* head;
  PatternSyntax syntax;
  bool autoregressive;
  int lag;
};

constexpr WeightHead kWeightHeads[] = {
    {"PARA:A1 ", PatternSyntax::paren, true, 1},   {"PARA:A2 ", PatternSyntax::paren, true, 2},
    {"PARA:A3 ", PatternSyntax::paren, true, 3},   {"PARA:B1 ", PatternSyntax::paren, false, 1},
    {"PARA:B2 ", PatternSyntax::paren, false, 2},  {"PARA:B3 ", PatternSyntax::paren, false, 3},
    {"AR1     ", PatternSyntax::compact, true, 1}, {"AR2     ", PatternSyntax::compact, true, 2},
    {"AR3     ", PatternSyntax::compact, true, 3}, {"MA1     ", PatternSyntax::compact, false, 1},
    {"MA2     ", PatternSyntax::compact, false, 2}, {"MA3     ", PatternSyntax::compact, false, 3},
};

// The paragraphs accepted only after the model's first OPTIONS line; false
// when the head is none of them.
bool dispatch_body_paragraph(RunState& run, int model, ReaderState& state, const std::string& head,
                             const std::string& line, std::size_t eq) {
  ModelSpecification& s = run.spec(model);
  ParagraphStreams io{run.input_unit(), run.report_unit(), run.console(), run.output_unit()};
  const int pos = static_cast<int>(eq) + 1;
  if (head == "MNAMES  ") {
    read_name_list(io, s, state.counters, kNameListMnames, line, pos);
  } else if (head == "FNAMES  ") {
    read_name_list(io, s, state.counters, kNameListFnames, line, pos);
  } else if (head == "DMNAMES ") {
    refuse_second(run, state.dmnames_seen, head);
    s.Dmnames.assign(s.mv, std::string(8, ' '));
    s.Deleted_variables.assign(s.mv, 0);
    read_name_list(io, s, state.counters, kNameListDmnames, line, pos);
  } else if (head == "TARGETL ") {
    refuse_second(run, state.targetl_seen, head);
    read_target_loadings(io, s);
  } else if (head == "TARGETA ") {
    refuse_second(run, state.targeta_seen, head);
    read_target_ar(io, s);
  } else if (head == "TARGETB ") {
    refuse_second(run, state.targetb_seen, head);
    read_target_ma(io, s);
  } else if (head == "LOADINGS" || head == "LAMBDA  ") {
    s.loadfix.assign(s.mv, s.nf, kNotGiven);
    s.loadequ.assign(s.mv, s.nf, 0);
    s.loadval.assign(s.mv, s.nf, kValueNotGiven);
    read_pattern(io, head, head == "LOADINGS" ? PatternSyntax::paren : PatternSyntax::compact, s.loadfix, s.loadequ,
                 s.loadval, s.mv, false);
    state.pattern_heads.loadings = head;
  } else if (head == "PARA:PSI" || head == "PSI     ") {
    s.psifix.assign(s.nf, s.nf, kNotGiven);
    s.psiequ.assign(s.nf, s.nf, 0);
    s.psival.assign(s.nf, s.nf, kValueNotGiven);
    read_pattern(io, head, head == "PARA:PSI" ? PatternSyntax::paren : PatternSyntax::compact, s.psifix, s.psiequ,
                 s.psival, s.nf, true);
    state.pattern_heads.psi = head;
  } else if (head == "RWEIGHT ") {
    read_weights(io, head, s.RegWeight);
  } else if (head == "LWEIGHT ") {
    read_weights(io, head, s.LagWeight);
  } else {
    for (const WeightHead& w : kWeightHeads) {
      if (head != w.head) continue;
      if (w.autoregressive)
        read_weight_pattern_lag(run, io, head, w.syntax, w.lag, s.nar, "NAR", s.Afix, s.Aequ, s.Aval, s.nf);
      else
        read_weight_pattern_lag(run, io, head, w.syntax, w.lag, s.nma, "NMA", s.Bfix, s.Bequ, s.Bval, s.nf);
      take_weight_head(w.autoregressive ? state.pattern_heads.ar : state.pattern_heads.ma, w.lag, head);
      return true;
    }
    return false;
  }
  return true;
}

// Handles one head line; false when the head is not taken.
bool dispatch_paragraph(RunState& run, int model, ReaderState& state, const std::string& head,
                        const std::string& line, std::size_t eq) {
  if (head == "TITLE   ") {
    copy_title(run, line, eq);
    return true;
  }
  if (head == "OPTIONS ") {
    take_options_line(run, model, line, eq);
    return true;
  }
  if (run.spec(model).options_seen != 1) return false;
  return dispatch_body_paragraph(run, model, state, head, line, eq);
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
  ReaderState state;
  const ReadingStart start{model, text_records_read(run.input_unit())};
  if (model == 1) refuse_unreadable_form(run);
  std::string line;
  for (int heads = 0; heads < kMaxParagraphs; ++heads) {
    read_head_line(run, start, line);
    upper_case_line(line);
    if (is_end_marker(line)) break;
    run.report_unit() << line << '\n';
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      write_free(run.console(), {std::string("Error Stop")});
      const long at = text_records_read(run.input_unit());
      stop_with_lines(run.report_unit(),
                      free_format_line({std::string("The equal sign did not appear, check your input lines.")}) +
                          missing_second_model(run, start, "line " + std::to_string(at) + " holds no \"=\""));
    }
    const std::string head = paragraph_head(run, line, eq);
    if (!dispatch_paragraph(run, model, state, head, line, eq)) report_unrecognized_head(run, head);
  }
  if (spec.options_seen == 0)
    refuse_paragraph(run, "The paragraphs of model " + std::to_string(model) + " have no OPTIONS line.");
  check_model_options(run, model);
  check_fixed_weights(run, model, state.pattern_heads);
  complete_model_specification(run, model);
  note_pattern_cells(run, model, state.pattern_heads);
}
