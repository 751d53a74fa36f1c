#pragma once
// Matrix printers that choose their number layout from the data: the named
// printer puts a whole row on one line in a fixed-point field just wide
// enough for the largest entry; the automatic printers choose a fixed-point
// or a general (fixed-or-exponent) layout from the largest magnitude and the
// decimals, and split the columns into blocks that fit a 79-character line.
//
// Labels are 8-character names. For the automatic printers a label list that
// is empty or whose first element is "********" labels the rows (or columns)
// by their numbers instead; rows and columns are judged separately.
// Non-finite entries take no part in choosing the layout; they print as NaN,
// Inf or -Inf in their fields.
#include <iosfwd>
#include <string>

#include "util/matrix.h"
#include "util/name_list.h"

// Writes x (n x m) with d >= 0 decimals in fields of w = max(12, g + d + 4)
// characters, g being the number of digits of the integer part of the largest
// magnitude. A heading line of column names (right-aligned over their fields)
// when col_names is not empty; then one line per row, led by the row name in
// columns 4-11 when row_names is not empty.
void print_named_matrix(std::ostream& unit, const Matrix& x, int d, const NameList& row_names = NameList(),
                        const NameList& col_names = NameList());

// Writes the n x m matrix held in x with leading dimension lda (element (i, j)
// at x[(j - 1)·lda + i - 1]); lda = 0 means the packed lower triangle of an
// n x n matrix, row by row, of which only the lower triangle is printed.
// decimals is clamped to -12..7; a negative count asks for that many
// significant digits. Starts with an empty line; blocks of columns follow,
// each with its heading line; a line "1" marks a page eject after about 50
// lines and wherever a block would not fit the rest of the page.
void print_matrix_auto_format(const double* x, int lda, int n, int m, int decimals, const NameList& row_labels,
                              const NameList& col_labels, std::ostream& unit);

// The same printout of the leading n x m part of x.
void print_matrix_auto_format_rect(const Matrix& x, int n, int m, int decimals, const NameList& row_labels,
                                   const NameList& col_labels, std::ostream& unit);

// The 8-character right-aligned decimal text of min(max(k, 0), 25): the one
// source of the numbers written into the automatic printers' layouts.
std::string int_to_format_piece(int k);
