#pragma once
// Small dense linear algebra of the beta shape fit and the smoothing's Newton
// iteration: Crout's LU decomposition with scaled partial pivoting and its
// substitution (after Numerical Recipes' ludcmp and lubksb), the mirrored
// copy of a lower triangle, and the smallest eigenvalue of a symmetric
// matrix by the Householder reduction and the QL iteration.
#include <iostream>

#include "util/matrix.h"

namespace bootstrap {

// a (n x n) is replaced by its LU factors (unit lower triangle below the
// diagonal), row j of the pivoted matrix being row indx(j) after the
// exchanges; d is +1 or -1 by the parity of the exchanges. A row whose
// elements are all below 1e-16 in magnitude stops the run through nrerror
// with "singular matrix in ludcmp"; a pivot below 1e-16 is replaced by 1e-20.
// Mismatched sizes stop the run through assert_eq3 with the tag "ludcmp".
void ludcmp(Matrix& a, IntVector& indx, double& d, std::ostream& console = std::cout);

// b is replaced by the solution of A x = b, with a and indx from ludcmp. The
// leading part of b up to the first partial sum above 1e-16 in magnitude is
// taken as zero in the forward substitution. Tag "lubksb" for the sizes.
void lubksb(const Matrix& a, const IntVector& indx, Vector& b, std::ostream& console = std::cout);

// c := a, then c(i, j) := a(j, i) for every i < j.
void symmetrize_from_lower(const Matrix& a, Matrix& c);

// The smallest eigenvalue of the symmetric matrix whose lower triangle is
// that of a. Returns 0, or kNoConvergence when the QL iteration does not
// converge (a matrix that is not finite); lambda is then 0.
[[nodiscard]] int smallest_eigenvalue(const Matrix& a, double& lambda);

// H := H + r I with r = 2 |lambda_min| (plus increment when that is below
// 1e-16), when the smallest eigenvalue lambda_min of the symmetric H (its
// lower triangle read) is not positive; a positive definite H is left
// alone. Returns 0, or kNoConvergence (H unchanged) when the eigenvalues
// cannot be computed.
[[nodiscard]] int ridge_to_positive_definite(Matrix& H, double increment);

}  // namespace bootstrap
