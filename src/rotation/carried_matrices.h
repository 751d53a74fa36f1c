#pragma once
// The matrices of a dynamic solution that follow every change of the factors
// that a rotation makes to the loadings. Each may be absent (null); a routine
// that needs one says so in its contract. m is the number of factors.
#include "util/matrix.h"

struct CarriedMatrices {
  Vector* Phi = nullptr;            // lag-0 factor correlations, packed: (i, j), i >= j, at packed_index(i, j)
  Matrix3* A = nullptr;             // AR weights (nar, m, m), lag index first
  Matrix3* B = nullptr;             // MA weights (nma, m, m), lag index first
  Matrix* Psi = nullptr;            // shock covariance (m, m)
  LaggedArray* phi_lags = nullptr;  // lagged factor correlations, lags 0..L, each m x m
};

// Element (i, j) of a packed symmetric matrix, either triangle.
inline double& packed_element(Vector& packed, int i, int j) {
  return i >= j ? packed(packed_index(i, j)) : packed(packed_index(j, i));
}
