/*
 * Feeds small ARMA processes with known answers to process_autocovariances, which turns the
 * weights A and B and the LDL' parameters of Psi into those of Theta. Closed forms cover one
 * factor, and a reference file covers two. The tests pass a channel from an LdlNotes object, so a
 * result is judged by its status, its parameters and the text of its notes together.
 */
#include "model/process_autocovariances.h"

#include <string>

#include <gtest/gtest.h>

#include "support/ldl_notes.h"
#include "support/reference_values.h"
#include "support/test_paths.h"
#include "util/condition_codes.h"

namespace {

// The values become lags 1, 2, ... of a 1 x 1 weight array. The index is raised before use because
// lags count from 1: {0.5, -0.3} gives W(1, 1, 1) = 0.5 and W(2, 1, 1) = -0.3.
Matrix3 scalar_weights(std::initializer_list<double> lags) {
  Matrix3 W(static_cast<int>(lags.size()), 1, 1, 0.0);
  int l = 0;
  for (double w : lags) W(++l, 1, 1) = w;
  return W;
}

TEST(ProcessAutocovariances, ScalarArmaStateVariance) {
  struct Case {
    const char* what;
    Matrix3 A;
    Matrix3 B;
    double psi;
    double theta;
  };
  // For a = 0.6, b = 0.3 the formula gives 0.9^2 * 0.5 / (1 - 0.36) = 0.6328; the AR(1) row is the
  // same formula with b = 0.
  const Case cases[] = {
      // (a + b)^2 psi / (1 - a^2)
      {"ARMA(1,1)", scalar_weights({0.6}), scalar_weights({0.3}), 0.5, 0.81 * 0.5 / 0.64},
      {"AR(1)", scalar_weights({-0.5}), Matrix3(), 2.0, 0.25 * 2.0 / 0.75},
      // MA(1): F = 0, Theta = b^2 psi
      {"MA(1)", Matrix3(), scalar_weights({0.4}), 1.5, 0.16 * 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LdlNotes notes(20);
    Vector d_theta, l_theta;
    const Vector d_psi(1, c.psi);
    // One factor has no off-diagonal element, so l_Psi goes in empty and l_Theta must come back
    // empty.
    EXPECT_EQ(process_autocovariances(1, c.A.dim1(), c.B.dim1(), 0, d_psi, Vector(), d_theta, l_theta, c.A, c.B,
                                      notes.channel),
              kConditionOk);
    ASSERT_EQ(d_theta.size(), 1);
    EXPECT_NEAR(d_theta(1), c.theta, 1e-14);
    EXPECT_EQ(l_theta.size(), 0);
    EXPECT_EQ(notes.report.str(), "");
  }
}

TEST(ProcessAutocovariances, PureMovingAverageOfOrderTwo) {
  // F is the block shift: Theta = G Psi G' + F G Psi G' F' with G = (B1; B2),
  // so Theta = [b1^2 + b2^2, b1 b2; b1 b2, b2^2] psi for one factor.
  const double b1 = 0.5, b2 = -0.3, psi = 2.0;
  LdlNotes notes(2);
  Vector d_theta, l_theta;
  const Matrix3 B = scalar_weights({b1, b2});
  ASSERT_EQ(process_autocovariances(1, 0, 2, 0, Vector(1, psi), Vector(), d_theta, l_theta, Matrix3(), B,
                                    notes.channel),
            kConditionOk);
  Matrix theta;
  // The formula above is for Theta itself, so the factors are multiplied back before comparing:
  // 0.68 and 0.18 on the diagonal, -0.3 below it.
  covariance_from_ldl(kLdlTheta, d_theta, l_theta, theta);
  EXPECT_NEAR(theta(1, 1), (b1 * b1 + b2 * b2) * psi, 1e-15);
  EXPECT_NEAR(theta(2, 1), b1 * b2 * psi, 1e-15);
  EXPECT_NEAR(theta(2, 2), b2 * b2 * psi, 1e-15);
}

TEST(ProcessAutocovariances, PsiFromCopiesOfItsParameters) {
  Matrix3 A(1, 2, 2, 0.0);
  A(1, 1, 1) = 0.5;
  A(1, 2, 2) = 0.3;
  A(1, 1, 2) = 0.1;
  // Diagonal Psi ignores l_Psi; a general Psi takes a negative d_Psi as 0
  // without changing the caller's array.
  LdlNotes notes(2);
  Vector d_diag, l_diag, d_zero, l_zero;
  const Vector d_psi_diag = [] { Vector d(2); d(1) = 0.8; d(2) = 0.6; return d; }();
  // The fourth argument declares Psi diagonal. This call passes l_Psi = 0.7 with the flag set, the
  // next passes 0.0 without it; exactly equal results show that the 0.7 never entered.
  ASSERT_EQ(process_autocovariances(2, 1, 0, 1, d_psi_diag, Vector(1, 0.7), d_diag, l_diag, A, Matrix3(),
                                    notes.channel),
            kConditionOk);
  ASSERT_EQ(process_autocovariances(2, 1, 0, 0, d_psi_diag, Vector(1, 0.0), d_zero, l_zero, A, Matrix3(),
                                    notes.channel),
            kConditionOk);
  EXPECT_EQ(d_diag, d_zero);
  EXPECT_EQ(l_diag, l_zero);

  Vector d_negative(2);
  d_negative(1) = -0.4;
  d_negative(2) = 0.6;
  // Copied before the call, since clipping in place would also change the parameters a caller goes
  // on using.
  const Vector kept = d_negative;
  Vector d_clipped, l_clipped, d_reference, l_reference;
  ASSERT_EQ(process_autocovariances(2, 1, 0, 0, d_negative, Vector(1, 0.5), d_clipped, l_clipped, A, Matrix3(),
                                    notes.channel),
            kConditionOk);
  EXPECT_EQ(d_negative, kept);
  // Only the negative element is replaced, giving (0, 0.6), so this run has to reproduce the
  // clipped one exactly.
  Vector d_as_zero = d_negative;
  d_as_zero(1) = 0.0;
  ASSERT_EQ(process_autocovariances(2, 1, 0, 0, d_as_zero, Vector(1, 0.5), d_reference, l_reference, A, Matrix3(),
                                    notes.channel),
            kConditionOk);
  EXPECT_EQ(d_clipped, d_reference);
  EXPECT_EQ(l_clipped, l_reference);
}

TEST(ProcessAutocovariances, ExplosiveWeightsAreRepairedWithNote) {
  // a = 1.2: the system is regular, Theta = a^2 psi / (1 - a^2) < 0, and the
  // repair takes its absolute value.
  LdlNotes notes(20);
  Vector d_theta, l_theta;
  // A repaired Theta still returns kConditionOk; the note is what tells the caller. Unrepaired,
  // the value would be 1.44 / (1 - 1.44) = -3.27.
  ASSERT_EQ(process_autocovariances(1, 1, 0, 0, Vector(1, 1.0), Vector(), d_theta, l_theta, scalar_weights({1.2}),
                                    Matrix3(), notes.channel),
            kConditionOk);
  EXPECT_NEAR(d_theta(1), 1.44 / 0.44, 1e-13);
  EXPECT_EQ(notes.report.str(),
            " THETA (  1 by   1) was indefinite and has been made positive definite by modifying the LDL' "
            "decomposition.\n");
}

// With a = 1 the equation reads Theta = Theta + Psi, which has no solution for Psi = 1. The status
// says so, yet d_Theta must still have its full length and a small positive value, so that later
// code never reads an unset array.
TEST(ProcessAutocovariances, UnitRootIsReportedAndLeavesDefinedTheta) {
  LdlNotes notes(2);
  Vector d_theta, l_theta;
  EXPECT_EQ(process_autocovariances(1, 1, 0, 0, Vector(1, 1.0), Vector(), d_theta, l_theta, scalar_weights({1.0}),
                                    Matrix3(), notes.channel),
            kSingular);
  ASSERT_EQ(d_theta.size(), 1);
  EXPECT_EQ(d_theta(1), 1e-6);
  EXPECT_NE(notes.report.str().find("cannot be solved"), std::string::npos);
}

// Theta of two-factor VAR(1), VAR(2), MA(1), ARMA(1,1) and ARMA(1,2)
// processes against scipy.linalg.solve_discrete_lyapunov, whose LDL' factors
// tests/fixtures/estimation/make_process_references.py wrote.
TEST(ProcessAutocovariances, AgreesWithSteinEquationSolution) {
  const ReferenceValues ref = read_reference_values(fixture_path("estimation/process_references.txt"));
  // The loop variable is a std::string, not a const char*, because the keys are built with name +
  // ".sizes".
  for (const std::string name : {"var1", "var2", "ma1", "arma11", "arma12"}) {
    SCOPED_TRACE(name);
    const std::vector<double>& sizes = reference(ref, name + ".sizes");
    // The entries are p, q, the diagonal flag and m, in that order; the assertion guards the four
    // reads below.
    ASSERT_EQ(sizes.size(), 4u);
    const int p = static_cast<int>(sizes[0]);
    const int q = static_cast<int>(sizes[1]);
    const int psi_diagonal = static_cast<int>(sizes[2]);
    const int m = static_cast<int>(sizes[3]);
    Matrix3 A(p, m, m), B(q, m, m);
    if (p > 0) fill_from(A, reference(ref, name + ".A"));
    if (q > 0) fill_from(B, reference(ref, name + ".B"));
    const Vector d_psi = to_vector(reference(ref, name + ".dpsi"));
    const Vector l_psi = to_vector(reference(ref, name + ".lpsi"));
    LdlNotes notes(20);
    Vector d_theta, l_theta;
    ASSERT_EQ(process_autocovariances(m, p, q, psi_diagonal, d_psi, l_psi, d_theta, l_theta, A, B, notes.channel),
              kConditionOk);
    // The factors can be compared directly, without rebuilding Theta, because the LDL'
    // decomposition of a positive definite matrix is unique.
    expect_near_values(d_theta, reference(ref, name + ".dtheta"), 1e-12);
    expect_near_values(l_theta, reference(ref, name + ".ltheta"), 1e-12);
    EXPECT_EQ(notes.report.str(), "");  // a stationary process needs no repair
  }
}

}  // namespace
