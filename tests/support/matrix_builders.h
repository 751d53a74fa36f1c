#pragma once
// Small arrays written out in a test: matrices from their rows or in storage
// order, vectors from their elements (written out or in a std::vector), the
// packed form of a symmetric matrix and back (through util's packing), and
// lagged arrays whose values say where they sit.
#include <cassert>
#include <initializer_list>
#include <vector>

#include "util/matrix.h"
#include "util/matrix_helpers.h"

// A matrix from its rows: matrix_of({{a, b}, {c, d}}).
inline Matrix matrix_of(const std::vector<std::vector<double>>& rows) {
  Matrix a(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
  for (int i = 1; i <= a.rows(); ++i)
    for (int j = 1; j <= a.cols(); ++j) a(i, j) = rows[i - 1][j - 1];
  return a;
}

// An n x m matrix from its elements row after row.
inline Matrix matrix_by_rows(int n, int m, std::initializer_list<double> by_rows) {
  Matrix a(n, m);
  int e = 0;
  for (const double v : by_rows) {
    a(e / m + 1, e % m + 1) = v;
    ++e;
  }
  return a;
}

// An n x m matrix from its elements column after column (storage order).
inline Matrix matrix_by_columns(int n, int m, const std::vector<double>& column_major) {
  assert(static_cast<int>(column_major.size()) == n * m);
  Matrix a(n, m);
  int e = 0;
  for (const double v : column_major) a.data()[e++] = v;
  return a;
}

inline Vector vector_of(std::initializer_list<double> values) {
  Vector v(static_cast<int>(values.size()));
  int i = 0;
  for (const double x : values) v(++i) = x;
  return v;
}

inline Vector to_vector(const std::vector<double>& v) {
  Vector x(static_cast<int>(v.size()));
  for (int i = 1; i <= x.size(); ++i) x(i) = v[static_cast<std::size_t>(i - 1)];
  return x;
}

// The lower triangle of a symmetric matrix, row by row (packed_index).
inline Vector packed_of(const Matrix& S) {
  Vector v(packed_size(S.rows()));
  pack_symmetric_to_vech(S, S.rows(), v);
  return v;
}

// The n x n symmetric matrix of a packed lower triangle.
inline Matrix symmetric_of(const Vector& packed, int n) {
  Matrix S(n, n);
  unpack_vech_to_symmetric(packed, n, S);
  return S;
}

// Lags 0..K of p x p matrices holding 1000 k + 10 i + j, so that every
// value says where it sits.
inline LaggedArray numbered_lagged(int K, int p) {
  LaggedArray a(K, p, p);
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= p; ++i)
      for (int k = 0; k <= K; ++k) a(k, i, j) = 1000.0 * k + 10.0 * i + j;
  return a;
}
