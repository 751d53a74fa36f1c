#pragma once
// The one formatter behind every fixed report layout, in the edit descriptors
// of the layouts themselves: Iw[.m], Fw.d, Ew.d[Ee], ESw.d[Ee], Gw.d[Ee], Aw,
// nX, Tn, "/" record breaks, quoted literals, repeat counts before an item or
// a parenthesised group, and format reversion when items remain. A value too
// wide for its field fills the whole field with asterisks. Gw.d chooses the F
// or E form after rounding to d significant digits. An exponent that needs
// three digits is written with its E (1.0E+100, not 1.0+100), so that other
// programs read it back. Non-finite values print as NaN, Inf and -Inf,
// right-aligned in the field (asterisks when the field is too narrow).
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Field editors: each returns exactly w characters.
std::string format_I(long long value, int w, int m = -1);
std::string format_F(double x, int w, int d);
std::string format_E(double x, int w, int d, int e = 0);   // e = 0: the default exponent width
std::string format_ES(double x, int w, int d, int e = 0);
std::string format_G(double x, int w, int d, int e = 0);
std::string format_A(std::string_view text, int w);         // right-aligned when shorter, cut to w when longer

// One item of a formatted write: an integer, a real or a text.
using FormatItem = std::variant<int, double, std::string>;

// Applies a format such as "(1X,A8,2X,6F10.3)" to the items and returns the
// records it makes (one per "/" or reversion; never a trailing newline).
// Edit descriptors are upper- or lower-case; the parentheses are optional.
std::vector<std::string> format_records(std::string_view format, const std::vector<FormatItem>& items);

// Writes the records of format_records, each followed by '\n'.
void write_formatted(std::ostream& out, std::string_view format, const std::vector<FormatItem>& items);

// Free-format (list-directed) output: one leading blank, then the items
// separated by blanks, one line. Reals are written in the shortest form that
// reads back to the same double.
void write_free(std::ostream& out, const std::vector<FormatItem>& items);
std::string free_format_number(double x);
