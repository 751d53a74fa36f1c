#include "data/minimisers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGoldenRatio = 1.618034;
constexpr double kParabolicLimit = 100.0;
constexpr double kTinyDenominator = 1e-20;
// Absolute part of the Brent tolerance, so that a minimum at 0 is still
// found to a finite accuracy.
constexpr double kZeps = 2.220446154715841e-19;

// |a| with the sign of b; a zero b counts as positive.
double with_sign_of(double a, double b) { return b >= 0.0 ? std::abs(a) : -std::abs(a); }

// One expansion round of the bracketing; returns true when the triple
// (a, b, c) is final.
bool bracket_round(double& a, double& b, double& c, double& fa, double& fb, double& fc, const RealFunction& f) {
  // Parabolic extrapolation through (a, b, c), guarded against a zero
  // denominator.
  const double r = (b - a) * (fb - fc);
  const double q = (b - c) * (fb - fa);
  const double s = with_sign_of(std::max(std::abs(q - r), kTinyDenominator), q - r);
  double u = b - ((b - c) * q - (b - a) * r) / (2.0 * s);
  const double ulim = b + kParabolicLimit * (c - b);
  double fu = 0.0;
  if ((b - u) * (u - c) > 0.0) {
    fu = f(u);
    if (fu < fc) {
      a = b;
      b = u;
      fa = fb;
      fb = fu;
      return true;
    }
    if (fu > fb) {
      c = u;
      fc = fu;
      return true;
    }
    u = c + kGoldenRatio * (c - b);
    fu = f(u);
  } else if ((c - u) * (u - ulim) > 0.0) {
    fu = f(u);
    if (fu < fc) {
      // The new u extends from the new pair (b, c), so it is formed after
      // the shift.
      b = c;
      c = u;
      u = c + kGoldenRatio * (c - b);
      shift_three(fb, fc, fu, f(u));
    }
  } else if ((u - ulim) * (ulim - c) >= 0.0) {
    u = ulim;
    fu = f(u);
  } else {
    u = c + kGoldenRatio * (c - b);
    fu = f(u);
  }
  shift_three(a, b, c, u);
  shift_three(fa, fb, fc, fu);
  return false;
}

// The Brent step from x: the secant steps through w and v on the derivative
// when one of them lands inside the interval and points downhill, else a
// bisection toward the downhill side.
struct BrentPoint {
  double x, w, v;
  double fx, fw, fv;
  double dx, dw, dv;
};

double bisection_step(const BrentPoint& s, double lower, double upper, double& e) {
  e = (s.dx >= 0.0 ? lower : upper) - s.x;
  return e / 2.0;
}

double brent_step(const BrentPoint& s, double lower, double upper, double xm, double tol1, double tol2, double& d,
                  double& e) {
  if (!(std::abs(e) > tol1)) return bisection_step(s, lower, upper, e);
  double d1 = 2.0 * (upper - lower);
  double d2 = d1;
  if (s.dw != s.dx) d1 = (s.w - s.x) * s.dx / (s.dx - s.dw);
  if (s.dv != s.dx) d2 = (s.v - s.x) * s.dx / (s.dx - s.dv);
  const double u1 = s.x + d1;
  const double u2 = s.x + d2;
  const bool ok1 = (lower - u1) * (u1 - upper) > 0.0 && s.dx * d1 <= 0.0;
  const bool ok2 = (lower - u2) * (u2 - upper) > 0.0 && s.dx * d2 <= 0.0;
  const double olde = e;
  e = d;
  if (!(ok1 || ok2)) return bisection_step(s, lower, upper, e);
  double step = 0.0;
  if (ok1 && ok2) {
    step = std::abs(d1) < std::abs(d2) ? d1 : d2;
  } else {
    step = ok1 ? d1 : d2;
  }
  if (!(std::abs(step) <= std::abs(olde / 2.0))) return bisection_step(s, lower, upper, e);
  const double u = s.x + step;
  if (u - lower < tol2 || upper - u < tol2) step = with_sign_of(tol1, xm - s.x);
  return step;
}

}  // namespace

int bracket_minimum(double& a, double& b, double& c, double& fa, double& fb, double& fc, const RealFunction& f) {
  fa = f(a);
  fb = f(b);
  if (fb > fa) {
    swap_real(a, b);
    swap_real(fa, fb);
  }
  c = b + kGoldenRatio * (b - a);
  fc = f(c);
  // The bound keeps a function that never rises from hanging the search.
  for (int round = 1; round <= kMaxBracketRounds; ++round) {
    if (!(fb >= fc)) return kMinimiserConverged;
    if (bracket_round(a, b, c, fa, fb, fc, f)) return kMinimiserConverged;
  }
  return fb >= fc ? kMinimiserNotConverged : kMinimiserConverged;
}

double minimize_with_derivative(double a, double b, double c, const RealFunction& f, const RealFunction& df,
                                double tol, double& xmin, int& flag) {
  flag = kMinimiserConverged;
  double lower = std::min(a, c);
  double upper = std::max(a, c);
  BrentPoint s{};
  s.x = s.w = s.v = b;
  s.fx = s.fw = s.fv = f(s.x);
  s.dx = s.dw = s.dv = df(s.x);
  double e = 0.0;
  double d = 0.0;
  bool converged = false;
  for (int iteration = 1; iteration <= kMaxBrentIterations; ++iteration) {
    const double xm = (lower + upper) / 2.0;
    const double tol1 = tol * std::abs(s.x) + kZeps;
    const double tol2 = 2.0 * tol1;
    if (std::abs(s.x - xm) <= tol2 - (upper - lower) / 2.0) {
      converged = true;
      break;
    }
    d = brent_step(s, lower, upper, xm, tol1, tol2, d, e);
    double u = 0.0;
    double fu = 0.0;
    if (std::abs(d) >= tol1) {
      u = s.x + d;
      fu = f(u);
    } else {
      // A step below the tolerance that goes uphill ends the search.
      u = s.x + with_sign_of(tol1, d);
      fu = f(u);
      if (fu > s.fx) {
        converged = true;
        break;
      }
    }
    const double du = df(u);
    if (fu <= s.fx) {
      if (u >= s.x) {
        lower = s.x;
      } else {
        upper = s.x;
      }
      move_three(s.v, s.fv, s.dv, s.w, s.fw, s.dw);
      move_three(s.w, s.fw, s.dw, s.x, s.fx, s.dx);
      move_three(s.x, s.fx, s.dx, u, fu, du);
    } else {
      if (u < s.x) {
        lower = u;
      } else {
        upper = u;
      }
      if (fu <= s.fw || s.w == s.x) {
        move_three(s.v, s.fv, s.dv, s.w, s.fw, s.dw);
        move_three(s.w, s.fw, s.dw, u, fu, du);
      } else if (fu < s.fv || s.v == s.x || s.v == s.w) {
        move_three(s.v, s.fv, s.dv, u, fu, du);
      }
    }
  }
  if (!converged) flag = kMinimiserNotConverged;
  xmin = s.x;
  return s.fx;
}
