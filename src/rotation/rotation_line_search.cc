/*
 * Minimises a criterion along a line in two steps: first a downhill walk that brackets a minimum,
 * then a Brent search that narrows the bracket. The bracketing hands over its triple and f_b, so
 * the Brent search starts without evaluating b again. The two treat failures differently: the
 * bracketing ignores the flags and falls back on the points it has stored, while the Brent search
 * stops the run at a non-zero flag.
 */
#include "rotation/rotation_line_search.h"

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/minimisers.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

constexpr double kGoldenRatio = 1.618034;
constexpr double kExpansionLimit = 100.0;
constexpr double kTinyDenominator = 1e-20;
constexpr double kGoldenSection = 0.381966;
constexpr double kSmallestTolerance = 3e-8;

// Fortran SIGN(a, b): |a| with the sign of b, positive for b >= 0.
double sign_of(double a, double b) { return b >= 0.0 ? std::abs(a) : -std::abs(a); }

// The points a bracketing has evaluated, for its way out when the line
// never rises.
struct EvaluatedPoints {
  std::vector<std::pair<double, double>> points;

  // The flag is dropped and the value stored as it comes; best later passes over those that are
  // not finite.
  double evaluate(const LineCriterion& f, double t) {
    int own_flag = 0;
    const double value = f(t, own_flag);
    points.emplace_back(t, value);
    return value;
  }
  // The first point with the smallest finite value; false when none is finite.
  bool best(double& t, double& value) const {
    bool found = false;
    for (const auto& [pt, pv] : points) {
      if (!std::isfinite(pv)) continue;
      if (!found || pv < value) {
        t = pt;
        value = pv;
        found = true;
      }
    }
    return found;
  }
};

}  // namespace

void bracket_rotation_minimum(double& a, double& b, double& c, double& f_b, const LineCriterion& f) {
  EvaluatedPoints seen;
  double f_a = seen.evaluate(f, a);
  f_b = seen.evaluate(f, b);
  // Swapping makes a to b the downhill direction, which the steps to c follow. The negated test
  // also swaps when a value is NaN.
  if (!(f_a >= f_b)) {
    swap_real(a, b);
    swap_real(f_a, f_b);
  }
  const double start_a = a;
  const double start_b = b;
  const double start_f_b = f_b;
  c = b + kGoldenRatio * (b - a);
  double f_c = seen.evaluate(f, c);
  for (int round = 1; round <= kBracketRounds; ++round) {
    if (f_c > f_b) return;
    const double r = (b - a) * (f_b - f_c);
    const double s = (b - c) * (f_b - f_a);
    const double g = sign_of(std::max(std::abs(s - r), kTinyDenominator), s - r);
    // This is the lowest point of the parabola through a, b and c. For (t - 2.5)² at 0, 1 and 3, r
    // = 2, s = 8 and g = 6, so u = 1 + 18 / 12 = 2.5.
    double u = b - ((b - c) * s - (b - a) * r) / (2.0 * g);
    const double u_lim = b + kExpansionLimit * (c - b);
    double f_u = 0.0;
    if ((b - u) * (u - c) > 0.0) {
      f_u = seen.evaluate(f, u);
      // A value below f_c puts a minimum between b and c, so b becomes the near end and u the
      // middle. If u lies above f_b instead, it becomes the far end.
      if (f_c > f_u) {
        a = b;
        f_a = f_b;
        b = u;
        f_b = f_u;
        return;
      }
      if (f_u > f_b) {
        c = u;
        f_c = f_u;
        return;
      }
      u = c + kGoldenRatio * (c - b);
      f_u = seen.evaluate(f, u);
    } else if ((c - u) * (u - u_lim) > 0.0) {
      f_u = seen.evaluate(f, u);
      // Still falling at u: the triple moves on and takes a golden step as well, so it advances
      // twice in this round.
      if (f_c > f_u) {
        b = c;
        c = u;
        u = c + kGoldenRatio * (c - b);
        shift_three(f_b, f_c, f_u, seen.evaluate(f, u));
      }
    } else if ((u_lim - c) * (u - u_lim) >= 0.0) {
      // The parabola's step is capped: with b = 1 and c = 2 it reaches no further than 101.
      u = u_lim;
      f_u = seen.evaluate(f, u);
    } else {
      u = c + kGoldenRatio * (c - b);
      f_u = seen.evaluate(f, u);
    }
    shift_three(a, b, c, u);
    shift_three(f_a, f_b, f_c, f_u);
  }
  // The last round moved the triple after its test at the top of the loop, so the new c is checked
  // once more.
  if (f_c > f_b) return;
  // The line did not rise (a constant criterion, or one that falls without
  // end): settle on the best point found instead of searching on for ever.
  double t_best = 0.0, f_best = 0.0;
  if (seen.best(t_best, f_best)) {
    a = b = c = t_best;
    f_b = f_best;
  } else {
    a = start_a;
    b = c = start_b;
    f_b = start_f_b;
  }
}

void brent_rotation_minimum(double& tol, double a, double& b, double c, double& f_b, int& count,
                            const LineCriterion& f, int& status, std::ostream& console) {
  if (tol <= kSmallestTolerance) tol = kSmallestTolerance;
  double lo = a < c ? a : c;
  double hi = a > c ? a : c;
  double x = b, w = b, v = b;
  double f_x = f_b, f_w = f_b, f_v = f_b;
  double d = 0.0;
  double e = 0.0;
  status = 0;
  count = 1;
  for (int iteration = 1; iteration <= kBrentIterations; ++iteration) {
    const double m = 0.5 * (lo + hi);
    const double tol1 = tol * (std::abs(x) + 1.0);
    const double tol2 = 2.0 * tol1;
    // This holds once both ends lie within tol2 of x. A zero-width triple from the bracketing
    // passes at once, with count 1.
    if (std::abs(x - m) <= tol2 - 0.5 * (hi - lo)) {
      b = x;
      f_b = f_x;
      return;
    }
    bool golden = true;
    if (std::abs(e) > tol1) {
      // Parabola through x, w and v.
      const double r = (x - w) * (f_x - f_v);
      double s = (x - v) * (f_x - f_w);
      double n = (x - v) * s - (x - w) * r;
      s = 2.0 * (s - r);
      if (s > 0.0) n = -n;
      s = std::abs(s);
      const double e_old = e;
      e = d;
      // The parabola's step must be shorter than half the step before last and must land inside
      // the bracket. With s = 0 the first test holds for a finite n, so the division below is not
      // reached.
      if (!(std::abs(n) >= std::abs(0.5 * s * e_old) || n <= s * (lo - x) || n >= s * (hi - x))) {
        golden = false;
        d = n / s;
        const double u = x + d;
        if (u - lo < tol2 || hi - u < tol2) d = sign_of(tol1, m - x);
      }
    }
    if (golden) {
      // The golden step goes into the longer part: in a bracket from 0 to 1 with x = 0.6, e is
      // -0.6 and d about -0.229.
      e = x >= m ? lo - x : hi - x;
      d = kGoldenSection * e;
    }
    const double u = std::abs(d) >= tol1 ? x + d : x + sign_of(tol1, d);
    const double f_u = f(u, status);
    if (status != 0) {
      stop_with_lines(console, free_format_line({std::string("* Error: RotGetFVal failed!")}));
    }
    if (f_u <= f_x) {
      if (u >= x) {
        lo = x;
      } else {
        hi = x;
      }
      // The bracket ends are set first because they need the old x, which this shift replaces with
      // u.
      shift_three(v, w, x, u);
      shift_three(f_v, f_w, f_x, f_u);
    } else {
      if (u < x) {
        lo = u;
      } else {
        hi = u;
      }
      // The equality tests let u replace a duplicate, since x, w and v all start at the same
      // point.
      if (f_u <= f_w || w == x) {
        v = w;
        f_v = f_w;
        w = u;
        f_w = f_u;
      } else if (f_u <= f_v || v == x || v == w) {
        v = u;
        f_v = f_u;
      }
    }
    ++count;
  }
  // The loop leaves count at 501, so it is set back to the limit.
  status = 1;
  count = kBrentIterations;
}
