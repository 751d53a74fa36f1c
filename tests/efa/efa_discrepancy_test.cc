/*
 * Checks the least-squares discrepancy, its derivatives, the scalar kernel and the two detail
 * values against closed forms, finite differences and stored reference numbers. evaluate() makes
 * one call and gathers its outputs; gradient() and hessian() then read the packed augmented matrix
 * in HessG, which holds the Hessian in rows 1 to p, the gradient in row p + 1 and a 1 in the last
 * corner. Symmetric matrices are written as lower triangles by rows: 11, 21, 22, 31, 32, 33.
 */
#include "efa/efa_discrepancy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "efa_test_support.h"
#include "support/matrix_builders.h"
#include "util/condition_codes.h"

namespace {

struct Evaluation {
  double F = 0.0;
  Vector HessG;
  Matrix U;
  int status = -1;
};

Evaluation evaluate(int p, int m, int mode, const Vector& R, const Vector& Psi) {
  Evaluation e;
  e.status = efa_discrepancy_eval(p, m, kOlsMethod, mode, R, Psi, e.U, e.HessG, e.F);
  return e;
}

// For p = 2 the packed order is H11, H21, H22, g1, g2, 1, so the first gradient element is number
// 4.
double gradient(const Evaluation& e, int p, int i) { return e.HessG(packed_index(p + 1, i)); }
// One triangle is stored, so an index pair above the diagonal is swapped before the lookup.
double hessian(const Evaluation& e, int i, int j) {
  return i >= j ? e.HessG(packed_index(i, j)) : e.HessG(packed_index(j, i));
}

// A 5-variable correlation matrix with two clear factors.
Vector five_variable_R() {
  return vector_of({1.0, 0.62, 1.0, 0.55, 0.48, 1.0, 0.21, 0.18, 0.25, 1.0, 0.15, 0.22, 0.19, 0.58, 1.0});
}

}  // namespace

// Central differences of F (value mode) for the gradient and of the analytic
// gradient for the Hessian: an independent check of both derivative formulas.
TEST(EfaDiscrepancyEval, DerivativesMatchFiniteDifferences) {
  const EfaFixture four = read_efa_fixture("four_one");
  const EfaFixture nine = read_efa_fixture("nine_three");
  struct Case {
    const char* what;
    int p, m;
    Vector R, Psi;
  };
  const std::vector<Case> cases = {
      {"4 variables, 1 factor", 4, 1, four.R, vector_of({0.4, 0.5, 0.6, 0.7})},
      {"9 variables, 3 factors", 9, 3, nine.R, vector_of({0.5, 0.6, 0.4, 0.45, 0.7, 0.35, 0.5, 0.6, 0.65})},
      {"5 variables, 2 factors", 5, 2, five_variable_R(), vector_of({0.3, 0.5, 0.6, 0.4, 0.55})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Evaluation at = evaluate(c.p, c.m, kValueGradientHessian, c.R, c.Psi);
    ASSERT_EQ(at.status, kConditionOk);
    // Exact equality: asking for derivatives must not alter F, since the gradient differences
    // below rest on value mode.
    EXPECT_EQ(evaluate(c.p, c.m, kValueOnly, c.R, c.Psi).F, at.F);
    EXPECT_EQ(at.HessG(augmented_size(c.p)), 1.0);
    for (int i = 1; i <= c.p; ++i) {
      // The truncation error of a central difference is of order h² = 1e-10 and its rounding error
      // near 1e-16 / h = 1e-11, so a tolerance of 1e-9 can hold.
      const double h = 1e-5;
      Vector up = c.Psi, down = c.Psi;
      up(i) += h;
      down(i) -= h;
      const double fd = (evaluate(c.p, c.m, kValueOnly, c.R, up).F - evaluate(c.p, c.m, kValueOnly, c.R, down).F) /
                        (2 * h);
      EXPECT_NEAR(gradient(at, c.p, i), fd, 1e-9) << "gradient " << i;
      const Evaluation eu = evaluate(c.p, c.m, kValueGradientHessian, c.R, up);
      const Evaluation ed = evaluate(c.p, c.m, kValueGradientHessian, c.R, down);
      // Moving Psi(i) alone yields column i of the Hessian from two gradients, so (j, i) and (i,
      // j) are both checked though they share one stored element.
      for (int j = 1; j <= c.p; ++j) {
        const double fdh = (gradient(eu, c.p, j) - gradient(ed, c.p, j)) / (2 * h);
        EXPECT_NEAR(hessian(at, j, i), fdh, 1e-7) << "hessian " << j << "," << i;
      }
    }
  }
}

TEST(EfaDiscrepancyEval, AsManyFactorsAsVariablesGivesZeroEverything) {
  const Vector R = five_variable_R();
  const Evaluation e = evaluate(5, 5, kValueGradientHessian, R, vector_of({0.3, 0.5, 0.6, 0.4, 0.55}));
  EXPECT_EQ(e.F, 0.0);
  // F sums over the p - m smallest eigenvalues, and none remain when m = p. The loop stops short
  // of the corner.
  for (int c = 1; c < augmented_size(5); ++c) EXPECT_EQ(e.HessG(c), 0.0);
  EXPECT_EQ(e.HessG(augmented_size(5)), 1.0);
}

TEST(EfaDiscrepancyEval, SmallCasesInClosedForm) {
  const Vector identity = vector_of({1, 0, 1, 0, 0, 1});
  EXPECT_EQ(evaluate(3, 1, kValueOnly, identity, vector_of({1, 1, 1})).F, 0.0);
  // p = 2, m = 1: F is half the square of the smaller eigenvalue of
  // [[1 - ψ1, r], [r, 1 - ψ2]].
  const double r = 0.4, psi1 = 0.3, psi2 = 0.6;
  const double a = 1 - psi1, b = 1 - psi2;
  // With a = 0.7 and b = 0.4 this is 0.55 - sqrt(0.0225 + 0.16) ≈ 0.1228, so F ≈ 0.00754.
  const double smaller = (a + b) / 2 - std::sqrt((a - b) * (a - b) / 4 + r * r);
  EXPECT_NEAR(evaluate(2, 1, kValueOnly, vector_of({1, r, 1}), vector_of({psi1, psi2})).F, smaller * smaller / 2,
              1e-15);
}

TEST(EfaDiscrepancyEval, EqualEigenvaluesGiveFiniteDerivatives) {
  // R = I and Psi = 0.5: every eigenvalue of R - Psi is 0.5.
  const Evaluation e = evaluate(3, 1, kValueGradientHessian, vector_of({1, 0, 1, 0, 0, 1}), vector_of({0.5, 0.5, 0.5}));
  ASSERT_EQ(e.status, kConditionOk);
  // One factor leaves two of the three eigenvalues: (0.5² + 0.5²) / 2 = 0.25.
  EXPECT_DOUBLE_EQ(e.F, 0.25);
  // A formula that divides by differences of eigenvalues would give an infinity or NaN here.
  for (double x : e.HessG) EXPECT_TRUE(std::isfinite(x));
}

TEST(EfaDiscrepancyEval, NonFiniteInputGivesAStatus) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(evaluate(2, 1, kValueOnly, vector_of({1, 0.5, 1}), vector_of({nan, 0.5})).status, kNoConvergence);
  EXPECT_EQ(evaluate(2, 1, kValueGradientHessian, vector_of({1, nan, 1}), vector_of({0.5, 0.5})).status,
            kNoConvergence);
}

TEST(EfaDiscrepancyKernel, LeastSquaresKernel) {
  // The last argument selects x²/2 itself (1), its first derivative x (2) or its second derivative
  // 1 (3).
  EXPECT_EQ(efa_discrepancy_kernel(-3.0, kOlsMethod, 1), 4.5);
  EXPECT_EQ(efa_discrepancy_kernel(-3.0, kOlsMethod, 2), -3.0);
  EXPECT_EQ(efa_discrepancy_kernel(-3.0, kOlsMethod, 3), 1.0);
}

// References: numpy on the fixtures' R and reference Psi, by the formulas
// F1 = ½ Σ (1/θ - 1)² and F2 = -½ G'H⁻¹G (a direct solve, not the triangular
// factor the program uses).
TEST(EfaDiscrepancyDetails, MatchReference) {
  struct Case {
    const char* name;
    double F1, F2;
  };
  for (const Case& c : {Case{"four_one", 4.892984482100809e-05, -7.668048959196696e-07},
                        Case{"nine_three", 0.01762747578306032, -2.4014379129128388e-05}}) {
    SCOPED_TRACE(c.name);
    const EfaFixture f = read_efa_fixture(c.name);
    double F1 = -1, F2 = -1;
    efa_discrepancy_details(f.p, f.m, f.R, f.Psi, F1, F2);
    EXPECT_NEAR(F1, c.F1, 1e-12 * (1 + std::abs(c.F1)));
    EXPECT_NEAR(F2, c.F2, 1e-12);
  }
}

TEST(EfaDiscrepancyDetails, ZeroWhenRIsNotPositiveDefinite) {
  double F1 = -1, F2 = -1;
  // [[1, 1], [1, 1]] has the eigenvalue 0, so R has no inverse. Starting from -1 shows that both
  // outputs are really set to 0.
  efa_discrepancy_details(2, 1, vector_of({1, 1, 1}), vector_of({0.5, 0.5}), F1, F2);
  EXPECT_EQ(F1, 0.0);
  EXPECT_EQ(F2, 0.0);
}
