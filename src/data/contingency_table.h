#pragma once
// The lagged contingency table of two ordinal series.
#include <span>

#include "util/matrix.h"

// Counts the pairs (x(t), y(t - lag)), t = lag + 1..nt: row categories are
// the codes of the current occasion, column categories those of the
// occasion lag steps earlier, both numbered from the smallest code over all
// nt cases. table must be allocated with max - min + 1 rows for x and
// columns for y. Rows and columns without any count are then removed: the
// table of the non-empty categories, in ascending category order, fills the
// leading nrow x ncol block, and the rest of the table is left as it was.
void build_contingency_table(std::span<const int> x, std::span<const int> y, int lag, IntMatrix& table, int& nrow,
                             int& ncol);
