// The invertible representation of MA weights that are not invertible: the
// roots inside the unit circle reflected, the shock variance rescaled, and
// with them the same autocovariances, computed here from their own formula:
// for one factor's MA part, gamma(k) = psi sum_j c_j c_(j+k) with c_0 = 1.
#include "model/invertible_representation.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/companion_modulus.h"

namespace {

Matrix3 weights(int q, int m, const std::vector<double>& lag_first) {
  Matrix3 B(q, m, m, 0.0);
  for (std::size_t e = 0; e < lag_first.size(); ++e) B.data()[e] = lag_first[e];
  return B;
}

Matrix diagonal(const std::vector<double>& d) {
  Matrix S(static_cast<int>(d.size()), static_cast<int>(d.size()), 0.0);
  for (std::size_t i = 0; i < d.size(); ++i) S(static_cast<int>(i) + 1, static_cast<int>(i) + 1) = d[i];
  return S;
}

// gamma(0..q) of factor j's MA part.
std::vector<double> autocovariances(const Matrix3& B, double psi, int j) {
  const int q = B.dim1();
  std::vector<double> c{1.0};
  for (int l = 1; l <= q; ++l) c.push_back(B(l, j, j));
  std::vector<double> gamma;
  for (int k = 0; k <= q; ++k) {
    double sum = 0.0;
    for (int i = 0; i + k <= q; ++i) sum += c[static_cast<std::size_t>(i)] * c[static_cast<std::size_t>(i + k)];
    gamma.push_back(psi * sum);
  }
  return gamma;
}

TEST(ReflectMaRoots, KeepsTheAutocovariancesWithInvertibleWeights) {
  struct Case {
    const char* what;
    Matrix3 B;
    Matrix Psi;
    std::vector<double> reflected;  // lag first
    std::vector<double> scale;
  };
  // MA(2) -2.5, 1 has the reciprocal roots 2 and 0.5: 2 becomes 0.5, so the
  // operator becomes (1 - 0.5 z)^2 and psi grows by 2^2.
  const Case cases[] = {
      {"one factor, MA(1) 2", weights(1, 1, {2.0}), diagonal({0.3}), {0.5}, {4.0}},
      {"one factor, MA(1) -1.25", weights(1, 1, {-1.25}), diagonal({0.5}), {-0.8}, {1.5625}},
      {"one factor, MA(2) -2.5, 1", weights(2, 1, {-2.5, 1.0}), diagonal({0.2}), {-1.0, 0.25}, {4.0}},
      {"two factors, diagonal, only the first reflected", weights(1, 2, {1.25, 0.0, 0.0, 0.3}),
       diagonal({0.4, 0.7}), {0.8, 0.0, 0.0, 0.3}, {1.5625, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix3 B = c.B;
    Vector scale;
    ASSERT_TRUE(reflect_ma_roots(B, c.Psi, scale));
    for (std::size_t e = 0; e < c.reflected.size(); ++e) EXPECT_NEAR(B.data()[e], c.reflected[e], 1e-12);
    for (int j = 1; j <= c.Psi.rows(); ++j) {
      EXPECT_NEAR(scale(j), c.scale[static_cast<std::size_t>(j - 1)], 1e-12);
      const std::vector<double> before = autocovariances(c.B, c.Psi(j, j), j);
      const std::vector<double> after = autocovariances(B, c.Psi(j, j) * scale(j), j);
      for (std::size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(after[k], before[k], 1e-12);
    }
    double modulus = 0.0;
    EXPECT_EQ(ma_max_modulus(B, modulus), kModulusWithinUnitCircle);
    EXPECT_LT(modulus, 1.0);
  }
}

TEST(ReflectMaRoots, RefusesWhereNoReflectionKeepsTheCorrelations) {
  Matrix correlated = diagonal({0.4, 0.7});
  correlated(1, 2) = correlated(2, 1) = 0.1;
  struct Case {
    const char* what;
    Matrix3 B;
    Matrix Psi;
  };
  const Case cases[] = {
      {"invertible already", weights(1, 1, {0.6}), diagonal({0.5})},
      {"a root on the unit circle", weights(1, 1, {-1.0}), diagonal({0.5})},
      {"a reflected factor with correlated shocks", weights(1, 2, {1.25, 0.0, 0.0, 0.3}), correlated},
      {"MA weights across factors", weights(1, 2, {1.25, 0.1, 0.0, 0.3}), diagonal({0.4, 0.7})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix3 B = c.B;
    Vector scale;
    EXPECT_FALSE(reflect_ma_roots(B, c.Psi, scale));
    for (int e = 0; e < B.size(); ++e) EXPECT_EQ(B.data()[e], c.B.data()[e]);
  }
}

}  // namespace
