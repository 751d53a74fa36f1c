// Transformation of a whole dynamic solution and the reference-variable sign step.
#include "rotation/dynamic_transformation.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "support/stationary_solutions.h"
#include "util/condition_codes.h"

namespace {

// A two-factor solution with distinct entries everywhere, two lags of Phi,
// one AR and one MA matrix.
DynamicSolution two_factor_solution() {
  DynamicSolution s;
  s.loadings.assign(3, 2, 0.0);
  // The table is a plain C array counted from 0 while the matrix counts from 1, hence L[i - 1][j -
  // 1]: loadings(2, 2) becomes -0.3.
  const double L[3][2] = {{0.8, 0.1}, {0.6, -0.3}, {0.2, 0.7}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) s.loadings(i, j) = L[i - 1][j - 1];
  s.psi.assign(2, 2, 0.0);
  s.psi(1, 1) = 0.5;
  s.psi(2, 2) = 0.7;
  s.psi(1, 2) = s.psi(2, 1) = 0.2;
  // The leading 1 is the highest lag and lags count from 0, so phi holds Phi(0) and Phi(1); A and
  // B below count from 1 and hold one matrix for the same argument.
  s.phi.assign(1, 2, 2, 0.0);
  s.phi(0, 1, 1) = 1.0;
  s.phi(0, 2, 2) = 1.0;
  s.phi(0, 1, 2) = s.phi(0, 2, 1) = 0.3;
  // Phi(0) is symmetric but Phi(1) is not (0.1 against 0.25), so a transformation that mixed up
  // rows and columns would show.
  s.phi(1, 1, 1) = 0.4;
  s.phi(1, 1, 2) = 0.1;
  s.phi(1, 2, 1) = 0.25;
  s.phi(1, 2, 2) = 0.35;
  s.A.assign(1, 2, 2, 0.0);
  s.A(1, 1, 1) = 0.5;
  s.A(1, 1, 2) = 0.2;
  s.A(1, 2, 1) = -0.1;
  s.A(1, 2, 2) = 0.3;
  s.B.assign(1, 2, 2, 0.0);
  s.B(1, 1, 1) = 0.15;
  s.B(1, 1, 2) = -0.05;
  s.B(1, 2, 1) = 0.12;
  s.B(1, 2, 2) = 0.22;
  return s;
}

// The index is raised before each store because matrices count from 1: diagonal({2.0, 1.0}) sets
// D(1, 1) = 2 and D(2, 2) = 1.
Matrix diagonal(std::initializer_list<double> values) {
  const int m = static_cast<int>(values.size());
  Matrix D(m, m, 0.0);
  int j = 0;
  for (double v : values) ++j, D(j, j) = v;
  return D;
}

// Walks the storage of the five parts entry by entry. The sizes of y set the loops, so x must hold
// at least as many entries, and a part that is empty in y is not compared. With the default tol of
// 0, EXPECT_NEAR accepts no difference at all.
void expect_same(const DynamicSolution& x, const DynamicSolution& y, double tol = 0.0) {
  for (int n = 0; n < y.loadings.size(); ++n) EXPECT_NEAR(x.loadings.data()[n], y.loadings.data()[n], tol);
  for (int n = 0; n < y.psi.size(); ++n) EXPECT_NEAR(x.psi.data()[n], y.psi.data()[n], tol);
  for (int n = 0; n < y.phi.size(); ++n) EXPECT_NEAR(x.phi.data()[n], y.phi.data()[n], tol);
  for (int n = 0; n < y.A.size(); ++n) EXPECT_NEAR(x.A.data()[n], y.A.data()[n], tol);
  for (int n = 0; n < y.B.size(); ++n) EXPECT_NEAR(x.B.data()[n], y.B.data()[n], tol);
}

}  // namespace

TEST(ApplyTransformation, IdentityChangesNothing) {
  const DynamicSolution input = two_factor_solution();
  DynamicSolution s = input;
  std::ostringstream console;
  ASSERT_EQ(apply_transformation(diagonal({1.0, 1.0}), s, console), 0);
  expect_same(s, input);
  EXPECT_TRUE(console.str().empty());
}

// T = diag(2, 1): f~_1 = f_1 / 2, so column 1 of the loadings doubles, the
// covariances of factor 1 shrink and the weights follow T^-1 W T.
TEST(ApplyTransformation, DiagonalScalingOfOneFactor) {
  const DynamicSolution input = two_factor_solution();
  DynamicSolution s = input;
  std::ostringstream console;
  ASSERT_EQ(apply_transformation(diagonal({2.0, 1.0}), s, console), 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_DOUBLE_EQ(s.loadings(i, 1), 2.0 * input.loadings(i, 1));
    EXPECT_DOUBLE_EQ(s.loadings(i, 2), input.loadings(i, 2));
  }
  // Each index equal to 1 brings one division by 2: psi(1, 1) goes from 0.5 to 0.125 and psi(1, 2)
  // from 0.2 to 0.1. Both lags of Phi below follow the same rule.
  EXPECT_DOUBLE_EQ(s.psi(1, 1), input.psi(1, 1) / 4.0);
  EXPECT_DOUBLE_EQ(s.psi(1, 2), input.psi(1, 2) / 2.0);
  EXPECT_DOUBLE_EQ(s.psi(2, 1), input.psi(2, 1) / 2.0);
  EXPECT_DOUBLE_EQ(s.psi(2, 2), input.psi(2, 2));
  for (int k = 0; k <= 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(s.phi(k, 1, 1), input.phi(k, 1, 1) / 4.0);
    EXPECT_DOUBLE_EQ(s.phi(k, 1, 2), input.phi(k, 1, 2) / 2.0);
    EXPECT_DOUBLE_EQ(s.phi(k, 2, 1), input.phi(k, 2, 1) / 2.0);
    EXPECT_DOUBLE_EQ(s.phi(k, 2, 2), input.phi(k, 2, 2));
  }
  // Element (i, j) of T^-1 W T is W(i, j) t_j / t_i. The ratio is 1 on the diagonal, while A(1, 1,
  // 2) goes from 0.2 to 0.1 and A(1, 2, 1) from -0.1 to -0.2.
  for (const auto& [W, W0] : {std::pair{&s.A, &input.A}, std::pair{&s.B, &input.B}}) {
    EXPECT_DOUBLE_EQ((*W)(1, 1, 1), (*W0)(1, 1, 1));
    EXPECT_DOUBLE_EQ((*W)(1, 2, 2), (*W0)(1, 2, 2));
    EXPECT_DOUBLE_EQ((*W)(1, 1, 2), (*W0)(1, 1, 2) / 2.0);
    EXPECT_DOUBLE_EQ((*W)(1, 2, 1), (*W0)(1, 2, 1) * 2.0);
  }
}

// diag(-1, 1) is its own inverse, so an element changes sign when exactly one of its indices is
// the reflected factor; on the diagonal the two signs cancel. Negation loses no digits, which
// allows exact comparison.
TEST(ApplyTransformation, SignMatrixNegatesOffDiagonalsOfItsFactor) {
  DynamicSolution input = two_factor_solution();
  DynamicSolution s = input;
  std::ostringstream console;
  ASSERT_EQ(apply_transformation(diagonal({-1.0, 1.0}), s, console), 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(s.loadings(i, 1), -input.loadings(i, 1));
    EXPECT_EQ(s.loadings(i, 2), input.loadings(i, 2));
  }
  const auto expect_reflected = [](double x, double x0, int i, int j) { EXPECT_EQ(x, i == j ? x0 : -x0); };
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      expect_reflected(s.psi(i, j), input.psi(i, j), i, j);
      expect_reflected(s.A(1, i, j), input.A(1, i, j), i, j);
      expect_reflected(s.B(1, i, j), input.B(1, i, j), i, j);
      for (int k = 0; k <= 1; ++k) expect_reflected(s.phi(k, i, j), input.phi(k, i, j), i, j);
    }
}

TEST(ApplyTransformation, OneFactorScalesLoadingsAndCovariancesOnly) {
  DynamicSolution s;
  s.loadings.assign(2, 1, 0.5);
  s.psi.assign(1, 1, 0.8);
  s.phi.assign(2, 1, 1, 0.6);
  s.A.assign(2, 1, 1, 0.3);
  s.B.assign(1, 1, 1, -0.2);
  std::ostringstream console;
  ASSERT_EQ(apply_transformation(diagonal({2.0}), s, console), 0);
  EXPECT_DOUBLE_EQ(s.loadings(2, 1), 1.0);
  EXPECT_DOUBLE_EQ(s.psi(1, 1), 0.2);
  EXPECT_DOUBLE_EQ(s.phi(2, 1, 1), 0.15);
  EXPECT_DOUBLE_EQ(s.A(2, 1, 1), 0.3);
  EXPECT_DOUBLE_EQ(s.B(1, 1, 1), -0.2);
}

// The parts left empty must stay empty and must not influence the others. The full solution under
// the same T supplies the expected loadings and Phi, so no products are worked out by hand.
TEST(ApplyTransformation, WithoutWeightsAndPsiTransformsLoadingsAndPhiOnly) {
  DynamicSolution full = two_factor_solution();
  DynamicSolution bare;
  bare.loadings = full.loadings;
  bare.phi = full.phi;
  Matrix T(2, 2);
  T(1, 1) = 1.2;
  T(1, 2) = 0.4;
  T(2, 1) = -0.3;
  T(2, 2) = 0.9;
  std::ostringstream console;
  ASSERT_EQ(apply_transformation(T, full, console), 0);
  ASSERT_EQ(apply_transformation(T, bare, console), 0);
  EXPECT_EQ(bare.loadings, full.loadings);
  EXPECT_EQ(bare.phi, full.phi);
  EXPECT_TRUE(bare.psi.empty() && bare.A.empty() && bare.B.empty());
}

// A singular T is no change of factors: the solution is kept whole and the
// failure code comes back, after the inversion's console notice.
TEST(ApplyTransformation, SingularTransformationKeepsTheSolution) {
  const DynamicSolution input = two_factor_solution();
  DynamicSolution s = input;
  // All entries are 1, so the two rows are equal and the determinant is 1 * 1 - 1 * 1 = 0.
  Matrix T(2, 2, 1.0);
  std::ostringstream console;
  EXPECT_EQ(apply_transformation(T, s, console), kSingular);
  expect_same(s, input);
  EXPECT_NE(console.str().find(" The problem 1 is "), std::string::npos);
}

// Random non-singular T on random stationary models: the engine, fed the
// transformed loadings, weights and Psi alone, rebuilds the transformed
// Phi(0..L) and the manifest matrices of the original model.
TEST(ApplyTransformation, KeepsImpliedManifestMatricesOfStationaryModels) {
  std::mt19937 generator(17);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  unsigned seed = 100;
  for (const TestModelSizes& sizes : kPropertySizes) {
    SCOPED_TRACE(describe(sizes));
    const StationaryModel model = random_stationary_model(sizes, ++seed);
    // The untouched model is checked first, so that a failure further down points to the
    // transformation and not to the generated model.
    expect_equivalent_solution(model, model.solution);
    Matrix T(sizes.nf, sizes.nf);
    // Diagonal elements fall between 0.5 and 1.5 and the others between -0.5 and 0.5. That does
    // not rule out a singular T by itself; the ASSERT_EQ on the return code would report one.
    for (int j = 1; j <= sizes.nf; ++j)
      for (int i = 1; i <= sizes.nf; ++i) T(i, j) = (i == j ? 1.0 : 0.0) + uniform(generator);
    DynamicSolution s = model.solution;
    std::ostringstream console;
    ASSERT_EQ(apply_transformation(T, s, console), 0);
    expect_equivalent_solution(model, s);
  }
}

// A reference loading has to be strictly positive for its factor to stay as it is. The expected
// solution comes from apply_transformation with -1 for each reflected factor, which ties the sign
// step to the general transformation in every part of the solution.
TEST(ReflectToReferenceVariables, ReflectsFactorsWithZeroOrNegativeReferenceLoadings) {
  DynamicSolution input = two_factor_solution();
  input.loadings(3, 1) = 0.0;  // reference of factor 1: exactly zero
  struct Case {
    const char* what;
    IntVector column_sign;
    int reflected;
    bool factor1;
    bool factor2;
  };
  const Case cases[] = {
      {"no reference variables", IntVector(2, 0), 0, false, false},
      {"empty column_sign", IntVector(), 0, false, false},
      {"zero reference loading reflects", IntVector(2, 0), 1, true, false},
      {"negative reference loading reflects", IntVector(2, 0), 1, false, true},
      {"positive reference loadings stay", IntVector(2, 0), 0, false, false},
  };
  for (int c = 0; c < 5; ++c) {
    // The table is const, so each round fills in a copy. column_sign(j) names the reference row of
    // factor j and 0 means none: row 3 of factor 1 holds 0.0, row 2 of factor 2 holds -0.3, and
    // the last case picks 0.8 and 0.7.
    Case test = cases[c];
    if (c == 2) test.column_sign(1) = 3;
    if (c == 3) test.column_sign(2) = 2;
    if (c == 4) test.column_sign(1) = 1, test.column_sign(2) = 3;
    SCOPED_TRACE(test.what);
    DynamicSolution s = input;
    EXPECT_EQ(reflect_to_reference_variables(test.column_sign, s), test.reflected);
    DynamicSolution expected = input;
    std::ostringstream console;
    ASSERT_EQ(apply_transformation(diagonal({test.factor1 ? -1.0 : 1.0, test.factor2 ? -1.0 : 1.0}), expected,
                                   console),
              0);
    expect_same(s, expected);
    for (int j = 1; j <= test.column_sign.size(); ++j) {
      if (test.column_sign(j) != 0) {
        // The bound includes 0 because a zero loading is still zero after its factor is reflected.
        EXPECT_GE(s.loadings(test.column_sign(j), j), 0.0);
      }
    }
  }
}
