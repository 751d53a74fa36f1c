/*
 * Rescales a factor process so that each factor has implied variance 1, and checks the new
 * parameters. The variance of factor j is the j-th diagonal entry of the first block of Theta plus
 * that of Psi, and s_j is its square root. Weights in A and B are multiplied by s_j / s_i,
 * covariances divided by s_i s_j. Psi and Theta go in and out as LDL' pivots d and lower parts l,
 * changed in place, so the tests factor full matrices with ldl_of first and multiply them out with
 * rebuilt afterwards.
 */
#include "model/factor_standardization.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "support/ldl_notes.h"
#include "support/matrix_builders.h"
#include "support/reference_values.h"
#include "support/test_paths.h"
#include "util/matrix_helpers.h"

namespace {

// LDL' parameters of a positive definite matrix given in full.
void ldl_of(const Matrix& S, Vector& d, Vector& l) {
  // The packed lower triangle holds n (n + 1) / 2 values. S has to be clearly positive definite:
  // make_positive_definite raises small or negative pivots, and the factors would then belong to
  // another matrix.
  Vector packed(packed_size(S.rows()));
  pack_symmetric_to_vech(S, S.rows(), packed);
  make_positive_definite(S.rows(), packed, d, l);
}

// d is taken by value because covariance_from_ldl sets negative pivots to 0 in the array it is
// given, which would alter the result under test.
Matrix rebuilt(Vector d, const Vector& l) {
  Matrix S;
  covariance_from_ldl(kLdlTheta, d, l, S);
  return S;
}

TEST(StandardizeFactorProcess, OneFactorAr1) {
  struct Case {
    const char* what;
    double psi;
    double theta;
  };
  // a = 0.5; implied variance theta + psi = 1 (unchanged) or 4 (s = 2).
  for (const Case& c : {Case{"unit variance", 0.75, 0.25}, Case{"variance 4", 3.0, 1.0}}) {
    SCOPED_TRACE(c.what);
    LdlNotes notes;
    Vector d_psi(1, c.psi), l_psi, d_theta(1, c.theta), l_theta;
    // With one factor the weight is scaled by s / s = 1, so a stays 0.5 in both cases. Theta = a^2
    // times the variance, 0.25 or 1, and division by 1 or 4 brings both cases to the same 0.25 and
    // 0.75.
    Matrix3 A(1, 1, 1, 0.5), B;
    standardize_factor_process(1, 1, 0, 0, d_psi, l_psi, d_theta, l_theta, A, B, notes.channel);
    EXPECT_DOUBLE_EQ(A(1, 1, 1), 0.5);
    EXPECT_DOUBLE_EQ(d_psi(1), 0.75);
    EXPECT_DOUBLE_EQ(d_theta(1), 0.25);
    EXPECT_EQ(notes.report.str(), "");
  }
}

TEST(StandardizeFactorProcess, TwoFactorsWithStandardDeviationsTwoAndOne) {
  // Implied variances: Theta11 + Psi = diag(4, 1), so s = (2, 1).
  const Matrix psi = matrix_by_columns(2, 2, {2.0, 0.4, 0.4, 0.5});
  const Matrix theta = matrix_by_columns(2, 2, {2.0, 0.2, 0.2, 0.5});
  Vector d_psi, l_psi, d_theta, l_theta;
  ldl_of(psi, d_psi, l_psi);
  ldl_of(theta, d_theta, l_theta);
  Matrix3 A(1, 2, 2), B;
  A(1, 1, 1) = 0.4;
  // Row 1, column 2 is multiplied by s_2 / s_1 = 1/2, giving 0.1, and row 2, column 1 by s_1 / s_2
  // = 2, giving 0.2. Unequal off-diagonal weights reveal a ratio taken the wrong way round.
  A(1, 1, 2) = 0.2;
  A(1, 2, 1) = 0.1;
  A(1, 2, 2) = 0.3;
  LdlNotes notes;
  standardize_factor_process(2, 1, 0, 0, d_psi, l_psi, d_theta, l_theta, A, B, notes.channel);
  EXPECT_NEAR(A(1, 1, 1), 0.4, 1e-15);
  EXPECT_NEAR(A(1, 1, 2), 0.1, 1e-15);
  EXPECT_NEAR(A(1, 2, 1), 0.2, 1e-15);
  EXPECT_NEAR(A(1, 2, 2), 0.3, 1e-15);
  const Matrix new_psi = rebuilt(d_psi, l_psi);
  EXPECT_NEAR(new_psi(1, 1), 0.5, 1e-15);
  // 0.4 / (2 * 1) = 0.2, while the first variance is divided by s_1 twice: 2 / 4 = 0.5.
  EXPECT_NEAR(new_psi(1, 2), 0.2, 1e-15);
  EXPECT_NEAR(new_psi(2, 2), 0.5, 1e-15);
  const Matrix new_theta = rebuilt(d_theta, l_theta);
  EXPECT_NEAR(new_theta(1, 1), 0.5, 1e-15);
  EXPECT_NEAR(new_theta(2, 1), 0.1, 1e-15);
  EXPECT_NEAR(new_theta(1, 1) + new_psi(1, 1), 1.0, 1e-15);
  EXPECT_NEAR(new_theta(2, 2) + new_psi(2, 2), 1.0, 1e-15);
}

TEST(StandardizeFactorProcess, ThetaBlocksScaleByPositionInTheirBlock) {
  // Two factors, r = 2 (AR(2)): s = (2, 1) from Theta11 + Psi = diag(4, 1).
  const Matrix psi = matrix_by_columns(2, 2, {1.0, 0.0, 0.0, 0.5});
  const Matrix theta = matrix_by_columns(4, 4,
                                         {3.0, 0.3, 0.6, 0.2,   //
                                          0.3, 0.5, 0.1, 0.25,  //
                                          0.6, 0.1, 2.0, 0.4,   //
                                          0.2, 0.25, 0.4, 1.0});
  Vector d_psi, l_psi, d_theta, l_theta;
  ldl_of(psi, d_psi, l_psi);
  ldl_of(theta, d_theta, l_theta);
  Matrix3 A(2, 2, 2, 0.1), B;
  LdlNotes notes;
  standardize_factor_process(2, 2, 0, 0, d_psi, l_psi, d_theta, l_theta, A, B, notes.channel);
  const Matrix scaled = rebuilt(d_theta, l_theta);
  // Theta has order m r = 4, and its rows repeat the factors block by block, so the scales repeat
  // too: rows 1 and 3 belong to factor 1, rows 2 and 4 to factor 2.
  const double s[4] = {2.0, 1.0, 2.0, 1.0};
  for (int u = 1; u <= 4; ++u) {
    for (int v = 1; v <= 4; ++v) EXPECT_NEAR(scaled(u, v), theta(u, v) / (s[u - 1] * s[v - 1]), 1e-14) << u << v;
  }
  EXPECT_NEAR(scaled(3, 4), 0.4 / 2.0, 1e-15);  // block 2, positions 1 and 2
  // Rows 1 and 3 are the same factor in different blocks, so s_1 enters twice: 0.6 / (2 * 2) =
  // 0.15.
  EXPECT_NEAR(scaled(1, 3), 0.6 / 4.0, 1e-15);
}

TEST(StandardizeFactorProcess, NegativeShockPivotClippedOnlyForGeneralPsi) {
  // psi_diagonal = 1: d_Psi(1) = -0.5 enters unclipped, variance 4.5 - 0.5 = 4.
  // psi_diagonal = 0: it is first set to 0, variance 4.5.
  for (int psi_diagonal : {1, 0}) {
    SCOPED_TRACE(psi_diagonal);
    Vector d_psi(2);
    d_psi(1) = -0.5;
    d_psi(2) = 0.5;
    Vector l_psi(1, 0.0), d_theta(2), l_theta(1, 0.0);
    d_theta(1) = 4.5;
    d_theta(2) = 0.5;
    Matrix3 A(1, 2, 2, 0.0), B;
    A(1, 1, 2) = 0.2;
    LdlNotes notes;
    standardize_factor_process(2, 1, 0, psi_diagonal, d_psi, l_psi, d_theta, l_theta, A, B, notes.channel);
    // Factor 2 has variance 0.5 + 0.5 = 1 in both runs, so just s_1 depends on psi_diagonal. The
    // weight 0.2 becomes 0.1 with s_1 = 2 and about 0.094 with sqrt(4.5).
    const double s1 = psi_diagonal == 1 ? 2.0 : std::sqrt(4.5);
    EXPECT_NEAR(A(1, 1, 2), 0.2 * 1.0 / s1, 1e-15);
    EXPECT_NEAR(d_theta(1), 4.5 / (s1 * s1), 1e-15);
    // The rescaled negative pivot is repaired to its absolute value.
    EXPECT_NEAR(d_psi(1), psi_diagonal == 1 ? 0.5 / 4.0 : 1e-6, 1e-15);
  }
}

TEST(StandardizeFactorProcess, MovingAverageOnly) {
  Vector d_psi(1, 2.0), l_psi, d_theta(1, 2.0 * 0.25), l_theta;  // Theta = b^2 psi, b = 0.5
  Matrix3 A, B(1, 1, 1, 0.5);
  LdlNotes notes;
  // With p = 0 the array A has no lags and must stay empty. The variance is 0.5 + 2 = 2.5, so Psi
  // becomes 0.8 and Theta 0.2, and b keeps its value as the ratio of scales is 1.
  standardize_factor_process(1, 0, 1, 0, d_psi, l_psi, d_theta, l_theta, A, B, notes.channel);
  EXPECT_TRUE(A.empty());
  EXPECT_DOUBLE_EQ(B(1, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(d_psi(1), 2.0 / 2.5);
  EXPECT_DOUBLE_EQ(d_theta(1), 0.5 / 2.5);
}

TEST(StandardizeFactorProcess, NonPositiveVarianceLeavesFactorUnscaledWithNote) {
  // Factor 1 has implied variance -0.2 + 0 < 0; factor 2 has 4 (s = 2).
  Vector d_psi(2), l_psi(1, 0.0), d_theta(2), l_theta(1, 0.0);
  d_psi(1) = -0.2;
  d_psi(2) = 3.0;
  d_theta(1) = 0.0;
  d_theta(2) = 1.0;
  Matrix3 A(1, 2, 2, 0.0), B;
  A(1, 1, 2) = 0.3;
  LdlNotes notes;
  // psi_diagonal = 1 lets the pivot of -0.2 enter as it is. No square root exists for that
  // variance, so factor 1 keeps s = 1 while factor 2 is still scaled by 2.
  standardize_factor_process(2, 1, 0, 1, d_psi, l_psi, d_theta, l_theta, A, B, notes.channel);
  EXPECT_NEAR(A(1, 1, 2), 0.3 * 2.0, 1e-15);  // s = (1, 2)
  EXPECT_NEAR(d_psi(2), 0.75, 1e-15);
  EXPECT_NE(notes.report.str().find("factor   1 is not positive"), std::string::npos) << notes.report.str();
  // The note must name the factor that failed and leave out the one that was scaled.
  EXPECT_EQ(notes.report.str().find("factor   2"), std::string::npos);
}

// The rescaled parameters of two-factor processes against the same process
// rescaled and solved afresh with numpy and scipy
// (tests/fixtures/estimation/make_process_references.py).
TEST(StandardizeFactorProcess, AgreesWithIndependentlyRescaledProcesses) {
  const ReferenceValues ref = read_reference_values(fixture_path("estimation/process_references.txt"));
  for (const std::string name : {"var1", "var2", "ma1", "arma11", "arma12"}) {
    SCOPED_TRACE(name);
    const std::vector<double>& sizes = reference(ref, name + ".sizes");
    // The sizes are stored in the order p, q, psi_diagonal, m.
    const int p = static_cast<int>(sizes.at(0));
    const int q = static_cast<int>(sizes.at(1));
    const int psi_diagonal = static_cast<int>(sizes.at(2));
    const int m = static_cast<int>(sizes.at(3));
    Matrix3 A(p, m, m), B(q, m, m);
    // A process without autoregressive or without moving-average lags has an empty array, so its
    // weights are neither read nor compared.
    if (p > 0) fill_from(A, reference(ref, name + ".A"));
    if (q > 0) fill_from(B, reference(ref, name + ".B"));
    Vector d_psi = to_vector(reference(ref, name + ".dpsi"));
    Vector l_psi = to_vector(reference(ref, name + ".lpsi"));
    Vector d_theta = to_vector(reference(ref, name + ".dtheta"));
    Vector l_theta = to_vector(reference(ref, name + ".ltheta"));
    LdlNotes notes;
    standardize_factor_process(m, p, q, psi_diagonal, d_psi, l_psi, d_theta, l_theta, A, B, notes.channel);
    if (p > 0) expect_near_values(A, reference(ref, name + ".Astd"), 1e-12);
    if (q > 0) expect_near_values(B, reference(ref, name + ".Bstd"), 1e-12);
    // The factors are compared entry by entry rather than through their product, so a different
    // factorisation of the same matrix would fail.
    expect_near_values(d_psi, reference(ref, name + ".dpsistd"), 1e-12);
    expect_near_values(l_psi, reference(ref, name + ".lpsistd"), 1e-12);
    expect_near_values(d_theta, reference(ref, name + ".dthetastd"), 1e-12);
    expect_near_values(l_theta, reference(ref, name + ".lthetastd"), 1e-12);
  }
}

}  // namespace
