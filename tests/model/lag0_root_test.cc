/*
 * Draws samples whose columns have the lag-0 correlation matrix implied by a factor model, and
 * tests the Cholesky root behind such draws. Sigma0 is loadings phi0 loadings' with its diagonal
 * set to 1, and a column of x is the lower root times a column of normal deviates. The tests
 * replay those deviates from the same seeds, so x can be compared value by value. TRI is then
 * tested alone for its pivot tolerance, its zero and negative pivots and its stop on an order
 * below one.
 */
#include "model/lag0_root.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "util/fatal_stop.h"

namespace {

// Each call returns a new state with the same seeds, so the sampler and the replay in deviates run
// through one and the same sequence.
RandomGeneratorState seeded() {
  RandomGeneratorState state;
  state.seeds[0] = 123;
  state.seeds[1] = 4567;
  state.seeds[2] = 8910;
  return state;
}

// The deviates sample_from_sigma0 draws: occasions outer, variables inner.
Matrix deviates(int p, int nt) {
  RandomGeneratorState state = seeded();
  Matrix z(p, nt, 0.0);
  for (int t = 1; t <= nt; ++t) {
    for (int i = 1; i <= p; ++i) z(i, t) = normal_random(state);
  }
  // The order of the two loops matters: with the variables outside, the same numbers would land in
  // other cells and no comparison below would hold.
  return z;
}

TEST(SampleFromSigma0, UnitRootDrawsTheDeviatesThemselves) {
  struct Case {
    const char* what;
    int p;
    double loading;
  };
  for (const Case& c : {Case{"one variable", 1, 0.9}, Case{"zero loadings", 3, 0.0}}) {
    SCOPED_TRACE(c.what);
    const int nt = 5;
    // A loading of 0.9 alone would give variance 0.81. The deviates come back unchanged because
    // the diagonal of Sigma0 is 1 whatever the loadings; zero loadings give the identity matrix
    // for the same reason.
    const Matrix loadings(c.p, 1, c.loading);
    const Matrix phi0(1, 1, 1.0);
    Matrix x(c.p, nt, 99.0);  // what x holds is never read
    RandomGeneratorState state = seeded();
    std::ostringstream report;
    bool noted = false;
    sample_from_sigma0(c.p, nt, loadings, phi0, x, state, report, noted);
    EXPECT_EQ(x, deviates(c.p, nt));
    EXPECT_EQ(report.str(), "");
  }
}

TEST(SampleFromSigma0, ColumnsAreTheLowerRootTimesTheDeviates) {
  const int p = 3;
  const int nt = 4;
  Matrix loadings(p, 2, 0.0);
  loadings(1, 1) = 0.8;
  loadings(2, 1) = 0.5;
  loadings(2, 2) = 0.4;
  loadings(3, 2) = 0.7;
  Matrix phi0(2, 2, 1.0);
  phi0(1, 2) = phi0(2, 1) = 0.3;
  // Sigma0 off-diagonals from loadings phi0 loadings'.
  const double s21 = 0.8 * (0.5 + 0.3 * 0.4);
  const double s31 = 0.8 * 0.3 * 0.7;
  const double s32 = 0.5 * 0.3 * 0.7 + 0.4 * 0.7;
  // Its Cholesky root, written out.
  const double r21 = s21;
  // A unit diagonal makes each row of the root have length 1, so r22 is about 0.868, r32 about
  // 0.347 and r33 about 0.923.
  const double r22 = std::sqrt(1.0 - r21 * r21);
  const double r31 = s31;
  const double r32 = (s32 - r31 * r21) / r22;
  const double r33 = std::sqrt(1.0 - r31 * r31 - r32 * r32);
  Matrix x(p, nt, 0.0);
  RandomGeneratorState state = seeded();
  std::ostringstream report;
  bool noted = false;
  sample_from_sigma0(p, nt, loadings, phi0, x, state, report, noted);
  const Matrix z = deviates(p, nt);
  for (int t = 1; t <= nt; ++t) {
    EXPECT_NEAR(x(1, t), z(1, t), 1e-15);
    EXPECT_NEAR(x(2, t), r21 * z(1, t) + r22 * z(2, t), 1e-14);
    EXPECT_NEAR(x(3, t), r31 * z(1, t) + r32 * z(2, t) + r33 * z(3, t), 1e-14);
  }
  EXPECT_FALSE(noted);
}

TEST(SampleFromSigma0, UnitCommunalitiesGiveEqualVariables) {
  // Sigma0 is all ones, so its root has the rows (1, 0) and (1, 0): both variables equal the first
  // deviate.
  const Matrix loadings(2, 1, 1.0);
  const Matrix phi0(1, 1, 1.0);
  Matrix x(2, 6, 0.0);
  RandomGeneratorState state = seeded();
  std::ostringstream report;
  bool noted = false;
  sample_from_sigma0(2, 6, loadings, phi0, x, state, report, noted);
  for (int t = 1; t <= 6; ++t) EXPECT_EQ(x(1, t), x(2, t));
  EXPECT_FALSE(noted);  // singular, not indefinite
}

TEST(SampleFromSigma0, IndefiniteSigma0IsNotedOncePerDataSet) {
  Matrix loadings(2, 1, 1.0);
  loadings(1, 1) = 1.2;  // implied correlation 1.2
  const Matrix phi0(1, 1, 1.0);
  Matrix x(2, 3, 0.0);
  RandomGeneratorState state = seeded();
  std::ostringstream report;
  // The flag is shared by both calls below. The first call sets it and the second finds it set,
  // which keeps the report to one line.
  bool noted = false;
  sample_from_sigma0(2, 3, loadings, phi0, x, state, report, noted);
  sample_from_sigma0(2, 3, loadings, phi0, x, state, report, noted);
  EXPECT_TRUE(noted);
  EXPECT_EQ(report.str(),
            "Note: The implied lag-0 correlation matrix of the P-technique samples is not positive semidefinite; "
            "the samples are drawn from its partial square root.\n");
  // The second pivot is 1 - 1.44 = -0.44; taking its square root would make the second variable
  // NaN.
  for (int t = 1; t <= 3; ++t) EXPECT_TRUE(std::isfinite(x(2, t)));
}

TEST(Tri, PivotToleranceBoundary) {
  // A = [4 2; 2 a]: second pivot a - 1 against 1e-4 a.
  const double boundary = 1.0 / (1.0 - 1e-4);
  struct Case {
    const char* what;
    double a;
    int nzero;
  };
  for (const Case& c : {Case{"just above", boundary * (1 + 1e-9), 0}, Case{"just below", boundary * (1 - 1e-9), 1},
                        Case{"indefinite", 0.5, -1}}) {
    SCOPED_TRACE(c.what);
    Vector A(3, 0.0);
    A(1) = 4.0;
    A(2) = 2.0;
    A(3) = c.a;
    Vector T;
    double det = 0.0;
    int nzero = 0;
    double rmin = 0.0;
    std::ostringstream report;
    TRI(kSamplingRootTolerance, A, 2, T, det, nzero, rmin, report);
    // nzero is 0 when both pivots pass, 1 when the second counts as zero and -1 when it is
    // negative.
    EXPECT_EQ(nzero, c.nzero);
    EXPECT_EQ(T(1), 2.0);
    EXPECT_EQ(T(2), 1.0);
    if (c.nzero == 0) {
      EXPECT_NEAR(T(3), std::sqrt(c.a - 1.0), 1e-15);
      EXPECT_NEAR(det, 4.0 * (c.a - 1.0), 1e-15);
    } else {
      EXPECT_EQ(T(3), 0.0);
      // A rejected pivot enters the determinant as 0, even for a = 0.5, where the matrix itself
      // has determinant 2 - 4 = -2.
      EXPECT_EQ(det, 0.0);
    }
    // rmin is the smallest ratio of a pivot to its diagonal entry. The first is 4 / 4 = 1 and the
    // second (a - 1) / a, which is -1 for a = 0.5.
    EXPECT_NEAR(rmin, std::min(1.0, (c.a - 1.0) / c.a), 1e-12);
  }
}

TEST(Tri, OrderBelowOneStops) {
  Vector A;
  Vector T;
  double det = 0.0;
  int nzero = 0;
  double rmin = 0.0;
  std::ostringstream report;
  EXPECT_THROW(TRI(kSamplingRootTolerance, A, 0, T, det, nzero, rmin, report), FatalStop);
  // The message has to be in the report before the stop is thrown, since nothing after the throw
  // could write it.
  EXPECT_EQ(report.str(), " SUBROUTINE TRI . N =   0\n");
}

}  // namespace
