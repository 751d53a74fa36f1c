// The two rotation engines against GPArotation and against the invariants
// every rotation must keep.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "gparotation_reference.h"
#include "rotation/rotate_oblique.h"
#include "rotation/rotate_orthogonal.h"
#include "util/fatal_stop.h"

namespace {

Matrix times_transpose(const Matrix& L) {  // L L'
  Matrix C(L.rows(), L.rows());
  for (int i = 1; i <= L.rows(); ++i)
    for (int k = 1; k <= L.rows(); ++k)
      for (int j = 1; j <= L.cols(); ++j) C(i, k) += L(i, j) * L(k, j);
  return C;
}

Matrix unpack(const Vector& packed, int m) {
  Matrix S(m, m);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= i; ++j) S(i, j) = S(j, i) = packed(packed_index(i, j));
  return S;
}

Matrix implied(const Matrix& L, const Matrix& S) {  // L S L'
  Matrix C(L.rows(), L.rows());
  for (int i = 1; i <= L.rows(); ++i)
    for (int k = 1; k <= L.rows(); ++k)
      for (int a = 1; a <= L.cols(); ++a)
        for (int b = 1; b <= L.cols(); ++b) C(i, k) += L(i, a) * S(a, b) * L(k, b);
  return C;
}

Vector identity_packed(int m) {
  Vector Phi(packed_size(m));
  for (int i = 1; i <= m; ++i) Phi(packed_index(i, i)) = 1.0;
  return Phi;
}

void expect_near(const Matrix& X, const Matrix& Y, double tol) {
  ASSERT_EQ(X.rows(), Y.rows());
  ASSERT_EQ(X.cols(), Y.cols());
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i) EXPECT_NEAR(X(i, j), Y(i, j), tol) << "(" << i << "," << j << ")";
}

}  // namespace

// For every criterion GPArotation has (the Crawford-Ferguson family, McCammon's
// entropy, infomax, geomin, the partially specified target), both engines
// reach from the unrotated loadings a criterion value no worse than
// GPForth / GPFoblq from the identity, and keep L L' (orthogonal) or
// L Phi L' (oblique).
TEST(RotationEngines, ReachGPArotationValuesAndKeepTheImpliedCorrelations) {
  const GPArotationReference ref = read_gparotation_reference();
  ASSERT_FALSE(ref.values.empty());
  int compared = 0;
  for (const ReferenceValue& r : ref.values) {
    if (r.kind == "value") continue;
    SCOPED_TRACE(r.kind + " " + r.matrix + " " + r.criterion + " " + std::to_string(r.parameter));
    const Matrix& L0 = ref.loadings.at(r.matrix);
    const Matrix& T = ref.targets.at(r.matrix);
    const IntMatrix M = target_mask(T);
    RotationCriterion criterion;
    criterion.name = r.criterion;
    criterion.parameter = r.parameter;
    if (r.criterion == "TARGET") {
      criterion.T = &T;
      criterion.M = &M;
    }
    std::ostringstream console, report;
    Matrix L = L0;
    const int m = L.cols();
    RotationResult result;
    if (r.kind == "orthogonal") {
      result = rotate_orthogonal(L, criterion, nullptr, console, report);
      expect_near(times_transpose(L), times_transpose(L0), 1e-10);
    } else {
      Vector Phi = identity_packed(m);
      CarriedMatrices solution;
      solution.Phi = &Phi;
      result = rotate_oblique(L, criterion, solution, nullptr, nullptr, console, report);
      expect_near(implied(L, unpack(Phi, m)), times_transpose(L0), 1e-10);
      for (int i = 1; i <= m; ++i) EXPECT_EQ(Phi(packed_index(i, i)), 1.0);
    }
    EXPECT_EQ(result.status, kRotationConverged);
    const double reached = rotation_criterion_value(criterion, L, nullptr, nullptr, report);
    EXPECT_LE(reached, r.value + 1e-6);
    EXPECT_NEAR(result.value, reached, 1e-9);
    ++compared;
  }
  EXPECT_GE(compared, 40);
}
