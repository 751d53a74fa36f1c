/*
 * Reads the reference file and reshapes its flat arrays into the matrix types the start-value
 * tests compare with.
 */
#pragma once
// The reference arrays of tests/fixtures/model/start_references.txt (made by
// make_start_references.R in R: Yule-Walker block solves, Levinson-Durbin,
// eigenvalues and the exact lagged correlations of known factor models).
#include <string>

#include <algorithm>
#include <cmath>

#include "support/reference_values.h"
#include "support/test_paths.h"
#include "util/matrix.h"

// The static local is filled on the first call and then shared, so the file is read once per test
// program.
inline const ReferenceValues& start_references() {
  static const ReferenceValues values =
      read_reference_values(fixture_path("model/start_references.txt"));
  return values;
}

inline Matrix reference_matrix(const std::string& name, int rows, int cols) {
  const std::vector<double>& v = reference(start_references(), name);
  Matrix M(rows, cols, 0.0);
  // Values are copied in storage order. On a size mismatch nothing is copied and the array stays
  // zero, which avoids writing past its end.
  if (static_cast<int>(v.size()) == rows * cols) std::copy(v.begin(), v.end(), M.data());
  return M;
}

inline LaggedArray reference_lagged(const std::string& name, int L, int n1, int n2) {
  const std::vector<double>& v = reference(start_references(), name);
  LaggedArray X(L, n1, n2, 0.0);
  // Lags run from 0 to L, so L = 3 with 6 x 6 blocks needs 4 * 36 = 144 values.
  if (static_cast<int>(v.size()) == X.size()) std::copy(v.begin(), v.end(), X.data());
  return X;
}

inline Matrix3 reference_weights(const std::string& name, int n, int m) {
  const std::vector<double>& v = reference(start_references(), name);
  Matrix3 W(n, m, m, 0.0);
  if (static_cast<int>(v.size()) == W.size()) std::copy(v.begin(), v.end(), W.data());
  return W;
}

template <typename Array>
double max_abs_difference(const Array& a, const Array& b) {
  EXPECT_EQ(a.size(), b.size());
  double worst = 0.0;
  // EXPECT_EQ does not stop the function, so the loop is bounded by both sizes.
  for (int i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
  return worst;
}
