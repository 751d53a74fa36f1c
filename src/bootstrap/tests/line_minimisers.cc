#include "bootstrap/tests/line_minimisers.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "bootstrap/tests/array_utilities.h"
#include "data/minimisers.h"
#include "util/fortran_format.h"

namespace bootstrap {

namespace {

constexpr double kGold = 1.618034;
constexpr double kGrowthLimit = 100.0;
constexpr double kDivisorGuard = 0.01;
constexpr int kBrentIterations = 1000;
constexpr double kZeps = 2.220446049250313e-19;  // 1e-3 times the machine epsilon
constexpr double kSameValue = 1e-16;

bool differ(double a, double b) { return std::abs(a - b) > kSameValue; }
bool same(double a, double b) { return std::abs(a - b) < kSameValue; }

// The step of DBRENT from x: the smaller acceptable secant step on the
// derivative through w or v, when it is less than half the step before last;
// else half the way to the bound on the downhill side (e then holds that way).
struct BrentState {
  double a, b;  // the bracket
  double x, w, v, fx, fw, fv, dx, dw, dv;
  double d, e;
};

void bisect(BrentState& s) {
  s.e = (s.dx >= 0.0 ? s.a : s.b) - s.x;
  s.d = 0.5 * s.e;
}

void choose_step(BrentState& s, double xm, double tol1, double tol2) {
  if (!(std::abs(s.e) > tol1)) {
    bisect(s);
    return;
  }
  double d1 = 2.0 * (s.b - s.a);
  double d2 = d1;
  if (differ(s.dw, s.dx)) d1 = (s.w - s.x) * s.dx / (s.dx - s.dw);
  if (differ(s.dv, s.dx)) d2 = (s.v - s.x) * s.dx / (s.dx - s.dv);
  const double u1 = s.x + d1;
  const double u2 = s.x + d2;
  const bool ok1 = (s.a - u1) * (u1 - s.b) > 0.0 && s.dx * d1 <= 0.0;
  const bool ok2 = (s.a - u2) * (u2 - s.b) > 0.0 && s.dx * d2 <= 0.0;
  const double olde = s.e;
  s.e = s.d;
  if (!(ok1 || ok2)) {
    bisect(s);
    return;
  }
  if (ok1 && ok2) {
    s.d = std::abs(d1) < std::abs(d2) ? d1 : d2;
  } else {
    s.d = ok1 ? d1 : d2;
  }
  if (!(std::abs(s.d) <= std::abs(0.5 * olde))) {
    bisect(s);
    return;
  }
  const double u = s.x + s.d;
  if (u - s.a < tol2 || s.b - u < tol2) s.d = std::copysign(tol1, xm - s.x);
}

// The bracket and the three points after the trial u.
void take_trial(BrentState& s, double u, double fu, double du) {
  if (fu <= s.fx) {
    if (u >= s.x) {
      s.a = s.x;
    } else {
      s.b = s.x;
    }
    move_three(s.v, s.fv, s.dv, s.w, s.fw, s.dw);
    move_three(s.w, s.fw, s.dw, s.x, s.fx, s.dx);
    move_three(s.x, s.fx, s.dx, u, fu, du);
    return;
  }
  if (u < s.x) {
    s.a = u;
  } else {
    s.b = u;
  }
  if (fu <= s.fw || same(s.w, s.x)) {
    move_three(s.v, s.fv, s.dv, s.w, s.fw, s.dw);
    move_three(s.w, s.fw, s.dw, u, fu, du);
  } else if (fu <= s.fv || same(s.v, s.x) || same(s.v, s.w)) {
    move_three(s.v, s.fv, s.dv, u, fu, du);
  }
}

}  // namespace

int bracket_minimum(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc, const RealFunction& f) {
  fa = f(ax);
  fb = f(bx);
  if (fb > fa) {
    swap_reals(ax, bx);
    swap_reals(fa, fb);
  }
  cx = bx + kGold * (bx - ax);
  fc = f(cx);
  // The bound keeps a function that never rises, or three points that
  // rounding has merged into one, from holding the search for good.
  for (int round = 1; round <= kMaxBracketRounds; ++round) {
    if (fb < fc) return kMinimiserConverged;
    const double r = (bx - ax) * (fb - fc);
    const double q = (bx - cx) * (fb - fa);
    const double s = std::copysign(std::max(std::abs(q - r), kDivisorGuard), q - r);
    double u = bx - ((bx - cx) * q - (bx - ax) * r) / (2.0 * s);
    const double ulim = bx + kGrowthLimit * (cx - bx);
    double fu = 0.0;
    if ((bx - u) * (u - cx) > 0.0) {
      fu = f(u);
      if (fu < fc) {
        ax = bx;
        bx = u;
        fa = fb;
        fb = fu;
        return kMinimiserConverged;
      }
      if (fu > fb) {
        cx = u;
        fc = fu;
        return kMinimiserConverged;
      }
      u = cx + kGold * (cx - bx);
      fu = f(u);
    } else if ((cx - u) * (u - ulim) > 0.0) {
      fu = f(u);
      if (fu < fc) {
        bx = cx;
        cx = u;
        u = cx + kGold * (cx - bx);
        shift_three(fb, fc, fu, f(u));
      }
    } else if ((u - ulim) * (ulim - cx) >= 0.0) {
      u = ulim;
      fu = f(u);
    } else {
      u = cx + kGold * (cx - bx);
      fu = f(u);
    }
    shift_three(ax, bx, cx, u);
    shift_three(fa, fb, fc, fu);
  }
  // A value that is not a number brackets nothing either.
  return fb < fc ? kMinimiserConverged : kMinimiserNotConverged;
}

double DBRENT(double ax, double bx, double cx, const RealFunction& f, const RealFunction& df, double tol,
              double& xmin, std::ostream& console) {
  BrentState s{};
  s.a = std::min(ax, cx);
  s.b = std::max(ax, cx);
  s.x = s.w = s.v = bx;
  s.fx = s.fw = s.fv = f(s.x);
  s.dx = s.dw = s.dv = df(s.x);
  bool ended = false;
  for (int iteration = 1; iteration <= kBrentIterations && !ended; ++iteration) {
    const double xm = 0.5 * (s.a + s.b);
    const double tol1 = tol * std::abs(s.x) + kZeps;
    const double tol2 = 2.0 * tol1;
    if (std::abs(s.x - xm) <= tol2 - 0.5 * (s.b - s.a)) {
      ended = true;
      break;
    }
    choose_step(s, xm, tol1, tol2);
    double u = 0.0;
    double fu = 0.0;
    if (std::abs(s.d) >= tol1) {
      u = s.x + s.d;
      fu = f(u);
    } else {
      // A step below the tolerance that goes uphill ends the search.
      u = s.x + std::copysign(tol1, s.d);
      fu = f(u);
      if (fu > s.fx) {
        ended = true;
        break;
      }
    }
    take_trial(s, u, fu, df(u));
  }
  if (!ended) write_free(console, {std::string("DBRENT: exceed number max iterations")});
  xmin = s.x;
  return s.fx;
}

}  // namespace bootstrap
