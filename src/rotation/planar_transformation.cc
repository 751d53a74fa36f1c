#include "rotation/planar_transformation.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// X := T X T^-1 for one m x m matrix seen through an accessor: the columns
// first (X T^-1), then the rows (T X). Weight matrices transform this way.
template <typename Element>
void similarity_transform(int m, int p, int q, double t, double D, Element x) {
  for (int r = 1; r <= m; ++r) {
    x(r, q) = x(r, q) - t * x(r, p);
    x(r, p) = D * x(r, p);
  }
  for (int c = 1; c <= m; ++c) x(p, c) = (x(p, c) + t * x(q, c)) / D;
}

// X := T X T' for one m x m matrix: the columns first, then the rows.
// Covariances and lagged correlations transform this way.
template <typename Element>
void congruence_transform(int m, int p, int q, double t, double D, Element x) {
  for (int r = 1; r <= m; ++r) x(r, p) = (x(r, p) + t * x(r, q)) / D;
  for (int c = 1; c <= m; ++c) x(p, c) = (x(p, c) + t * x(q, c)) / D;
}

}  // namespace

void rotate_factor_pair(Matrix& L, int p, int q, double t) {
  const double c = (1.0 - t * t) / (1.0 + t * t);
  const double s = 2.0 * t / (1.0 + t * t);
  for (int i = 1; i <= L.rows(); ++i) {
    const double FirstCol = L(i, p);
    L(i, p) = c * L(i, p) + s * L(i, q);
    L(i, q) = c * L(i, q) - s * FirstCol;
  }
}

int transform_factor_pair(Matrix& L, int p, int q, double t, const CarriedMatrices& carried) {
  assert(carried.Phi != nullptr && p != q);
  Vector& Phi = *carried.Phi;
  const int m = L.cols();
  const double phi_pq = packed_element(Phi, p, q);
  const double D2 = 1.0 + 2.0 * t * phi_pq + t * t;
  if (!(D2 > 0.0)) return 1;
  const double D = std::sqrt(D2);

  for (int i = 1; i <= L.rows(); ++i) {
    L(i, q) = L(i, q) - t * L(i, p);
    L(i, p) = D * L(i, p);
  }
  // Only row p of Phi changes, so phi_qi is read before it could be written.
  for (int i = 1; i <= m; ++i) {
    if (i == p) continue;
    packed_element(Phi, p, i) = (packed_element(Phi, p, i) + t * packed_element(Phi, q, i)) / D;
  }
  for (Matrix3* set : {carried.A, carried.B}) {
    if (set == nullptr) continue;
    for (int k = 1; k <= set->dim1(); ++k) {
      similarity_transform(m, p, q, t, D, [&](int r, int c) -> double& { return (*set)(k, r, c); });
    }
  }
  if (carried.Psi != nullptr) {
    Matrix& Psi = *carried.Psi;
    congruence_transform(m, p, q, t, D, [&](int r, int c) -> double& { return Psi(r, c); });
  }
  if (carried.phi_lags != nullptr) {
    LaggedArray& X = *carried.phi_lags;
    for (int k = 0; k <= X.max_lag(); ++k) {
      congruence_transform(m, p, q, t, D, [&](int r, int c) -> double& { return X(k, r, c); });
    }
  }
  return 0;
}

double RotGetFVal(double t, const RotationCriterion& criterion, const Matrix& L, int p, int q, int& flag,
                  const Vector* Phi, const Matrix3* A, const Matrix3* B, std::ostream& report, CriterionWork& work) {
  flag = 0;
  Matrix& FMcopy = work.L;
  FMcopy = L;
  Matrix3* A_scored = nullptr;
  Matrix3* B_scored = nullptr;
  if (A != nullptr) {
    work.A = *A;
    A_scored = &work.A;
  }
  if (B != nullptr) {
    work.B = *B;
    B_scored = &work.B;
  }
  if (Phi != nullptr) {
    Vector& FCMcopy = work.Phi;
    FCMcopy = *Phi;
    const CarriedMatrices copies{&FCMcopy, A_scored, B_scored, nullptr, nullptr};
    if (transform_factor_pair(FMcopy, p, q, t, copies) != 0) {
      flag = kTransformImpossible;
      return std::numeric_limits<double>::infinity();
    }
  } else {
    rotate_factor_pair(FMcopy, p, q, t);
  }
  const double value = rotation_criterion_value(criterion, FMcopy, A_scored, B_scored, report);
  // A value that is not a number is a failed evaluation, like a negative one.
  if (!(value >= 0.0)) flag = kCriterionFailed;
  return value;
}

void sort_and_reflect_factors(Matrix& L) {
  const int p = L.rows();
  const int m = L.cols();
  Vector Temp1(m);
  for (int j = 1; j <= m; ++j) {
    double key = 0.0;
    for (int i = 1; i <= p; ++i) key += L(i, j) * L(i, j);
    Temp1(j) = key;
  }
  for (int i = 1; i <= m - 1; ++i) {
    for (int j = i + 1; j <= m; ++j) {
      if (!(Temp1(i) < Temp1(j))) continue;
      for (int r = 1; r <= p; ++r) std::swap(L(r, i), L(r, j));
      std::swap(Temp1(i), Temp1(j));
    }
  }
  for (int j = 1; j <= m; ++j) {
    double s = 0.0;
    for (int i = 1; i <= p; ++i) s += L(i, j);
    if (s < 0.0) {
      for (int i = 1; i <= p; ++i) L(i, j) = -L(i, j);
    }
  }
}
