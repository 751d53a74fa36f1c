// The shock-factor representation: its weights, its printout, and the
// manifest covariances it implies.
#include "model/shock_factor_representation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "support/name_lists.h"
#include "support/stationary_solutions.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

void prepare_for_shock(ModelSpecification& spec, int shock) {
  spec.shock = shock;
  spec.NDECIMAL = 3;
  spec.mnames = padded_numbered_names("X", spec.mv);
  spec.fnames = padded_numbered_names("F", spec.nf);
}

LaggedArray represent(const ModelSpecification& spec, const DynamicSolution& s, std::string* printed = nullptr) {
  LaggedArray srep;
  std::ostringstream report;
  shock_factor_representation(spec, s.loadings, s.psi, s.A, s.B, srep, report);
  if (printed != nullptr) *printed = report.str();
  return srep;
}

int count_lines(const std::string& text, const std::string& line) {
  return static_cast<int>(std::ranges::count(lines_of(text), line));
}

}  // namespace

// With enough printed lags the truncated sums reach the process-implied
// covariances that the engine computes from the state covariance, on every
// process shape, with SPEAR parts, and for more than ten lags.
TEST(ShockFactorRepresentation, ImpliesTheEngineCovariances) {
  struct Case {
    TestModelSizes sizes;
    int shock;
  };
  const Case cases[] = {
      {{.mv = 6, .nf = 2, .nar = 1, .nma = 0, .nlag = 3}, 100},
      {{.mv = 7, .nf = 3, .nar = 0, .nma = 1, .nlag = 2}, 2},
      {{.mv = 9, .nf = 3, .nar = 2, .nma = 1, .nlag = 4}, 100},
      {{.mv = 8, .nf = 3, .nar = 1, .nma = 2, .nlag = 3, .spear = 1}, 100},
      // More than ten lags: the weights are computed as far as the sums read.
      {{.mv = 5, .nf = 2, .nar = 0, .nma = 2, .nlag = 12}, 1},
      {{.mv = 5, .nf = 2, .nar = 1, .nma = 1, .nlag = 12, .spear = 1}, 100},
  };
  unsigned seed = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.sizes) + " NLAG " + std::to_string(c.sizes.nlag) + " SHOCK " + std::to_string(c.shock));
    StationaryModel model = random_stationary_model(c.sizes, ++seed);
    prepare_for_shock(model.spec, c.shock);
    const LaggedArray srep = represent(model.spec, model.solution);
    EXPECT_LT(max_scaled_difference(srep, model.sigma), 1e-10);
  }
}

// The value-array form reads loadval, psival, Aval and Bval.
TEST(ShockFactorRepresentation, ValueArraysGiveTheSameRepresentation) {
  StationaryModel model = random_stationary_model(kPropertySizes[2], 41);
  prepare_for_shock(model.spec, 5);
  model.spec.loadval = model.solution.loadings;
  model.spec.psival = model.solution.psi;
  model.spec.Aval = model.solution.A;
  model.spec.Bval = model.solution.B;
  LaggedArray srep;
  std::ostringstream report;
  shock_factor_representation(model.spec, srep, report);
  std::string printed;
  EXPECT_EQ(srep, represent(model.spec, model.solution, &printed));
  EXPECT_EQ(report.str(), printed);
}

// No process: only lam*_0 = Lambda diag(d) is non-zero, Sigma(0) = Lambda
// Psi Lambda' + eps + xi and Sigma(k) = rho^k xi on the diagonal.
TEST(ShockFactorRepresentation, WithoutProcessOnlyTheCurrentShocksLoad) {
  ModelSpecification spec = make_test_specification({.mv = 3, .nf = 2, .nar = 0, .nma = 0, .nlag = 2, .spear = 1});
  prepare_for_shock(spec, 2);
  DynamicSolution s;
  s.loadings.assign(3, 2, 0.0);
  s.loadings(1, 1) = 0.7;
  s.loadings(2, 1) = 0.5;
  s.loadings(2, 2) = 0.3;
  s.loadings(3, 2) = 0.9;
  s.psi.assign(2, 2, 0.0);
  s.psi(1, 1) = 0.64;
  s.psi(2, 2) = 0.25;
  s.psi(1, 2) = s.psi(2, 1) = 0.12;
  for (int i = 1; i <= 3; ++i) {
    spec.epsval(i) = 0.1 * i;
    spec.xival(i) = 0.05 * i;
    spec.rhoval(i) = -0.5;
  }
  LaggedArray lam_star;
  Matrix psi_star;
  ASSERT_EQ(shock_factor_weights(4, s.loadings, s.psi, s.A, s.B, lam_star, psi_star), 0);
  EXPECT_DOUBLE_EQ(lam_star(0, 2, 1), 0.5 * 0.8);
  EXPECT_DOUBLE_EQ(lam_star(0, 3, 2), 0.9 * 0.5);
  for (int l = 1; l <= 4; ++l)
    for (int n = 0; n < 6; ++n) EXPECT_EQ(lam_star(l, n % 3 + 1, n / 3 + 1), 0.0);
  const LaggedArray srep = represent(spec, s);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double common = 0.0;
      for (int a = 1; a <= 2; ++a)
        for (int b = 1; b <= 2; ++b) common += s.loadings(i, a) * s.psi(a, b) * s.loadings(j, b);
      const double unique = i == j ? spec.epsval(i) + spec.xival(i) : 0.0;
      EXPECT_NEAR(srep(0, i, j), common + unique, 1e-15);
      EXPECT_NEAR(srep(1, i, j), i == j ? -0.5 * spec.xival(i) : 0.0, 1e-15);
      EXPECT_NEAR(srep(2, i, j), i == j ? 0.25 * spec.xival(i) : 0.0, 1e-15);
    }
}

// One factor with AR weight a: B*_l = a^l, lam*_l = lambda a^l d, psi* = 1.
TEST(ShockFactorWeights, OneFactorAutoregression) {
  Matrix loadings(2, 1, 0.0);
  loadings(1, 1) = 0.8;
  loadings(2, 1) = -0.4;
  const Matrix psi(1, 1, 0.49);
  const Matrix3 A(1, 1, 1, 0.6);
  LaggedArray lam_star;
  Matrix psi_star;
  ASSERT_EQ(shock_factor_weights(25, loadings, psi, A, Matrix3(), lam_star, psi_star), 0);
  ASSERT_EQ(lam_star.max_lag(), 25);
  for (int l = 0; l <= 25; ++l)
    for (int i = 1; i <= 2; ++i) {
      const double expected = loadings(i, 1) * std::pow(0.6, l) * 0.7;
      EXPECT_NEAR(lam_star(l, i, 1), expected, 1e-15 * std::abs(expected)) << l;
    }
  EXPECT_DOUBLE_EQ(psi_star(1, 1), 1.0);
}

// A pure MA(q): B*_l = B_l up to q and zero beyond; the shock correlations
// have a unit diagonal whatever the scale of Psi.
TEST(ShockFactorWeights, MovingAverageWeightsAndShockCorrelations) {
  Matrix loadings(2, 2, 0.0);
  loadings(1, 1) = loadings(2, 2) = 1.0;
  Matrix psi(2, 2, 0.0);
  psi(1, 1) = 4.0;
  psi(2, 2) = 0.01;
  psi(1, 2) = psi(2, 1) = 0.1;
  Matrix3 B(2, 2, 2, 0.0);
  B(1, 1, 2) = 0.3;
  B(2, 2, 1) = -0.2;
  LaggedArray lam_star;
  Matrix psi_star;
  ASSERT_EQ(shock_factor_weights(6, loadings, psi, Matrix3(), B, lam_star, psi_star), 0);
  // With identity loadings lam*_l = B*_l diag(2, 0.1).
  EXPECT_DOUBLE_EQ(lam_star(1, 1, 2), 0.3 * 0.1);
  EXPECT_DOUBLE_EQ(lam_star(2, 2, 1), -0.2 * 2.0);
  EXPECT_EQ(lam_star(1, 2, 1), 0.0);
  for (int l = 3; l <= 6; ++l)
    for (int n = 0; n < 4; ++n) EXPECT_EQ(lam_star(l, n % 2 + 1, n / 2 + 1), 0.0);
  EXPECT_DOUBLE_EQ(psi_star(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(psi_star(2, 2), 1.0);
  EXPECT_DOUBLE_EQ(psi_star(1, 2), 0.1 * (1.0 / 2.0) * (1.0 / 0.1));
}

// A shock without variance loads nothing and has no correlations: no
// division by zero, a note in the report, and the covariances of the limit
// of a vanishing variance.
TEST(ShockFactorRepresentation, ZeroShockVarianceGivesANote) {
  StationaryModel model = random_stationary_model(kPropertySizes[0], 51);
  prepare_for_shock(model.spec, 3);
  DynamicSolution s = model.solution;
  s.psi(1, 2) = s.psi(2, 1) = s.psi(2, 2) = 0.0;
  std::string printed;
  const LaggedArray srep = represent(model.spec, s, &printed);
  LaggedArray lam_star;
  Matrix psi_star;
  EXPECT_EQ(shock_factor_weights(5, s.loadings, s.psi, s.A, s.B, lam_star, psi_star), 1);
  EXPECT_EQ(psi_star(2, 2), 0.0);
  EXPECT_EQ(psi_star(1, 2), 0.0);
  for (int n = 0; n < srep.size(); ++n) EXPECT_TRUE(std::isfinite(srep.data()[n]));
  EXPECT_NE(printed.find(" Note: The shock variance of factor F2       is not positive; its shock correlations "
                         "are set to 0.\n"),
            std::string::npos);
  EXPECT_EQ(printed.find("NaN"), std::string::npos);
  DynamicSolution nearly = s;
  nearly.psi(2, 2) = 1e-14;
  EXPECT_LT(max_scaled_difference(srep, represent(model.spec, nearly)), 1e-12);
}

// SHOCK = 1 prints the loadings of lags 0 and 1, then the shock
// correlations; a negative SHOCK prints no loadings and sums as SHOCK = 0.
TEST(ShockFactorRepresentation, PrintedLagsFollowShock) {
  StationaryModel model = random_stationary_model(kPropertySizes[1], 61);
  prepare_for_shock(model.spec, 1);
  std::string printed;
  represent(model.spec, model.solution, &printed);
  EXPECT_EQ(count_lines(printed, " Lag 0"), 1);
  EXPECT_EQ(count_lines(printed, " Lag 1"), 1);
  EXPECT_EQ(count_lines(printed, " Lag 2"), 0);
  const std::size_t heading = printed.find("| Shock-factor covariance matrix |");
  ASSERT_NE(heading, std::string::npos);
  EXPECT_LT(printed.find(" Lag 1\n"), heading);
  EXPECT_EQ(printed.substr(printed.size() - 3), "\n\n\n");

  prepare_for_shock(model.spec, 0);
  const LaggedArray zero = represent(model.spec, model.solution);
  prepare_for_shock(model.spec, -3);
  const LaggedArray negative = represent(model.spec, model.solution, &printed);
  EXPECT_EQ(negative, zero);
  EXPECT_EQ(printed.find(" Lag"), std::string::npos);
  EXPECT_NE(printed.find("| Shock-factor covariance matrix |"), std::string::npos);
}

// The truncated sums as printed for a short SHOCK, against numpy: the
// weights as impulse responses of the simulated recursion
// (tests/fixtures/model/shock/make_shock_reference.py).
TEST(ShockFactorRepresentation, TruncatedSumsOfAnArmaModelMatchTheReference) {
  ModelSpecification spec = make_test_specification({.mv = 3, .nf = 2, .nar = 1, .nma = 1, .nlag = 2, .spear = 1});
  prepare_for_shock(spec, 2);
  DynamicSolution s;
  s.loadings.assign(3, 2, 0.0);
  const double L[3][2] = {{0.7, 0.1}, {0.5, 0.3}, {-0.2, 0.8}};
  const double A[2][2] = {{0.5, 0.2}, {-0.1, 0.3}};
  const double B[2][2] = {{0.25, -0.15}, {0.1, 0.2}};
  const double Psi[2][2] = {{0.64, 0.12}, {0.12, 0.36}};
  s.A.assign(1, 2, 2, 0.0);
  s.B.assign(1, 2, 2, 0.0);
  s.psi.assign(2, 2, 0.0);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      s.A(1, i, j) = A[i - 1][j - 1];
      s.B(1, i, j) = B[i - 1][j - 1];
      s.psi(i, j) = Psi[i - 1][j - 1];
    }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) s.loadings(i, j) = L[i - 1][j - 1];
  const double eps[] = {0.3, 0.25, 0.2};
  const double xi[] = {0.1, 0.05, 0.15};
  const double rho[] = {0.4, -0.6, 0.2};
  for (int i = 1; i <= 3; ++i) {
    spec.epsval(i) = eps[i - 1];
    spec.xival(i) = xi[i - 1];
    spec.rhoval(i) = rho[i - 1];
  }
  const LaggedArray srep = represent(spec, s);
  LaggedArray lam_star;
  Matrix psi_star;
  ASSERT_EQ(shock_factor_weights(22, s.loadings, s.psi, s.A, s.B, lam_star, psi_star), 0);

  std::ifstream in(fixture_path("model/shock/shock_reference.txt"));
  ASSERT_TRUE(in.is_open());
  std::string kind;
  int checked = 0;
  while (in >> kind) {
    if (kind == "psi") {
      int r = 0, c = 0;
      double value = 0.0;
      in >> r >> c >> value;
      EXPECT_NEAR(psi_star(r, c), value, 1e-15) << "psi* " << r << c;
    } else {
      int k = 0, i = 0, j = 0;
      double value = 0.0;
      in >> k >> i >> j >> value;
      const double actual = kind == "lam" ? lam_star(k, i, j) : srep(k, i, j);
      EXPECT_NEAR(actual, value, 1e-14) << kind << " " << k << " " << i << " " << j;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 49);
}

// One factor with AR weight a: Sigma(k) = sum_{j=0..S+1+k} lambda lambda'
// a^(2j+k) Psi plus the unique variances on the lag-0 diagonal.
TEST(ShockFactorRepresentation, TruncatedSumsOfAOneFactorAutoregression) {
  ModelSpecification spec = make_test_specification({.mv = 2, .nf = 1, .nar = 1, .nma = 0, .nlag = 3});
  prepare_for_shock(spec, 1);
  spec.epsval(1) = 0.4;
  spec.epsval(2) = 0.5;
  DynamicSolution s;
  s.loadings.assign(2, 1, 0.0);
  s.loadings(1, 1) = 0.9;
  s.loadings(2, 1) = 0.6;
  s.psi.assign(1, 1, 0.36);
  s.A.assign(1, 1, 1, 0.8);
  const LaggedArray srep = represent(spec, s);
  for (int k = 0; k <= 3; ++k)
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) {
        double expected = 0.0;
        for (int t = 0; t <= 1 + 1 + k; ++t)
          expected += s.loadings(i, 1) * s.loadings(j, 1) * std::pow(0.8, 2 * t + k) * 0.36;
        if (k == 0 && i == j) expected += spec.epsval(i);
        EXPECT_NEAR(srep(k, i, j), expected, 1e-15) << k << " " << i << " " << j;
      }
}
