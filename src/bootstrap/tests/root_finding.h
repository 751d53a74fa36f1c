#pragma once
// Root finding for the density-based limits: outward bracketing of a sign
// change and Brent's method (after Numerical Recipes' zbrac and zbrent).
#include <iosfwd>

#include "bootstrap/tests/real_function.h"

namespace bootstrap {

inline constexpr int kRootFound = 0;
inline constexpr int kRootNotBracketed = 1;

// Widens (x1, x2) on the side of the smaller |f|, by 1.6 times the width, up
// to 50 times, until f(x1) f(x2) < 0; success tells whether that was
// reached (the pair then keeps the last widening). Equal starting points
// write "you have to guess an initial range in zbrac" to the report.
void zbrac(const RealFunction& f, double& x1, double& x2, bool& success, std::ostream& report);

// The root of f between x1 and x2 to within 2 (3e-7 in single precision) |x|
// + tol/2, by inverse quadratic interpolation, secant and bisection steps.
// Returns kRootFound with the root, or kRootNotBracketed when
// f(x1) f(x2) > 0: then "The roots must be bracketed by the two starting
// values" goes to the console and x1, f(x1), x2, f(x2) to the report, and
// root is left alone. After 100 iterations "ZBRENT exceeding maximum
// iterations." goes to the console and the last iterate is the root.
[[nodiscard]] int ZBRENT(const RealFunction& f, double x1, double x2, double tol, double& root, std::ostream& report,
                         std::ostream& console);

}  // namespace bootstrap
