#pragma once
// Checks analytic derivatives against central finite differences.
//
// values(x) returns the flat vector of quantities f_r(x); analytic(q, r) is
// the claimed d f_r / d x_q. For every coordinate q the central difference
// (f(x + h e_q) - f(x - h e_q)) / 2h is compared with the analytic value:
// they must agree within tolerance times max(1, the largest |difference|
// of that coordinate), a relative error that does not blow up on the many
// cells whose derivative is exactly zero.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/matrix.h"

struct FiniteDifferenceOptions {
  double step = 1e-5;
  double tolerance = 1e-6;
};

inline std::vector<double> central_difference(const std::function<std::vector<double>(const Vector&)>& values,
                                              const Vector& x, int q, double step) {
  Vector plus = x;
  Vector minus = x;
  plus(q) += step;
  minus(q) -= step;
  const std::vector<double> up = values(plus);
  const std::vector<double> down = values(minus);
  std::vector<double> slope(up.size());
  for (std::size_t r = 0; r < up.size(); ++r) slope[r] = (up[r] - down[r]) / (2.0 * step);
  return slope;
}

// Returns the number of mismatches (each also reported as a test failure
// naming the coordinate and the quantity) so callers can stop early.
inline int expect_matches_central_differences(const std::function<std::vector<double>(const Vector&)>& values,
                                              const Vector& x,
                                              const std::function<double(int q, int r)>& analytic,
                                              FiniteDifferenceOptions options = {}) {
  int mismatches = 0;
  const std::size_t count = values(x).size();
  for (int q = 1; q <= x.size(); ++q) {
    const std::vector<double> numeric = central_difference(values, x, q, options.step);
    EXPECT_EQ(numeric.size(), count);
    double scale = 1.0;
    for (double v : numeric) scale = std::max(scale, std::abs(v));
    for (std::size_t r = 0; r < numeric.size(); ++r) {
      const double claimed = analytic(q, static_cast<int>(r));
      if (std::abs(claimed - numeric[r]) <= options.tolerance * scale) continue;
      if (++mismatches <= 10) {
        ADD_FAILURE() << "parameter " << q << ", quantity " << r << ": analytic " << claimed << ", central difference "
                      << numeric[r];
      }
    }
  }
  return mismatches;
}
