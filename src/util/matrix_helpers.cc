/*
 * Runs LAPACK factorisations for inverses, solutions, a definiteness test and eigenvalues, and
 * rearranges values between matrices, vectors and packed triangles. LAPACK overwrites its input,
 * so each routine hands it a local copy and the caller's A survives. The inverse and the solver
 * store their result only after the last step has succeeded, while the eigenvalue routine sizes
 * its output first and reports through two codes. A negative info means a wrong argument and is
 * asserted; a positive one is a numerical failure. The routines share no state.
 */
#include "util/matrix_helpers.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "util/fortran_format.h"
#include "util/lapack.h"

namespace {

// The n x n leading part of A, contiguous, as LAPACK receives it.
Matrix leading_square(const Matrix& A, int n) {
  assert(A.rows() >= n && A.cols() >= n);
  Matrix work(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) work(i, j) = A(i, j);
  return work;
}

void write_problem(std::ostream& console, int stage, int code) {
  console << " The problem " << stage << " is " << format_I(code, 8) << '\n';
}

}  // namespace

bool is_positive_definite(const Matrix& A) {
  const int n = A.rows();
  assert(A.cols() == n);
  // LAPACK requires a leading dimension of at least 1, so the empty matrix is answered before the
  // call.
  if (n == 0) return true;
  Matrix factor = A;
  int info = 0;
  // The trailing 1 is the hidden length of the Fortran character argument "L".
  dpotrf_("L", &n, factor.data(), &n, &info, 1);
  assert(info >= 0);
  return info == 0;
}

int invert_matrix_lu(const Matrix& A, Matrix& Ainv, std::ostream& console) {
  const int n = A.rows();
  if (n < 1) {
    write_problem(console, 1, kInvalidSizes);
    return kInvalidSizes;
  }
  Matrix lu = leading_square(A, n);
  // LAPACK does not flag NaN or infinite entries; they make every later
  // figure meaningless, so they count as a failed factorisation.
  if (!all_finite(lu)) {
    write_problem(console, 1, kSingular);
    return kSingular;
  }
  IntVector ipiv(n);
  int info = 0;
  dgetrf_(&n, &n, lu.data(), &n, ipiv.data(), &info);
  assert(info >= 0);  // a bad argument is our bug
  if (info > 0) {
    write_problem(console, 1, kSingular);
    return kSingular;
  }
  // A work length of -1 asks dgetri only for its preferred workspace size, returned as a double in
  // the first work element. The length used is never below n, the minimum that dgetri accepts.
  double query = 0.0;
  const int minus_one = -1;
  dgetri_(&n, lu.data(), &n, ipiv.data(), &query, &minus_one, &info);
  assert(info == 0);
  const int lwork = std::max(n, static_cast<int>(query));
  Vector work(lwork);
  dgetri_(&n, lu.data(), &n, ipiv.data(), work.data(), &lwork, &info);
  assert(info >= 0);
  if (info > 0) {
    write_problem(console, 2, kSingular);
    return kSingular;
  }
  // The only write to Ainv. A was copied before factorising, so both may be the same object.
  Ainv = lu;
  return kConditionOk;
}

int solve_linear_system_multi_rhs(int n, int k, const Matrix& A, Matrix& X, const Matrix& B) {
  if (n < 1 || k < 1) return kInvalidSizes;
  assert(B.rows() >= n && B.cols() >= k);
  Matrix lu = leading_square(A, n);
  if (!all_finite(lu)) return kSingular;
  IntVector ipiv(n);
  int info = 0;
  dgetrf_(&n, &n, lu.data(), &n, ipiv.data(), &info);
  assert(info >= 0);
  if (info > 0) return kSingular;
  // The answer is built apart from X, so X may be the same object as A or B.
  Matrix solution(n, k);
  Vector column(n);
  const int one = 1;
  for (int c = 1; c <= k; ++c) {
    for (int i = 1; i <= n; ++i) column(i) = B(i, c);
    dgetrs_("N", &n, &one, lu.data(), &n, ipiv.data(), column.data(), &n, &info, 1);
    assert(info == 0);
    for (int i = 1; i <= n; ++i) solution(i, c) = column(i);
  }
  X = solution;
  return kConditionOk;
}

GeneralEigenCodes general_matrix_eigenvalues(int n, const Matrix& A, Matrix& E) {
  GeneralEigenCodes codes;
  if (n < 1) {
    codes.eigenvalues = kInvalidSizes;
    return codes;
  }
  // E is resized and zeroed before A is read, so E must not be the same object as A. An exit for
  // non-finite entries leaves these zeros behind.
  E.assign(n, 2, 0.0);
  Matrix h = leading_square(A, n);
  // This exit comes before the test for finite entries, so a 1 x 1 NaN is handed back as its own
  // eigenvalue with kOrderOneAnswered.
  if (n == 1) {
    E(1, 1) = h(1, 1);
    codes.eigenvalues = kOrderOneAnswered;
    return codes;
  }
  if (!all_finite(h)) {
    codes.eigenvalues = kSingular;
    return codes;
  }
  const int ilo = 1;
  int info = 0;
  // A matrix of order 2 is already in Hessenberg form, so the reduction is skipped and
  // codes.reduction keeps its default of 1.
  if (n > 2) {
    Vector tau(n - 1);
    double query = 0.0;
    const int minus_one = -1;
    dgehrd_(&n, &ilo, &n, h.data(), &n, tau.data(), &query, &minus_one, &info);
    assert(info == 0);
    const int lwork = std::max(n, static_cast<int>(query));
    Vector work(lwork);
    dgehrd_(&n, &ilo, &n, h.data(), &n, tau.data(), work.data(), &lwork, &info);
    assert(info >= 0);
    codes.reduction = info;
  }
  Vector wr(n), wi(n), work(std::max(1, n));
  // With "N" no Schur vectors are formed, so z is only a placeholder, but ldz must still be at
  // least 1.
  double z = 0.0;
  const int ldz = 1;
  const int lwork = work.size();
  dhseqr_("E", "N", &n, &ilo, &n, h.data(), &n, wr.data(), wi.data(), &z, &ldz, work.data(), &lwork, &info, 1, 1);
  assert(info >= 0);
  // info = i > 0: eigenvalues i+1..n were found, 1..i were not.
  if (info > 0) codes.eigenvalues = info < n ? kPartialEigenvalues : kSingular;
  // All n rows are copied even after a partial failure, so codes.eigenvalues must be checked
  // before E is used.
  for (int i = 1; i <= n; ++i) {
    E(i, 1) = wr(i);
    E(i, 2) = wi(i);
  }
  return codes;
}

void kronecker_product(int p, int q, int r, int s, const Matrix& A, const Matrix& B, Matrix& C) {
  assert(C.rows() >= p * r && C.cols() >= q * s);
  // C is cleared before A and B are read, so it must be neither of them. With 2 x 2 factors, A(2,
  // 1) * B(1, 2) lands in C(3, 2).
  C.fill(0.0);
  for (int l = 1; l <= p; ++l)
    for (int e = 1; e <= q; ++e)
      for (int k = 1; k <= r; ++k)
        for (int i = 1; i <= s; ++i) C((l - 1) * r + k, (e - 1) * s + i) = A(l, e) * B(k, i);
}

void copy_matrix_into_zeroed(const Matrix& source, int n, int m, Matrix& destination) {
  assert(destination.rows() >= n && destination.cols() >= m);
  // Clearing comes first, so source and destination must be different objects.
  destination.fill(0.0);
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= n; ++i) destination(i, j) = source(i, j);
}

// With n = 2, source(3) starts the second column, at destination(1, 2).
void copy_matrix_into_zeroed(const Vector& source, int n, int m, Matrix& destination) {
  assert(destination.rows() >= n && destination.cols() >= m);
  destination.fill(0.0);
  int c = 0;
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= n; ++i) destination(i, j) = source(++c);
}

void copy_matrix_contiguous(const Matrix& source, int n, int m, Vector& destination) {
  assert(destination.size() >= n * m);
  destination.fill(0.0);
  int c = 0;
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= n; ++i) destination(++c) = source(i, j);
}

// For n = 3, v(5) goes to S(3, 2) and S(2, 3); the diagonal elements are v(1), v(3) and v(6).
void unpack_vech_to_symmetric(const Vector& v, int n, Matrix& S) {
  assert(S.rows() >= n && S.cols() >= n);
  S.fill(0.0);
  int c = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      ++c;
      S(i, j) = v(c);
      S(j, i) = v(c);
    }
}

// Only the upper triangle of S is read, so values below the diagonal have no effect. For n = 3,
// v(5) is S(2, 3).
void pack_symmetric_to_vech(const Matrix& S, int n, Vector& v) {
  assert(v.size() >= packed_size(n));
  v.fill(0.0);
  int c = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) v(++c) = S(j, i);
}

BlockPosition linear_index_to_block_position(int n, int k) {
  assert(n >= 1);
  // The last position of a block has remainder 0 and needs its own case. With n = 3, k = 5 gives
  // position 2 of block 2, and k = 6 gives position 3 of block 2.
  const int r = k % n;
  if (r != 0) return {r, (k - r) / n + 1};
  return {n, k / n};
}

void sort_indices_descending(int n, const Vector& x, IntVector& idx) {
  Vector w(n);
  idx.assign(n, 0);
  for (int i = 1; i <= n; ++i) {
    w(i) = x(i);
    idx(i) = i;
  }
  for (int i = 2; i <= n; ++i) {
    // The element is held aside while smaller ones shift one place down. For x = (2, 5, 2), the 5
    // passes the first 2 and the last 2 stops behind its equal, giving idx = (2, 1, 3).
    const double v = w(i);
    const int index = idx(i);
    int j = i - 1;
    // Written as "not >=" so that a comparison with a NaN moves the element too.
    while (j >= 1 && !(w(j) >= v)) {
      w(j + 1) = w(j);
      idx(j + 1) = idx(j);
      --j;
    }
    w(j + 1) = v;
    idx(j + 1) = index;
  }
}
