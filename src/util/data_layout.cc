/*
 * Judges the line layout of a block from what a free-format read recorded, and words the result
 * for the user. layout_misfit walks the lines in order and returns the first breach, which
 * describe_misfit turns into text given the same per_line. Both checks count through values_held,
 * so skipped values weigh the same in each.
 */
#include "util/data_layout.h"

#include <cassert>

namespace {

// The values line k of the list holds: those taken, and on the last line
// also those the read skipped.
int values_held(const FreeReadResult& read, std::size_t k) {
  // The skipped count belongs to the whole read, so only the last line gets it: lines with 3 and 2
  // values taken and 1 skipped hold 3 each.
  const bool last = k + 1 == read.lines.size();
  return read.lines[k].values + (last ? read.left_on_end_line : 0);
}

std::string values_text(int n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

}  // namespace

bool one_record_per_line(const FreeReadResult& read, int per_line) {
  return !read.lines.empty() && values_held(read, 0) == per_line;
}

LayoutMisfit layout_misfit(const FreeReadResult& read, int per_line) {
  assert(read.status == FreeReadStatus::ok || read.status == FreeReadStatus::end_of_file);
  for (std::size_t k = 0; k < read.lines.size(); ++k) {
    const FreeLineValues& line = read.lines[k];
    const int held = values_held(read, k);
    // Tested before the count, because 3,14 adds a value and would otherwise be reported as a
    // wrong count.
    if (line.decimal_comma) return {LayoutMisfit::Kind::decimal_comma, line.line, held};
    if (per_line > 0 && held != per_line) return {LayoutMisfit::Kind::count, line.line, held};
  }
  // Catches what the count lets through: with per_line 4, a last line of 3 taken and 1 skipped
  // holds 4.
  if (read.left_on_end_line > 0)
    return {LayoutMisfit::Kind::left_over, read.end_line, values_held(read, read.lines.size() - 1)};
  return {};
}

std::string describe_misfit(const LayoutMisfit& misfit, int per_line, const std::string& record) {
  const std::string line = "line " + std::to_string(misfit.line);
  switch (misfit.kind) {
    case LayoutMisfit::Kind::count:
      return line + " holds " + values_text(misfit.values) + ", but the first line of the block holds MV = " +
             std::to_string(per_line) + " (one " + record + " per line), so every line of the block must hold " +
             std::to_string(per_line) + ".";
    case LayoutMisfit::Kind::left_over:
      return line + " holds " + values_text(misfit.values) +
             ", and the block ends before the last of them: the values after its end would be skipped. Check NT "
             "and MV, and start every block on a new line.";
    case LayoutMisfit::Kind::decimal_comma:
      return line + " uses a comma as a decimal point (3,14 is read as the two values 3 and 14); write 3.14.";
    case LayoutMisfit::Kind::none: break;
  }
  // Callers must check for Kind::none first; with asserts disabled it yields an empty text.
  assert(false && "a misfit to describe");
  return std::string();
}

std::string where_list_ended(const FreeReadResult& read) {
  if (read.status == FreeReadStatus::slash) return "before a \"/\" on line " + std::to_string(read.end_line);
  if (read.end_line == 0) return "before the end of the file";
  return "before the end of the file (after line " + std::to_string(read.end_line) + ")";
}
