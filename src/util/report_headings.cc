/*
 * Lays out headings, separators and left-adjusted integers for text reports. Both framed titles
 * are trimmed first, and the rule is sized from the trimmed text so that it lines up with the
 * title line. Heading lines go out through the format helpers, while int_to_text touches no stream
 * and edits the caller's string in place.
 */
#include "util/report_headings.h"

#include <cstdlib>
#include <ostream>

#include "util/fortran_format.h"

namespace {

constexpr int kDashLineLength = 80;

// The title as it is framed: without its leading and trailing blanks.
std::string trimmed_title(std::string_view title) {
  const std::size_t first = title.find_first_not_of(' ');
  // A blank or empty title ends here, before last is used; the star box then frames nothing, as
  // "****" around "*  *".
  if (first == std::string_view::npos) return {};
  const std::size_t last = title.find_last_not_of(' ');
  return std::string(title.substr(first, last - first + 1));
}

void write_free_text(std::ostream& unit, std::string text) { write_free(unit, {std::move(text)}); }

}  // namespace

void print_star_box_title(std::ostream& unit, std::string_view title) {
  const std::string t = trimmed_title(title);
  const std::string rule(t.size() + 4, '*');
  write_free_text(unit, rule);
  write_free_text(unit, "* " + t + " *");
  write_free_text(unit, rule);
}

void print_boxed_heading(std::ostream& unit, std::string_view title) {
  const std::string t = trimmed_title(title);
  const std::string rule = "o" + std::string(t.size() + 2, '=') + "o";
  write_free_text(unit, rule);
  write_free_text(unit, "| " + t + " |");
  write_free_text(unit, rule);
}

void print_dash_line(std::ostream& unit) {
  write_formatted(unit, "(/,/,A)", {std::string(kDashLineLength, '-')});
}

void print_dash_lines(std::ostream& unit) {
  const std::string dashes(kDashLineLength, '-');
  write_formatted(unit, "(/,/,A,/,A)", {dashes, dashes});
}

int int_to_text(int value, std::string& field) {
  // The incoming length is the width, so the caller must size field beforehand.
  const int w = static_cast<int>(field.size());
  field.assign(static_cast<std::size_t>(w), ' ');
  // Digits from the right end leftwards; 0 places none. The magnitude is
  // taken in a wider type so that the most negative int has one.
  long long d = std::llabs(static_cast<long long>(value));
  int position = w;
  while (d > 0 && position > 0) {
    field[static_cast<std::size_t>(position - 1)] = static_cast<char>('0' + d % 10);
    d /= 10;
    --position;
  }
  const int ndigits = w - position;
  const int needed = ndigits + (value < 0 ? 1 : 0);
  // Leftover digits mean the number is too wide; needed > w catches a sign without room, as -42 in
  // width 2.
  if (d > 0 || needed > w) {
    field.assign(static_cast<std::size_t>(w), ' ');
    if (w > 0) field[0] = '*';
    return 1;
  }
  // For -42 in width 4, position is 2, "42" is lifted out and field becomes "-42 ".
  const std::string digits = field.substr(static_cast<std::size_t>(position));
  field = (value < 0 ? "-" : "") + digits;
  field.resize(static_cast<std::size_t>(w), ' ');
  return 0;
}

// Zero or negative n writes nothing.
void empty_lines(std::ostream& unit, int n) {
  for (int i = 0; i < n; ++i) unit << '\n';
}
