/*
 * Checks the eigenvalue test and repair of block Toeplitz matrices, and the model-free estimates
 * of factor correlations built on it. model_free_phi turns the lagged correlations R into Phi(k)
 * through the loadings, checks definiteness, and derives AR weights, psi or MA start values from
 * the result. The expected numbers come from one-factor cases small enough to solve by hand, apart
 * from one reference eigenvalue and one two-factor product. Results come back through the pointers
 * set in ModelFreeOutputs, notes through the report stream.
 */
#include "model/model_free_correlations.h"

#include <sstream>

#include <gtest/gtest.h>

#include "model/block_toeplitz_check.h"
#include "start_references.h"

namespace {

TEST(BlockToeplitzEigen, SmallestEigenvalueAndClasses) {
  LaggedArray X = reference_lagged("toeplitz_lags", 1, 2, 2);
  // A positive definite input must come back unchanged even in the mode that may shift and
  // rescale, hence the copy.
  const LaggedArray before = X;
  double lambda_min = 0.0;
  EXPECT_EQ(block_toeplitz_eigen(X, lambda_min, kToeplitzShiftAndRescale), kToeplitzPositiveDefinite);
  EXPECT_NEAR(lambda_min, reference(start_references(), "toeplitz_min")[0], 1e-14);  // R's eigen()
  EXPECT_EQ(X, before);

  struct Case {
    const char* what;
    double off;  // X(0) = [1 off; off 1], L = 0: smallest eigenvalue 1 - off
    int status;
  };
  // The status has a tolerance of 1e-10 around zero. An off-diagonal of 1 + 2e-10 gives -2e-10 and
  // counts as indefinite, 1 - 2e-10 gives +2e-10 and counts as positive definite, and exactly 1
  // gives the singular status.
  for (const Case& c : {Case{"positive definite", 0.5, kToeplitzPositiveDefinite},
                        Case{"singular", 1.0, kToeplitzSingular},
                        Case{"just below -1e-10", 1.0 + 2e-10, kToeplitzIndefinite},
                        Case{"just above 1e-10", 1.0 - 2e-10, kToeplitzPositiveDefinite}}) {
    SCOPED_TRACE(c.what);
    LaggedArray Y(0, 2, 2, 1.0);
    Y(0, 1, 2) = Y(0, 2, 1) = c.off;
    EXPECT_EQ(block_toeplitz_eigen(Y, lambda_min, kToeplitzCheckOnly), c.status);
    EXPECT_NEAR(lambda_min, 1.0 - c.off, 1e-15);
  }
}

TEST(BlockToeplitzEigen, RepairModes) {
  // [[1, 1.05], [1.05, 1]]: smallest eigenvalue -0.05.
  const auto make = [] {
    LaggedArray X(1, 1, 1, 1.0);
    X(1, 1, 1) = 1.05;
    return X;
  };
  double lambda_min = 0.0;
  LaggedArray check = make();
  EXPECT_EQ(block_toeplitz_eigen(check, lambda_min, kToeplitzCheckOnly), kToeplitzIndefinite);
  EXPECT_NEAR(lambda_min, -0.05, 1e-14);
  EXPECT_EQ(check, make());

  LaggedArray shift = make();
  EXPECT_EQ(block_toeplitz_eigen(shift, lambda_min, kToeplitzShiftOnly), kToeplitzIndefinite);
  // The diagonal rises by twice the size of the negative eigenvalue, 1 + 2 * 0.05 = 1.1, which
  // moves the smallest eigenvalue from -0.05 to +0.05.
  EXPECT_NEAR(shift(0, 1, 1), 1.1, 1e-14);
  EXPECT_EQ(shift(1, 1, 1), 1.05);  // lags above 0 untouched

  LaggedArray rescale = make();
  // The status describes the matrix as it was passed in, so a repaired matrix still reports
  // indefinite; a second call is needed to see the repaired state.
  EXPECT_EQ(block_toeplitz_eigen(rescale, lambda_min, kToeplitzShiftAndRescale), kToeplitzIndefinite);
  EXPECT_EQ(rescale(0, 1, 1), 1.0);
  EXPECT_NEAR(rescale(1, 1, 1), 1.05 / 1.1, 1e-14);
  double after = 0.0;
  EXPECT_EQ(block_toeplitz_eigen(rescale, after, kToeplitzCheckOnly), kToeplitzPositiveDefinite);
  // Dividing by 1.1 to restore the unit diagonal scales the eigenvalue too: 0.05 / 1.1 = 0.04545.
  EXPECT_NEAR(after, 0.05 / 1.1, 1e-14);
}

// p = 2 variables, one factor loading only on variable 1 with weight w, so
// Phi(k) = R(k)(1, 1) / w^2.
struct OneFactor {
  Matrix Lambda{2, 1, 0.0};
  Matrix Phi0{1, 1, 1.0};
  LaggedArray R;
  // The list starts at lag 0, so the highest lag is its length less one and the list must not be
  // empty.
  OneFactor(double w, std::initializer_list<double> lag_values) : R(static_cast<int>(lag_values.size()) - 1, 2, 2) {
    Lambda(1, 1) = w;
    int k = 0;
    for (double v : lag_values) {
      R(k, 1, 1) = v;
      R(k, 2, 2) = k == 0 ? 1.0 : 0.1;
      // Variable 2 has a zero loading, so W = [1/w 0] and these fillers do not reach Phi. With w =
      // 2 and R(1)(1,1) = 4.2, Phi(1) = 4.2 / 4 = 1.05.
      R(k, 1, 2) = R(k, 2, 1) = 0.2;
      ++k;
    }
  }
};

TEST(ModelFreePhi, IndefiniteCorrelationDataRestartsFromR0) {
  OneFactor data(2.0, {1.0, 4.2});  // Phi(1) = 1.05 against Phi0 = 1: indefinite
  Matrix3 A;
  Matrix psi;
  ModelFreeOutputs out;
  out.A_com = &A;
  out.psival = &psi;
  std::ostringstream report;
  std::ostringstream console;
  ASSERT_EQ(model_free_phi(1, 2, 2, 1, 0, false, data.Lambda, data.Phi0, data.R, out, report, console),
            kModelFreeOk);
  EXPECT_EQ(report.str(), "Model-free Phi is indefinite, Phi zero will be estimated from R0 instead of R0 - E\n");
  // Phi(0) = W R(0) W' = 0.25, standardised by d = 0.5: Phi(0) = 1, Phi(1) = 4.2.
  EXPECT_NEAR(A(1, 1, 1), 4.2, 1e-13);
  // This path does not shrink the lag-1 value, so psi comes out negative: 1 - 17.64 = -16.64.
  EXPECT_NEAR(psi(1, 1), 1.0 - 4.2 * 4.2, 1e-12);  // from the Phi0 passed
}

TEST(ModelFreePhi, IndefinitePolychoricDataIsShiftedWithNote) {
  // Phi(1) = 1.05 gives a smallest eigenvalue of -0.05. With the polychoric flag set, the sequence
  // is shifted and rescaled as in RepairModes instead of being restarted from R(0).
  OneFactor data(1.0, {1.0, 1.05});
  Matrix3 A;
  Matrix psi;
  ModelFreeOutputs out;
  out.A_com = &A;
  out.psival = &psi;
  std::ostringstream report;
  std::ostringstream console;
  ASSERT_EQ(model_free_phi(1, 2, 2, 1, 0, true, data.Lambda, data.Phi0, data.R, out, report, console),
            kModelFreeOk);
  EXPECT_EQ(report.str(),
            "Note: Smallest eigenvalue of model-free Phi =  -0.5000E-01\n"
            "      modified to make smallest eigenvalue  =   0.4545E-01\n");
  // The AR weight is the rescaled lag-1 value, about 0.9545, and psi is what it leaves of the unit
  // variance, about 0.0888.
  const double a = 1.05 / 1.1;
  EXPECT_NEAR(A(1, 1, 1), a, 1e-14);
  EXPECT_NEAR(psi(1, 1), 1.0 - a * a, 1e-14);
}

TEST(ModelFreePhi, OneFactorArmaByExtendedYuleWalker) {
  struct Case {
    const char* what;
    double r1, r2;
    double A;
  };
  // With one AR and one MA term the weight is Phi(2) / Phi(1): 0.3 / 0.6 = 0.5 is kept, while 0.3
  // / 0.2 = 1.5 is brought down to 0.99.
  for (const Case& c : {Case{"stationary", 0.6, 0.3, 0.5}, Case{"shrunk to 0.99", 0.2, 0.3, 0.99}}) {
    SCOPED_TRACE(c.what);
    OneFactor data(1.0, {1.0, c.r1, c.r2});
    Matrix3 A;
    LaggedArray phi_value;
    ModelFreeOutputs out;
    out.A_com = &A;
    out.phi_value = &phi_value;
    std::ostringstream report;
    std::ostringstream console;
    ASSERT_EQ(model_free_phi(1, 2, 3, 1, 1, false, data.Lambda, data.Phi0, data.R, out, report, console),
              kModelFreeOk);
    EXPECT_EQ(report.str(), "");
    EXPECT_NEAR(A(1, 1, 1), c.A, 1e-14);
    // These are the lag 0 and lag 1 covariances left after the AR part is filtered out, using the
    // weight after any shrinking. For A = 0.5 they are 1.25 - 0.6 = 0.65 and 0.75 - 0.5 - 0.15 =
    // 0.1.
    EXPECT_NEAR(phi_value(0, 1, 1), (1 + c.A * c.A) - 2 * c.A * c.r1, 1e-14);
    EXPECT_NEAR(phi_value(1, 1, 1), (1 + c.A * c.A) * c.r1 - c.A - c.A * c.r2, 1e-14);
  }
}

TEST(ModelFreePhi, OrthonormalLoadingsGiveLambdaTransposedRLambda) {
  // Lambda'Lambda = I: W = Lambda'. MA only: phi_value = Phi(0..1).
  Matrix Lambda(3, 2, 0.0);
  Lambda(1, 1) = 0.6;
  Lambda(2, 1) = 0.8;
  Lambda(3, 2) = 1.0;
  LaggedArray R(1, 3, 3, 0.0);
  // Not symmetric, so exchanging i and j would show: phi_value(1, 1, 2) is -0.05 but phi_value(1,
  // 2, 1) is 0.12.
  const double r1[3][3] = {{0.3, 0.1, 0.05}, {0.2, 0.25, -0.1}, {0.0, 0.15, 0.2}};
  for (int i = 1; i <= 3; ++i) {
    R(0, i, i) = 1.0;
    for (int j = 1; j <= 3; ++j) R(1, i, j) = r1[i - 1][j - 1];
  }
  Matrix Phi0(2, 2, 0.0);
  Phi0(1, 1) = Phi0(2, 2) = 1.0;
  Phi0(1, 2) = Phi0(2, 1) = 0.2;
  LaggedArray phi_value;
  ModelFreeOutputs out;
  out.phi_value = &phi_value;
  std::ostringstream report;
  std::ostringstream console;
  ASSERT_EQ(model_free_phi(2, 3, 2, 0, 1, false, Lambda, Phi0, R, out, report, console), kModelFreeOk);
  for (int a = 1; a <= 2; ++a) {
    for (int b = 1; b <= 2; ++b) {
      double expected = 0.0;
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) expected += Lambda(i, a) * R(1, i, j) * Lambda(j, b);
      }
      EXPECT_NEAR(phi_value(1, a, b), expected, 1e-14);
      // Lag 0 is the Phi0 passed in, copied exactly rather than computed from R.
      EXPECT_EQ(phi_value(0, a, b), Phi0(a, b));
    }
  }
}

TEST(ModelFreePhi, RankDeficientLoadingsWriteNothing) {
  // The zero column makes Lambda'Lambda singular, so W cannot be formed.
  Matrix Lambda(3, 2, 0.0);  // the second factor has no loadings
  Lambda(1, 1) = 0.7;
  Lambda(2, 1) = 0.6;
  LaggedArray R(1, 3, 3, 0.1);
  Matrix Phi0(2, 2, 0.0);
  // Prefilled with 7.0 so that a write or a change of shape before the failure is returned would
  // show.
  Matrix3 A(1, 2, 2, 7.0);
  Matrix psi(2, 2, 7.0);
  ModelFreeOutputs out;
  out.A_com = &A;
  out.psival = &psi;
  std::ostringstream report;
  std::ostringstream console;
  EXPECT_EQ(model_free_phi(2, 3, 2, 1, 0, false, Lambda, Phi0, R, out, report, console),
            kModelFreeSingularLoadings);
  EXPECT_EQ(A, Matrix3(1, 2, 2, 7.0));
  EXPECT_EQ(psi, Matrix(2, 2, 7.0));
  EXPECT_EQ(report.str(), "");
}

}  // namespace
