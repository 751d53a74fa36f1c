#include "bootstrap/samples/parametric_sample.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>

#include "bootstrap/samples/sample_lagged_matrices.h"
#include "data/polychoric_lagged.h"
#include "model/lag0_root.h"

namespace {

constexpr double kEndTolerance = 1e-10;  // of the end marker kThresholdBound

// y(·, cy) += W(l, ·, ·) x(·, cx): one weight matrix times one occasion,
// each sum over b in order before it is added.
void add_weighted(const Matrix3& W, int l, const Matrix& x, int cx, Matrix& y, int cy) {
  const int m = y.rows();
  for (int a = 1; a <= m; ++a) {
    double term = 0.0;
    for (int b = 1; b <= m; ++b) term += W(l, a, b) * x(b, cx);
    y(a, cy) += term;
  }
}

// Row a of root times the first root.cols() draws, the sum over b in order.
double root_row_times(const Matrix& root, int a, const Vector& e) {
  double sum = 0.0;
  for (int b = 1; b <= root.cols(); ++b) sum += root(a, b) * e(b);
  return sum;
}

}  // namespace

void advance_factor_process(int t, const Matrix3& A, const Matrix3& B, int r, const Matrix& fake_shock,
                            Matrix& fake_f) {
  const int m = fake_f.rows();
  const int nar = A.dim1();
  const int nma = B.dim1();
  const int ct = occasion_column(t, r);
  // g(t) accumulates in column t itself: the terms read earlier occasions only.
  for (int a = 1; a <= m; ++a) fake_f(a, ct) = 0.0;
  const int ar_terms = t > r ? nar : std::min(t - 1, nar);
  const int ma_terms = t > r ? nma : std::min(t - 1, nma);
  for (int i = 1; i <= ar_terms; ++i) add_weighted(A, i, fake_f, occasion_column(t - i, r), fake_f, ct);
  for (int j = 1; j <= ma_terms; ++j) add_weighted(B, j, fake_shock, occasion_column(t - j, r), fake_f, ct);
  if (t <= r)
    for (int a = 1; a <= m; ++a) fake_f(a, ct) += fake_f(a, occasion_column(-t, r));
  for (int a = 1; a <= m; ++a) fake_f(a, ct) = fake_shock(a, ct) + fake_f(a, ct);
}

int threshold_count(const Matrix& ThresholdPop, int i) {
  int k = 0;
  // Slots 1..10 hold at most kThresholdSlots - 1 thresholds. A value that
  // is not a number is a threshold, never the end marker.
  while (k < kThresholdSlots - 1 && !(std::abs(ThresholdPop(i, k + 2) - kThresholdBound) < kEndTolerance)) ++k;
  return k;
}

void categorise(const Matrix& bootraw, const Matrix& ThresholdPop, IntMatrix& IBootRaw) {
  const int p = bootraw.rows();
  const int T = bootraw.cols();
  IBootRaw.assign(p, T, 0);
  for (int i = 1; i <= p; ++i)
    for (int k = 1; k <= threshold_count(ThresholdPop, i); ++k) {
      const double tau = ThresholdPop(i, k + 1);
      for (int t = 1; t <= T; ++t)
        if (bootraw(i, t) > tau) IBootRaw(i, t) += 1;
    }
}

ParametricSampler::ParametricSampler(const ParametricModel& model, const ParametricSampleOptions& options,
                                     const Matrix& ThresholdPop, const NameList& mnames, std::ostream& console,
                                     std::ostream& report)
    : model(model), options(options), ThresholdPop(ThresholdPop), mnames(mnames), console(console), report(report),
      p(model.p()), m(model.m()), r(model.r()), T(options.nt) {
  assert(r >= 1 && T >= 1 && options.K >= 0);
  assert(options.GENMAN >= kContinuousSamples && options.GENMAN <= kPolychoricSamples);
  assert(options.GENMAN < kCategoryScores || (ThresholdPop.rows() == p && ThresholdPop.cols() == kThresholdSlots));
  assert(options.GENMAN != kPolychoricSamples || mnames.size() == p);
  assert(!options.spear || (model.rhoval.size() == p && model.xival.size() == p));
  e.assign(std::max({r * m, m, p}), 0.0);
  fake_f.assign(m, r + 1 + T, 0.0);
  fake_shock.assign(m, r + 1 + T, 0.0);
  bootraw.assign(p, T, 0.0);
  if (options.spear) SP_Val.assign(p, T + 1, 0.0);
  series.assign(T, p, 0.0);
  if (options.GENMAN == kPolychoricSamples) Fake_sigma.assign(options.K, p, p, 0.0);
}

std::vector<int> ParametricSampler::simulate_parametric_sample(RandomGeneratorState& random, LaggedArray& sigma) {
  draw_initial_state(random);
  draw_shocks(random);
  for (int t = 1; t <= T; ++t) advance_factor_process(t, model.A_com, model.B_com, r, fake_shock, fake_f);
  add_measurement(random);
  if (options.spear) add_specific_parts(random);
  // The series above is discarded, but its draws have been made.
  if (options.pfactor) sample_from_sigma0(p, T, model.load_com, model.phi0, bootraw, random, report, indefinite_noted);
  if (options.GENMAN >= kCategoryScores) categorise(bootraw, ThresholdPop, IBootRaw);
  if (options.GENMAN == kCategoryScores)
    for (int t = 1; t <= T; ++t)
      for (int i = 1; i <= p; ++i) bootraw(i, t) = static_cast<double>(IBootRaw(i, t));
  sigma.assign(options.K, p, p, 0.0);
  std::vector<int> constant =
      options.GENMAN == kPolychoricSamples ? form_polychoric_correlations(sigma) : form_cross_products(sigma);
  clear_constant_variables(constant, sigma);
  return constant;
}

// s := thetaroot e over r m draws; block k of s (elements (k-1)m+1..km)
// belongs to occasion -k.
void ParametricSampler::draw_initial_state(RandomGeneratorState& random) {
  for (int a = 1; a <= r * m; ++a) e(a) = normal_random(random);
  for (int k = 1; k <= r; ++k)
    for (int j = 1; j <= m; ++j)
      fake_f(j, occasion_column(-k, r)) = root_row_times(model.thetaroot, (k - 1) * m + j, e);
}

// z(t) := psiroot e(t), m draws per occasion.
void ParametricSampler::draw_shocks(RandomGeneratorState& random) {
  for (int t = 1; t <= T; ++t) {
    for (int j = 1; j <= m; ++j) e(j) = normal_random(random);
    for (int a = 1; a <= m; ++a) fake_shock(a, occasion_column(t, r)) = root_row_times(model.psiroot, a, e);
  }
}

// bootraw(·, t) := Λ f(t), then + sqrt(eps_i) e occasion by occasion.
void ParametricSampler::add_measurement(RandomGeneratorState& random) {
  for (int t = 1; t <= T; ++t) {
    const int ct = occasion_column(t, r);
    for (int i = 1; i <= p; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= m; ++j) sum += model.load_com(i, j) * fake_f(j, ct);
      bootraw(i, t) = sum;
    }
  }
  for (int t = 1; t <= T; ++t)
    for (int i = 1; i <= p; ++i) bootraw(i, t) = std::sqrt(model.eps_com(i)) * normal_random(random) + bootraw(i, t);
}

// u_i(0) := sqrt(xi_i) e; u_i(t) := sqrt((1 - rho_i²) xi_i) e + rho_i u_i(t-1).
void ParametricSampler::add_specific_parts(RandomGeneratorState& random) {
  const Vector& rho = model.rhoval;
  const Vector& xi = model.xival;
  for (int i = 1; i <= p; ++i) SP_Val(i, 1) = std::sqrt(xi(i)) * normal_random(random);
  for (int t = 1; t <= T; ++t)
    for (int i = 1; i <= p; ++i)
      SP_Val(i, t + 1) = std::sqrt((1.0 - rho(i) * rho(i)) * xi(i)) * normal_random(random) + rho(i) * SP_Val(i, t);
  for (int t = 1; t <= T; ++t)
    for (int i = 1; i <= p; ++i) bootraw(i, t) = SP_Val(i, t + 1) + bootraw(i, t);
}

// Centred by mean_i = (Σ_t bootraw(i, t)) (1/T); then the undivided sums.
std::vector<int> ParametricSampler::form_cross_products(LaggedArray& sigma) {
  for (int t = 1; t <= T; ++t)
    for (int i = 1; i <= p; ++i) series(t, i) = bootraw(i, t);
  std::vector<int> constant = constant_columns(series);
  centre_columns(series);
  lagged_cross_products(series, sigma);
  return constant;
}

// The categories are not centred.
std::vector<int> ParametricSampler::form_polychoric_correlations(LaggedArray& sigma) {
  ITBootRaw.assign(T, p, 0);
  for (int i = 1; i <= p; ++i)
    for (int t = 1; t <= T; ++t) ITBootRaw(t, i) = IBootRaw(i, t);
  Fake_sigma.fill(0.0);
  polychoric_from_sample(console, ITBootRaw, mnames, Fake_sigma);
  sigma = Fake_sigma;
  return constant_columns(ITBootRaw);
}
