#pragma once
// The one formatter behind every fixed report layout, in the edit descriptors
// of the layouts themselves: Iw[.m], Fw.d, Ew.d[Ee], ESw.d[Ee], Gw.d[Ee], Aw,
// nX, Tn, "/" record breaks, quoted literals, repeat counts before an item or
// a parenthesised group, and format reversion when items remain. A value too
// wide for its field fills the whole field with asterisks, unless the write
// asks for the value to be kept (Overflow::fit, below). Output matches
// gfortran's: numbers are rounded correctly from their binary value (ties to
// even), F, E and G drop the zero before the point only when the field has
// no room for it, and a negative value that rounds to zero keeps its sign.
// Gw.d takes the F form when the value rounded to d significant digits has
// a decimal exponent 0..d. An exponent that needs three digits is written
// with its E (0.1000E+101, where gfortran writes 0.1000+101), so that other
// programs read it back. Non-finite values are right-aligned in the field:
// NaN, Infinity or -Infinity when the field holds the whole word, else Inf
// or -Inf, and asterisks when even that does not fit.
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What a field does with a number too wide for it. Fortran fills the field
// with asterisks, and the layouts that other programs read keep that. The
// reports that people read keep the number instead (fit). A real under Fw.d
// takes the first of these forms that fits, each tried in w - 1 characters
// behind a blank (which keeps it apart from what precedes it), then in all
// w: its F form with fewer decimals, one at least; its E form (0.ddE+xx)
// with max(d, 2) significant digits or fewer, two at least. When none fits,
// the field widens to a blank and the number: its F form with all d
// decimals when that has at most 15 digits (what a double carries), else
// its E form with max(d, 2) digits. Any other number (an integer, a real
// under E, ES or G, a value that is not finite as NaN, Inf or -Inf) widens
// its field to a blank and the number at its own width. A number that fits
// is written as with asterisks. Texts under A are cut to their field either
// way.
enum class Overflow { asterisks, fit };

// Field editors: each returns exactly w characters.
std::string format_I(long long value, int w, int m = -1);
std::string format_F(double x, int w, int d);
std::string format_E(double x, int w, int d, int e = 0);   // e = 0: the default exponent width
std::string format_ES(double x, int w, int d, int e = 0);
std::string format_G(double x, int w, int d, int e = 0);
std::string format_A(std::string_view text, int w);         // right-aligned when shorter, cut to w when longer

// The same numbers in w characters, or, when they do not fit, in the fields
// that Overflow::fit gives them (wider than w where it must).
std::string fitted_I(long long value, int w);
std::string fitted_F(double x, int w, int d);

// A number in a w-character field of Ew.d as another program (R among them)
// reads it back: non-finite values as NaN, Inf and -Inf, right-aligned.
std::string exported_number(double x, int w, int d);

// One item of a formatted write: an integer, a real or a text.
using FormatItem = std::variant<int, double, std::string>;

// Applies a format such as "(1X,A8,2X,6F10.3)" to the items and returns the
// records it makes (one per "/" or reversion; never a trailing newline).
// Edit descriptors are upper- or lower-case; the parentheses, and the commas
// between elements, are optional. As in Fortran the write ends at the first
// data descriptor left without an item (literals before it are written), so
// "(//)" without items makes three empty records; blanks of X or T appear
// only when something is written after them. An int item takes
// I, G (as Iw) or a real descriptor; a double takes F, E, ES or G; a text
// takes A (without w: the text as it is) or G (as Aw). Any other pairing, a
// malformed format, or items left over by a format that edits none, is a
// programming error (assert). With Overflow::fit a number too wide for its
// field takes the field described at Overflow, so what follows it on the
// record moves right by what its field widened.
std::vector<std::string> format_records(std::string_view format, const std::vector<FormatItem>& items,
                                        Overflow overflow = Overflow::asterisks);

// Writes the records of format_records, each followed by '\n'.
void write_formatted(std::ostream& out, std::string_view format, const std::vector<FormatItem>& items,
                     Overflow overflow = Overflow::asterisks);

// Free-format (list-directed) output: one leading blank, then the items
// separated by blanks, one line. Reals are written in the shortest form that
// reads back to the same double.
void write_free(std::ostream& out, const std::vector<FormatItem>& items);
// The line write_free writes, its '\n' included.
std::string free_format_line(const std::vector<FormatItem>& items);
std::string free_format_number(double x);
