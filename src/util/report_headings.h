#pragma once
// The recurring shapes of every report: framed titles, boxed headings, dash
// separator lines, and integers turned into left-adjusted text for layouts
// built at run time. The routines write finished lines to the given stream
// and keep nothing between calls.
#include <iosfwd>
#include <string>
#include <string_view>

// Three free-format lines (each with its leading blank): k + 4 asterisks,
// "* " title " *", and k + 4 asterisks again, where the title is taken without
// its leading and trailing blanks and k is its length.
void print_star_box_title(std::ostream& unit, std::string_view title);

// Three free-format lines: "o", k + 2 equal signs and "o"; "| " title " |";
// the first line again. The title is trimmed as for print_star_box_title.
void print_boxed_heading(std::ostream& unit, std::string_view title);

// Two empty lines, then one line of exactly 80 dashes.
void print_dash_line(std::ostream& unit);

// Two empty lines, then two lines of exactly 80 dashes.
void print_dash_lines(std::ostream& unit);

// Writes value as left-adjusted decimal text into field, blank-padded to the
// field's own length w (0 writes no digit, so it leaves the field blank).
// Returns 0, or 1 with the field set to "*" and blanks when the sign and the
// digits need more than w characters.
[[nodiscard]] int int_to_text(int value, std::string& field);

// n empty lines.
void empty_lines(std::ostream& unit, int n);
