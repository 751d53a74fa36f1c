/*
 * Fits a normal, gamma or beta target distribution to one statistic's bootstrap values and
 * rescales those values to the fitted target. prepare_statistic_sample copies a row of the stored
 * values into RawData, has fit_reference_distribution fill VALPAR1 to VALPAR4, and then calls
 * standardize_sample, which reads them. Parameters flagged in valpar_given steer what is
 * estimated. The fits work on a private copy of the sample, so RawData keeps its raw values for
 * the standardisation, while data_global_x is overwritten along the way.
 */
#include "bootstrap/tests/reference_fits.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "bootstrap/tests/beta_shape_fit.h"
#include "bootstrap/tests/line_minimisers.h"
#include "bootstrap/tests/special_functions.h"
#include "data/minimisers.h"
#include "run/run_state.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace bootstrap {

namespace {

// A barrier value that keeps the minimiser of the gamma shape away from arguments at or below
// zero.
constexpr double kOutside = 1e99;
constexpr double kGammaLocationGap = 0.001;
constexpr double kBetaBoundGap = 1e-4;
constexpr double kShapeStartOffset = 0.3;
constexpr double kScaleFitTolerance = 1e-6;
constexpr double kShapeFitTolerance = 1e-16;
constexpr double kBetaTolerance = 1e-6;
constexpr int kBetaIterations = 100;

void print_parameter(std::ostream& report, const char* label, double value) {
  write_formatted(report, "(A10,E15.5)", {std::string(label), value});
}

// The profile maximum likelihood of the gamma shape on the shifted sample
// x, which data_global_x also receives: bracketing from ax = m^2/SS and bx,
// then Brent's method with derivatives. Returns kTargetFitted with the shape
// in alpha, or kTargetNotFitted (alpha untouched) when the shifted sample
// has no spread left or no bracket is found.
int fit_gamma_shape(SmoothingResults& results, Vector& x, double location, bool start_at_zero, double tol,
                    double& alpha, std::ostream& console) {
  // Shifts the caller's vector in place. fit_gamma_target relies on this when it takes the mean
  // afterwards, and it reaches this method at most once per fit, since a second call would shift
  // the sample twice.
  for (int i = 1; i <= x.size(); ++i) x(i) = x(i) - location;
  results.data_global_x = x;
  const double m = mean_of(x);
  double S = 0.0;
  // The sum of logarithms does not depend on the shape, so it is computed once and captured by
  // both functions.
  for (int i = 1; i <= x.size(); ++i) S += safe_log(x(i));
  const double SS = sum_of_squares_about(x, m);
  // The two functions hold a reference to this vector, so data_global_x must not change until the
  // search is over.
  const Vector& shifted = results.data_global_x;
  const RealFunction f = [&shifted, S](double alpha) { return gamma_profile_negloglik(shifted, S, alpha); };
  const RealFunction df = [&shifted, S](double alpha) { return gamma_profile_derivative(shifted, S, alpha); };
  double ax = m * m / SS;
  // A location far below the sample (a given VALPAR1) rounds every shifted
  // value to one number: no spread, and no shape to start the search from.
  if (!(ax > 0.0 && std::isfinite(ax))) return kTargetNotFitted;
  // Starting from 0 puts the second point on the barrier, where f returns 1e99; otherwise it lies
  // 0.3 above the first.
  double bx = start_at_zero ? 0.0 : ax + kShapeStartOffset;
  double cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
  if (bracket_minimum(ax, bx, cx, fa, fb, fc, f) != kMinimiserConverged) return kTargetNotFitted;
  DBRENT(ax, bx, cx, f, df, tol, alpha, console);
  return kTargetFitted;
}

void check_given_positive(std::ostream& report, const char* what, double value) {
  // Zero passes; the run stops for a value below it.
  if (value >= 0.0) return;
  const std::vector<std::string> lines = format_records(
      "(A,E15.4,A)",
      {std::string("The ") + what + " parameter", value, std::string(" is negative, Please check it carefully.")});
  stop_with_lines(report, lines.front() + '\n');
}

}  // namespace

// An empty x gives 0.0 / 0, which is not a number.
double mean_of(const Vector& x) {
  double sum = 0.0;
  for (int i = 1; i <= x.size(); ++i) sum += x(i);
  return sum / x.size();
}

double sum_of_squares_about(const Vector& x, double m) {
  double SS = 0.0;
  for (int i = 1; i <= x.size(); ++i) SS += (x(i) - m) * (x(i) - m);
  return SS;
}

// The scale is profiled out: for a given alpha its best value is m / alpha, which turns the term
// sum(x) / scale into n * alpha. The constant S of the full negative log-likelihood is left out,
// which shifts the curve but not its minimum.
double gamma_profile_negloglik(const Vector& x, double S, double alpha) {
  if (alpha <= 0.0) return kOutside;
  const int n = x.size();
  const double m = mean_of(x);
  return -alpha * S + n * (alpha * (safe_log(m) - safe_log(alpha)) + gammln(alpha) + alpha);
}

double gamma_profile_derivative(const Vector& x, double S, double alpha) {
  const int n = x.size();
  const double m = mean_of(x);
  // Differentiating -alpha * ln(alpha) gives an extra -1, which cancels the 1 from the term alpha,
  // so neither appears.
  return n * (safe_log(m) - safe_log(alpha) + digamma(alpha)) - S;
}

int prepare_statistic_sample(RunState& run, int k) {
  SmoothingResults& results = run.smoothing_results;
  const int n = run.smoothing.sample_size;
  assert(1 <= k && k <= results.TotalRawData.rows() && n <= results.TotalRawData.cols());
  results.RawData.assign(n, 0.0);
  for (int b = 1; b <= n; ++b) results.RawData(b) = results.TotalRawData(k, b);
  // The fit must come first, because the standardisation divides by the scale it stores. On
  // failure the method returns before data_global_x is standardised.
  if (fit_reference_distribution(run) != kTargetFitted) return kTargetNotFitted;
  standardize_sample(run);
  return kTargetFitted;
}

int fit_reference_distribution(RunState& run) {
  SmoothingControl& control = run.smoothing;
  SmoothingResults& results = run.smoothing_results;
  std::ostream& report = run.report_unit();
  assert(results.RawData.size() == control.sample_size);
  // A working copy, because the gamma fit subtracts the location from it.
  Vector x = results.RawData;
  results.data_global_x = results.RawData;
  const bool print = control.print_level == kPrintLevelTrace;
  switch (control.Ntarget) {
    case kNormalTarget:
      // The two parameters are taken as given only together; if either flag is missing, both are
      // estimated from the sample.
      if (!(control.valpar_given[0] == 1 && control.valpar_given[1] == 1)) {
        control.VALPAR1 = mean_of(x);
        // The divisor is n, not n - 1: the values 1 and 3 have mean 2, a sum of squares of 2 and a
        // standard deviation of 1.
        control.VALPAR2 = std::sqrt(sum_of_squares_about(x, control.VALPAR1) / x.size());
      }
      if (print) {
        write_free(report, {std::string("The Normal Distribution")});
        print_parameter(report, "mean", control.VALPAR1);
        print_parameter(report, "SD", control.VALPAR2);
      }
      break;
    case kGammaTarget:
      // The VALPAR fields are passed by reference, so a fitted or replaced value is stored in the
      // control and is what standardize_sample uses.
      if (fit_gamma_target(run, x, control.VALPAR1, control.VALPAR2, control.VALPAR3) != kTargetFitted)
        return kTargetNotFitted;
      if (print) {
        write_free(report, {std::string("The Gamma Distribution")});
        print_parameter(report, "Location", control.VALPAR1);
        print_parameter(report, "Scale", control.VALPAR2);
        print_parameter(report, "Shape", control.VALPAR3);
      }
      break;
    case kBetaTarget:
      fit_beta_target(run, x, control.VALPAR1, control.VALPAR2, control.VALPAR3, control.VALPAR4);
      if (print) {
        write_free(report, {std::string("The Beta Distribution")});
        print_parameter(report, "Lower", control.VALPAR1);
        print_parameter(report, "Upper", control.VALPAR2);
        print_parameter(report, "Shape1", control.VALPAR3);
        print_parameter(report, "Shape2", control.VALPAR4);
      }
      break;
    default: {
      stop_with_lines(run.console(),
                      free_format_line({control.Ntarget, std::string("Is not a valid Ntarget choice.")}));
    }
  }
  return kTargetFitted;
}

void standardize_sample(RunState& run) {
  const SmoothingControl& control = run.smoothing;
  SmoothingResults& results = run.smoothing_results;
  const int n = control.sample_size;
  double reciprocal = 0.0;
  if (control.Ntarget == kNormalTarget || control.Ntarget == kGammaTarget) {
    reciprocal = 1.0 / control.VALPAR2;
  } else if (control.Ntarget == kBetaTarget) {
    // Maps the interval from lower to upper onto 0 to 1: with bounds 2 and 6, a value of 3 becomes
    // 0.25.
    reciprocal = 1.0 / (control.VALPAR2 - control.VALPAR1);
  } else {
    // For another target data_global_x keeps its previous content.
    return;
  }
  results.data_global_x.assign(n, 0.0);
  for (int i = 1; i <= n; ++i) results.data_global_x(i) = (results.RawData(i) - control.VALPAR1) * reciprocal;
}

int fit_gamma_target(RunState& run, Vector& x, double& location, double& scale, double& shape) {
  const std::array<int, 4>& given = run.smoothing.valpar_given;
  std::ostream& report = run.report_unit();
  // Dereferencing the result needs a sample of at least one value.
  const double xmin = *std::min_element(x.begin(), x.end());
  if (given[0] != 1) {
    location = xmin - kGammaLocationGap;
  } else if (location > xmin) {
    write_formatted(report, "(A,E15.5,A,E15.5)",
                    {std::string("WARNING: Fixed Location Parameter "), location,
                     std::string(" is larger than the smallest variable"), xmin});
    location = xmin - kGammaLocationGap;
    write_formatted(report, "(A,E15.5)", {std::string("The location parameter is changed to"), location});
  }

  double alpha = 0.0;
  if (given[1] == 1) {
    check_given_positive(report, "scale", scale);
  } else {
    if (fit_gamma_shape(run.smoothing_results, x, location, true, kScaleFitTolerance, alpha, run.console()) !=
        kTargetFitted)
      return kTargetNotFitted;
    // x is already shifted here, so scale * alpha reproduces the mean above the location: a
    // shifted mean of 6 with alpha 2 gives a scale of 3.
    scale = mean_of(x) / alpha;
  }

  if (given[2] == 1) {
    check_given_positive(report, "shape", shape);
  } else if (given[1] == 1) {
    // Reached only when the scale was given, so the fit above was skipped and x is still
    // unshifted.
    double fitted = 0.0;
    if (fit_gamma_shape(run.smoothing_results, x, location, false, kShapeFitTolerance, fitted, run.console()) !=
        kTargetFitted)
      return kTargetNotFitted;
    shape = fitted;
  } else {
    // The shape was found together with the scale above and needs no second search.
    shape = alpha;
  }
  return kTargetFitted;
}

void fit_beta_target(RunState& run, Vector& x, double& lower, double& upper, double& shape1, double& shape2) {
  const std::array<int, 4>& given = run.smoothing.valpar_given;
  std::ostream& report = run.report_unit();
  const double xmin = *std::min_element(x.begin(), x.end());
  const double xmax = *std::max_element(x.begin(), x.end());
  if (given[0] != 1) {
    // A given bound is kept unless it lies inside the sample's range, in which case it is moved
    // 1e-4 beyond the extreme value and the report says so.
    lower = xmin - kBetaBoundGap;
  } else if (lower > xmin) {
    write_formatted(report, "(A,E15.5,A,E15.5)",
                    {std::string("Warning: Specified Lower bound"), lower, std::string(" > the smallest value"), xmin});
    lower = xmin - kBetaBoundGap;
    write_formatted(report, "(A,E15.5)", {std::string("       It has been replaced by "), lower});
  }
  if (given[1] != 1) {
    upper = xmax + kBetaBoundGap;
  } else if (upper < xmax) {
    write_formatted(report, "(A,E15.5,A,E15.5)",
                    {std::string("Warning: Specified Upper bound"), upper, std::string(" < the largest value"), xmax});
    upper = xmax + kBetaBoundGap;
    write_formatted(report, "(A,E15.5)", {std::string("       It has been replaced by "), upper});
  }
  // Both shapes must be given for the estimation to be skipped; with one flag alone, both are
  // estimated and overwritten.
  if (given[2] == 1 && given[3] == 1) {
    if (shape1 < 0.0 || shape2 < 0.0) {
      const std::vector<std::string> lines = format_records(
          "(A,2E15.5,A)",
          {std::string("The shape parameters "), shape1, shape2, std::string(" is negative, please check it!")});
      // The message goes to the report and also travels in the exception, so whatever catches it
      // has the same text.
      report << lines.front() << '\n';
      throw FatalStop{lines.front() + '\n'};
    }
    return;
  }
  const BetaLogSums sums = beta_log_sums(x);
  ShapePair p = beta_starting_shapes(x);
  // p carries the starting shapes in and the refined shapes out, within a limit of 100 iterations.
  beta_newton_raphson(sums, p, kBetaTolerance, kBetaIterations, run.console());
  shape1 = p[0];
  shape2 = p[1];
}

}  // namespace bootstrap
