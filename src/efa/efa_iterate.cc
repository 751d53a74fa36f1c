/*
 * Minimises the discrepancy over Psi by Newton steps that respect the bounds. HessG carries one
 * iteration's state: a full evaluation puts the gradient in row p + 1 beside the Hessian, and
 * NLESR sweeps the matrix in place, which turns that row into the step for the variables swept in.
 * efa_iterate tries the step with value-only evaluations, halving it while F does not fall, and
 * then takes the point. A full evaluation at the new Psi must come before the next NLESR call,
 * because a swept HessG no longer holds the derivatives.
 */
#include "efa/efa_iterate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "efa/efa_discrepancy.h"
#include "efa/packed_symmetric.h"
#include "util/condition_codes.h"
#include "util/fortran_format.h"
#include "util/report_headings.h"

namespace {

constexpr double kBoundSnap = 1e-6;
constexpr double kPivotRatio = 0.001;   // smallest swept diagonal relative to the unswept one
constexpr double kStepComponent = 1e-6; // step components below this do not limit the step
constexpr double kResetPsi = 0.5;
constexpr int kAdmissiblePasses = 4;
constexpr int kMaxHalvings = 5;
// The best pivot ratio starts from the single-precision -9.9 of the original method.
constexpr double kNoPivotYet = -9.899999618530273;

double diagonal(const Vector& HessG, int i) { return HessG(packed_index(i, i)); }
double last_row(const Vector& HessG, int p, int i) { return HessG(packed_index(p + 1, i)); }

void write_dash_line(std::ostream& out) { write_free(out, {std::string(56, '-')}); }

void write_table_head(std::ostream& out, double F_old, double G0) {
  write_dash_line(out);
  write_free(out, {std::string(15, ' ') + "OLS " + " Iteration Details"});
  write_dash_line(out);
  write_formatted(out, "(A5,A20,A11,A8,3A4)",
                  {std::string("Iter"), std::string("Disc Fun"), std::string("Max Grad"), std::string("Step"),
                   std::string("NSH"), std::string("NZP"), std::string("POB")});
  write_dash_line(out);
  write_formatted(out, "(I5,F20.12,F11.7)", {0, F_old, G0}, Overflow::fit);
}

// G is the most negative double when no variable is free: no gradient, and
// its field shows asterisks.
void write_table_row(std::ostream& out, int k, double F_old, double G, double step, int NSH, int NZP, int POB) {
  const std::string gradient = G == std::numeric_limits<double>::lowest() ? std::string(11, '*') : fitted_F(G, 11, 7);
  write_formatted(out, "(I5,F20.12,A,ES8.1E1,3I4)", {k, F_old, gradient, step, NSH, NZP, POB}, Overflow::fit);
}

// PsiCopy = Psi + step Delta on the free variables, Psi elsewhere.
void trial_point(const Vector& Psi, const Vector& Delta, const IntVector& Delta_In, double step, Vector& PsiCopy) {
  // Starts from the unchanged Psi, so a halved step replaces the earlier trial instead of adding
  // to it.
  for (int i = 1; i <= Psi.size(); ++i) PsiCopy(i) = Delta_In(i) == 1 ? Psi(i) + step * Delta(i) : Psi(i);
}

// One sign test serves both directions of a sweep. For a variable on the lower bound that is still
// out, b is the gradient, and b <= 0 means F does not rise as Psi moves inward, so it may enter;
// once it is in, b is its step, and b <= 0 means no inward move, so it may leave. An interior
// variable can enter but is not swept out again.
bool eligible(const Vector& HessG, int p, const Vector& DiagA, const IntVector& InBound, const IntVector& Delta_In,
              int i) {
  if (!(diagonal(HessG, i) / DiagA(i) > kPivotRatio)) return false;
  const double b = last_row(HessG, p, i);
  if (InBound(i) == -1) return b <= 0.0;
  if (InBound(i) == 1) return b >= 0.0;
  return Delta_In(i) != 1;
}

int iteration_failed(std::ostream& print_unit) {
  print_boxed_heading(print_unit, "Eigenvalues of R - Psi not found; Brisel has terminated.");
  return -1;
}

}  // namespace

void NLESR(std::ostream& print_unit, Vector& HessG, int p, double& step, Vector& Psi, IntVector& Delta_In, int& NZP,
           int& POB) {
  IntVector SweepIn(p + 1, 1), InBound(p, 0);
  Vector DiagA(p), LoBound(p, kPsiLowerBound), UpBound(p, kPsiUpperBound);
  Delta_In.assign(p, -1);
  for (int i = 1; i <= p; ++i) {
    // The floor of 1 makes the pivot test absolute for small diagonals: where the unswept one is
    // below 1, the swept one must exceed 0.001 itself.
    DiagA(i) = std::max(diagonal(HessG, i), 1.0);
    InBound(i) = 0;
    if (std::abs(Psi(i) - LoBound(i)) < kBoundSnap) {
      Psi(i) = LoBound(i);
      InBound(i) = -1;
    }
    if (std::abs(Psi(i) - UpBound(i)) < kBoundSnap) {
      Psi(i) = UpBound(i);
      InBound(i) = 1;
    }
  }
  bool outside = false;
  for (int i = 1; i <= p; ++i) outside = outside || Psi(i) < LoBound(i) || Psi(i) > UpBound(i);
  if (outside) Psi.fill(kResetPsi);

  bool found = true;
  for (int pass = 1; pass <= kAdmissiblePasses && found; ++pass)
    for (int s = 1; s <= p; ++s) {
      double best = kNoPivotYet;
      int chosen = 0;
      for (int i = 1; i <= p; ++i) {
        if (!eligible(HessG, p, DiagA, InBound, Delta_In, i)) continue;
        const double b = last_row(HessG, p, i);
        // Twice the change in the quadratic model of F from sweeping i in or out. Gradient -2 with
        // diagonal 4 gives 4 / 4 = 1; once swept, step 0.5 with diagonal 0.25 gives 0.25 / 0.25 =
        // 1 again.
        const double value = b * b / diagonal(HessG, i);
        if (value > best) {
          best = value;
          chosen = i;
        }
      }
      found = chosen != 0;
      // Without a sweep nothing changes, so the remaining searches fail too and the pass loop
      // ends. If found is still true after the last pass, the final search was still changing the
      // set.
      if (!found) continue;
      packed_sweep_signed(HessG, SweepIn, p + 1, chosen);
      Delta_In(chosen) = -Delta_In(chosen);
    }

  step = 1.0;
  for (int i = 1; i <= p; ++i) {
    const double b = last_row(HessG, p, i);
    if (Delta_In(i) != 1 || !(std::abs(b) > kStepComponent)) continue;
    // With Psi inside its bounds one quotient is at least 0 and the other at most 0, so the larger
    // belongs to the bound ahead. For Psi = 0.3 and b = -0.6 they are 0.5 and about -166, and step
    // 0.5 lands on 0.
    step = std::min(step, std::max((LoBound(i) - Psi(i)) / b, (UpBound(i) - Psi(i)) / b));
  }
  NZP = 0;
  POB = 0;
  for (int i = 1; i <= p; ++i) {
    const double psi = Delta_In(i) == 1 ? Psi(i) + step * last_row(HessG, p, i) : Psi(i);
    if (psi < LoBound(i) + kBoundSnap || psi > UpBound(i) - kBoundSnap) ++POB;
    if (Delta_In(i) == -1 && std::abs(diagonal(HessG, i)) < kPivotRatio) ++NZP;
  }
  if (found) print_boxed_heading(print_unit, "Warning: Admissible set may not have been found in NLESR");
}

int efa_iterate(std::ostream& print_unit, bool trace, int p, int m, int iteration_limit, int method, double tolerance,
                const Vector& R, Vector& Psi) {
  Vector HessG(augmented_size(p)), Delta(p), PsiCopy(p);
  Matrix U(p, p);
  IntVector Delta_In(p, -1);
  double F = 0.0;
  if (efa_discrepancy_eval(p, m, method, kValueGradientHessian, R, Psi, U, HessG, F) != kConditionOk)
    return iteration_failed(print_unit);
  double F_old = F;
  double G0 = 0.0;
  for (int i = 1; i <= p; ++i) G0 = std::max(G0, std::abs(last_row(HessG, p, i)));
  if (trace) write_table_head(print_unit, F_old, G0);

  for (int k = 1; k <= iteration_limit; ++k) {
    double step = 0.0;
    int NZP = 0, POB = 0;
    NLESR(print_unit, HessG, p, step, Psi, Delta_In, NZP, POB);
    for (int i = 1; i <= p; ++i) Delta(i) = last_row(HessG, p, i);
    trial_point(Psi, Delta, Delta_In, step, PsiCopy);
    if (efa_discrepancy_eval(p, m, method, kValueOnly, R, PsiCopy, U, HessG, F) != kConditionOk)
      return iteration_failed(print_unit);
    int NSH = 0;
    // The negated test also sends an F that is not a number, or one that is merely equal, into the
    // halvings.
    if (!(F_old > F)) {
      NSH = 1;
      for (int h = 1; h <= kMaxHalvings; ++h) {
        step = 0.5 * step;
        trial_point(Psi, Delta, Delta_In, step, PsiCopy);
        if (efa_discrepancy_eval(p, m, method, kValueOnly, R, PsiCopy, U, HessG, F) != kConditionOk)
          return iteration_failed(print_unit);
        if (F_old > F) break;
        ++NSH;
      }
      // Leaves the number of halvings that failed to lower F: 0 when the first one succeeds, 1
      // when the second does, 5 when none does.
      --NSH;
    }
    // The point is taken even when no halving lowered F.
    F_old = F;
    Psi = PsiCopy;
    double F_new = 0.0;
    if (efa_discrepancy_eval(p, m, method, kValueGradientHessian, R, Psi, U, HessG, F_new) != kConditionOk)
      return iteration_failed(print_unit);
    double G = std::numeric_limits<double>::lowest();
    // Only free variables count, since one held at a bound can keep a nonzero gradient at the
    // constrained minimum.
    for (int i = 1; i <= p; ++i)
      if (Delta_In(i) == 1) G = std::max(G, std::abs(last_row(HessG, p, i)));
    if (trace) write_table_row(print_unit, k, F_old, G, step, NSH, NZP, POB);
    if (std::abs(G) < tolerance) {
      if (trace) write_dash_line(print_unit);
      return NZP == 0 && POB == 0 ? 0 : 1;
    }
  }
  print_boxed_heading(print_unit, "Iteration limit reached; Brisel has terminated.");
  return -1;
}
