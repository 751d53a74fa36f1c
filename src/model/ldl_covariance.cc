#include "model/ldl_covariance.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>

#include "run/model_specification.h"
#include "util/fortran_format.h"

namespace {

// The opening words of a note, or empty for a kind that prints nothing.
std::string note_opening(int kind) {
  if (kind == kLdlPsi) return " PSI (";
  if (kind == kLdlTheta) return " THETA (";
  return "";
}

void write_note(const LdlNoteChannel& notes, const std::string& line) {
  notes.console << line << '\n';
  notes.report << line << '\n';
}

// Element (i, j) of a packed symmetric matrix, either triangle.
double& packed(Vector& A, int i, int j) { return A(i >= j ? packed_index(i, j) : packed_index(j, i)); }

// The unit lower-triangular L of the LDL' layout.
Matrix unit_lower_from_ldl(int n, const Vector& l) {
  assert(l.size() == n * (n - 1) / 2);
  Matrix lower(n, n, 0.0);
  int next = 0;
  for (int r = 1; r <= n; ++r) {
    lower(r, r) = 1.0;
    for (int c = 1; c < r; ++c) lower(r, c) = l(++next);
  }
  return lower;
}

}  // namespace

void covariance_from_ldl(int kind, Vector& d, const Vector& l, Matrix& S, const LdlNoteChannel* print_request) {
  const int n = d.size();
  const Matrix lower = unit_lower_from_ldl(n, l);
  int count = 0;
  for (int i = 1; i <= n; ++i) {
    if (!(d(i) >= 0.0)) {
      ++count;
      d(i) = 0.0;
    }
  }
  if (count > 0 && print_request != nullptr && print_request->printtype == kPrintLevelTrace &&
      !note_opening(kind).empty()) {
    write_note(*print_request, note_opening(kind) + fitted_I(n, 3) + " by " + fitted_I(n, 3) + "):   " +
                                   fitted_I(count, 3) + " Zero eigenvalue(s)");
  }
  // S = L (diag(d) L'): S(a, b) = sum_t L(a, t) (L(b, t) d(t)), the element
  // of diag(d) L' formed where it is used. The iteration calls this at every
  // trial point; no work array is needed.
  S.assign(n, n, 0.0);
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) {
      double sum = 0.0;
      for (int t = 1; t <= n; ++t) sum += lower(a, t) * (lower(b, t) * d(t));
      S(a, b) = sum;
    }
  }
}

void modified_pivot(double& c, double theta, double beta2, double delta, bool order_one, int& flag) {
  // Comparisons written so that a NaN pivot loses to the floors.
  double pivot = std::max(1e-6, delta);
  if (!order_one) pivot = std::max(pivot, theta * theta / beta2);
  if (std::abs(c) > pivot) pivot = std::abs(c);
  if (pivot != c) {
    flag = -1;
  } else if (flag != -1) {
    flag = 0;
  }
  c = pivot;
}

int modified_ldl_decomposition(int n, Vector& A) {
  assert(n >= 1 && A.size() == packed_size(n));
  int flag = 1;
  // gamma: largest diagonal, xi: largest off-diagonal, frobenius: norm of
  // the full symmetric matrix.
  double gamma = 0.0;
  double xi = 0.0;
  double squares = 0.0;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      const double a = packed(A, i, j);
      if (i == j) {
        gamma = std::max(gamma, std::abs(a));
        squares += a * a;
      } else {
        xi = std::max(xi, std::abs(a));
        squares += 2.0 * a * a;
      }
    }
  }
  const double frobenius = std::sqrt(squares);
  const double beta2 = std::max({gamma, xi / n, 1e-9});
  const double delta = std::max(1e-9 * frobenius, 1e-9);

  if (n == 1) {
    modified_pivot(packed(A, 1, 1), 0.0, beta2, delta, true, flag);
    return flag;
  }
  double theta = 1e-9;
  for (int j = 2; j <= n; ++j) theta = std::max(theta, std::abs(packed(A, j, 1)));
  modified_pivot(packed(A, 1, 1), theta, beta2, delta, false, flag);
  for (int j = 2; j <= n; ++j) packed(A, j, 1) = packed(A, j, 1) / packed(A, 1, 1);

  for (int k = 2; k <= n; ++k) {
    // c(i, k) = A(i, k) - sum_t d(t) L(i, t) L(k, t), in place.
    theta = 1e-9;
    for (int i = k; i <= n; ++i) {
      double c = packed(A, i, k);
      for (int t = 1; t < k; ++t) c -= packed(A, t, t) * packed(A, i, t) * packed(A, k, t);
      packed(A, i, k) = c;
      if (i > k) theta = std::max(theta, std::abs(c));
    }
    modified_pivot(packed(A, k, k), theta, beta2, delta, false, flag);
    for (int i = k + 1; i <= n; ++i) packed(A, i, k) = packed(A, i, k) / packed(A, k, k);
  }
  return flag;
}

void make_positive_definite(int n, const Vector& S, Vector& d, Vector& l, int kind,
                            const LdlNoteChannel* print_request) {
  assert(S.size() == packed_size(n));
  d.assign(n, 0.0);
  l.assign(n * (n - 1) / 2, 0.0);
  if (n == 0) return;
  Vector fake_S = S;
  const int flag = modified_ldl_decomposition(n, fake_S);
  int next = 0;
  for (int k = 1; k <= n; ++k) {
    for (int t = 1; t <= k; ++t) {
      if (t == k) {
        d(k) = fake_S(packed_index(k, t));
      } else {
        l(++next) = fake_S(packed_index(k, t));
      }
    }
  }
  if (flag == -1 && print_request != nullptr && print_request->printtype == kPrintLevelTrace &&
      !note_opening(kind).empty()) {
    write_note(*print_request, note_opening(kind) + fitted_I(n, 3) + " by " + fitted_I(n, 3) +
                                   ") was indefinite and has been made positive definite by modifying the LDL' "
                                   "decomposition.");
  }
}
