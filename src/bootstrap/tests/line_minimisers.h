#pragma once
// One-dimensional minimisation for the gamma shape fit: golden-ratio
// bracketing with parabolic extrapolation, then Brent's method with first
// derivatives (after Numerical Recipes' mnbrak and dbrent). The polychoric
// code's minimisers (data/minimisers.h) are the same family with constants,
// bounds and equality tests of their own, which their figures depend on.
#include <iostream>

#include "bootstrap/tests/real_function.h"

namespace bootstrap {

// From the two points ax, bx, searches downhill (golden ratio 1.618034,
// parabolic steps limited to 100 times the last interval, the parabola's
// divisor kept at 0.01 or more in magnitude) for ax, bx, cx with bx between
// the other two and f(bx) below f(ax) and f(cx); fa, fb, fc get the values.
// When f(bx) > f(ax) the two points are exchanged first. Returns
// kMinimiserConverged, or kMinimiserNotConverged (the codes and the bound
// kMaxBracketRounds of data/minimisers.h) when 100 rounds found no
// rise (a function that never rises, points that no longer move apart, a
// value that is not a number): the triple is then the last one reached and
// need not bracket a minimum.
[[nodiscard]] int bracket_minimum(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc,
                                  const RealFunction& f);

// Brent's minimisation with derivatives on the bracket from bracket_minimum,
// starting at bx; the search stops when the minimiser is known to within
// about tol |x| + 2.2e-19. xmin receives the minimiser and f(xmin) is
// returned. After 1000 iterations without that end it writes
// "DBRENT: exceed number max iterations" to the console and returns the
// best point reached in xmin all the same.
double DBRENT(double ax, double bx, double cx, const RealFunction& f, const RealFunction& df, double tol,
              double& xmin, std::ostream& console = std::cout);

}  // namespace bootstrap
