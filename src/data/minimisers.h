#pragma once
// One-dimensional minimisation: bracketing of a minimum by golden-section
// expansion with parabolic steps, then Brent's method with first
// derivatives.
#include <functional>

using RealFunction = std::function<double(double)>;

inline constexpr int kMinimiserConverged = 0;
inline constexpr int kMinimiserNotConverged = -50000;  // iteration or round limit reached
inline constexpr int kMaxBracketRounds = 100;
inline constexpr int kMaxBrentIterations = 100;

// Starting from two distinct points a and b, searches downhill for a triple
// a, b, c with b between a and c and f(b) below f(a) and f(c); fa, fb, fc get
// the function values. When f(b) > f(a) the two points are exchanged first.
// Returns kMinimiserConverged, or kMinimiserNotConverged when
// kMaxBracketRounds expansions found no rise (the triple is then the last
// one reached and need not bracket a minimum).
[[nodiscard]] int bracket_minimum(double& a, double& b, double& c, double& fa, double& fb, double& fc,
                                  const RealFunction& f);

// Brent's method with derivatives on the bracketing triple (a, b, c): the
// minimiser goes to xmin and f(xmin) is returned. tol is relative: the
// search stops when xmin is known to within about tol |xmin|. flag is
// kMinimiserConverged, or kMinimiserNotConverged after kMaxBrentIterations
// iterations (xmin is then the best point reached).
double minimize_with_derivative(double a, double b, double c, const RealFunction& f, const RealFunction& df,
                                double tol, double& xmin, int& flag);

// a = b, b = c, c = d.
inline void shift_three(double& a, double& b, double& c, double d) {
  a = b;
  b = c;
  c = d;
}
// a = d, b = e, c = f.
inline void move_three(double& a, double& b, double& c, double d, double e, double f) {
  a = d;
  b = e;
  c = f;
}
inline void swap_real(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}
