#include "bootstrap/tests/mnrs2.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "bootstrap/tests/linear_algebra.h"
#include "estimation/stpcon.h"
#include "util/condition_codes.h"
#include "util/fortran_format.h"

namespace bootstrap {

namespace {

constexpr double kRidgeIncrement = 0.1;
constexpr double kLastHalving = 1.0 / 32.0;
constexpr double kBlownUp = 1e50;
constexpr double kCriterionFloor = 0.01;
constexpr int kFlatLimit = 25;

// The report, which people read, names a value that is not finite instead
// of printing it: the edit descriptor and the item of one 18-column field.
std::string field_format(double x) { return std::isfinite(x) ? "ES18.10" : "A18"; }
FormatItem field_item(double x) {
  if (std::isfinite(x)) return x;
  return format_A("not finite", 18);
}

// Stage in columns 7-9, the iteration in 17-19, back-steps in column 33,
// the objective in 50-67 and the criterion in 75-92.
void write_start_line(std::ostream& report, int stage, double f, double criterion) {
  write_formatted(report, "(6X,I3,7X,I3,13X,I1,16X," + field_format(f) + ",7X," + field_format(criterion) + ")",
                  {stage, 0, 0, field_item(f), field_item(criterion)});
}

// The iteration in columns 18-21, the rest as on the start line.
void write_iteration_line(std::ostream& report, int iteration, int back_steps, double f, double criterion) {
  write_formatted(report, "(17X,I4,11X,I1,16X," + field_format(f) + ",7X," + field_format(criterion) + ")",
                  {iteration, back_steps, field_item(f), field_item(criterion)});
}

bool all_finite(const Vector& g, const Matrix& H) {
  for (int i = 1; i <= g.size(); ++i)
    if (!std::isfinite(g(i))) return false;
  for (int j = 1; j <= H.cols(); ++j)
    for (int i = 1; i <= H.rows(); ++i)
      if (!std::isfinite(H(i, j))) return false;
  return true;
}

// The step problem of STPCON: the packed (n + 1) x (n + 1) matrix with H in
// the leading block, -g in the last row and F in the last diagonal element;
// returns the step in Dif(1..n) and the status of every parameter in INB.
void constrained_newton_step(const Matrix& H, const Vector& g, double f, const Vector& x, Vector& Dif, IntVector& INB,
                             StpconCounters& counters, std::ostream& report) {
  const int n = x.size();
  const int nvar = n + 1;
  Vector AugHessian(packed_size(nvar), 0.0);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) AugHessian(packed_index(i, j)) = H(i, j);
  }
  for (int j = 1; j <= n; ++j) AugHessian(packed_index(nvar, j)) = -g(j);
  AugHessian(packed_index(nvar, nvar)) = f;
  Vector ParaEstimates = x;
  Vector PLo(n, -kParameterBound);
  Vector PUP(n, kParameterBound);
  for (int i = 4; i <= n; i += 2) PLo(i) = 0.0;  // every b_j
  Vector work(n, 0.0);
  IntVector INA(n, 0);
  Dif.assign(nvar, 0.0);
  INB.assign(n, 0);
  STPCON(AugHessian, Dif, ParaEstimates, PLo, PUP, nvar, 0, work, counters, INA, INB, report);
}

}  // namespace

int regularise_hessian(Matrix& H) { return ridge_to_positive_definite(H, kRidgeIncrement); }

std::string MNRS2(SmoothingModel& model, Vector& x, double tolerance, int limit, int stage, bool& blew_up,
                  std::ostream& report, std::ostream& console) {
  blew_up = false;
  const int n = x.size();
  Vector x_best = x;
  double f_best = model.smoothing_objective(x);
  Vector g(n, 0.0);
  model.smoothing_gradient(x, g);
  double gradient_sum = 0.0;
  for (int i = 1; i <= n; ++i) gradient_sum += std::abs(g(i));
  write_start_line(report, stage, f_best, gradient_sum / f_best);
  // A slope that is not finite gives the step nothing to go by.
  if (!std::isfinite(gradient_sum)) {
    blew_up = true;
    return "FLAT";
  }

  int flat = 0;
  int met_at = 0;  // the last iteration that met the criterion
  for (int it = 1; it <= limit; ++it) {
    Matrix H;
    model.smoothing_gradient_and_hessian(x, g, H);
    const Vector x_old = x;
    if (!all_finite(g, H)) {
      x = x_best;
      blew_up = true;
      return "FLAT";
    }
    if (regularise_hessian(H) != kConditionOk) {
      x = x_best;
      return "FLAT";
    }

    Vector Dif;
    IntVector INB;
    StpconCounters counters;
    constrained_newton_step(H, g, model.smoothing_objective(x), x, Dif, INB, counters, report);
    write_free(report, {std::string("nrep,nrec,naic,nacb,ninc"), counters.nrep, counters.nrec, counters.naic,
                        counters.nacb, counters.ninc});

    const double f_old = model.smoothing_objective(x);
    Vector step(n);
    for (int i = 1; i <= n; ++i) step(i) = Dif(i);
    for (int i = 1; i <= n; ++i) x(i) = x(i) + step(i);
    double f_new = model.smoothing_objective(x);
    int back_steps = 0;
    if (f_new > f_old) {
      for (double lambda = 0.5;; lambda /= 2.0) {
        ++back_steps;
        for (int i = 1; i <= n; ++i) x(i) = x_old(i) + lambda * step(i);
        f_new = model.smoothing_objective(x);
        if (f_new < f_old || std::abs(lambda - kLastHalving) < 1e-16) break;
      }
    }
    if (std::abs(f_new) > kBlownUp || std::isnan(f_new)) {
      x = x_best;
      write_free(console, {std::string("A Bug in the program!")});
      blew_up = true;
      return "FLAT";
    }

    const double fs = std::max(std::abs(f_new), kCriterionFloor);
    double conv = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double c = INB(i) == kStpconFree ? std::abs(g(i)) / std::sqrt(fs * H(i, i)) : 0.0;
      conv = std::max(conv, c);
    }
    write_iteration_line(report, it, back_steps, f_new, conv);

    if (f_new < f_best) {
      x_best = x;
      f_best = f_new;
      flat = 0;
    } else {
      ++flat;
    }
    if (conv <= tolerance) {
      if (met_at == it - 1) {
        x = x_best;
        return "tol1";
      }
      met_at = it;
    }
    if (flat > kFlatLimit) {
      x = x_best;
      return "FLAT";
    }
  }
  x = x_best;
  write_free(console, {std::string("MNRS2: exceeding maximum iterations")});
  return "iter";
}

}  // namespace bootstrap
