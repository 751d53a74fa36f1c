#pragma once
// Autoregressive weights from lagged factor correlations by Whittle's
// multivariate Levinson-Durbin recursion (Whittle 1963), which solves the
// Yule-Walker equations order by order with a forward and a backward
// autoregression side by side.
#include <iostream>

#include "util/matrix.h"

// DL_phi (lags 0..n, m x m), not changed: Phi(0..n), with Phi(-k) = Phi(k)'.
// DL_A(k) (n, m, m), lag first, for k = 1..n (DL_A resized to n sets): the
// weights A_k(1..k) of the order-k forward autoregression, which solve
// sum_{j=1..k} A_k(j) Phi(h - j) = Phi(h) for h = 1..k; blocks j > k are zero.
// A singular forward or backward innovation covariance is not an error: the
// inversion writes its " The problem 1 is " line to the console and that
// order's new highest-lag weight is the zero matrix.
void whittle_var_recursion(int n, int m, const LaggedArray& DL_phi, Array1<Matrix3>& DL_A,
                           std::ostream& console = std::cout);
