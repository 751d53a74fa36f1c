#include "bootstrap/summaries/parameter_summary.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "bootstrap/tests/density_ci_limits.h"
#include "bootstrap/tests/normal_distribution.h"
#include "run/run_state.h"
#include "util/matrix_helpers.h"

namespace {

constexpr int kSmallestBootstrapCount = 5;  // the order indices all lie in 1..N from here on
constexpr double kTruncationGuard = 1e-8;   // keeps N p from truncating below an exact integer
constexpr double kZ90 = 1.645;
constexpr double kZ95 = 1.96;

// Rows of the limit table.
enum LimitKind { kNormal, kPercentile, kBiasCorrected, kDensity };

// The smallest standard error on which the normal-theory limits are formed
// on a transformed scale.
constexpr double kSmallestStandardError = 1e-10;

double fisher_z_bound(double rw) {
  // r w beyond the double range: the bound is 1 to double precision, where
  // the quotient would be Inf / Inf.
  return std::isinf(rw) ? 1.0 : (rw - 1.0) / (rw + 1.0);
}

}  // namespace

OrderedReplicates order_replicates(const double* x, int N) {
  OrderedReplicates X;
  X.xpar.assign(N, 0.0);
  for (int b = 1; b <= N; ++b) X.xpar(b) = x[b - 1];
  sort_indices_descending(N, X.xpar, X.Ipar);
  return X;
}

int order_index(int N, double p) { return static_cast<int>(N * p + kTruncationGuard); }

LimitSet percentile_limits(const OrderedReplicates& X) {
  const int N = X.count();
  // Only the upper-limit indices can truncate to 0 for N >= 5.
  return {X.X(order_index(N, 0.95)), X.X(std::max(1, order_index(N, 0.05))), X.X(order_index(N, 0.975)),
          X.X(std::max(1, order_index(N, 0.025)))};
}

std::array<double, 4> density_brackets(const OrderedReplicates& X) {
  const int N = X.count();
  return {X.X(order_index(N, 0.2)), X.X(N), X.X(order_index(N, 0.8)), X.X(1)};
}

int bias_correction_count(double t, const OrderedReplicates& X) {
  const int N = X.count();
  const int H = N / 2;
  if (t >= X.X(H)) {
    for (int i = H; i >= 1; --i)
      if (X.X(i) > t) return i;
    return 0;
  }
  for (int i = H; i <= N; ++i)
    if (X.X(i) < t) return i - 1;
  return N;
}

LimitSet bias_corrected_limits(double t, const OrderedReplicates& X) {
  const int N = X.count();
  const int M = bias_correction_count(t, X);
  const double p0 = 1.0 - static_cast<double>(M) / N;
  int fault = 0;
  // An estimate outside the range of the replicates (p0 = 0 or 1) gives z0 = 0.
  const double z0 = bootstrap::normal_quantile(p0, fault);
  const auto limit = [&](double shift) {
    const double a = bootstrap::normal_tail_area(2.0 * z0 + shift, false);
    const int k = std::clamp(static_cast<int>(static_cast<double>(N + 1) - a * N), 1, N);
    return X.X(k);
  };
  return {limit(-kZ90), limit(kZ90), limit(-kZ95), limit(kZ95)};
}

double bootstrap_standard_error(const double* x, int N) {
  double sum = 0.0;
  for (int b = 0; b < N; ++b) sum += x[b];
  const double mean = sum / N;
  double squares = 0.0;
  for (int b = 0; b < N; ++b) squares += (x[b] - mean) * (x[b] - mean);
  return std::sqrt(squares / N);
}

int transformed_normal_interval(int code, double level, double t, double se, double& lower, double& upper) {
  if (code < kIdentityScale || code > kLogScale) return 1;
  if (level < 1e-5 || level > 0.99995) return 2;
  if (se < kSmallestStandardError) {
    lower = upper = kLimitsUnavailable;
    return 3;
  }
  int fault = 0;
  const double z = bootstrap::normal_quantile(1.0 - (1.0 - level) / 2.0, fault);
  switch (code) {
    case kIdentityScale:
      lower = t - z * se;
      upper = t + z * se;
      break;
    case kFisherZScale: {
      if (!(-1.0 < t && t < 1.0)) return 4;
      // tanh(atanh(t) -+ z se/(1 - t^2)) through r = exp(2 atanh(t)).
      const double r = (1.0 + t) / (1.0 - t);
      const double w = std::exp(2.0 * z * se / (1.0 - t * t));
      lower = fisher_z_bound(r / w);
      upper = fisher_z_bound(r * w);
      break;
    }
    case kLogitScale: {
      if (!(0.0 < t && t < 1.0)) return 5;
      // The logistic function of logit(t) -+ v.
      const double u = 1.0 / t - 1.0;
      const double v = z * se / (t * (1.0 - t));
      lower = 1.0 / (u * std::exp(v) + 1.0);
      upper = 1.0 / (u * std::exp(-v) + 1.0);
      break;
    }
    default:
      if (!(t > 0.0)) return 6;
      lower = t * std::exp(-z * se / t);
      upper = t * std::exp(z * se / t);
  }
  return 0;
}

int bootstrap_parameter_summary(RunState& run, double t, const double* x, Vector& result, std::optional<int> code) {
  const int N = run.boot.BNUMBER;
  assert(N >= kSmallestBootstrapCount);
  result.assign(kSummaryLength, 0.0);
  result(1) = t;
  std::array<LimitSet, 4> limits{};

  const OrderedReplicates X = order_replicates(x, N);
  limits[kPercentile] = percentile_limits(X);
  const std::array<double, 4> brackets = density_brackets(X);
  limits[kBiasCorrected] = bias_corrected_limits(t, X);

  const double se = bootstrap_standard_error(x, N);
  result(2) = se;
  limits[kNormal] = {t - kZ90 * se, t + kZ90 * se, t - kZ95 * se, t + kZ95 * se};
  if (code) {
    // The status is not examined: where the transform cannot be formed the
    // plain limits stay.
    LimitSet& normal = limits[kNormal];
    (void)transformed_normal_interval(*code, 0.90, t, se, normal[0], normal[1]);
    (void)transformed_normal_interval(*code, 0.95, t, se, normal[2], normal[3]);
  }
  int density = kDensityLimitsFormed;
  if (run.boot.CITYPE == kDensityIntervals) {
    // q(0.025), q(0.05), q(0.95), q(0.975): lower 95%, lower 90%, upper 90%, upper 95%.
    std::array<double, 4> q{};
    density = density_ci_limits(run, x, brackets, q);
    limits[kDensity] = {q[1], q[2], q[0], q[3]};
  }

  // Positions 3 + kind, 7 + kind, 11 + kind and 15 + kind.
  for (int kind = kNormal; kind <= kDensity; ++kind)
    for (int c = 0; c < 4; ++c) result(3 + 4 * c + kind) = limits[static_cast<std::size_t>(kind)][static_cast<std::size_t>(c)];
  return density;
}
