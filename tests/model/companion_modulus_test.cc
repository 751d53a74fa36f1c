/*
 * Checks the largest root modulus of lag weights and the flag that tells whether it lies beyond
 * the unit circle. The weights helper builds the lag arrays, and each case passes one to
 * companion_max_modulus or ma_max_modulus, which return the flag and write the modulus to their
 * second argument. The first treats the weights as autoregressive, I - W_1 z - ..., the second as
 * a moving average, I + B_1 z + ..., so the same numbers can get different flags once there are
 * two lags.
 */
#include "model/companion_modulus.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/reference_values.h"
#include "support/test_paths.h"

namespace {

// The lag index runs fastest, then the row, then the column. With k = 2 and m = 2, element 6 (from
// 0) is lag 1, row 2, column 2. The list may hold at most k m m values, and entries it leaves out
// stay 0.
Matrix3 weights(int k, int m, const std::vector<double>& lag_first) {
  Matrix3 W(k, m, m, 0.0);
  for (std::size_t e = 0; e < lag_first.size(); ++e) W.data()[e] = lag_first[e];
  return W;
}

TEST(CompanionMaxModulus, ExamplesAroundTheUnitCircle) {
  struct Case {
    const char* what;
    Matrix3 W;
    double modulus;
    int flag;
  };
  // Scalar AR(2) weights (1.5, -0.56) have roots 0.8 and 0.7; (0, -0.81) has +-0.9i.
  const Case cases[] = {
      {"scalar 0.5", weights(1, 1, {0.5}), 0.5, kModulusWithinUnitCircle},
      {"scalar -0.5", weights(1, 1, {-0.5}), 0.5, kModulusWithinUnitCircle},
      {"scalar 1.2", weights(1, 1, {1.2}), 1.2, kModulusBeyondUnitCircle},
      {"exactly one", weights(1, 1, {-1.0}), 1.0, kModulusWithinUnitCircle},
      {"diag(0.5, 0.5) and zero", weights(2, 2, {0.5, 0, 0, 0, 0, 0, 0.5, 0}), 0.5, kModulusWithinUnitCircle},
      {"real roots 0.8 and 0.7", weights(2, 1, {1.5, -0.56}), 0.8, kModulusWithinUnitCircle},
      {"complex pair 0.9i", weights(2, 1, {0.0, -0.81}), 0.9, kModulusWithinUnitCircle},
      {"order two rotation", weights(1, 2, {0.0, -1.1, 1.1, 0.0}), 1.1, kModulusBeyondUnitCircle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No modulus is negative, so -1 left in place would show that the function did not write its
    // result.
    double modulus = -1.0;
    EXPECT_EQ(companion_max_modulus(c.W, modulus), c.flag);
    EXPECT_NEAR(modulus, c.modulus, 1e-12);
  }
}

TEST(CompanionMaxModulus, NotANumberCountsAsBeyond) {
  double modulus = 0.0;
  // The NaN sits in row 2, column 1 of a lower triangular matrix whose diagonal is 0.1 and 0.2.
  // Reading the roots off the diagonal would miss it. The flag needs care as well, because NaN > 1
  // is false and a plain comparison would report the weights as within the circle.
  EXPECT_EQ(companion_max_modulus(weights(1, 2, {0.1, std::nan(""), 0.0, 0.2}), modulus),
            kModulusBeyondUnitCircle);
  EXPECT_TRUE(std::isnan(modulus));
}

// Reference moduli from numpy.linalg.eigvals (tests/fixtures/model/make_companion_references.py).
TEST(CompanionMaxModulus, AgreesWithNumpyEigenvalues) {
  const ReferenceValues ref = read_reference_values(fixture_path("model/companion_references.txt"));
  for (const char* name : {"lags3m2", "lags2m3", "lags1m4"}) {
    SCOPED_TRACE(name);
    const std::vector<double>& sizes = reference(ref, std::string(name) + ".sizes");
    // The sizes are the number of lags and then the order; this stops the test before sizes[1] is
    // read from a shorter list.
    ASSERT_EQ(sizes.size(), 2u);
    const Matrix3 W = weights(static_cast<int>(sizes[0]), static_cast<int>(sizes[1]),
                              reference(ref, std::string(name) + ".W"));
    const double expected = reference(ref, std::string(name) + ".modulus").at(0);
    double modulus = 0.0;
    const int flag = companion_max_modulus(W, modulus);
    EXPECT_NEAR(modulus, expected, 1e-12);
    // The comparison is strict, in line with the "exactly one" case above: a modulus of 1 still
    // counts as within.
    EXPECT_EQ(flag, expected > 1.0 ? kModulusBeyondUnitCircle : kModulusWithinUnitCircle);
  }
}

}  // namespace

namespace {

// The MA operator I + B_1 z + B_2 z^2 is invertible when the roots of
// z^2 + 1.2 z + 0.5 (the reciprocal roots, -0.6 +- 0.374i, modulus
// sqrt(0.5)) lie inside the unit circle; the companion matrix of B itself
// belongs to I - B_1 z - B_2 z^2 (roots 1.527 and -0.327) and would call
// these weights not invertible. For one lag the two agree.
TEST(MaMaxModulus, TestsTheMovingAverageOperatorItself) {
  struct Case {
    const char* what;
    Matrix3 B;
    double modulus;
    int flag;
  };
  const Case cases[] = {
      {"MA(2) 1.2, 0.5", weights(2, 1, {1.2, 0.5}), std::sqrt(0.5), kModulusWithinUnitCircle},
      {"MA(2) -2.5, 1 (reciprocal roots 2 and 0.5)", weights(2, 1, {-2.5, 1.0}), 2.0, kModulusBeyondUnitCircle},
      {"MA(1) -0.8", weights(1, 1, {-0.8}), 0.8, kModulusWithinUnitCircle},
      {"MA(1) 1.25", weights(1, 1, {1.25}), 1.25, kModulusBeyondUnitCircle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double modulus = -1.0;
    EXPECT_EQ(ma_max_modulus(c.B, modulus), c.flag);
    EXPECT_NEAR(modulus, c.modulus, 1e-12);
  }
  double companion = 0.0;
  // The same weights that ma_max_modulus accepts above are flagged here, which shows that the two
  // functions are not interchangeable.
  EXPECT_EQ(companion_max_modulus(weights(2, 1, {1.2, 0.5}), companion), kModulusBeyondUnitCircle);
}

}  // namespace
