/*
 * Checks two things: the search for the largest absolute deviation of a matrix from an optional
 * target, and the side-by-side print of two sets of lagged factor matrices. The search cases give
 * a small matrix by rows and compare the position, the sum of squares and the number of cells
 * used, with positions counted from 1. The print cases write to a string stream and compare its
 * lines, so blanks and empty lines count as much as the numbers.
 */
#include "analysis/factor_autocorrelation_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/matrix_builders.h"
#include "support/name_lists.h"
#include "support/text_lines.h"

namespace {

TEST(MaxAbsDeviationFromTarget, CasesOfTheMaskAndTheTies) {
  // Read down the columns the cells are 0.5, 0.7, -0.7, 0.1. The two cells of size 0.7 tie, and
  // (2, 1) comes before (1, 2), so the case without a target must report row 2, column 1.
  const Matrix values = matrix_of({{0.5, -0.7}, {0.7, 0.1}});
  struct Case {
    const char* what;
    bool with_target;
    Matrix target;
    double max_dev;
    int row, col;
    double sum_sq;
    int count;
  };
  // With every cell unspecified nothing is compared, so the result keeps this starting value,
  // position (0, 0) and a count of 0.
  const double lowest = -std::numeric_limits<double>::max();
  const std::vector<Case> cases{
      {"no target: the first of two tied cells in column order", false, Matrix(), 0.7, 2, 1, 1.24, 4},
      {"a target of 9 everywhere", true, matrix_of({{9.0, 9.0}, {9.0, 9.0}}), lowest, 0, 0, 0.0, 0},
      {"one specified cell decides alone", true, matrix_of({{9.0, 9.0}, {9.0, 0.3}}), 0.2, 2, 2, 0.04, 1},
      {"9 + 5e-10 is unspecified, 9 + 2e-9 is specified", true, matrix_of({{9.0 + 5e-10, 9.0 + 2e-9}, {9.0, 9.0}}),
       9.7 + 2e-9, 1, 2, (9.7 + 2e-9) * (9.7 + 2e-9), 1},
      {"deviations from a full target", true, matrix_of({{0.0, 0.0}, {1.0, 0.0}}), 0.7, 1, 2, 0.25 + 0.09 + 0.49 + 0.01,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null target means that the deviations are the values themselves and that all four cells
    // count: 0.25 + 0.49 + 0.49 + 0.01 = 1.24.
    const TargetDeviation d = max_abs_deviation_from_target(values, c.with_target ? &c.target : nullptr);
    EXPECT_NEAR(d.max_dev, c.max_dev, 1e-14);
    EXPECT_EQ(d.row, c.row);
    EXPECT_EQ(d.col, c.col);
    EXPECT_NEAR(d.sum_sq, c.sum_sq, 1e-12);
    EXPECT_EQ(d.count, c.count);
  }
}

// Residuals that are not numbers never leave the position at (0, 0), where
// the names of row 0 would be read: the first such cell is the largest.
TEST(MaxAbsDeviationFromTarget, ValuesThatAreNotNumbersKeepThePositionInsideTheMatrix) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Matrix values;
    int row, col;
    bool nan_result;
  };
  // A comparison with NaN is false, so a plain search for a larger value would skip such cells.
  // The third case puts the NaN after 0.9 in column order, and the NaN must still take the
  // position.
  const std::vector<Case> cases{
      {"every cell NaN", matrix_of({{nan, nan}, {nan, nan}}), 1, 1, true},
      {"one NaN among numbers", matrix_of({{0.5, -0.7}, {nan, 0.1}}), 2, 1, true},
      {"a NaN after the largest number", matrix_of({{0.9, nan}, {0.2, 0.1}}), 1, 2, true},
      {"an infinity is a number", matrix_of({{0.5, -inf}, {0.7, 0.1}}), 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TargetDeviation d = max_abs_deviation_from_target(c.values);
    EXPECT_EQ(d.row, c.row);
    EXPECT_EQ(d.col, c.col);
    EXPECT_EQ(std::isnan(d.max_dev), c.nan_result);
    // A target of zeros leaves each deviation equal to its value, so the path with a target must
    // find the same cell as the one without.
    const Matrix target = matrix_of({{0.0, 0.0}, {0.0, 0.0}});
    const TargetDeviation t = max_abs_deviation_from_target(c.values, &target);
    EXPECT_EQ(t.row, c.row);
    EXPECT_EQ(t.col, c.col);
  }
}

// The list holds the values from lag 0 on, so two values give a largest lag of 1. The list must
// not be empty, as the largest lag is its size less one.
LaggedArray one_factor_phi(std::initializer_list<double> lags) {
  LaggedArray phi(static_cast<int>(lags.size()) - 1, 1, 1);
  int k = 0;
  for (const double v : lags) phi(k++, 1, 1) = v;
  return phi;
}

TEST(PrintImpliedAndFreePhi, OneFactorLayoutWithTheDashLineAfterTheLastFittedLag) {
  std::ostringstream out;
  print_implied_and_free_phi(out, 2, 1, 1, padded_name_list({"F1"}), one_factor_phi({1.0, 0.5}),
                             one_factor_phi({1.0, 0.456}));
  // Each half has 10 columns for the row name and a value ending in column 18; 12 blanks separate
  // the halves.
  const std::string header = std::string(10, ' ') + "      F1" + std::string(12, ' ') + std::string(10, ' ') + "      F1";
  const std::vector<std::string> expected{
      "Lag 0 of TS-implied Phi      Lag 0 of TS-free Phi",
      header,
      "F1            1.00            F1            1.00",
      "",
      "",
      "Lag 1 of TS-implied Phi      Lag 1 of TS-free Phi",
      header,
      "F1            0.50            F1            0.46",
      "",
      "",
      std::string(80, '-'),
      "",
      "",
  };
  EXPECT_EQ(lines_of(out.str()), expected);
}

TEST(PrintImpliedAndFreePhi, TwoFactorsWithExtrapolatedLags) {
  LaggedArray implied(4, 2, 2, 0.1);
  LaggedArray free(4, 2, 2, -0.25);
  // The value grows with the lag, so the lines show which lag and which cell were printed: row
  // ENERGY, column MOOD is 0.00 at lag 0 and 0.02 at lag 2.
  for (int k = 0; k <= 4; ++k) implied(k, 2, 1) = 0.01 * k;
  std::ostringstream out;
  print_implied_and_free_phi(out, 5, 2, 2, padded_name_list({"MOOD", "ENERGY"}), implied, free);
  const std::vector<std::string> lines = lines_of(out.str());
  // Blocks of 2 + nf lines and two empty lines; the dash block of three
  // lines after the block of lag 2.
  ASSERT_EQ(lines.size(), 5u * 6u + 3u);
  EXPECT_EQ(lines[0], "Lag 0 of TS-implied Phi                Lag 0 of TS-free Phi");
  EXPECT_EQ(lines[1], "              MOOD    ENERGY                          MOOD    ENERGY");
  EXPECT_EQ(lines[2], "MOOD          0.10      0.10            MOOD         -0.25     -0.25");
  EXPECT_EQ(lines[3], "ENERGY        0.00      0.10            ENERGY       -0.25     -0.25");
  EXPECT_EQ(lines[3 * 6 - 3], "ENERGY        0.02      0.10            ENERGY       -0.25     -0.25");
  EXPECT_EQ(lines[3 * 6], std::string(80, '-'));
  EXPECT_EQ(lines[3 * 6 + 3], "Lag 3 of TS-implied Phi                Lag 3 of TS-free Phi");
  EXPECT_EQ(lines.back(), "");
}

}  // namespace
