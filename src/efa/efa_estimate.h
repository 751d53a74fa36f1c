#pragma once
// Exploratory factor analysis of one correlation matrix by ordinary least
// squares: the unique variances Psi minimise half the sum of squares of the
// p - m smallest eigenvalues of R - Psi; the loadings follow from the m
// largest. It supplies the first-stage loadings of the starting values.
#include <iostream>

#include "util/matrix.h"
#include "util/name_list.h"

// Slots of the nine-integer option vector that are read (1-based).
inline constexpr int kRescaleSlot = 1;    // 1: rescale to a unit-diagonal reproduced matrix
inline constexpr int kMethodSlot = 2;     // 7: ordinary least squares
inline constexpr int kResidualsSlot = 8;  // 3 (with rescaling): residuals
inline constexpr int kDetailsSlot = 9;    // 1: the discrepancy details F1 and F2
inline constexpr int kOptionSlots = 9;

// Factor-analyses R (packed, p = SMC.size() variables) with m = loadings.cols()
// factors from up to four starting points for Psi: (1 - SMC)(1 - m/(2p)),
// 1 - SMC, 0.5, and the sweep start; the next is taken only when the
// previous reaches the iteration limit. Writes the SMC table, the iteration
// tables (trace on) and the result tables to print_unit; pass null_stream()
// to print nothing (the iteration's two warning headings go there too): the
// tables, the residuals and the discrepancy details are then not computed.
// Leaves the rescaled, unrotated loadings (each column reflected to a
// non-negative sum) in loadings and the rescaled Psi in Psi (resized to p).
// Returns 0 converged, 1 converged with a near-zero pivot or an estimate on
// a bound, -1 no starting point converged (results still computed from the
// last one). An R with entries that are not finite, or a final R - Psi that
// cannot be decomposed, gives -1 with zero loadings and a console message; a
// starting point that SMCs which are not finite would make is skipped.
[[nodiscard]] int efa_estimate(int decimals, std::ostream& print_unit, bool trace, const IntVector& options,
                               int iteration_limit, double tolerance, const Vector& R, const Vector& SMC,
                               Matrix& loadings, Vector& Psi, const NameList& names,
                               std::ostream& console = std::cout);

// The fourth starting point: each variable's diagonal of R after sweeping m
// off-diagonal pivots chosen by largest magnitude (from a pass that leaves
// that variable out when it served as a pivot), floored at 0. Each value lies
// between 0 and the diagonal of R.
Vector efa_sweep_start(const Vector& R, int p, int m);
