/*
 * Brackets a sign change of a function, then narrows the bracket to a root. The two steps share no
 * state: a caller can pass the pair widened by zbrac to ZBRENT once success is true, since ZBRENT
 * refuses ends whose values have the same sign. Both evaluate f once per new point and carry the
 * values along.
 */
#include "bootstrap/tests/root_finding.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "util/fortran_format.h"

namespace bootstrap {

namespace {

constexpr double kWidening = 1.6;
constexpr int kWidenings = 50;
constexpr int kBrentIterations = 100;
constexpr float kEps = 3e-7f;  // held in single precision, as the tolerance was tuned

}  // namespace

void zbrac(const RealFunction& f, double& x1, double& x2, bool& success, std::ostream& report) {
  if (x1 == x2) write_free(report, {std::string("you have to guess an initial range in zbrac")});
  double f1 = f(x1);
  double f2 = f(x2);
  success = true;
  for (int j = 1; j <= kWidenings; ++j) {
    if (f1 * f2 < 0.0) return;
    if (std::abs(f1) < std::abs(f2)) {
      // The step is taken from the far end, so the width grows 2.6 times: (0, 1) becomes (-1.6,
      // 1).
      x1 = x1 + kWidening * (x1 - x2);
      f1 = f(x1);
    } else {
      x2 = x2 + kWidening * (x2 - x1);
      f2 = f(x2);
    }
  }
  success = false;
}

int ZBRENT(const RealFunction& f, double x1, double x2, double tol, double& root, std::ostream& report,
           std::ostream& console) {
  double a = x1;
  double b = x2;
  double fa = f(a);
  double fb = f(b);
  if (fa * fb > 0.0) {
    write_free(console, {std::string("The roots must be bracketed by the two starting values")});
    write_formatted(report, "(4E20.10)", {x1, fa, x2, fb});
    return kRootNotBracketed;
  }
  // Starting c at b makes the first pass set c to a and both step lengths to b - a.
  double c = b;
  double fc = fb;
  double d = 0.0;
  double e = 0.0;
  for (int iteration = 1; iteration <= kBrentIterations; ++iteration) {
    if (fb * fc > 0.0) {
      c = a;
      fc = fa;
      d = b - a;
      e = d;
    }
    // Keeps b the point with the smaller |f|, with the root between b and c.
    if (std::abs(fc) < std::abs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 2.0 * kEps * std::abs(b) + 0.5 * tol;
    const double xm = 0.5 * (c - b);
    if (std::abs(xm) <= tol1 || fb == 0.0) {
      root = b;
      return kRootFound;
    }
    if (std::abs(e) >= tol1 && std::abs(fa) > std::abs(fb)) {
      const double s = fb / fa;
      double p = 0.0;
      double q = 0.0;
      if (a == c) {
        p = 2.0 * xm * s;  // secant
        q = 1.0 - s;
      } else {
        q = fa / fc;  // inverse quadratic interpolation
        const double r = fb / fc;
        p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
        q = (q - 1.0) * (r - 1.0) * (s - 1.0);
      }
      // The step so far is -p/q; the minus moves into q so that p can be made nonnegative for the
      // test below.
      if (p > 0.0) q = -q;
      p = std::abs(p);
      // Interpolation is accepted only within three quarters of the way to c and below half the
      // step before last; otherwise the interval is bisected.
      if (2.0 * p < std::min(3.0 * xm * q - std::abs(tol1 * q), std::abs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    // Moves at least tol1 towards c, so tiny steps cannot stall the search.
    b = std::abs(d) > tol1 ? b + d : b + std::copysign(tol1, xm);
    fb = f(b);
  }
  write_free(console, {std::string("ZBRENT exceeding maximum iterations.")});
  root = b;
  return kRootFound;
}

}  // namespace bootstrap
