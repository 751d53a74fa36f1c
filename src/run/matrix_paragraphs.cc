/*
 * Turns the text of model specification paragraphs into the arrays of ModelSpecification. Pattern
 * and target rows are fetched as records, cut into cells, checked for width and converted; weights
 * come from a free-format read, and names from a head line the caller has already read. Cells are
 * 0-based in the split rows and 1-based in the matrices. The stop helpers do not return, so a
 * caller uses a line or number without testing for failure. NameCounters carries list positions
 * from one name paragraph to the next, and DMNAMES matches names already stored, so MNAMES has to
 * come first.
 */
#include "run/matrix_paragraphs.h"

#include <string_view>
#include <vector>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/free_format_reader.h"
#include "util/text_file.h"

namespace {

constexpr int kMaxBlankLines = 50;
constexpr std::size_t kNameTokenColumns = 16;
// Counted in bytes and including the marker of a compact cell: "*0.1234567" just fits with 10, and
// one more digit stops the run.
constexpr std::size_t kCellWidth = 10;
// Applies to each half of an (E, V) cell separately, after its blanks are dropped.
constexpr std::size_t kPatternFieldWidth = 8;

// A stop whose message the report alone carries.
[[noreturn]] void stop_after_report(ParagraphStreams& io, const std::string& message) {
  stop_with_lines(io.report, free_format_line({message}));
}

// A stop that also tells the console to look at the report.
[[noreturn]] void stop_with_notice(ParagraphStreams& io, const std::string& message) {
  // The console line has to go out first, because stop_with_lines does not return.
  write_free(io.console, {std::string("Error Stop, Look at your output file")});
  stop_with_lines(io.report, free_format_line({message}));
}

// Echoes the row ahead of the message, which refers to "the above row".
[[noreturn]] void stop_on_unreadable_row(ParagraphStreams& io, const std::string& line) {
  io.report << line << '\n';
  stop_after_report(io, "Errors in reading the above row.");
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// End of input inside a paragraph is fatal here, so callers can use line without a test. The head
// is trimmed because it may arrive blank-padded.
void read_body_line(ParagraphStreams& io, const std::string& head, std::string& line) {
  if (!read_text_record(io.in, line))
    stop_with_notice(io, "The specification file ended inside the " + trim_trailing_blanks(head) + " paragraph.");
}

// An empty line counts as blank; a line holding a tab does not.
bool is_blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// Reads lines until a non-blank one, at most 50; false when the 50th is
// still blank (line then holds it).
bool read_nonblank_line(ParagraphStreams& io, const std::string& head, std::string& line) {
  for (int read = 1; read <= kMaxBlankLines; ++read) {
    read_body_line(io, head, line);
    if (!is_blank(line)) return true;
  }
  return false;
}

// The character values of a list-directed line: separated by blanks or by
// one comma with blanks around it; two commas with only blanks between them
// enclose an empty value.
std::vector<std::string> split_cells(const std::string& line) {
  // "1, ,?" gives "1", an empty cell and "?", while "1 , 2" gives two cells. A comma at the start
  // of the line yields an empty first cell; one at the end adds nothing.
  std::vector<std::string> cells;
  std::string current;
  bool in_value = false;
  bool after_value = false;  // a value (or empty value) ended; a comma closes it
  for (char c : line) {
    if (c == ' ' || c == ',') {
      if (in_value) {
        cells.push_back(current);
        current.clear();
        in_value = false;
        after_value = true;
      }
      if (c == ',') {
        // A comma after a value merely closes it. With no value since the previous comma or the
        // start of the line, it stands for an empty cell.
        if (!after_value) cells.emplace_back();
        after_value = false;
      }
      continue;
    }
    in_value = true;
    after_value = false;
    current += c;
  }
  if (in_value) cells.push_back(current);
  return cells;
}

// Refuses a cell that would have to be cut to fit its field: a cut number
// would silently be another number.
void check_cell_width(ParagraphStreams& io, const std::string& head, const std::string& cell) {
  if (cell.size() > kCellWidth)
    stop_with_notice(io, "The cell " + quoted(cell) + " of the " + trim_trailing_blanks(head) + " paragraph is longer than 10 characters.");
}

double cell_number(ParagraphStreams& io, const std::string& head, const std::string& text) {
  double value = 0.0;
  if (!parse_free_real(text, value))
    stop_with_notice(io, "The cell " + quoted(text) + " of the " + trim_trailing_blanks(head) + " paragraph is not a number.");
  return value;
}

// Reads the cells of one target row: exactly n of them, the rest ignored.
std::vector<std::string> target_row_cells(ParagraphStreams& io, const std::string& head, const std::string& line,
                                          int n) {
  std::vector<std::string> cells = split_cells(line);
  // The count is tested before the resize, which would otherwise fill a short row with empty
  // cells. Widths are tested after it, so long text beyond the nth cell does no harm.
  if (static_cast<int>(cells.size()) < n) stop_on_unreadable_row(io, line);
  cells.resize(static_cast<std::size_t>(n));
  for (const std::string& cell : cells) check_cell_width(io, head, cell);
  return cells;
}

// The cells of one weight-matrix target, nf x nf per lag, lag 1 first.
void read_weight_target(ParagraphStreams& io, const std::string& head, int lags, int nf, Matrix3& target) {
  target.assign(lags, nf, nf, kUnspecifiedTarget);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  for (int k = 1; k <= lags; ++k)
    for (int i = 1; i <= nf; ++i) {
      // The result can be ignored: after 50 blank lines the blank line goes on to
      // target_row_cells, which finds too few cells and stops the run.
      read_nonblank_line(io, head, line);
      rows.push_back(target_row_cells(io, head, line, nf));
    }
  // Conversion starts once every row has been read, so a short row or an overlong cell is reported
  // ahead of a bad number in an earlier row. Going column by column, the leftmost bad column of a
  // lag is named first.
  for (int k = 1; k <= lags; ++k)
    for (int j = 1; j <= nf; ++j)
      for (int i = 1; i <= nf; ++i) {
        // Rows of all lags lie one after another: with nf = 3, row 1 of lag 2 is rows[3].
        const std::string& cell = rows[static_cast<std::size_t>((k - 1) * nf + i - 1)][static_cast<std::size_t>(j - 1)];
        target(k, i, j) = cell == "?" ? kUnspecifiedTarget : cell_number(io, head, cell);
      }
}

// The cell readers write just what a cell states and rely on these values for the rest, so this
// has to run before the first cell is taken.
void set_not_given(IntMatrix& fix, IntMatrix& equ, Matrix& val) {
  fix.fill(kNotGiven);
  equ.fill(0);
  val.fill(kValueNotGiven);
}

// Copies each element below the diagonal to its mirror place, equality group included, so both
// halves describe the same parameter. It has to follow the last row; earlier, it would copy
// elements still marked as not given.
void mirror_lower_triangle(IntMatrix& fix, IntMatrix& equ, Matrix& val) {
  for (int j = 2; j <= fix.cols(); ++j)
    for (int i = 1; i < j && i <= fix.rows(); ++i) {
      fix(i, j) = fix(j, i);
      equ(i, j) = equ(j, i);
      val(i, j) = val(j, i);
    }
}

// Blanks inside the text go too, so "1 0" becomes "10". Passing a blank as dropped removes blanks
// alone.
std::string without_blanks_and(std::string_view text, char dropped) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != dropped) kept += c;
  return kept;
}

void check_field_width(ParagraphStreams& io, const std::string& head, const std::string& text) {
  if (text.size() > kPatternFieldWidth)
    stop_with_notice(io, "The entry " + quoted(text) + " of the " + trim_trailing_blanks(head) + " paragraph is longer than 8 characters.");
}

// One (E, V) cell; text runs from after the previous ")" to before this one.
void take_paren_cell(ParagraphStreams& io, const std::string& head, std::string_view text, int& fix, int& equ,
                     double& val) {
  // The text comes without its ")". "(2, 0.5)" gives fix 1, equ 2, val 0.5; "(*, *)" gives fix 2
  // and leaves equ 0 and val 100.0; "(0, 0.7)" gives fix 0 and val 0.7.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) stop_after_report(io, " Errors occur when specifying the parameters");
  if (text.find(',', comma + 1) != std::string_view::npos)
    stop_with_notice(io, "A cell of the " + trim_trailing_blanks(head) + " paragraph holds more than one comma: " +
                             std::string(text) + ")");
  const std::string E = without_blanks_and(text.substr(0, comma), '(');
  const std::string V = without_blanks_and(text.substr(comma + 1), ' ');
  check_field_width(io, head, E);
  check_field_width(io, head, V);
  int group = 0;
  const bool free = E == "*";
  if (!free && !parse_free_integer(E, group))
    stop_with_notice(io, "The entry " + quoted(E) + " of the " + trim_trailing_blanks(head) + " paragraph is neither * nor an integer.");
  const bool default_start = V == "*";
  double value = 0.0;
  if (!default_start && !parse_free_real(V, value))
    stop_with_notice(io, "The entry " + quoted(V) + " of the " + trim_trailing_blanks(head) + " paragraph is neither * nor a number.");
  // Group 0 means fixed, not free without a group. "(0, *)" is accepted and leaves a fixed element
  // whose value is still marked as not given.
  if (!free && group == 0) {
    fix = kFixFixed;
    val = default_start ? kValueNotGiven : value;
    return;
  }
  if (!free) equ = group;
  fix = default_start ? kFixFreeDefaultStart : kFixFreeGivenStart;
  if (!default_start) val = value;
}

void take_compact_cell(ParagraphStreams& io, const std::string& head, const std::string& cell, int& fix, int& equ,
                       double& val) {
  // "?" gives fix 2, "*0.5" gives fix 1 with val 0.5, "#3" gives fix 1 with equ 3, and "0.7" gives
  // fix 0 with val 0.7. An empty cell, as two commas leave it, matches no marker and goes to the
  // number conversion at the end. Text after a leading "?" is ignored.
  const char first = cell.empty() ? ' ' : cell[0];
  if (first == '?') {
    fix = kFixFreeDefaultStart;
    return;
  }
  if (first == '*') {
    fix = kFixFreeGivenStart;
    val = cell_number(io, head, cell.substr(1));
    return;
  }
  if (first == '#') {
    int group = 0;
    if (!parse_free_integer(cell.substr(1), group))
      stop_with_notice(io, "The cell " + quoted(cell) + " of the " + trim_trailing_blanks(head) + " paragraph has no group number.");
    // Free with its value left not given: like every free element, it
    // starts from the start that the fit computes.
    fix = kFixFreeGivenStart;
    equ = group;
    return;
  }
  fix = kFixFixed;
  val = cell_number(io, head, cell);
}

// Both cuts keep whole characters: a name cut inside one would carry a
// broken byte into every report that prints it.
std::string name_from_token(std::string_view token) {
  // Columns are cut before blanks are dropped, so blanks use up the 16 columns: a letter in column
  // 17 is lost even if the name is short. " FACTOR ONE" becomes "FACTORONE" and then "FACTORON".
  // The padding gives names one length, which lets delete_by_name compare them directly. A token
  // of blanks gives a blank name.
  std::string name;
  for (char c : token.substr(0, whole_character_length(token, kNameTokenColumns)))
    if (c != ' ') name += c;
  name.resize(whole_character_length(name, kNameLength));
  return pad_to(name, kNameLength);
}

// The token as the user wrote it: without the blanks around it.
std::string written_token(std::string_view token) {
  const std::size_t first = token.find_first_not_of(' ');
  // Without this return, substr would throw for a token of blanks, since npos lies past its end.
  if (first == std::string_view::npos) return std::string();
  return std::string(token.substr(first, token.find_last_not_of(' ') - first + 1));
}

// A token whose text the name does not hold whole gets one note with the
// text as written and the name kept.
void note_cut_name(ParagraphStreams& io, const char* list, std::string_view token, const std::string& name) {
  // Compared without blanks, so "VAR 1" kept as "VAR1" draws no note, while text lost to either
  // cut does.
  std::string written;
  for (char c : token)
    if (c != ' ') written += c;
  const std::string kept = trim_trailing_blanks(name);
  if (written == kept) return;
  io.output << "Note: the " << list << " name \"" << written_token(token) << "\" is cut to \"" << kept
            << "\": a name keeps at most " << kNameLength << " bytes, from the first " << kNameTokenColumns
            << " columns.\n";
}

void store_name(ParagraphStreams& io, NameList& names, int& count, const std::string& name, const char* what,
                const char* limit) {
  // count is both the number of names stored and the last 1-based position used, so the test has
  // to precede the increment.
  if (count == names.size())
    stop_with_notice(io, std::string("The ") + what + " paragraphs give more names than " + limit + " = " +
                             std::to_string(names.size()) + ".");
  names(++count) = name;
}

// One name that deletes several variables deletes every one of them; the
// note names each by its number and by the MNAMES text it was read from.
void note_several_deleted(ParagraphStreams& io, const NameCounters& counters, const std::string& name,
                          const std::vector<int>& deleted) {
  std::string list;
  for (std::size_t n = 0; n < deleted.size(); ++n) {
    const auto k = static_cast<std::size_t>(deleted[n]);
    // Variable numbers are 1-based and the written texts 0-based. Where no written text exists for
    // k, the matched name stands in.
    const std::string written = k <= counters.mnames_written.size() ? counters.mnames_written[k - 1] : name;
    // Three matches read: "A" (variable 1), "B" (variable 2) and "C" (variable 5).
    list += std::string(n == 0 ? "" : n + 1 == deleted.size() ? " and " : ", ") + "\"" +
            trim_trailing_blanks(written) + "\" (variable " + std::to_string(k) + ")";
  }
  io.output << "Note: the DMNAMES name \"" << trim_trailing_blanks(name) << "\" matches the MNAMES names " << list
            << ", and deletes " << (deleted.size() == 2 ? "both" : "all " + std::to_string(deleted.size()))
            << ".\n";
}

void delete_by_name(ParagraphStreams& io, ModelSpecification& spec, NameCounters& counters, const std::string& name) {
  std::vector<int> deleted;
  for (int k = 1; k <= spec.mnames.size(); ++k) {
    // The scan goes on after a match, so Dmnames receives one entry for each variable deleted, not
    // one for each name given.
    if (spec.mnames(k) != name) continue;
    deleted.push_back(k);
    spec.Deleted_variables(k) = 1;
    store_name(io, spec.Dmnames, counters.Dmnames, name, "DMNAMES", "MV");
  }
  if (deleted.empty()) {
    stop_with_lines(io.report,
                    " The variable to be deleted, " + format_A(name, 8) + " , was not on the MNAMES list.\n");
  }
  if (deleted.size() > 1) note_several_deleted(io, counters, name, deleted);
}

}  // namespace

void read_name_list(ParagraphStreams& io, ModelSpecification& spec, NameCounters& counters, int kind,
                    const std::string& line, int eq_pos) {
  // A 1-based column used as a 0-based index points one past the "=": in "MNAMES = A, BC;" the "="
  // is column 8 and the first token starts at index 8.
  std::size_t start = static_cast<std::size_t>(eq_pos);  // 0-based column after the "="
  for (std::size_t p = start; p < line.size(); ++p) {
    // A token is taken when its delimiter is met, so text after the last "," or ";" is ignored.
    // Two delimiters in a row give a blank name that still uses a place in the list.
    if (line[p] != ',' && line[p] != ';') continue;
    const std::string_view token = std::string_view(line).substr(start, p - start);
    const std::string name = name_from_token(token);
    note_cut_name(io, kind == kNameListMnames ? "MNAMES" : kind == kNameListFnames ? "FNAMES" : "DMNAMES", token, name);
    start = p + 1;
    if (kind == kNameListMnames) {
      store_name(io, spec.mnames, counters.mnames, name, "MNAMES", "MV");
      // Has to stay paired with store_name: note_several_deleted finds the text of name k at
      // position k - 1.
      counters.mnames_written.push_back(written_token(token));
    }
    if (kind == kNameListFnames) store_name(io, spec.fnames, counters.fnames, name, "FNAMES", "NF");
    if (kind == kNameListDmnames) delete_by_name(io, spec, counters, name);
  }
}

void read_target_loadings(ParagraphStreams& io, ModelSpecification& spec) {
  const std::string head = "TARGETL";
  const int mv = spec.mv;
  const int nf = spec.nf;
  spec.column_sign.assign(nf, 0);
  spec.mtarget.assign(mv, nf, kUnspecifiedTarget);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  for (int i = 1; i <= mv; ++i) {
    // A row that 50 blank lines leave unfound is refused, as a row with too
    // few cells is, rather than read as nothing.
    if (!read_nonblank_line(io, head, line)) stop_on_unreadable_row(io, line);
    rows.push_back(target_row_cells(io, head, line, nf));
  }
  for (int j = 1; j <= nf; ++j)
    for (int i = 1; i <= mv; ++i) {
      const std::string& cell = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      if (cell == "?") continue;
      if (cell == "+") {
        // Rows run upward within a column, so the topmost "+" wins: with "+" in rows 2 and 5,
        // column_sign holds 2 and row 5 draws the notice. The run goes on, and both cells stay
        // unspecified.
        if (spec.column_sign(j) == 0)
          spec.column_sign(j) = i;
        else
          write_free(io.report, {std::string(" More than one + is specified for the column No.")});
        continue;
      }
      spec.mtarget(i, j) = cell_number(io, head, cell);
    }
}

// With nar 0 no body line is consumed.
void read_target_ar(ParagraphStreams& io, ModelSpecification& spec) {
  read_weight_target(io, "TARGETA", spec.nar, spec.nf, spec.Atarget);
}

void read_target_ma(ParagraphStreams& io, ModelSpecification& spec) {
  read_weight_target(io, "TARGETB", spec.nma, spec.nf, spec.Btarget);
}

void read_pattern_paren(ParagraphStreams& io, const std::string& head, IntMatrix& fix, IntMatrix& equ, Matrix& val,
                        int rows, bool symmetric) {
  set_not_given(fix, equ, val);
  const int columns = fix.cols();
  std::string line;
  for (int r = 1; r <= rows; ++r) {
    // Blank lines are not skipped here, unlike in the compact syntax: a blank line is a row
    // without cells, and its elements stay not given.
    read_body_line(io, head, line);
    const int cells_in_row = symmetric ? r : columns;
    std::size_t cell_start = 0;
    int c = 0;
    // A symmetric row ends at its diagonal cell and the rest of the line is ignored. A full row is
    // scanned to its end, so that a surplus cell is found.
    for (std::size_t p = 0; p < line.size() && !(symmetric && c == cells_in_row); ++p) {
      if (line[p] != ')') continue;
      // Tested before the cell is stored, as column c would lie outside the matrices.
      if (++c > cells_in_row)
        stop_with_notice(io, "Row " + std::to_string(r) + " of the " + trim_trailing_blanks(head) + " paragraph has more than " +
                                 std::to_string(columns) + " cells.");
      // Text between two cells belongs to the later one, so a comma between ")" and "(" counts as
      // a second comma in that cell and stops the run.
      take_paren_cell(io, head, std::string_view(line).substr(cell_start, p - cell_start), fix(r, c), equ(r, c),
                      val(r, c));
      cell_start = p + 1;
    }
  }
  if (symmetric) mirror_lower_triangle(fix, equ, val);
}

void read_pattern_compact(ParagraphStreams& io, const std::string& head, IntMatrix& fix, IntMatrix& equ, Matrix& val,
                          int rows, bool symmetric) {
  set_not_given(fix, equ, val);
  std::string line;
  for (int r = 1; r <= rows; ++r) {
    const int needed = symmetric ? r : fix.cols();
    if (!read_nonblank_line(io, head, line)) continue;  // the row stays not given
    std::vector<std::string> cells = split_cells(line);
    // Surplus cells are ignored, even overlong ones, because just the needed cells are checked
    // below.
    if (static_cast<int>(cells.size()) < needed) stop_on_unreadable_row(io, line);
    for (int c = 1; c <= needed; ++c) {
      const std::string& cell = cells[static_cast<std::size_t>(c - 1)];
      check_cell_width(io, head, cell);
      take_compact_cell(io, head, cell, fix(r, c), equ(r, c), val(r, c));
    }
  }
  if (symmetric) mirror_lower_triangle(fix, equ, val);
}

void read_weights(ParagraphStreams& io, const std::string& head, Vector& weights) {
  std::vector<double> values;
  // The numbers are gathered apart from weights, so a stop on a bad value or at the end of the
  // file leaves the weights untouched.
  const FreeReadResult result = read_free_reals(io.in, weights.size(), values);
  if (result.status == FreeReadStatus::end_of_file)
    stop_with_notice(io, "The specification file ended inside the " + trim_trailing_blanks(head) + " paragraph.");
  if (result.status == FreeReadStatus::bad_value)
    stop_with_notice(io, "The value " + quoted(result.bad_token) + " of the " + trim_trailing_blanks(head) + " paragraph is not a number.");
  // Runs over the values read, not over the weights, so a list ended early keeps the later
  // weights.
  for (std::size_t k = 0; k < values.size(); ++k) weights(static_cast<int>(k) + 1) = values[k];
}
