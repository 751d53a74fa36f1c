/*
 * Computes the autoregressive weights of every order up to n by growing a forward and a backward
 * autoregression together. Each pass starts from the previous order's residual covariances,
 * innovation covariances and weights, and replaces them once nothing needs the old values.
 */
#include "model/whittle_recursion.h"

#include <cassert>
#include <vector>

#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"

namespace {

// The inverse of V, or the zero matrix when V is singular: a zero highest-lag
// weight leaves that order's other weights at the previous order's.
Matrix inverse_or_zero(const Matrix& V, std::ostream& console) {
  Matrix temp(V.rows(), V.cols(), 0.0);
  const int status = invert_matrix_lu(V, temp, console);
  (void)status;  // a failed inversion leaves temp at zero
  return temp;
}

}  // namespace

void whittle_var_recursion(int n, int m, const LaggedArray& DL_phi, Array1<Matrix3>& DL_A, std::ostream& console) {
  assert(n >= 1 && m >= 1 && DL_phi.max_lag() >= n && DL_phi.rows() == m);
  DL_A = Array1<Matrix3>(n, Matrix3(n, m, m, 0.0));
  // Gamma(k) at gamma_plus[k], Gamma(-k) = Phi(k)' at gamma_minus[k].
  std::vector<Matrix> gamma_plus(static_cast<std::size_t>(n + 1));
  std::vector<Matrix> gamma_minus(static_cast<std::size_t>(n + 1));
  for (int k = 0; k <= n; ++k) {
    gamma_plus[static_cast<std::size_t>(k)] = lag_block(DL_phi, k);
    gamma_minus[static_cast<std::size_t>(k)] = transpose(gamma_plus[static_cast<std::size_t>(k)]);
  }
  // Accepts lags from -n to n and returns a reference into the two vectors, which must therefore
  // keep their size while it is in use.
  const auto Gamma = [&](int k) -> const Matrix& {
    return k >= 0 ? gamma_plus[static_cast<std::size_t>(k)] : gamma_minus[static_cast<std::size_t>(-k)];
  };

  // At order 0 nothing has been predicted yet, so the residual covariances are the raw blocks.
  // With m = 1 and correlations 1, 0.5, 0.4, order 1 gives the weight 0.5 and V = 0.75.
  Matrix Deltaold = Gamma(1);
  Matrix DeltaTildeold = Gamma(-1);
  Matrix Vold = Gamma(0);
  Matrix VTildeold = Gamma(0);
  std::vector<Matrix> Aold;
  std::vector<Matrix> ATildeold;
  for (int k = 1; k <= n; ++k) {
    // Anew[j - 1] = A_k(j), ATildenew[j - 1] = Ã_k(j).
    std::vector<Matrix> Anew(static_cast<std::size_t>(k));
    std::vector<Matrix> ATildenew(static_cast<std::size_t>(k));
    const std::size_t top = static_cast<std::size_t>(k - 1);
    // The two directions cross: the forward weight divides by the backward innovation covariance
    // and the backward weight by the forward one.
    Anew[top] = multiply(Deltaold, inverse_or_zero(VTildeold, console));
    ATildenew[top] = multiply(DeltaTildeold, inverse_or_zero(Vold, console));
    for (int j = 1; j <= k - 1; ++j) {
      const std::size_t at = static_cast<std::size_t>(j - 1);
      Anew[at] = Aold[at];
      // Slot k - j - 1 holds lag k - j of the previous order. Continuing the example, the order-2
      // weight is 0.15 / 0.75 = 0.2, and the lag-1 weight becomes 0.5 - 0.2 * 0.5 = 0.4.
      subtract_in_place(Anew[at], multiply(Anew[top], ATildeold[static_cast<std::size_t>(k - j - 1)]));
      ATildenew[at] = ATildeold[at];
      subtract_in_place(ATildenew[at], multiply(ATildenew[top], Aold[static_cast<std::size_t>(k - j - 1)]));
    }
    // V = Gamma(0) - sum_j A_k(j) Gamma(-j); Ṽ = Gamma(0) - sum_j Ã_k(j) Gamma(j).
    Matrix Vnew = Gamma(0);
    Matrix VTildenew = Gamma(0);
    for (int j = 1; j <= k; ++j) {
      subtract_in_place(Vnew, multiply(Anew[static_cast<std::size_t>(j - 1)], Gamma(-j)));
      subtract_in_place(VTildenew, multiply(ATildenew[static_cast<std::size_t>(j - 1)], Gamma(j)));
    }
    // The last order needs no further residual, and Gamma(n + 1) would lie outside the vectors.
    if (k < n) {
      Matrix Deltanew = Gamma(k + 1);
      Matrix DeltaTildenew = Gamma(-(k + 1));
      for (int j = 1; j <= k; ++j) {
        subtract_in_place(Deltanew, multiply(Anew[static_cast<std::size_t>(j - 1)], Gamma(k + 1 - j)));
        subtract_in_place(DeltaTildenew, multiply(ATildenew[static_cast<std::size_t>(j - 1)], Gamma(j - k - 1)));
      }
      Deltaold = Deltanew;
      DeltaTildeold = DeltaTildenew;
    }
    Vold = Vnew;
    VTildeold = VTildenew;
    for (int j = 1; j <= k; ++j) set_lag_block(DL_A(k), j, Anew[static_cast<std::size_t>(j - 1)]);
    Aold = Anew;
    ATildeold = ATildenew;
  }
}
