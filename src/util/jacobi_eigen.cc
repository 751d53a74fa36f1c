#include "util/jacobi_eigen.h"

#include <cassert>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMaxSweeps = 50;
constexpr int kThresholdSweeps = 3;   // sweeps that skip small elements
constexpr int kNegligibleSweep = 4;   // after it, negligible elements are set to zero
constexpr double kThresholdFactor = 0.2;
constexpr double kNegligibleFactor = 100.0;

// x -= s (y + tau x), y += s (x - tau y), both from the old x and y.
void rotate_pair(double& x, double& y, double s, double tau) {
  const double g = x;
  const double h = y;
  x = g - s * (h + g * tau);
  y = h + s * (g - h * tau);
}

double off_diagonal_sum(const Matrix& A, int n) {
  double sm = 0.0;
  for (int p = 1; p <= n - 1; ++p)
    for (int q = p + 1; q <= n; ++q) sm += std::abs(A(p, q));
  return sm;
}

}  // namespace

std::istream* interactive_console_input() {
  return (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) ? &std::cin : nullptr;
}

void jacobi_eigen(Matrix& A, int n, Vector& d, Matrix& V, int& rotations, std::ostream& console,
                  std::istream* enter_input) {
  assert(A.rows() >= n && A.cols() >= n);
  // The work vectors are sized by the order, so that no order is too large.
  Vector b(n), z(n);
  d.assign(n, 0.0);
  V.assign(n, n, 0.0);
  for (int p = 1; p <= n; ++p) {
    V(p, p) = 1.0;
    b(p) = A(p, p);
    d(p) = A(p, p);
  }
  rotations = 0;
  for (int sweep = 1; sweep <= kMaxSweeps; ++sweep) {
    const double sm = off_diagonal_sum(A, n);
    if (sm == 0.0) return;
    // The threshold is 0.2 sm² (not divided by the order) in the first sweeps.
    const double tresh = sweep <= kThresholdSweeps ? kThresholdFactor * sm * sm : 0.0;
    for (int p = 1; p <= n - 1; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        const double g = kNegligibleFactor * std::abs(A(p, q));
        if (sweep > kNegligibleSweep && std::abs(d(p)) + g == std::abs(d(p)) &&
            std::abs(d(q)) + g == std::abs(d(q))) {
          A(p, q) = 0.0;
          continue;
        }
        if (!(std::abs(A(p, q)) > tresh)) continue;
        double h = d(q) - d(p);
        double t = 0.0;
        if (std::abs(h) + g == std::abs(h)) {
          t = A(p, q) / h;
        } else {
          const double theta = 0.5 * h / A(p, q);
          t = 1.0 / (std::abs(theta) + std::sqrt(1.0 + theta * theta));
          if (theta < 0.0) t = -t;
        }
        const double c = 1.0 / std::sqrt(1.0 + t * t);
        const double s = t * c;
        const double tau = s / (1.0 + c);
        h = t * A(p, q);
        z(p) -= h;
        z(q) += h;
        d(p) -= h;
        d(q) += h;
        A(p, q) = 0.0;
        for (int j = 1; j <= p - 1; ++j) rotate_pair(A(j, p), A(j, q), s, tau);
        for (int j = p + 1; j <= q - 1; ++j) rotate_pair(A(p, j), A(j, q), s, tau);
        for (int j = q + 1; j <= n; ++j) rotate_pair(A(p, j), A(q, j), s, tau);
        for (int j = 1; j <= n; ++j) rotate_pair(V(j, p), V(j, q), s, tau);
        ++rotations;
      }
    }
    for (int p = 1; p <= n; ++p) {
      b(p) += z(p);
      d(p) = b(p);
      z(p) = 0.0;
    }
  }
  console << " 50 iterations !" << std::endl;
  if (enter_input != nullptr) {
    std::string line;
    std::getline(*enter_input, line);  // end of input counts as Enter
  }
}
