#include "model/invertible_representation.h"

#include <cmath>
#include <complex>
#include <vector>

#include "model/companion_modulus.h"
#include "util/matrix_helpers.h"

namespace {

inline constexpr double kShrunkModulus = 0.5;

using Roots = std::vector<std::complex<double>>;

// The reciprocal roots mu of 1 + b_1 z + ... + b_q z^q: the eigenvalues of
// the companion matrix of -b, as ma_max_modulus takes them.
bool reciprocal_roots(const std::vector<double>& b, Roots& mu) {
  const int q = static_cast<int>(b.size());
  Matrix3 W(q, 1, 1, 0.0);
  for (int l = 1; l <= q; ++l) W(l, 1, 1) = b[static_cast<std::size_t>(l - 1)];
  Matrix E;
  if (!companion_eigenvalues(negated_weights(W), E)) return false;
  mu.clear();
  for (int i = 1; i <= q; ++i) mu.emplace_back(E(i, 1), E(i, 2));
  return true;
}

// b of the polynomial prod_r (1 - mu_r z); complex roots come in conjugate
// pairs, so the imaginary parts cancel.
std::vector<double> polynomial_of(const Roots& mu) {
  std::vector<std::complex<double>> c{1.0};
  for (const std::complex<double>& root : mu) {
    std::vector<std::complex<double>> next(c.size() + 1, 0.0);
    for (std::size_t k = 0; k < c.size(); ++k) {
      next[k] += c[k];
      next[k + 1] -= root * c[k];
    }
    c = next;
  }
  std::vector<double> b;
  for (std::size_t k = 1; k < c.size(); ++k) b.push_back(c[k].real());
  return b;
}

// Reflects the roots of one factor's polynomial that lie inside the unit
// circle (reciprocal roots outside it); scale := the factor by which its
// shock variance is multiplied. Returns whether a root moved; on_circle tells
// of a root on the circle, or of roots that could not be found.
bool reflect_roots(std::vector<double>& b, double& scale, bool& on_circle) {
  Roots mu;
  scale = 1.0;
  on_circle = false;
  if (!reciprocal_roots(b, mu)) {
    on_circle = true;  // no roots to judge by: leave the factor alone
    return false;
  }
  bool moved = false;
  for (std::complex<double>& root : mu) {
    const double modulus = std::abs(root);
    if (modulus == 1.0) on_circle = true;
    if (!(modulus > 1.0)) continue;
    scale *= modulus * modulus;
    root = 1.0 / std::conj(root);
    moved = true;
  }
  if (moved) b = polynomial_of(mu);
  return moved;
}

bool diagonal_weights(const Matrix3& B) {
  for (int l = 1; l <= B.dim1(); ++l)
    for (int j = 1; j <= B.dim3(); ++j)
      for (int i = 1; i <= B.dim2(); ++i)
        if (i != j && B(l, i, j) != 0.0) return false;
  return true;
}

}  // namespace

bool reflect_ma_roots(Matrix3& B, const Matrix& Psi, Vector& shock_scale) {
  const int q = B.dim1();
  const int m = Psi.rows();
  if (q == 0 || !all_finite(B) || (m > 1 && !diagonal_weights(B))) return false;
  Matrix3 reflected = B;
  Vector scales(m, 1.0);
  bool moved_any = false;
  for (int j = 1; j <= m; ++j) {
    std::vector<double> b;
    for (int l = 1; l <= q; ++l) b.push_back(B(l, j, j));
    bool on_circle = false;
    const bool moved = reflect_roots(b, scales(j), on_circle);
    if (on_circle) return false;
    if (!moved) continue;
    for (int k = 1; k <= m; ++k)
      if (k != j && (Psi(j, k) != 0.0 || Psi(k, j) != 0.0)) return false;
    for (int l = 1; l <= q; ++l) reflected(l, j, j) = b[l - 1];
    moved_any = true;
  }
  if (!moved_any) return false;
  B = reflected;
  shock_scale = scales;
  return true;
}

void shrink_ma_weights(Matrix3& B) {
  if (B.dim1() == 0) return;
  double rho = 0.0;
  const int status = ma_max_modulus(B, rho);
  (void)status;  // the modulus itself decides
  const double c = rho > 1.0 ? kShrunkModulus / rho : kShrunkModulus;
  double power = 1.0;
  for (int l = 1; l <= B.dim1(); ++l) {
    power *= c;
    for (int j = 1; j <= B.dim3(); ++j)
      for (int i = 1; i <= B.dim2(); ++i) B(l, i, j) *= power;
  }
}
