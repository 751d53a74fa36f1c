// The pieces of a parametric sample: the LDL' roots, the factor recursion
// at the start of the series, the categories, and the properties of the
// lagged matrices each GENMAN forms.
#include "bootstrap/samples/parametric_sample.h"

#include <gtest/gtest.h>

#include <sstream>

#include "bootstrap/samples/sample_lagged_matrices.h"
#include "data/polychoric_lagged.h"
#include "sample_test_support.h"
#include "support/name_lists.h"
#include "util/matrix_algebra.h"

namespace {

// The expected matrix is built directly as Lo D Lo' and compared with root * root'. For d = (0.6,
// 0.5) and k = (0.2) both are [0.6 0.12; 0.12 0.524], since 0.2 * 0.2 * 0.6 + 0.5 = 0.524.
TEST(LdlRoot, RootTimesItsTransposeIsLDLt) {
  struct Case {
    const char* what;
    Vector d, k;
  };
  const Case cases[] = {
      {"n = 1 reads no k", vector_of({2.25}), Vector()},
      {"n = 2 reads Lo(2,1)", vector_of({0.6, 0.5}), vector_of({0.2})},
      {"n = 4, row by row", vector_of({1.1, 0.9, 0.8, 0.7}), vector_of({0.3, -0.1, 0.2, 0.05, 0.1, -0.2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = c.d.size();
    Matrix Lo = identity_matrix(n);
    int next = 1;
    // Unpacks k into the part below the unit diagonal, row by row: for n = 4 the order is (2,1),
    // (3,1), (3,2), (4,1), (4,2), (4,3), so 0.05 lands in Lo(4,1). For n = 1 the loop never runs
    // and the empty k is not touched.
    for (int i = 2; i <= n; ++i)
      for (int j = 1; j < i; ++j) Lo(i, j) = c.k(next++);
    Matrix D(n, n, 0.0);
    for (int i = 1; i <= n; ++i) D(i, i) = c.d(i);
    const Matrix expected = multiply_transposed(multiply(Lo, D), Lo);
    Matrix root;
    ldl_root(c.d, c.k, root);
    const Matrix product = multiply_transposed(root, root);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        EXPECT_NEAR(product(i, j), expected(i, j), 1e-15);
        // The product alone would also accept a root that is not triangular, so the upper part is
        // required to be exactly zero.
        if (j > i) {
          EXPECT_EQ(root(i, j), 0.0);
        }
      }
  }
  Matrix root;
  ldl_root(vector_of({2.25}), Vector(), root);
  // The product cannot tell 1.5 from -1.5; this fixes the positive square root.
  EXPECT_EQ(root(1, 1), 1.5);
}

// Runs the recursion on one factor with given state blocks s(k) and shocks
// z(t); returns f(1..T).
std::vector<double> factors(const Matrix3& A, const Matrix3& B, const std::vector<double>& s,
                            const std::vector<double>& z) {
  // One state block per presample occasion. In the three blocks of the test below their number is
  // the larger of nar and nma: 2, 3 and 1.
  const int r = static_cast<int>(s.size());
  const int T = static_cast<int>(z.size());
  // Room for the occasions -r to T, zero included, which makes r + 1 + T columns. State block s(k)
  // is stored at occasion -k, ahead of the series itself.
  Matrix fake_f(1, r + 1 + T, 0.0), fake_shock(1, r + 1 + T, 0.0);
  for (int k = 1; k <= r; ++k) fake_f(1, occasion_column(-k, r)) = s[static_cast<std::size_t>(k - 1)];
  for (int t = 1; t <= T; ++t) fake_shock(1, occasion_column(t, r)) = z[static_cast<std::size_t>(t - 1)];
  // The occasions must be advanced in ascending order, because each step reads factor values that
  // the earlier calls wrote into fake_f.
  for (int t = 1; t <= T; ++t) advance_factor_process(t, A, B, r, fake_shock, fake_f);
  std::vector<double> f;
  for (int t = 1; t <= T; ++t) f.push_back(fake_f(1, occasion_column(t, r)));
  return f;
}

// At occasion t <= r the block s(t) replaces all terms that would reach before the series; from t
// = r + 1 on the plain recursion holds. In the first block f(1) = 0.3 + 0.9 = 1.2, f(2) = -0.7 +
// 0.5 * 1.2 - 0.4 = -0.5, and f(3) = 1.1 - 0.25 - 0.36 = 0.49 with no state left.
TEST(AdvanceFactorProcess, InitialStateStandsForThePresampleTerms) {
  const std::vector<double> z{0.3, -0.7, 1.1, 0.4, -0.2};
  {
    SCOPED_TRACE("nar = 2, nma = 0");
    const double a1 = 0.5, a2 = -0.3;
    const std::vector<double> s{0.9, -0.4};
    const std::vector<double> f = factors(weights(2, 1, {a1, a2}), Matrix3(), s, z);
    EXPECT_DOUBLE_EQ(f[0], z[0] + s[0]);
    EXPECT_DOUBLE_EQ(f[1], z[1] + a1 * f[0] + s[1]);
    EXPECT_DOUBLE_EQ(f[2], z[2] + a1 * f[1] + a2 * f[0]);
    EXPECT_DOUBLE_EQ(f[3], z[3] + a1 * f[2] + a2 * f[1]);
  }
  {
    SCOPED_TRACE("nar = 1, nma = 3");
    // More MA than AR lags: the states last for three occasions although the AR term needs only
    // one earlier value. Terms inside the series enter as soon as they exist, so f(2) already has
    // a * f(1) and b1 * z(1) next to s(2).
    const double a = 0.6, b1 = 0.4, b2 = -0.2, b3 = 0.1;
    const std::vector<double> s{0.5, 0.2, -0.3};
    const std::vector<double> f = factors(weights(1, 1, {a}), weights(3, 1, {b1, b2, b3}), s, z);
    EXPECT_DOUBLE_EQ(f[0], z[0] + s[0]);
    EXPECT_DOUBLE_EQ(f[1], z[1] + a * f[0] + b1 * z[0] + s[1]);
    EXPECT_DOUBLE_EQ(f[2], z[2] + a * f[1] + b1 * z[1] + b2 * z[0] + s[2]);
    EXPECT_DOUBLE_EQ(f[3], z[3] + a * f[2] + b1 * z[2] + b2 * z[1] + b3 * z[0]);
  }
  {
    SCOPED_TRACE("nar = 0, nma = 1");
    const double b = 0.7;
    const std::vector<double> s{-0.6};
    const std::vector<double> f = factors(Matrix3(), weights(1, 1, {b}), s, z);
    EXPECT_DOUBLE_EQ(f[0], z[0] + s[0]);
    for (int t = 2; t <= 5; ++t) EXPECT_DOUBLE_EQ(f[t - 1], z[t - 1] + b * z[t - 2]);
  }
}

TEST(AdvanceFactorProcess, TwoFactorsUseTheWholeWeightMatrices) {
  // The weights are given by rows and are not symmetric, so a transposed product shows. With f(1)
  // = (0.6, -1.2), factor 1 at occasion 2 is 0.2 + 0.24 - 0.12 = 0.32; the transpose would give
  // 0.68.
  const Matrix3 A = weights(1, 2, {0.4, 0.1, -0.2, 0.3});
  const int r = 1, T = 3;
  Matrix fake_f(2, r + 1 + T, 0.0), fake_shock(2, r + 1 + T, 0.0);
  fake_f(1, occasion_column(-1, r)) = 0.5;
  fake_f(2, occasion_column(-1, r)) = -1.0;
  for (int t = 1; t <= T; ++t) {
    fake_shock(1, occasion_column(t, r)) = 0.1 * t;
    fake_shock(2, occasion_column(t, r)) = -0.2 * t;
  }
  for (int t = 1; t <= T; ++t) advance_factor_process(t, A, Matrix3(), r, fake_shock, fake_f);
  // Takes the occasion first and the factor second, the reverse of the storage, where factors are
  // rows and occasions columns.
  const auto f = [&](int t, int j) { return fake_f(j, occasion_column(t, r)); };
  EXPECT_DOUBLE_EQ(f(1, 1), 0.1 + 0.5);
  EXPECT_DOUBLE_EQ(f(1, 2), -0.2 - 1.0);
  EXPECT_DOUBLE_EQ(f(2, 1), 0.2 + (0.4 * f(1, 1) + 0.1 * f(1, 2)));
  EXPECT_DOUBLE_EQ(f(2, 2), -0.4 + (-0.2 * f(1, 1) + 0.3 * f(1, 2)));
}

TEST(Categorise, ThresholdsBelowAValueCountUpToTheEndMarker) {
  Matrix bootraw = matrix_by_rows(3, 4, {-1.0, 0.0, 0.5, 3.0,   //
                                          -1.0, 0.0, 0.5, 3.0,   //
                                          -1.0, 0.0, 0.5, 3.0});
  // Thresholds start in column 2. Column 1 stays 0 and is not counted: otherwise variable 3 would
  // reach category 11 for 0.5, and variable 1 would reach 2 for the same value.
  Matrix ThresholdPop(3, 11, 0.0);  // variable 3: no end marker, ten thresholds at 0
  ThresholdPop(1, 2) = -0.5;
  ThresholdPop(1, 3) = 0.5;  // a value equal to a threshold is not above it
  ThresholdPop(1, 4) = 1e10;
  ThresholdPop(1, 5) = -5.0;  // after the end marker: never read
  // An end marker in the first threshold column means no thresholds at all, so variable 2 is in
  // category 0 whatever its value.
  ThresholdPop(2, 2) = 1e10;
  IntMatrix IBootRaw;
  categorise(bootraw, ThresholdPop, IBootRaw);
  const int expected[3][4] = {{0, 1, 1, 2}, {0, 0, 0, 0}, {0, 0, 10, 10}};
  for (int i = 1; i <= 3; ++i)
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(IBootRaw(i, t), expected[i - 1][t - 1]) << i << "," << t;
}

TEST(ParametricSample, ContinuousSumsArePositiveSemidefiniteAndLagsBeyondTheSeriesAreZero) {
  std::ostringstream console, report;
  // Four occasions but lags up to 6, so lags 4 to 6 have no pair of occasions. Continuous samples
  // are not categorised, which is why the thresholds and names can be empty.
  ParametricSampler sampler(var2_spear_model(), {kContinuousSamples, false, false, 4, 6}, Matrix(), NameList(),
                            console, report);
  RandomGeneratorState random = reference_seeds();
  LaggedArray sigma;
  sampler.simulate_parametric_sample(random, sigma);
  const Matrix& x = sampler.simulated_series();
  for (int i = 1; i <= 3; ++i) {
    double mean = 0.0;
    for (int t = 1; t <= 4; ++t) mean += x(i, t) / 4.0;
    double squares = 0.0;
    for (int t = 1; t <= 4; ++t) squares += (x(i, t) - mean) * (x(i, t) - mean);
    EXPECT_NEAR(sigma(0, i, i), squares, 1e-12);  // a sum of squares, not a variance
    for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(sigma(0, i, j), sigma(0, j, i));
    for (int j = 1; j <= 3; ++j)
      for (int k = 4; k <= 6; ++k) EXPECT_EQ(sigma(k, i, j), 0.0);
  }
  // Centred sums of a 4-occasion series: lag-0 determinant >= 0.
  const Matrix S = lag_block(sigma, 0);
  // The determinant of the 3 by 3 matrix, expanded along its first row. It can be very close to
  // zero, so the check leaves a margin of 1e-12 for rounding below it.
  const double det = S(1, 1) * (S(2, 2) * S(3, 3) - S(2, 3) * S(3, 2)) -
                     S(1, 2) * (S(2, 1) * S(3, 3) - S(2, 3) * S(3, 1)) +
                     S(1, 3) * (S(2, 1) * S(3, 2) - S(2, 2) * S(3, 1));
  EXPECT_GE(det, -1e-12);
}

TEST(ParametricSample, PTechniqueSamplesHaveNoSerialDependence) {
  // With PFACTOR the series is drawn from Sigma0 alone: a model whose
  // factors are strongly autocorrelated gives lagged sums near 0 over a
  // long series, and the lag-0 sums near T Sigma0.
  ParametricModel model = arma11_model();
  model.A_com = weights(1, 1, {0.95});
  std::ostringstream console, report;
  // Long enough for the tolerance: a lagged correlation of independent draws has a standard error
  // of about 1 / sqrt(20000) = 0.007, and 0.03 is some four times that. The continuous sigma holds
  // sums, hence the division by T.
  const int T = 20000;
  ParametricSampler sampler(model, {kContinuousSamples, false, true, T, 1}, Matrix(), NameList(), console, report);
  RandomGeneratorState random = reference_seeds();
  LaggedArray sigma;
  sampler.simulate_parametric_sample(random, sigma);
  EXPECT_NEAR(sigma(0, 1, 2) / T, 0.8 * 0.6, 0.03);
  EXPECT_NEAR(sigma(0, 1, 1) / T, 1.0, 0.03);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(sigma(1, i, j) / T, 0.0, 0.03);
}

TEST(ParametricSample, PolychoricSamplesAreThePolychoricCorrelationsOfTheirCategories) {
  ParametricModel model = var2_spear_model();
  Matrix ThresholdPop(3, 11, 0.0);
  for (int i = 1; i <= 3; ++i) {
    ThresholdPop(i, 2) = -0.6;
    ThresholdPop(i, 3) = 0.2;
    ThresholdPop(i, 4) = 0.9;
    ThresholdPop(i, 5) = 1e10;
  }
  const NameList names = padded_name_list({"A", "B", "C"});
  std::ostringstream console, report;
  ParametricSampler sampler(model, {kPolychoricSamples, false, false, 300, 2}, ThresholdPop, names, console, report);
  RandomGeneratorState random = reference_seeds();
  LaggedArray sigma;
  EXPECT_TRUE(sampler.simulate_parametric_sample(random, sigma).empty());
  // The same series categorised and correlated directly.
  IntMatrix IBootRaw;
  categorise(sampler.simulated_series(), ThresholdPop, IBootRaw);
  // polychoric_from_sample takes occasions in rows, while the simulated series and its categories
  // have variables in rows, so the codes are transposed first.
  IntMatrix codes(300, 3, 0);
  for (int i = 1; i <= 3; ++i)
    for (int t = 1; t <= 300; ++t) codes(t, i) = IBootRaw(i, t);
  LaggedArray expected(2, 3, 3, 0.0);
  std::ostringstream progress;
  polychoric_from_sample(progress, codes, names, expected);
  // Exact equality is meant: the sampler has to take the same path from the same series, not
  // merely arrive at close values. The next check does the same for the progress text, so the
  // sampler adds nothing of its own to the console.
  EXPECT_EQ(sigma, expected);
  EXPECT_EQ(console.str(), progress.str());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(sigma(0, i, i), 1.0);
}

TEST(ParametricSample, AVariableWithoutVarianceGetsZeroCorrelationsAndAUnitDiagonal) {
  // A variable with no loading and no unique variance is exactly 0 on every
  // occasion (GENMAN 2); one without thresholds is category 0 throughout
  // (GENMAN 3 and 4).
  ParametricModel model = var2_spear_model();
  model.load_com(2, 1) = model.load_com(2, 2) = 0.0;
  model.eps_com(2) = 0.0;
  Matrix ThresholdPop(3, 11, 0.0);
  for (int i = 1; i <= 3; ++i) {
    // Variable 3 gets the end marker at once and has one category; the other two have a single
    // threshold at -0.3. Variable 2 is always 0, which lies above -0.3, so it is in category 1
    // throughout and is constant after categorising as well.
    ThresholdPop(i, 2) = i == 3 ? 1e10 : -0.3;
    ThresholdPop(i, 3) = 1e10;
  }
  const NameList names = padded_numbered_names("V", 3);
  struct Case {
    int GENMAN;
    std::vector<int> constant;
  };
  // Continuous samples ignore the thresholds, so variable 3 still varies there and only variable 2
  // is listed. The other two methods work on the categories and list both, in ascending order.
  for (const Case& c : {Case{kContinuousSamples, {2}}, Case{kCategoryScores, {2, 3}}, Case{kPolychoricSamples, {2, 3}}}) {
    SCOPED_TRACE("GENMAN " + std::to_string(c.GENMAN));
    std::ostringstream console, report;
    ParametricSampler sampler(model, {c.GENMAN, false, false, 50, 2}, ThresholdPop, names, console, report);
    RandomGeneratorState random = reference_seeds();
    LaggedArray sigma;
    EXPECT_EQ(sampler.simulate_parametric_sample(random, sigma), c.constant);
    for (int v : c.constant)
      for (int k = 0; k <= 2; ++k)
        for (int a = 1; a <= 3; ++a) {
          EXPECT_EQ(sigma(k, v, a), k == 0 && a == v ? 1.0 : 0.0);
          EXPECT_EQ(sigma(k, a, v), k == 0 && a == v ? 1.0 : 0.0);
        }
    // Variable 1 is only required to be positive, because its lag-0 entry is a sum of squares for
    // continuous samples and not 1. The unit diagonal above is set for the constant variables even
    // there.
    EXPECT_GT(sigma(0, 1, 1), 0.0);
  }
}

TEST(LaggedCrossProducts, LaterOccasionInTheRow) {
  const Matrix y = matrix_by_rows(3, 2, {1.0, 2.0, 3.0, 5.0, 7.0, 11.0});
  // Filled with -1 so that an entry left unwritten shows; lag 3 of a 3-occasion series has to be
  // set to 0, not skipped.
  LaggedArray sigma(3, 2, 2, -1.0);
  lagged_cross_products(y, sigma);
  EXPECT_EQ(sigma(0, 1, 2), 1.0 * 2.0 + 3.0 * 5.0 + 7.0 * 11.0);
  // The products are neither centred nor divided. The two orders differ, 6 + 35 = 41 here against
  // 5 + 33 = 38 for sigma(1, 2, 1), so swapping the later and the earlier occasion would be
  // noticed.
  EXPECT_EQ(sigma(1, 1, 2), 3.0 * 2.0 + 7.0 * 5.0);  // y(s+1, 1) y(s, 2)
  EXPECT_EQ(sigma(1, 2, 1), 5.0 * 1.0 + 11.0 * 3.0);
  EXPECT_EQ(sigma(2, 2, 2), 11.0 * 2.0);
  EXPECT_EQ(sigma(3, 1, 1), 0.0);  // no pairs of occasions
}

}  // namespace
