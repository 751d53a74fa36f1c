#pragma once
// Loadings and result tables of the exploratory factor analysis.
#include <iosfwd>

#include "util/matrix.h"
#include "util/name_list.h"

// From the final Psi: loadings = the m largest eigenvalues' unit eigenvectors
// times their square roots (a negative eigenvalue gives a zero column),
// rescaled to a unit-diagonal reproduced matrix when option slot 1 is 1
// (Psi rescaled with them), each column reflected when its sum is negative;
// then the loadings, unique-variance, standard-deviation and residual tables
// on print_unit as the option slots ask (on null_stream() none, and the
// residuals are not computed). Returns 0, or kNoConvergence when R - Psi
// cannot be decomposed (loadings zero, Psi unchanged, nothing printed).
[[nodiscard]] int efa_print_results(int decimals, std::ostream& print_unit, const IntVector& options, const Vector& R,
                                    const NameList& names, Matrix& loadings, Vector& Psi);

// The named-matrix layout for the packed lower triangle x of order p: a
// heading of all p column names, then row i with its first i values, in
// fields of max(12, g + d + 4) characters (g the digits of the integer part
// of the largest magnitude).
void print_named_packed_matrix(std::ostream& unit, const Vector& x, int p, int d, const NameList& row_names,
                               const NameList& col_names);
