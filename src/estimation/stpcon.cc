// The constrained step STPCON: stepwise symmetric sweeps with an active set.
//
// Each selection takes the eligible row with the largest g^2/d (for an
// entering row, the decrease of the quadratic model), sweeps it in or out of
// the basis, and repeats until no row is eligible: first over the parameter
// rows alone, then over the constraint rows too. Equality constraints are
// also added as a penalty, so that the parameter block stays well
// conditioned before they enter.
#include "estimation/stpcon.h"

#include <algorithm>
#include <cassert>
#include <ostream>
#include <string>

#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

inline constexpr double kBoundSnap = 5e-7;      // snapping to a bound, floor of V
inline constexpr double kPivotTolerance = 5e-5;  // relative to V
inline constexpr int kBlocked = 12;             // INA offset of a row blocked for conditioning
inline constexpr int kExitLimit = -6;           // a bounded row out after its fifth exit stays out

// Element (i, j) of the packed symmetric matrix, either triangle. The
// sweeps call it millions of times per run: it checks the index once.
inline double& at(Vector& H, int i, int j) {
  const int index = i >= j ? packed_index(i, j) : packed_index(j, i);
  assert(index <= H.size());
  return H.data()[index - 1];
}

[[noreturn]] void call_error(std::ostream& report, const std::string& message) {
  const std::string lines = message + "\n ERROR IN CALL TO STPCON\n";
  report << "\n\n" << lines;
  throw FatalStop{lines};
}

struct Layout {
  int n;
  int nc;
  int npar;
  bool is_parameter(int i) const { return i <= npar; }
};

// Snaps x onto nearby bounds and sets the parameter rows' status, bound
// indicator and reference diagonal; returns the mean reference diagonal.
double prepare_parameters(const Layout& lay, Vector& H, Vector& x, const Vector& Plo, const Vector& Pup, Vector& V,
                          IntVector& INA, IntVector& INB, std::ostream& report) {
  double sum = 0.0;
  for (int t = 1; t <= lay.npar; ++t) {
    if (x(t) < Plo(t) - kBoundSnap || x(t) > Pup(t) + kBoundSnap) {
      call_error(report, " INCORRECT BOUNDS ON PARAMETER " + fitted_I(t, 3) + "  " + format_G(Plo(t), 12, 4) +
                             " < " + format_G(x(t), 12, 4) + " < " + format_G(Pup(t), 12, 4));
    }
    if (x(t) <= Plo(t) + kBoundSnap) x(t) = Plo(t);
    if (x(t) >= Pup(t) - kBoundSnap) x(t) = Pup(t);
    INA(t) = Plo(t) < Pup(t) ? -1 : 0;
    INB(t) = 0;
    if (x(t) == Plo(t)) INB(t) = -1;
    if (x(t) == Pup(t)) INB(t) = 1;
    const double diagonal = at(H, t, t);
    if (diagonal < 0.0) {
      call_error(report, " " + fitted_I(t, 4) + "TH DIAGONAL ELEMENT OF INFORMATION MATRIX" + " < 0 : " +
                             format_G(diagonal, 12, 4));
    }
    V(t) = std::max(diagonal, kBoundSnap);
    sum += V(t);
  }
  return lay.npar > 0 ? sum / lay.npar : 0.0;
}

void prepare_constraints(const Layout& lay, Vector& H, const Vector& Plo, const Vector& Pup, Vector& V,
                         IntVector& INA, IntVector& INB, std::ostream& report) {
  for (int c = lay.npar + 1; c <= lay.n - 1; ++c) {
    INA(c) = Plo(c) == Pup(c) ? 0 : -1;
    if (Plo(c) > 0.0 || Pup(c) < 0.0) {
      call_error(report, " INCORRECT BOUNDS ON LAGRANGE MULTIPLIER" + fitted_I(c, 3) + "  " +
                             format_G(Plo(c), 12, 4) + " < " + format_G(Pup(c), 12, 4));
    }
    INB(c) = 0;
    if (Plo(c) == 0.0) INB(c) = -1;
    if (Pup(c) == 0.0) INB(c) = 1;
    double sum = 0.0;
    for (int t = 1; t <= lay.npar; ++t) sum += at(H, c, t) * at(H, c, t);
    V(c) = std::max(sum, kBoundSnap);
  }
}

// H_pp += sum_c w_c h_c h_c', g += sum_c w_c h_c v_c over the equality rows,
// w_c = vbar / V(c).
void add_equality_penalty(const Layout& lay, Vector& H, const Vector& V, const IntVector& INB, double vbar) {
  for (int c = lay.npar + 1; c <= lay.n - 1; ++c) {
    if (INB(c) != 0) continue;
    const double w = vbar / V(c);
    // Row c's parameter elements H(c, 1..npar) lie side by side, as does each H(t, 1..t).
    const double* h_c = H.data() + packed_index(c, 1) - 1;
    for (int t = 1; t <= lay.npar; ++t) {
      const double u = w * h_c[t - 1];
      if (u == 0.0) continue;
      double* h_t = H.data() + packed_index(t, 1) - 1;
      for (int s = 0; s < t; ++s) h_t[s] += u * h_c[s];
      at(H, lay.n, t) += u * at(H, lay.n, c);
    }
  }
}

// The eligible row of 1..last with the largest g^2/d (the last among equals),
// or 0 when none is eligible.
int select_row(const Layout& lay, Vector& H, const Vector& V, const IntVector& INA, const IntVector& INB, int last) {
  int chosen = 0;
  double best = 0.0;
  for (int i = 1; i <= last; ++i) {
    const int s = INA(i);
    const int b = INB(i);
    double g = at(H, lay.n, i);
    double d = at(H, i, i);
    if (s <= -kBlocked) continue;
    if (b == 0) {
      if (s >= 0) continue;
    } else {
      if (s == 0 || s <= kExitLimit) continue;
      if (lay.is_parameter(i) ? b * s < 0 : b < 0) g = -g;
      if (g < 0.0) continue;
    }
    if (lay.is_parameter(i) ? s > 0 : s < 0) d = -d;
    if (d <= kPivotTolerance * V(i)) continue;
    const double criterion = g * g / d;
    if (criterion >= best) {
      best = criterion;
      chosen = i;
    }
  }
  return chosen;
}

// True when entering parameter row k would leave a parameter already in the
// basis with a pivot below its tolerance.
bool entering_is_ill_conditioned(const Layout& lay, Vector& H, const Vector& V, const IntVector& INA, int k) {
  for (int j = 1; j <= lay.npar; ++j) {
    if (j == k || INA(j) <= 0) continue;
    const double hjk = at(H, j, k);
    if (hjk == 0.0) continue;
    const double q = 1.0 / (hjk * hjk / at(H, k, k) - at(H, j, j));
    if (q <= kPivotTolerance * V(j)) return true;
  }
  return false;
}

// row(0..count-1) -= f d(0..count-1); the two never overlap (D is not part of H).
void subtract_multiple(double* __restrict row, const double* __restrict d, double f, int count) {
  for (int s = 0; s < count; ++s) row[s] -= f * d[s];
}

// Symmetric sweep (entering) or reverse sweep (leaving) on row k.
void sweep(const Layout& lay, Vector& H, Vector& D, IntVector& INA, int k) {
  INA(k) = INA(k) <= 0 ? -INA(k) : -INA(k) - 1;
  for (int j = 1; j <= lay.n; ++j) {
    double& element = at(H, k, j);
    D(j) = element;
    element = 0.0;
  }
  const double p = D(k);
  D(k) = INA(k) < 0 ? 1.0 : -1.0;
  double* h = H.data();
  const double* d = D.data();
  for (int j = 1; j <= lay.n; ++j) {
    if (d[j - 1] == 0.0) continue;
    const double f = p == 0.0 ? 0.0 : d[j - 1] / p;
    subtract_multiple(h + packed_index(j, 1) - 1, d, f, j);  // H(j, 1..j) lie side by side
  }
}

// The common fraction of the step that keeps every moving parameter in its
// interval; D(t) := the unshortened step of every parameter in the basis.
double step_fraction(const Layout& lay, Vector& H, Vector& D, const Vector& x, const Vector& Plo, const Vector& Pup,
                     const IntVector& INA) {
  double alpha = 1.0;
  for (int t = 1; t <= lay.npar; ++t) {
    if (INA(t) <= 0) continue;
    const double delta = at(H, lay.n, t);
    D(t) = delta;
    if (delta == 0.0) continue;
    const double tau = std::max((Plo(t) - x(t)) / delta, (Pup(t) - x(t)) / delta);
    if (tau > 0.0) alpha = std::min(alpha, tau);
  }
  return alpha;
}

void clear_row(const Layout& lay, Vector& H, Vector& D, int i) {
  D(i) = 0.0;
  for (int j = 1; j <= lay.n - 1; ++j) at(H, i, j) = 0.0;
}

// Codes and counters of every row; returns the warning level.
int classify_rows(const Layout& lay, Vector& H, Vector& D, const Vector& V, const IntVector& INA, IntVector& INB,
                  double alpha, double vbar, StpconCounters& counters) {
  int warning = 0;
  for (int i = 1; i <= lay.n - 1; ++i) {
    const int s = INA(i);
    const int b = INB(i);
    const double g = at(H, lay.n, i);
    const double tolerance = kPivotTolerance * V(i);
    if (lay.is_parameter(i)) {
      if (s > 0) {
        INB(i) = kStpconFree;
        if (b == -1) D(i) = std::max(D(i), 0.0);
        if (b == 1) D(i) = std::min(D(i), 0.0);
        D(i) *= alpha;
        for (int j = 1; j <= i; ++j) H(packed_index(i, j)) = -H(packed_index(i, j));
        continue;
      }
      if (s == 0) {
        INB(i) = kStpconHeld;
        ++counters.nacb;
      } else if (s <= -kBlocked) {
        INB(i) = kStpconRedundant;
        ++counters.nrep;
      } else if (b != 0 && at(H, i, i) > tolerance) {
        const bool held = (b == -1 && g <= 0.0) || (b == 1 && g >= 0.0);
        INB(i) = held ? kStpconHeld : kStpconInconsistent;
        ++(held ? counters.nacb : counters.ninc);
      } else {
        INB(i) = kStpconRedundant;
        ++counters.nrep;
        if (at(H, i, i) > tolerance) warning = 1;
      }
      clear_row(lay, H, D, i);
      continue;
    }
    if (s > 0) {
      D(i) = g;
      for (int t = 1; t <= lay.npar; ++t) at(H, i, t) = 0.0;
      if (b == 0) {
        INB(i) = kStpconFree;
        at(H, i, i) -= vbar / V(i);
      } else {
        INB(i) = kStpconHeld;
        ++counters.naic;
      }
      continue;
    }
    if (b == 0) {
      INB(i) = kStpconRedundant;
      ++counters.nrec;
      if (-at(H, i, i) > tolerance) warning = 2;
    } else if (-at(H, i, i) <= tolerance) {
      INB(i) = kStpconRedundant;
      ++counters.nrec;
    } else {
      const bool inactive = (b == -1 && g >= 0.0) || (b == 1 && g <= 0.0);
      INB(i) = inactive ? kStpconFree : kStpconInconsistent;
      if (!inactive) ++counters.ninc;
    }
    clear_row(lay, H, D, i);
  }
  return warning;
}

}  // namespace

void STPCON(Vector& H, Vector& D, Vector& x, const Vector& Plo, const Vector& Pup, int n, int nc, Vector& V,
            StpconCounters& counters, IntVector& INA, IntVector& INB, std::ostream& report) {
  const Layout lay{n, nc, n - 1 - nc};
  if (lay.npar < 0 || nc < 0) {
    call_error(report, " NEGATIVE NO. OF PARAMETERS OR CONSTRAINTS:  " + fitted_I(lay.npar, 5) + fitted_I(nc, 5));
  }
  assert(H.size() == n * (n + 1) / 2 && x.size() >= lay.npar && Plo.size() >= n - 1 && Pup.size() >= n - 1);
  D.assign(n, 0.0);
  V.assign(n - 1, 0.0);
  INA.assign(n - 1, 0);
  INB.assign(n - 1, 0);
  counters = StpconCounters{};

  const double vbar = prepare_parameters(lay, H, x, Plo, Pup, V, INA, INB, report);
  prepare_constraints(lay, H, Plo, Pup, V, INA, INB, report);
  add_equality_penalty(lay, H, V, INB, vbar);

  int last = lay.npar;  // phase 1: the parameter rows
  for (;;) {
    const int k = select_row(lay, H, V, INA, INB, last);
    if (k == 0) {
      if (last == n - 1) break;
      last = n - 1;  // phase 2: constraint rows too, for the rest of the call
      continue;
    }
    if (lay.is_parameter(k) && INA(k) <= 0 && entering_is_ill_conditioned(lay, H, V, INA, k)) {
      INA(k) -= kBlocked;
      continue;
    }
    sweep(lay, H, D, INA, k);
    const bool entered = INA(k) > 0;
    if (lay.is_parameter(k) == entered) continue;  // a parameter entered or a constraint left
    for (int t = 1; t <= lay.npar; ++t) {
      if (INA(t) <= -kBlocked) INA(t) += kBlocked;
    }
  }

  const double alpha = step_fraction(lay, H, D, x, Plo, Pup, INA);
  const int warning = classify_rows(lay, H, D, V, INA, INB, alpha, vbar, counters);
  if (warning > 0) report << " ERROR IN STPCON" << format_I(warning, 2) << '\n';
}
