#pragma once
// Two services of the report of a solution: the implied lagged factor
// autocorrelations printed beside the model-free ones, lag by lag, and the
// largest absolute deviation of a matrix from its target.
#include <iosfwd>

#include "util/matrix.h"
#include "util/name_list.h"

// For each lag k = 0..nlags-1 a block: the title line, a header of the nf
// names (right-justified) over both halves, and one row per factor with
// phi_implied(k, i, 1..nf) on the left and phi_free(k, i, 1..nf) on the
// right (F8.2), then two empty lines; a dash line separates the block of lag
// nlag (the largest fitted lag) from the extrapolated ones. Both arrays hold
// at least nlags lags of nf x nf; nf is at most 98.
void print_implied_and_free_phi(std::ostream& unit, int nlags, int nlag, int nf, const NameList& names,
                                const LaggedArray& phi_implied, const LaggedArray& phi_free);

// The largest absolute deviation over the counting cells: every cell without
// a target, the cells whose target differs from 9.0 by more than 1e-9 with
// one; the deviation is the value itself without a target, value - target
// with one. row and col name the first cell in column order that reaches
// max_dev (a deviation that is not a number counts as the largest, the first
// such cell in column order); sum_sq sums the squared deviations column by
// column; count is the number of counting cells. No counting cell: max_dev
// is the most negative double, position (0, 0), sum_sq 0, count 0.
struct TargetDeviation {
  double max_dev = 0.0;
  int row = 0;
  int col = 0;
  double sum_sq = 0.0;
  int count = 0;
};
TargetDeviation max_abs_deviation_from_target(const Matrix& values, const Matrix* target = nullptr);

// name without its trailing blanks, right-justified in 8 characters.
std::string right_justified_name(const std::string& name);
