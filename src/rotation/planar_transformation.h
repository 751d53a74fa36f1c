#pragma once
// Planar transformations of one factor pair (p, q), and the criterion value
// after one such transformation. Factors are the columns of the loadings L.
#include <iosfwd>

#include "rotation/carried_matrices.h"
#include "rotation/rotation_criteria.h"
#include "util/matrix.h"

// Failure flags of RotGetFVal.
inline constexpr int kCriterionFailed = 1;       // the value is negative or not a number
inline constexpr int kTransformImpossible = 2;   // the oblique transformation does not exist for this t

// Orthogonal rotation of columns p and q of L by the angle theta with
// t = tan(theta / 2): (l_p, l_q) := (c l_p + s l_q, c l_q - s l_p). L L' is kept.
void rotate_factor_pair(Matrix& L, int p, int q, double t);

// Oblique transformation that replaces factor p by (f_p + t f_q) / D with
// D^2 = 1 + 2 t phi_pq + t^2, applied in place to L (L T^-1), to the packed
// correlations carried.Phi (T Phi T', required, unit diagonal assumed), and
// to each of carried.A, carried.B (T W T^-1), carried.Psi and every lag of
// carried.phi_lags (T X T') that is given. Returns 0, or 1 when D^2 <= 0 or
// is not a number, with nothing changed.
[[nodiscard]] int transform_factor_pair(Matrix& L, int p, int q, double t, const CarriedMatrices& carried);

// The copies that RotGetFVal transforms. A rotation keeps one set for all
// its evaluations, so that the copies reuse their storage.
struct CriterionWork {
  Matrix L;
  Vector Phi;
  Matrix3 A;
  Matrix3 B;
};

// The criterion value after transforming copies of the solution for the
// pair (p, q) by t: obliquely when Phi is given (together with the AR and MA
// sets A, B that are given), else orthogonally (loadings only). The caller's
// matrices are never changed; the copies are made in work. flag: 0;
// kCriterionFailed when the value is negative or not a number;
// kTransformImpossible when the oblique transformation does not exist, and
// the value is then +infinity.
double RotGetFVal(double t, const RotationCriterion& criterion, const Matrix& L, int p, int q, int& flag,
                  const Vector* Phi, const Matrix3* A, const Matrix3* B, std::ostream& report, CriterionWork& work);

// Orders the columns of L by non-increasing sums of squares (equal sums keep
// their order), then negates every column whose plain sum is negative.
void sort_and_reflect_factors(Matrix& L);
