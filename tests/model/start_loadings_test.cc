/*
 * Follows the steps that lead to starting loadings: squared multiple correlations, the choice of
 * one marker variable per factor, the CF-VARIMAX start and the oblique rotation towards a pattern
 * of zeros. The inputs are small enough to work out by hand, and several are degenerate (singular
 * or indefinite correlations, tied or all-zero loadings). Report and console are separate string
 * streams, so the tests can tell which text goes where.
 */
#include "model/start_loadings.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "model/start_loading_rotation.h"
#include "util/matrix_algebra.h"

namespace {

// With all correlations 0.5 the inverse has 1.5 on its diagonal, so each SMC is 1 - 1/1.5 = 1/3.
TEST(SquaredMultipleCorrelations, EquicorrelatedAndSingular) {
  Matrix R0(3, 3, 0.5);
  for (int i = 1; i <= 3; ++i) R0(i, i) = 1.0;
  Vector SMC;
  std::ostringstream report;
  std::ostringstream console;
  squared_multiple_correlations(R0, SMC, report, console);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(SMC(i), 1.0 / 3.0, 1e-15);
  EXPECT_EQ(report.str(), "");

  // Variables 1 and 2 identical: no inverse; the largest |r_ij| stands in.
  Matrix S = identity_matrix(3);
  S(1, 2) = S(2, 1) = 1.0;
  S(1, 3) = S(3, 1) = -0.4;
  S(2, 3) = S(3, 2) = -0.4;
  // The streams are reused; the first call left the report empty, so the text compared below comes
  // from this call alone.
  squared_multiple_correlations(S, SMC, report, console);
  EXPECT_EQ(SMC(1), 1.0);
  EXPECT_EQ(SMC(2), 1.0);
  EXPECT_EQ(SMC(3), 0.4);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(console.str().rfind(" The problem", 0), 0u);
  EXPECT_EQ(report.str(),
            "Note: The lag-0 correlation matrix is singular; each SMC is replaced by the largest absolute "
            "correlation of its variable.\n");
}

// An indefinite R0 can be inverted and still have a 0 on the diagonal of
// its inverse (variables 2 and 3 identical, 1 correlated with them unequally):
// 1 - 1/0 is no SMC, so the substitute stands in for every variable.
TEST(SquaredMultipleCorrelations, AnInverseWithAZeroDiagonalGivesTheSubstitute) {
  // The determinant is -1, so inversion succeeds, but the cofactor of element (1, 1) is 1 * 1 - 1
  // * 1 = 0.
  const Matrix R0 = [] {
    Matrix m = identity_matrix(3);
    m(1, 2) = m(2, 1) = 0.5;
    m(1, 3) = m(3, 1) = -0.5;
    m(2, 3) = m(3, 2) = 1.0;
    return m;
  }();
  Vector SMC;
  std::ostringstream report;
  std::ostringstream console;
  squared_multiple_correlations(R0, SMC, report, console);
  EXPECT_EQ(SMC(1), 0.5);
  EXPECT_EQ(SMC(2), 1.0);
  EXPECT_EQ(SMC(3), 1.0);
  EXPECT_EQ(report.str(),
            "Note: The lag-0 correlation matrix is singular; each SMC is replaced by the largest absolute "
            "correlation of its variable.\n");
}

// Each marker row is (variable, factor) in the order chosen, and a choice uses up both. In the
// second case 0.95 takes variable 2 for factor 2; factor 1 then cannot have its 0.9 on the same
// variable and falls back to 0.6 on variable 1.
TEST(ChooseMarkerPairs, GreedyInDescendingOrderWithStableTies) {
  struct Case {
    const char* what;
    std::vector<double> f_cor;  // 4 x 2, column by column
    int markers[2][2];
  };
  const std::vector<Case> cases = {
      {"ties: lower factor, then lower variable", {1, 1, 0, 0, 0, 0, 1, 1}, {{1, 1}, {3, 2}}},
      {"one variable strongest on both factors", {0.6, 0.9, 0.2, 0.1, 0.4, 0.95, 0.8, 0.9}, {{2, 2}, {1, 1}}},
      {"the other factor takes the next free variable", {0.5, 0.9, 0.4, 0.3, 0.5, 0.8, 0.6, 0.7}, {{2, 1}, {4, 2}}},
      {"an all-zero row is never needed", {0, 0.7, 0.2, 0.5, 0, 0.3, 0.8, 0.5}, {{3, 2}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix f_cor(4, 2, 0.0);
    std::copy(c.f_cor.begin(), c.f_cor.end(), f_cor.data());
    IntMatrix markers;
    choose_marker_pairs(f_cor, markers);
    ASSERT_EQ(markers.rows(), 2);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(markers(k, 1), c.markers[k - 1][0]) << k;
      EXPECT_EQ(markers(k, 2), c.markers[k - 1][1]) << k;
    }
  }
}

TEST(StartLoadingsCfvarimax, TracesAtPrint20AndSkipsAllZeroRows) {
  // A perfect cluster structure, already CF-VARIMAX simple; row 5 has no
  // loading at all and must neither divide by zero nor become a marker.
  Matrix L(5, 2, 0.0);
  L(1, 1) = 0.8;
  L(2, 1) = 0.7;
  L(3, 2) = 0.6;
  L(4, 2) = 0.9;
  // L is both input and output, so the original is kept to show that an already simple structure
  // comes back unchanged.
  const Matrix copy = L;
  IntMatrix markers;
  std::ostringstream report;
  std::ostringstream console;
  start_loadings_cfvarimax(5, 2, 20, L, markers, report, console);
  EXPECT_EQ(L, copy);
  ASSERT_EQ(markers.rows(), 2);
  // Which cluster comes first is left open; a marker from variables 1 and 2 must belong to factor
  // 1, otherwise to factor 2.
  EXPECT_TRUE(markers(1, 1) <= 2 ? markers(1, 2) == 1 : markers(1, 2) == 2);
  EXPECT_NE(markers(1, 2), markers(2, 2));
  EXPECT_NE(markers(1, 1), 5);
  EXPECT_NE(markers(2, 1), 5);
  for (const char* heading : {" before rotation\n", " after cf-varimax rotation\n", " factor correlations\n",
                              " after standardized\n", " strong loadings\n"}) {
    EXPECT_NE(report.str().find(heading), std::string::npos) << heading;
  }
  EXPECT_EQ(report.str().find("NaN"), std::string::npos);

  std::ostringstream quiet;
  start_loadings_cfvarimax(5, 2, 2, L, markers, quiet, console);
  EXPECT_EQ(quiet.str(), "");
}

TEST(ObliqueRotateStartLoadings, RecoversTheObliqueSimpleStructure) {
  // True loadings with zeros at (1, 2) and (3, 1), factor correlation 0.4,
  // given as orthogonal loadings Lambda C with C C' = Phi.
  Matrix Lambda(4, 2, 0.0);
  Lambda(1, 1) = 0.8;
  Lambda(2, 1) = 0.6;
  Lambda(2, 2) = 0.3;
  Lambda(3, 2) = 0.7;
  Lambda(4, 1) = 0.2;
  Lambda(4, 2) = 0.5;
  const double r = 0.4;
  Matrix C(2, 2, 0.0);
  C(1, 1) = 1.0;
  C(2, 1) = r;
  C(2, 2) = std::sqrt(1.0 - r * r);
  // The rotation has real work to do: row 3 of Lambda, (0, 0.7), becomes (0.28, 0.64), so its zero
  // is no longer visible in the input.
  const Matrix unrotated = multiply(Lambda, C);
  // Every cell starts as 2 and only the two known zeros are set to 0. Two factors need two such
  // zeros, one in each column here, to fix an oblique rotation.
  IntMatrix pattern(4, 2, 2);
  pattern(1, 2) = 0;
  pattern(3, 1) = 0;
  // Filled with -1 so that a cell the rotation failed to write would miss its expected value.
  Matrix out(4, 2, -1.0);
  Matrix phi(2, 2, -1.0);
  std::ostringstream report;
  std::ostringstream console;
  oblique_rotate_start_loadings(2, 4, 2, pattern, unrotated, out, phi, report, console);
  EXPECT_EQ(console.str(), "");
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(out(i, j), Lambda(i, j), 1e-4) << i << j;
  }
  EXPECT_NEAR(phi(1, 2), r, 1e-4);
  EXPECT_EQ(phi(1, 2), phi(2, 1));
  EXPECT_EQ(phi(1, 1), 1.0);
}

}  // namespace
