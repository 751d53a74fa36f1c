#pragma once
// Order and sign matching of rotated factors to a target (order) matrix, and
// the factor exchanges and reflections it is made of. Every matrix that
// `carried` holds is permuted and reflected with the loadings.
#include <iosfwd>

#include "rotation/carried_matrices.h"
#include "util/matrix.h"

// Reorders the factors by pairwise exchanges (at most m*m, each the one that
// lowers the summed squared distances between loading column j, reflected
// when closer, and target column j most; ties go to the pair met first),
// then reflects every factor whose cross-product with its target column is
// negative. Distances and cross-products run over the rows where W is
// non-zero. When all m*m passes exchanged, writes a warning to the report
// and keeps the order reached. L, T and W are p x m.
void match_factors_to_order_matrix(Matrix& L, const Matrix& T, const IntMatrix& W, const CarriedMatrices& carried,
                                   std::ostream& report);

// Trades factors a and b: loading columns, rows and columns of every
// carried matrix (in packed Phi the diagonals trade, phi_ab stays).
void exchange_factors(Matrix& L, int a, int b, const CarriedMatrices& carried);

// Reflects factor i: its loading column, the off-diagonal elements of row and
// column i of Phi, and row and column i of every other carried matrix (whose
// diagonal element therefore keeps its sign).
void reflect_factor(Matrix& L, int i, const CarriedMatrices& carried);

// The closing sign rule after a rotation towards T: only when the values of
// T over the cells marked in W sum to exactly 0, every factor k that
// nonreflection (optional, length m) does not exempt is reflected when
// sum_i L(i, k) T(i, k) over all p rows, marked or not, is negative.
void reflect_to_zero_target(Matrix& L, const Matrix& T, const IntMatrix& W, const CarriedMatrices& carried,
                            const IntVector* nonreflection);
