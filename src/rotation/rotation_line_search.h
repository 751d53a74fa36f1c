#pragma once
// Line searches over the parameter t of one factor pair. The criterion along
// the line is a function f(t, flag) that returns the value and sets flag to 0
// on success, non-zero for a failed evaluation (RotGetFVal behind it).
#include <functional>
#include <iosfwd>

using LineCriterion = std::function<double(double t, int& flag)>;

// Largest number of expansion rounds of the bracketing.
inline constexpr int kBracketRounds = 100;
// Iteration limit of the Brent search.
inline constexpr int kBrentIterations = 500;

// From the starting points a and b, walks downhill by golden expansion and
// parabolic steps until (a, b, c) bracket a minimum: b between a and c and
// f_b = f(b) below f(c). Flags of the evaluations are not inspected. Along a
// line that never rises within kBracketRounds rounds it gives up and returns
// the zero-width triple a = b = c at the best finite point found (the first
// of equal values), or, when no value was finite, the starting pair with
// c = b, so that the line search's own evaluation fails.
void bracket_rotation_minimum(double& a, double& b, double& c, double& f_b, const LineCriterion& f);

// Brent's minimisation inside the bracket (a, b, c) with f_b = f(b). tol is
// raised to 3e-8 when smaller (in the caller's variable too). On convergence
// b and f_b hold the minimum, status is 0 and count the iteration in which
// convergence was seen. After kBrentIterations iterations: status 1, count
// kBrentIterations, b and f_b as on entry. A failed evaluation writes
// "* Error: RotGetFVal failed!" to the console and stops the run.
void brent_rotation_minimum(double& tol, double a, double& b, double c, double& f_b, int& count,
                            const LineCriterion& f, int& status, std::ostream& console);
