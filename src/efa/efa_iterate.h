#pragma once
// Newton iteration with bounded steps for the unique variances of the
// exploratory factor analysis: every Psi_i is kept within [0, 100].
#include <iosfwd>

#include "util/matrix.h"

inline constexpr double kPsiLowerBound = 0.0;
inline constexpr double kPsiUpperBound = 100.0;

// Minimises the discrepancy F(Psi) of efa_discrepancy.h from the given Psi:
// Newton steps on the free set chosen by NLESR, up to five halvings when F
// does not decrease, until the largest free gradient magnitude is below the
// tolerance. With trace on, writes the iteration table to print_unit.
// Returns 0 converged (the last bounded step counted no near-zero pivot and
// no estimate on a bound), 1 converged with one of those, or -1: the
// iteration limit was reached (the boxed "Iteration limit reached; Brisel has
// terminated." goes to print_unit whatever it is), or R - Psi could not be
// decomposed. Psi holds the last point.
[[nodiscard]] int efa_iterate(std::ostream& print_unit, bool trace, int p, int m, int iteration_limit, int method,
                              double tolerance, const Vector& R, Vector& Psi);

// The bounded Newton step on the augmented matrix HessG of efa_discrepancy.h
// (order p + 1, swept in place): snaps Psi to bounds within 1e-6 (resets all
// of Psi to 0.5 when any lies outside them), sweeps an admissible set of
// pivots (Delta_In(i) = +1 for the variables swept in, -1 for the others),
// and gives the step length (at most 1) that keeps every free estimate
// within its bounds, with NZP (near-zero pivots left out) and POB (estimates
// that end on a bound). When four passes do not settle the set, the boxed
// "Warning: Admissible set may not have been found in NLESR" goes to print_unit.
void NLESR(std::ostream& print_unit, Vector& HessG, int p, double& step, Vector& Psi, IntVector& Delta_In, int& NZP,
           int& POB);
