#pragma once
// Column-major arrays with the 1-based indices of the formulas they serve.
//
// Vector, Matrix, Matrix3 and LaggedArray hold doubles; the Int... forms hold
// the integer pattern arrays (fix and equality codes).
// A lagged array holds the blocks k = 0..L of an n1 x n2 matrix with the lag
// index first and varying fastest, which is also the order of the stored
// records, so a record is written from data() in one go.
#include <cassert>
#include <cstddef>
#include <vector>

template <typename T>
class Array1 {
 public:
  Array1() = default;
  explicit Array1(int n, T value = T{}) : values(static_cast<std::size_t>(n), value) { assert(n >= 0); }

  int size() const { return static_cast<int>(values.size()); }
  bool empty() const { return values.empty(); }
  T& operator()(int i) {
    assert(1 <= i && i <= size());
    return values[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(1 <= i && i <= size());
    return values[static_cast<std::size_t>(i - 1)];
  }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
  void assign(int n, T value) { values.assign(static_cast<std::size_t>(n), value); }
  void fill(T value) { values.assign(values.size(), value); }
  auto begin() { return values.begin(); }
  auto end() { return values.end(); }
  auto begin() const { return values.begin(); }
  auto end() const { return values.end(); }
  bool operator==(const Array1&) const = default;

 private:
  std::vector<T> values;
};

template <typename T>
class Array2 {
 public:
  Array2() = default;
  Array2(int rows, int cols, T value = T{})
      : nrows(rows), ncols(cols), values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), value) {
    assert(rows >= 0 && cols >= 0);
  }

  int rows() const { return nrows; }
  int cols() const { return ncols; }
  int size() const { return nrows * ncols; }
  bool empty() const { return values.empty(); }
  T& operator()(int i, int j) {
    assert(1 <= i && i <= nrows && 1 <= j && j <= ncols);
    return values[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nrows)];
  }
  const T& operator()(int i, int j) const {
    assert(1 <= i && i <= nrows && 1 <= j && j <= ncols);
    return values[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nrows)];
  }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
  void assign(int rows, int cols, T value) {
    nrows = rows;
    ncols = cols;
    values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), value);
  }
  void fill(T value) { values.assign(values.size(), value); }
  bool operator==(const Array2&) const = default;

 private:
  int nrows = 0;
  int ncols = 0;
  std::vector<T> values;
};

// Blocks 0..L of an n1 x n2 matrix; element (k, i, j) with k = 0..L, i = 1..n1,
// j = 1..n2 sits at k + (L + 1)(i − 1) + (L + 1) n1 (j − 1).
template <typename T>
class Array3Lagged {
 public:
  Array3Lagged() = default;
  Array3Lagged(int L, int n1, int n2, T value = T{})
      : nlags(L + 1), nrows(n1), ncols(n2),
        values(static_cast<std::size_t>(L + 1) * static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2), value) {
    assert(L >= 0 && n1 >= 0 && n2 >= 0);
  }

  int max_lag() const { return nlags - 1; }
  int rows() const { return nrows; }
  int cols() const { return ncols; }
  int size() const { return nlags * nrows * ncols; }
  bool empty() const { return values.empty(); }
  T& operator()(int k, int i, int j) { return values[offset(k, i, j)]; }
  const T& operator()(int k, int i, int j) const { return values[offset(k, i, j)]; }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
  void assign(int L, int n1, int n2, T value) {
    nlags = L + 1;
    nrows = n1;
    ncols = n2;
    values.assign(static_cast<std::size_t>(L + 1) * static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2), value);
  }
  void fill(T value) { values.assign(values.size(), value); }
  bool operator==(const Array3Lagged&) const = default;

 private:
  std::size_t offset(int k, int i, int j) const {
    assert(0 <= k && k < nlags && 1 <= i && i <= nrows && 1 <= j && j <= ncols);
    return static_cast<std::size_t>(k) +
           static_cast<std::size_t>(nlags) *
               (static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(nrows) * static_cast<std::size_t>(j - 1));
  }

  int nlags = 0;
  int nrows = 0;
  int ncols = 0;
  std::vector<T> values;
};


// A general three-index array, all indices from 1, the first varying fastest:
// the weight matrices of lags 1..nar (lag first), for instance.
template <typename T>
class Array3 {
 public:
  Array3() = default;
  Array3(int n1, int n2, int n3, T value = T{})
      : d1(n1), d2(n2), d3(n3),
        values(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) * static_cast<std::size_t>(n3), value) {
    assert(n1 >= 0 && n2 >= 0 && n3 >= 0);
  }

  int dim1() const { return d1; }
  int dim2() const { return d2; }
  int dim3() const { return d3; }
  int size() const { return d1 * d2 * d3; }
  bool empty() const { return values.empty(); }
  T& operator()(int i, int j, int k) { return values[offset(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return values[offset(i, j, k)]; }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
  void assign(int n1, int n2, int n3, T value) {
    d1 = n1;
    d2 = n2;
    d3 = n3;
    values.assign(static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) * static_cast<std::size_t>(n3), value);
  }
  void fill(T value) { values.assign(values.size(), value); }
  bool operator==(const Array3&) const = default;

 private:
  std::size_t offset(int i, int j, int k) const {
    assert(1 <= i && i <= d1 && 1 <= j && j <= d2 && 1 <= k && k <= d3);
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(d1) *
               (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(d2) * static_cast<std::size_t>(k - 1));
  }

  int d1 = 0;
  int d2 = 0;
  int d3 = 0;
  std::vector<T> values;
};

using Vector = Array1<double>;
using Matrix = Array2<double>;
using LaggedArray = Array3Lagged<double>;
using IntVector = Array1<int>;
using IntMatrix = Array2<int>;
using IntLaggedArray = Array3Lagged<int>;
using Matrix3 = Array3<double>;
using IntMatrix3 = Array3<int>;

// Packed symmetric (or lower-triangular) storage: the lower triangle row by
// row, element (i, j) with i >= j at position i(i − 1)/2 + j (1-based).
inline int packed_index(int i, int j) {
  assert(1 <= j && j <= i);
  return i * (i - 1) / 2 + j;
}
inline int packed_size(int n) { return n * (n + 1) / 2; }
