// The smoothing model and its derivatives. The coefficient vectors with
// their single-precision rounding are compared exactly with a transcription
// of the rule in tests/fixtures/bootstrap/tests/make_smoothing_references.py
// (numpy float32). The gradient and the Hessian are compared with central
// differences of an independent objective written here: T' as the product of
// its factors, T by Gauss-Legendre quadrature of T' (exact for these
// degrees), the targets through std::lgamma, all in double precision without
// rounding.
#include "bootstrap/tests/smoothing_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bootstrap/tests/reference_fits.h"
#include "smoothing_test_support.h"

namespace {

using namespace bootstrap;

// The objective of the model from its definition.
struct IndependentObjective {
  int Ntarget;
  double shape1, shape2;
  const Vector& z;

  static double slope(const Vector& theta, double x) {
    double value = std::exp(theta(2));
    for (int j = 1; 2 * j + 2 <= theta.size(); ++j) {
      const double a = theta(2 * j + 1), b = theta(2 * j + 2);
      value *= (1.0 - a * x) * (1.0 - a * x) + b * x * x;
    }
    return value;
  }

  static double value(const Vector& theta, double x) {
    static const double node[] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                  0.9061798459386640};
    static const double weight[] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                    0.2369268850561891};
    double integral = 0.0;
    for (int k = 0; k < 5; ++k) integral += weight[k] * slope(theta, x * (1.0 + node[k]) / 2.0);
    return theta(1) + x / 2.0 * integral;
  }

  double density(double u) const {
    if (Ntarget == 1) return std::exp(-u * u / 2.0) / std::sqrt(2.0 * M_PI);
    if (Ntarget == 2) return u < 0.0 ? 0.0 : std::exp((shape1 - 1.0) * std::log(u) - u - std::lgamma(shape1));
    if (u < 0.0 || u > 1.0) return 0.0;
    return std::exp((shape1 - 1.0) * std::log(u) + (shape2 - 1.0) * std::log1p(-u) - std::lgamma(shape1) -
                    std::lgamma(shape2) + std::lgamma(shape1 + shape2));
  }

  double F(const Vector& theta) const {
    double sum = 0.0;
    for (int i = 1; i <= z.size(); ++i) sum += std::log(density(value(theta, z(i))) * slope(theta, z(i)));
    return -sum / z.size();
  }
};

TEST(BuildTransformationCoefficients, SingleRoundingReproducesTheReferenceVectors) {
  SmoothingRun job({0.0}, 1, 7);
  SmoothingModel model(job.run.smoothing, job.run.smoothing_results.RawData);
  for (const references::CoefficientCase& c : references::coefficient_cases) {
    SCOPED_TRACE(c.theta.size());
    model.build_transformation_coefficients(to_vector(c.theta));
    ASSERT_EQ(model.coefpp_global().size(), static_cast<int>(c.coefpp.size()));
    ASSERT_EQ(model.coefndp_global().size(), static_cast<int>(c.coefndp.size()));
    for (int i = 1; i <= model.coefpp_global().size(); ++i)
      EXPECT_EQ(model.coefpp_global()(i), c.coefpp[static_cast<std::size_t>(i - 1)]) << i;
    for (int i = 1; i <= model.coefndp_global().size(); ++i)
      EXPECT_EQ(model.coefndp_global()(i), c.coefndp[static_cast<std::size_t>(i - 1)]) << i;
  }
}

TEST(BuildTransformationCoefficients, TwoStagesRoundExpT2AndOneStageDoesNot) {
  SmoothingRun job({0.0}, 1, 3);
  SmoothingModel model(job.run.smoothing, job.run.smoothing_results.RawData);
  const double t1 = 0.25, t2 = 0.7, a = 0.45, b = 0.2;
  const double s = static_cast<float>(std::exp(t2));
  ASSERT_NE(s, std::exp(t2));
  model.build_transformation_coefficients(to_vector({t1, t2, a, b}));
  const double coefpp[] = {s, -2 * a * s, (a * a + b) * s};
  const double coefndp[] = {t1, s, -a * s, (a * a + b) * s / 3};
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(model.coefpp_global()(i), coefpp[i - 1]);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(model.coefndp_global()(i), coefndp[i - 1]);
  model.build_transformation_coefficients(to_vector({t1, t2}));
  EXPECT_EQ(model.coefpp_global()(1), std::exp(t2));
  EXPECT_EQ(model.coefndp_global()(2), std::exp(t2));
  EXPECT_EQ(model.transformation_value(2.0), t1 + std::exp(t2) * 2.0);
}

TEST(SmoothingObjective, NormalIdentityOnStandardisedDataIsHalfLogTwoPiPlusHalf) {
  SmoothingRun job(references::normal_sample, 1, 5);
  ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
  standardize_sample(job.run);
  job.run.smoothing.objective_kind = kNegativeLogLikelihood;
  SmoothingModel model(job.run.smoothing, job.run.smoothing_results.data_global_x);
  EXPECT_NEAR(model.smoothing_objective(to_vector({0.0, 0.0})), 1.4189385332, 1e-10);
  EXPECT_NEAR(model.smoothing_objective(to_vector({0.0, 0.0, 0.0, 0.0})), 1.4189385332, 1e-10);
  EXPECT_EQ(model.transformation_value(0.37), 0.37);
  EXPECT_EQ(model.transformation_slope(0.37), 1.0);
}

TEST(SmoothingObjective, ValuesOutsideTheSupportOrWithZeroSlopeTakeTheFloor) {
  const double floor_term = -std::log(1e-322);
  struct Case {
    const char* what;
    int Ntarget;
    std::vector<double> theta;
    double outside;  // a value of z whose density is 0
  };
  const Case cases[] = {
      {"gamma, T(z) < 0", 2, {0.0, 0.0}, -0.5},
      {"beta, T(z) > 1", 3, {0.0, 0.0}, 1.2},
      {"zero slope: b = 0 and a z = 1", 1, {0.0, 0.0, 0.5, 0.0}, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingRun job({0.3, 0.6}, c.Ntarget, 3);
    job.run.smoothing.VALPAR3 = 2.0;
    job.run.smoothing.VALPAR4 = 3.0;
    job.run.smoothing.objective_kind = kNegativeLogLikelihood;
    Vector inside = to_vector({0.3, 0.6});
    Vector with_outside = to_vector({0.3, 0.6, c.outside});
    SmoothingModel model_inside(job.run.smoothing, inside);
    SmoothingModel model_outside(job.run.smoothing, with_outside);
    const Vector theta = to_vector(c.theta);
    const double F2 = model_inside.smoothing_objective(theta);
    EXPECT_NEAR(model_outside.smoothing_objective(theta), (2.0 * F2 + floor_term) / 3.0, 1e-12);
    // Nothing of that value reaches the gradient where f, f' and f'' vanish.
    if (c.Ntarget != 1) {
      Vector g2, g3;
      model_inside.smoothing_gradient(theta, g2);
      model_outside.smoothing_gradient(theta, g3);
      for (int j = 1; j <= theta.size(); ++j) EXPECT_NEAR(g3(j), 2.0 * g2(j) / 3.0, 1e-14);
    }
  }
}

struct DerivativeCase {
  const char* what;
  int Ntarget;
  const std::vector<double>& sample;
  std::vector<double> theta;
};

TEST(SmoothingDerivatives, AgreeWithCentralDifferencesOnEveryTargetAndStages1To4) {
  const DerivativeCase cases[] = {
      {"normal, stage 1", 1, references::normal_sample, {0.1, -0.2}},
      {"normal, stage 2", 1, references::normal_sample, {0.1, -0.2, 0.3, 0.4}},
      {"normal, stage 3", 1, references::normal_sample, {0.1, -0.2, 0.1, 0.1, -0.1, 0.05}},
      {"normal, stage 4", 1, references::normal_sample, {0.1, -0.2, 0.1, 0.1, -0.1, 0.05, 0.05, 0.02}},
      {"gamma, stage 1", 2, references::gamma_sample, {0.05, 0.1}},
      {"gamma, stage 2", 2, references::gamma_sample, {0.05, 0.1, 0.05, 0.02}},
      {"gamma, stage 3", 2, references::gamma_sample, {0.05, 0.1, 0.05, 0.02, -0.02, 0.005}},
      {"gamma, stage 4", 2, references::gamma_sample, {0.05, 0.1, 0.05, 0.02, -0.02, 0.005, 0.01, 0.004}},
      {"beta, stage 1", 3, references::beta_sample, {0.02, -0.05}},
      {"beta, stage 2", 3, references::beta_sample, {0.02, -0.05, 0.1, 0.05}},
      {"beta, stage 3", 3, references::beta_sample, {0.02, -0.05, 0.1, 0.05, -0.05, 0.02}},
      {"beta, stage 4", 3, references::beta_sample, {0.02, -0.05, 0.1, 0.05, -0.05, 0.02, 0.05, 0.01}},
  };
  for (const DerivativeCase& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingRun job(c.sample, c.Ntarget, 7);
    ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
    standardize_sample(job.run);
    job.run.smoothing.objective_kind = kNegativeLogLikelihood;
    const Vector& z = job.run.smoothing_results.data_global_x;
    SmoothingModel model(job.run.smoothing, z);
    const IndependentObjective reference{c.Ntarget, job.run.smoothing.VALPAR3, job.run.smoothing.VALPAR4, z};
    const Vector theta = to_vector(c.theta);
    const int n = theta.size();

    // Every T(z_i) well inside the support, so that the differences stay
    // smooth, and f(T) and T' above the 1e-8 that the denominators are kept
    // from (below it the derivatives are, by design, not those of F).
    for (int i = 1; i <= z.size(); ++i) {
      const double u = IndependentObjective::value(theta, z(i));
      ASSERT_GT(reference.density(u), 1e-7);
      ASSERT_GT(IndependentObjective::slope(theta, z(i)), 1e-7);
      if (c.Ntarget >= 2) {
        ASSERT_GT(u, 1e-3);
      }
      if (c.Ntarget == 3) {
        ASSERT_LT(u, 1.0 - 1e-3);
      }
    }
    // The program's objective differs from the unrounded one only by the
    // rounding of the products.
    EXPECT_NEAR(model.smoothing_objective(theta), reference.F(theta), 1e-6);

    // The gradient differs from the unrounded one by about 1e-6 through the
    // rounding of the products; the second differences at 3e-5 are good to
    // about 2e-6 relative. A wrong term misses by orders of magnitude more.
    Vector g;
    Matrix H;
    model.smoothing_gradient_and_hessian(theta, g, H);
    const double h = 1e-5;
    for (int j = 1; j <= n; ++j) {
      Vector up = theta, down = theta;
      up(j) += h;
      down(j) -= h;
      EXPECT_NEAR(g(j), (reference.F(up) - reference.F(down)) / (2 * h), 3e-6 * (1.0 + std::abs(g(j)))) << j;
    }
    const double k2 = 3e-5;
    for (int j = 1; j <= n; ++j) {
      for (int k = 1; k <= n; ++k) {
        auto at = [&](double sj, double sk) {
          Vector t = theta;
          t(j) += sj * k2;
          t(k) += sk * k2;
          return reference.F(t);
        };
        const double numeric = (at(1, 1) - at(1, -1) - at(-1, 1) + at(-1, -1)) / (4 * k2 * k2);
        EXPECT_NEAR(H(j, k), numeric, 5e-6 * (1.0 + std::abs(numeric))) << j << "," << k;
        EXPECT_EQ(H(j, k), H(k, j));
      }
    }
  }
}

TEST(SmoothingDerivatives, CoefficientRowsFollowTheirRules) {
  SmoothingRun job({0.0}, 1, 7);
  SmoothingModel model(job.run.smoothing, job.run.smoothing_results.RawData);
  const Vector theta = to_vector({0.1, -0.4, 0.3, 0.2, -0.6, 0.5});
  model.build_transformation_coefficients(theta);
  model.build_first_derivative_coefficients(theta);
  model.build_second_derivative_coefficients(theta);
  const Matrix& dndp = model.dcoefndp_global();
  const Matrix3& hndp = model.hesscoefndp_global();
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(dndp(1, c), c == 1 ? 1.0 : 0.0);
  for (int j = 2; j <= 6; ++j) {
    EXPECT_EQ(dndp(j, 1), 0.0);
    for (int k = 1; k <= j; ++k) EXPECT_EQ(hndp(j, k, 1), 0.0);
  }
  for (double x : {-1.3, 0.4, 2.2}) {
    SCOPED_TRACE(x);
    // dT'/dt2 = T', dT'/dt1 = 0; pairs with t1 vanish.
    EXPECT_EQ(model.transformation_slope_derivative(x, 2), model.transformation_slope(x));
    EXPECT_EQ(model.transformation_slope_derivative(x, 1), 0.0);
    EXPECT_EQ(model.transformation_value_derivative(x, 1), 1.0);
    EXPECT_EQ(model.transformation_value_second_derivative(x, 3, 1), 0.0);
    // (a_i, b_i) and (b_i, b_i) vanish; (a_i, a_i) is 2 z^2 exp(t2) times the other factors.
    EXPECT_EQ(model.transformation_slope_second_derivative(x, 4, 3), 0.0);
    EXPECT_EQ(model.transformation_slope_second_derivative(x, 6, 6), 0.0);
    const double q2 = IndependentObjective::slope(to_vector({0.0, 0.0, -0.6, 0.5}), x);
    EXPECT_NEAR(model.transformation_slope_second_derivative(x, 3, 3), 2 * x * x * std::exp(-0.4) * q2, 1e-6);
    EXPECT_EQ(model.transformation_slope_second_derivative(x, 3, 5), model.transformation_slope_second_derivative(x, 5, 3));
  }
}

TEST(SmoothingGradient, AtTheIdentityIsTheFirstTwoMomentsLessTheirTargets) {
  SmoothingRun job({-1.1, 0.3, 0.9, 2.4, -0.6}, 1, 1);
  job.run.smoothing.objective_kind = kNegativeLogLikelihood;
  const Vector& z = job.run.smoothing_results.RawData;
  SmoothingModel model(job.run.smoothing, z);
  Vector g;
  model.smoothing_gradient(to_vector({0.0, 0.0}), g);
  double m1 = 0.0, m2 = 0.0;
  for (int i = 1; i <= 5; ++i) {
    m1 += z(i) / 5.0;
    m2 += z(i) * z(i) / 5.0;
  }
  EXPECT_NEAR(g(1), m1, 1e-15);
  EXPECT_NEAR(g(2), m2 - 1.0, 1e-15);
}

// Large shapes: the powers u^(alpha - 1) and the normaliser Gamma(alpha) on
// their own overflow (or underflow to 0 for the beta) where the density is
// an ordinary number, which made the density Inf or NaN. Against the
// density from std::lgamma and its central differences in u; small shapes
// as a check that nothing else moved.
TEST(TargetDensity, LargeShapesGiveTheDensityAndItsDerivatives) {
  struct Case {
    const char* what;
    int Ntarget;
    double shape1, shape2;
    double u, sd;  // the point, and the target's standard deviation
  };
  const Case cases[] = {
      {"gamma of shape 2.5", kGammaTarget, 2.5, 0, 1.3, std::sqrt(2.5)},
      {"gamma of shape 420 a standard deviation above its mean", kGammaTarget, 420.0, 0, 440.5, std::sqrt(420.0)},
      {"gamma of shape 5.4e6 a standard deviation below", kGammaTarget, 5.4e6, 0, 5.4e6 - 2323.8, 2323.8},
      {"beta of shapes 2, 3", kBetaTarget, 2.0, 3.0, 0.3, 0.2},
      {"beta of shapes 2000, 2000 off its mean", kBetaTarget, 2000.0, 2000.0, 0.51, std::sqrt(0.25 / 4001.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingControl target;
    target.Ntarget = c.Ntarget;
    target.VALPAR3 = c.shape1;
    target.VALPAR4 = c.shape2;
    const Vector z(1, 0.0);
    SmoothingModel model(target, z);
    model.build_transformation_coefficients(to_vector({0.0, 0.0}));  // T(z) = z
    const IndependentObjective reference{c.Ntarget, c.shape1, c.shape2, z};
    const double h = c.sd / 100.0;
    const double f = reference.density(c.u);
    ASSERT_GT(f, 0.0);
    const double f1 = (reference.density(c.u + h) - reference.density(c.u - h)) / (2 * h);
    const double f2 = (reference.density(c.u + h) - 2 * f + reference.density(c.u - h)) / (h * h);
    EXPECT_NEAR(model.target_density(c.u), f, 1e-9 * f);
    // The differences at a hundredth of a standard deviation are good to
    // about 1e-5 of the scales f / sd and f / sd^2 of the derivatives.
    EXPECT_NEAR(model.target_density_derivative(c.u), f1, 1e-4 * f / c.sd);
    EXPECT_NEAR(model.target_density_second_derivative(c.u), f2, 1e-3 * f / (c.sd * c.sd));
  }
}

TEST(GuardedExp, SaturatesAt695) {
  EXPECT_EQ(guarded_exp(1.5), std::exp(1.5));
  EXPECT_EQ(guarded_exp(695.0), std::exp(695.0));
  EXPECT_EQ(guarded_exp(1000.0), std::exp(695.0));
  EXPECT_NEAR(beta_function(2.0, 3.0), 1.0 / 12.0, 1e-12);
}

}  // namespace
