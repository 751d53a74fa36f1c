#pragma once
// Tables that set two matrices side by side cell by cell: rotated values
// beside their targets, and confidence intervals. Both print at most ten
// 17-column cells to a line; further columns continue on the next line from
// column 1, headings likewise. A number too wide for its field keeps its
// digits (Overflow::fit of the formatter) and widens its cell. Sizes come
// from the matrices; names are 8-character texts, one per row and one per
// column.
#include <iosfwd>
#include <optional>

#include "util/matrix.h"
#include "util/name_list.h"

// The mark of a target cell left open (integer part 9).
inline constexpr double kUnspecifiedTarget = 9.0;

// Writes to the report stream the target T beside the rotated matrix L (both
// n x m): a line of column names, a line of "Tar.   Rot." heads, and one line
// per row. A target whose integer part is kUnspecifiedTarget (an open cell)
// shows "?".
// When row_numbers holds m entries, the cell (row_numbers(j), j) of every
// column j with a non-zero entry shows "+" instead of its target; an entry
// outside 1..n marks nothing. An empty row_numbers marks no cell.
void print_target_comparison_table(std::ostream& report, const Matrix& T, const Matrix& L, const NameList& row_names,
                                   const NameList& col_names, const IntVector& row_numbers = IntVector());

// Writes the intervals (A(i, j); B(i, j)) of the lower and upper matrices A
// and B (both n x m), bounds in F5.2 and F6.2: a line of column names, then
// one line per row. A bound equal to `unavailable`, the mark of a limit that
// could not be formed, fills its field with asterisks.
void print_interval_matrix(std::ostream& unit, const Matrix& A, const Matrix& B, const NameList& row_names,
                           const NameList& col_names, std::optional<double> unavailable = std::nullopt);
