#pragma once
// The lagged matrices of one sample series, shared by the parametric and
// the moving-block samples, and what a sample does with a variable that has
// no variance in it.
#include <vector>

#include "util/matrix.h"

// sigma(k, i, j) := sum over s = 1..T-k of y(s + k, i) y(s, j), for
// k = 0..sigma.max_lag() and all i, j; y is T x p, occasions as rows. The
// sums run in s order and are not divided; lags k >= T have no pairs and
// are zero. sigma keeps its shape (lags 0..K, p x p).
void lagged_cross_products(const Matrix& y, LaggedArray& sigma);

// Centres every column of y (T x p, occasions as rows) by its mean, formed
// as (the sum over t in t order) times 1/T.
void centre_columns(Matrix& y);

// The variables (numbers, ascending) whose T values in column j of y
// (T x p) are all equal; such a variable has no variance, also where its
// centred values would carry rounding residue.
template <typename T>
std::vector<int> constant_columns(const Array2<T>& y) {
  std::vector<int> constant;
  for (int j = 1; j <= y.cols(); ++j) {
    bool equal = true;
    for (int t = 2; t <= y.rows() && equal; ++t) equal = y(t, j) == y(1, j);
    if (equal) constant.push_back(j);
  }
  return constant;
}

// Every variable listed gets zero entries in its row and its column at
// every lag and 1 on the lag-0 diagonal, so that the fit which reads the
// record scales it without dividing by zero and finds it uncorrelated.
void clear_constant_variables(const std::vector<int>& constant, LaggedArray& sigma);
