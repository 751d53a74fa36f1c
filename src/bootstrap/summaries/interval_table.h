#pragma once
// A table of intervals, one row per name and one cell per column: a heading
// line of the column names, a line marking the lower and the upper bound of
// each column, then each row's 8-character name and its cells
// "(" lower ",  " upper ")", both bounds in F5.2. A cell whose two bounds
// both exceed 1e10 (limits that could not be formed) stays blank. Ten cells
// to a line; an eleventh column continues on the next line.
#include <iosfwd>

#include "util/matrix.h"
#include "util/name_list.h"

// lower and upper are n x m; n row names, m column names.
void print_interval_table(std::ostream& unit, const Matrix& lower, const Matrix& upper, const NameList& row_names,
                          const NameList& col_names);
