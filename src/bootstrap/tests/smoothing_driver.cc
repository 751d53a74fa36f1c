#include "bootstrap/tests/smoothing_driver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ctime>
#include <limits>
#include <ostream>
#include <string>

#include "bootstrap/tests/amoeba.h"
#include "bootstrap/tests/mnrs2.h"
#include "bootstrap/tests/smoothing_model.h"
#include "run/run_state.h"
#include "util/fortran_format.h"

namespace bootstrap {

namespace {

constexpr double kNewtonTolerance = 1e-5;
constexpr int kNewtonIterationLimit = 400;
constexpr double kSimplexTolerance = 1e-4;
constexpr double kRestartOffset = 2.0;
constexpr double kTie = 1e-16;
const std::string kNotIterated = "    ";

double processor_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

int stage_count(int max_degree) { return (max_degree + 1) / 2; }

void evaluate_vertices(SmoothingModel& model, const Matrix& p, Vector& y) {
  for (int i = 1; i <= p.rows(); ++i) {
    Vector v(p.cols());
    for (int j = 1; j <= p.cols(); ++j) v(j) = p(i, j);
    y(i) = model.smoothing_objective(v);
  }
}

// The normal target starts from T(z) = z; the others search by the simplex
// when SIMPLEX is 1.
void simplex_search(RunState& run, SmoothingModel& model, Matrix& p, Vector& y) {
  if (run.smoothing.Ntarget == kNormalTarget) {
    p.fill(0.0);
  } else if (run.smoothing.SIMPLEX == 1) {
    int evaluations = 0;
    amoeba(model, p, y, kSimplexTolerance, evaluations, run.report_unit(), run.console());
  }
}

void write_heading_block(std::ostream& report, double simplex_time) {
  write_formatted(report, "(A106)",
                  {std::string("  #########################  (C) Newton-Raphson Iteration Information  "
                               "########################       ")});
  write_blank_line(report);
  write_formatted(report, "(A,ES12.5)", {std::string("      time simplex = "), simplex_time});
  write_blank_line(report);
  write_blank_line(report);
  write_formatted(report, "(A10,A14,A14,A26,A26)",
                  {std::string("k "), std::string("Iteration"), std::string("Step back"), std::string("Functionvalue"),
                   std::string("Convergence   ")});
  report << "      " << std::string(87, '*') << '\n';
}

void write_stage_end(std::ostream& report, int stage, double seconds) {
  write_blank_line(report);
  write_formatted(report, "(A,I2,A,ES12.5)", {std::string("      time NR at stage "), stage, std::string(" = "), seconds});
  write_blank_line(report);
  report << "      " << std::string(87, '-') << '\n';
}

// The first stage's start: the simplex phase from (0, 0), (2, 0), (0, 2),
// restarted once around its best vertex; then the first vertex within 1e-16
// of the smallest value, clamped into the bounds of the Newton iteration.
Vector first_stage_start(RunState& run, SmoothingModel& model) {
  Matrix p(3, 2, 0.0);
  p(2, 1) = kRestartOffset;
  p(3, 2) = kRestartOffset;
  Vector y(3);
  evaluate_vertices(model, p, y);
  const double start = processor_seconds();
  simplex_search(run, model, p, y);
  Matrix xi_arr(3, 2, 0.0);
  xi_arr(2, 1) = kRestartOffset;
  xi_arr(3, 2) = kRestartOffset;
  for (int i = 2; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) p(i, j) = p(1, j) + xi_arr(i, j);
  }
  evaluate_vertices(model, p, y);
  simplex_search(run, model, p, y);
  write_heading_block(run.report_unit(), processor_seconds() - start);

  const double ymin = *std::min_element(y.begin(), y.end());
  int first = 1;
  while (!(std::abs(y(first) - ymin) < kTie) && first < 3) ++first;
  Vector p_help(2);
  // The simplex is unbounded; STPCON refuses a start outside the bounds.
  for (int j = 1; j <= 2; ++j) p_help(j) = std::clamp(p(first, j), -kParameterBound, kParameterBound);
  return p_help;
}

void store_stage_coefficients(SmoothingModel& model, const Vector& p_help, int k, SmoothingResults& results) {
  model.build_transformation_coefficients(p_help);
  const int o = k * (k - 1);
  for (int c = 1; c <= 2 * k; ++c) results.ndpcoef_global_store(o + c) = model.coefndp_global()(c);
  for (int c = 1; c <= 2 * k - 1; ++c) results.ppcoef_global_store(o + c) = model.coefpp_global()(c);
  results.ppcoef_global_store(o + 2 * k) = 0.0;
}

// The first of values(1..count) within 1e-16 of their minimum, counted from 0.
int first_within_tie_of_minimum(const Vector& values, int count) {
  double m = std::numeric_limits<double>::max();
  for (int k = 1; k <= count; ++k) m = std::min(m, values(k));
  for (int k = 1; k <= count; ++k) {
    if (std::abs(values(k) - m) <= kTie) return k - 1;
  }
  return 0;
}

// An infinite density at an end of the target's support (a shape below 1)
// gives the stage no minimum to report, and the stages after it would start
// from the same transformation.
void write_stage_failure(std::ostream& report, int k) {
  write_free(report, {std::string("NOTE: the smoothing stage of degree"), 2 * k - 1,
                      std::string("failed, its objective not being finite (an infinite density at an end of the "
                                  "target's support): no stages from this degree on")});
}

}  // namespace

void write_blank_line(std::ostream& unit) { unit << std::string(90, ' ') << '\n'; }

double stage_aic(int n, double F, int npar) { return 2.0 * n * F + 2.0 * npar; }
double stage_bic(int n, double F, int npar) { return 2.0 * n * F + npar * std::log(static_cast<double>(n)); }

void stage_information_criteria(int k, const Vector& parameters, int n, SmoothingResults& results) {
  const double F = results.funcval_global_store(k);
  results.deg_global_AIC(k) = stage_aic(n, F, parameters.size());
  results.deg_global_SIC(k) = stage_bic(n, F, parameters.size());
}

void choose_smoothing_stages(SmoothingResults& results) {
  results.aic_choice = first_within_tie_of_minimum(results.deg_global_AIC, results.fitted_stages);
  results.bic_choice = first_within_tie_of_minimum(results.deg_global_SIC, results.fitted_stages);
}

void allocate_stage_arrays(RunState& run) {
  SmoothingControl& control = run.smoothing;
  SmoothingResults& results = run.smoothing_results;
  assert(control.max_degree >= 1);  // CIORDER and FORDER are checked to lie in 1..7
  control.objective_kind = kNegativeLogLikelihood;
  control.newton_tolerance = kNewtonTolerance;
  control.newton_iteration_limit = kNewtonIterationLimit;
  const int K = stage_count(control.max_degree);
  results.stopcrit_global.assign(K, kNotIterated);
  results.deg_global_AIC.assign(K, 0.0);
  results.deg_global_SIC.assign(K, 0.0);
  results.funcval_global_store.assign(K, 0.0);
  results.ndpcoef_global_store.assign(K * (K + 1), 0.0);
  results.ppcoef_global_store.assign(K * (K + 1), 0.0);
  results.fitted_stages = 0;
}

void smooth_reference_distribution(RunState& run) {
  const SmoothingControl& control = run.smoothing;
  SmoothingResults& results = run.smoothing_results;
  std::ostream& report = run.report_unit();
  assert(results.data_global_x.size() == control.sample_size);
  SmoothingModel model(control, results.data_global_x, run.console());
  const int K = stage_count(control.max_degree);
  assert(results.funcval_global_store.size() == K);

  Vector p_help = first_stage_start(run, model);
  for (int k = 1; k <= K; ++k) {
    const double start = processor_seconds();
    std::string stop_code = kNotIterated;
    const bool identity = control.Ntarget == kNormalTarget && k == 1 && K > 1;
    if (identity) p_help.fill(0.0);
    // A start whose objective is not finite gives the iteration nothing to
    // compare with. An iteration that met a value that is not finite found
    // no minimum: its best point is where it stopped, not a fit.
    const bool start_finite = std::isfinite(model.smoothing_objective(p_help));
    bool blew_up = false;
    if (!identity && start_finite) {
      stop_code = MNRS2(model, p_help, control.newton_tolerance, control.newton_iteration_limit, k - 1, blew_up,
                        report, run.console());
    }
    write_stage_end(report, k - 1, processor_seconds() - start);
    const double F = model.smoothing_objective(p_help);
    if (!start_finite || blew_up || !std::isfinite(F)) {
      write_stage_failure(report, k);
      break;
    }
    results.stopcrit_global(k) = stop_code;
    results.funcval_global_store(k) = F;
    stage_information_criteria(k, p_help, control.sample_size, results);
    store_stage_coefficients(model, p_help, k, results);
    results.fitted_stages = k;
    if (k < K) {
      // The new pair (a_k, b_k) = (0, 0) leaves T as it was.
      Vector Theta_temp(2 * k + 2, 0.0);
      for (int i = 1; i <= 2 * k; ++i) Theta_temp(i) = p_help(i);
      p_help = Theta_temp;
    }
  }
  choose_smoothing_stages(results);
}

}  // namespace bootstrap
