#pragma once
// A change of the factors of a whole dynamic solution, f~ = T^-1 f, carried
// through every matrix of the solution so that the manifest model is kept:
// loadings L T, lagged factor covariances and the shock covariance
// T^-1 X T^-T, AR and MA weights T^-1 W T. Also the sign step that reflects
// each factor towards its reference variable.
#include <iosfwd>

#include "util/matrix.h"

// A dynamic factor solution of m factors and p variables. A set of weights
// whose order is 0 is empty (dim1() == 0) and is then left alone.
struct DynamicSolution {
  Matrix loadings;  // (p, m)
  Matrix psi;       // (m, m), shock covariance
  LaggedArray phi;  // (L, m, m), lagged factor covariances Phi(0..L), lag first
  Matrix3 A;        // (nar, m, m), AR weights, lag first
  Matrix3 B;        // (nma, m, m), MA weights, lag first
};

// Transforms the solution by T (m x m) with its inverse Tinv given:
// loadings := loadings T; every Phi(k) and psi := Tinv X Tinv'; every A_k and
// B_k := Tinv W T. Each product is formed apart from its operands.
void apply_transformation_with_inverse(const Matrix& T, const Matrix& Tinv, DynamicSolution& solution);

// The same with T^-1 computed by LU factorisation. Returns 0, or the code of
// the failed inversion (written to the console by invert_matrix_lu) with the
// solution left unchanged.
[[nodiscard]] int apply_transformation(const Matrix& T, DynamicSolution& solution, std::ostream& console);

// The sign step: factor j is reflected (its loading column, and the row and
// column of every Phi(k), A_k, B_k and of psi, whose diagonals keep their
// sign) when column_sign(j) = r != 0 and loadings(r, j) <= 0. column_sign
// holds one row number (or 0) per factor; an empty column_sign reflects
// nothing. Returns the number of factors reflected.
int reflect_to_reference_variables(const IntVector& column_sign, DynamicSolution& solution);

// Phi(0) of a solution as an m x m matrix.
Matrix lag_zero_matrix(const LaggedArray& phi);
