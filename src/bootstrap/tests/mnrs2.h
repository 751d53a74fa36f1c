#pragma once
// The stage iteration of the smoothing: a modified Newton-Raphson
// minimisation of the smoothing objective in which the Hessian is lifted to
// positive definiteness by a ridge, the step is solved and kept inside the
// parameter bounds by STPCON, and a step that does not lower the objective
// is halved up to five times.
#include <iosfwd>
#include <string>

#include "bootstrap/tests/smoothing_model.h"
#include "util/matrix.h"

namespace bootstrap {

// Bounds of every stage's parameters: -10 <= t1, t2, a_j <= 10 and
// 0 <= b_j <= 10, which keeps T monotone.
inline constexpr double kParameterBound = 10.0;

// Minimises the objective from x (n = 2k parameters, inside the bounds) and
// returns in x the best point seen, with the stop code: "tol1" when the
// criterion max |g_i| / sqrt(max(|f|, 0.01) H_ii), over the parameters that
// moved freely, is at or below tolerance in two consecutive iterations (or in
// iteration 1); "FLAT" after 26 iterations without a new best, or when the
// objective after a step exceeds 1e50 in magnitude or is not a number
// ("A Bug in the program!" on the console), or when the gradient at the
// start or the gradient or Hessian at an iterate is not finite (blew_up is
// set in these cases, else cleared), or when the eigenvalues of the Hessian
// cannot be found; "iter" at the limit ("MNRS2: exceeding maximum
// iterations" on the console). Writes the start line and, per iteration,
// the counters of STPCON and the iteration line to the report, with "not
// finite" in place of a number that is not; stage (counted from 0) labels
// them.
std::string MNRS2(SmoothingModel& model, Vector& x, double tolerance, int limit, int stage, bool& blew_up,
                  std::ostream& report, std::ostream& console);

// H := H + r I with r = 2 |lambda_min| (plus 0.1 when below 1e-16) when the
// smallest eigenvalue lambda_min of the symmetric H is not positive.
// Returns 0, or kNoConvergence (H unchanged) when the eigenvalues cannot be
// computed.
[[nodiscard]] int regularise_hessian(Matrix& H);

}  // namespace bootstrap
