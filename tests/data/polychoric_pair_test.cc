#include "data/polychoric_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/normal_probabilities.h"
#include "reference_fixture.h"

// Reference estimates: tests/fixtures/data/make_polychoric_reference.R, an
// independent two-step maximum-likelihood fit in R (thresholds by qnorm of
// the cumulative margins, the likelihood from mvtnorm::pmvnorm, optimize()
// with tolerance 1e-13), checked against polycor::polychor(ML = FALSE).

namespace {

struct ReferenceTable {
  std::string name;
  int nrow = 0, ncol = 0;
  bool stabilise = false;
  IntMatrix counts;
  double rho = 0.0;
  std::vector<double> row_thresholds, column_thresholds;  // slots 1..K-1
};

std::vector<ReferenceTable> read_reference_tables() {
  std::ifstream in(data_fixture_path("polychoric_tables_reference.txt"));
  EXPECT_TRUE(in.is_open());
  std::vector<ReferenceTable> tables;
  std::string head, counts, rho, tr, tc;
  while (std::getline(in, head) && std::getline(in, counts) && std::getline(in, rho) && std::getline(in, tr) &&
         std::getline(in, tc)) {
    ReferenceTable t;
    std::istringstream h(head);
    int stabilise = 0;
    h >> t.name >> t.nrow >> t.ncol >> stabilise;
    t.stabilise = stabilise == 1;
    const std::vector<double> n = numbers_of(counts);
    t.counts.assign(t.nrow, t.ncol, 0);
    for (int i = 1; i <= t.nrow; ++i) {
      for (int j = 1; j <= t.ncol; ++j) {
        t.counts(i, j) = static_cast<int>(n[static_cast<std::size_t>((i - 1) * t.ncol + j - 1)]);
      }
    }
    t.rho = numbers_of(rho).at(0);
    t.row_thresholds = numbers_of(tr);
    t.column_thresholds = numbers_of(tc);
    tables.push_back(t);
  }
  return tables;
}

bool has_zero(const IntMatrix& m) {
  for (int j = 1; j <= m.cols(); ++j) {
    for (int i = 1; i <= m.rows(); ++i) {
      if (m(i, j) == 0) return true;
    }
  }
  return false;
}

void expect_slots(const ThresholdSlots& slots, const std::vector<double>& inner) {
  const std::size_t K = inner.size() + 1;
  EXPECT_EQ(slots[0], -1e10);
  for (std::size_t k = 1; k < K; ++k) EXPECT_NEAR(slots[k], inner[k - 1], 1e-13) << "slot " << k;
  EXPECT_EQ(slots[K], 1e10);
  for (std::size_t k = K + 1; k < slots.size(); ++k) EXPECT_EQ(slots[k], 0.0) << "slot " << k;
}

TEST(PolychoricPair, AgreesWithIndependentTwoStepEstimates) {
  const std::vector<ReferenceTable> tables = read_reference_tables();
  ASSERT_GE(tables.size(), 8u);
  for (const ReferenceTable& t : tables) {
    SCOPED_TRACE(t.name + (t.stabilise ? " stabilised" : ""));
    // The table sits in the leading block of a larger allocation, as the
    // lagged tables do; the cells outside must not be read.
    IntMatrix counts(t.nrow + 2, t.ncol + 1, 99);
    for (int i = 1; i <= t.nrow; ++i) {
      for (int j = 1; j <= t.ncol; ++j) counts(i, j) = t.counts(i, j);
    }
    double r = 0.0;
    ThresholdSlots row{}, column{};
    const int status = polychoric_pair(counts, t.nrow, t.ncol, t.stabilise, r, row, column);
    EXPECT_EQ(status, has_zero(t.counts) ? kEmptyCell : kPolychoricOk);
    // The probabilities keep the single-precision 2 pi of the published
    // bivariate routine (2.8e-8 of their correction terms). Cells that hold
    // only the stabilising constant, with probabilities far below those
    // terms, feel it most: the stabilised sparse table moves by 3.2e-6 (with
    // the double-precision constant it agrees to 5e-10).
    const bool constant_bound = t.name == "sparse_four" && t.stabilise;
    EXPECT_NEAR(r, t.rho, constant_bound ? 5e-6 : 1e-6);
    expect_slots(row, t.row_thresholds);
    expect_slots(column, t.column_thresholds);
  }
}

TEST(PolychoricPair, StabilisingFlagLeavesFullTablesAlone) {
  IntMatrix counts(3, 3);
  const int n[3][3] = {{14, 6, 2}, {5, 12, 7}, {1, 6, 11}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) counts(i, j) = n[i - 1][j - 1];
  }
  double off = 0.0, on = 0.0;
  ThresholdSlots row_off{}, column_off{}, row_on{}, column_on{};
  EXPECT_EQ(polychoric_pair(counts, 3, 3, false, off, row_off, column_off), kPolychoricOk);
  EXPECT_EQ(polychoric_pair(counts, 3, 3, true, on, row_on, column_on), kPolychoricOk);
  EXPECT_EQ(off, on);
  EXPECT_EQ(row_off, row_on);
  EXPECT_EQ(column_off, column_on);
}

TEST(PolychoricPair, DegenerateTablesReturnAtOnceWithoutThresholds) {
  struct Case {
    const char* what;
    int nrow, ncol;
    std::vector<int> cells;  // row by row
    int status;
    double r;
  };
  const Case cases[] = {
      {"perfect positive 2 x 2", 2, 2, {10, 0, 0, 10}, kPerfectPositive, 1.0},
      {"perfect negative 2 x 2", 2, 2, {0, 7, 9, 0}, kPerfectNegative, -1.0},
      {"perfect positive 3 x 3 diagonal", 3, 3, {4, 0, 0, 0, 6, 0, 0, 0, 2}, kPerfectPositive, 1.0},
      {"single row", 1, 3, {3, 4, 5}, kZeroVariance, 0.0},
      {"single column", 4, 1, {3, 4, 5, 1}, kZeroVariance, 0.0},
      {"no count at all", 0, 0, {}, kZeroVariance, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IntMatrix counts(std::max(c.nrow, 1), std::max(c.ncol, 1));
    for (int i = 1; i <= c.nrow; ++i) {
      for (int j = 1; j <= c.ncol; ++j) counts(i, j) = c.cells[static_cast<std::size_t>((i - 1) * c.ncol + j - 1)];
    }
    double r = 0.5;
    ThresholdSlots row, column;
    row.fill(7.0);
    column.fill(7.0);
    EXPECT_EQ(polychoric_pair(counts, c.nrow, c.ncol, false, r, row, column), c.status);
    EXPECT_NEAR(r, c.r, 1e-15);
    EXPECT_EQ(row, ThresholdSlots{});
    EXPECT_EQ(column, ThresholdSlots{});
  }
}

// Minus the log-likelihood straight from the rectangle probabilities, with
// no limiting of rho: the reference for the objective and its derivative.
double direct_neg_loglik(const PolychoricTableState& s, double rho) {
  const int nrow = s.xncell.rows(), ncol = s.xncell.cols();
  double sum = 0.0;
  for (int j = 1; j <= ncol; ++j) {
    for (int i = 1; i <= nrow; ++i) {
      const std::array<int, 2> codes{i == nrow ? kLowerLimitOnly : (i == 1 ? kUpperLimitOnly : kBothLimits),
                                     j == ncol ? kLowerLimitOnly : (j == 1 ? kUpperLimitOnly : kBothLimits)};
      const double p = bivariate_normal_rectangle({s.thresholdr[i - 1], s.thresholdc[j - 1]},
                                                  {s.thresholdr[i], s.thresholdc[j]}, codes, rho);
      sum += s.xncell(i, j) * std::log(p);
    }
  }
  return -sum;
}

PolychoricTableState state_of(const std::vector<std::vector<double>>& cells) {
  PolychoricTableState s;
  s.xncell.assign(static_cast<int>(cells.size()), static_cast<int>(cells[0].size()), 0.0);
  for (int i = 1; i <= s.xncell.rows(); ++i) {
    for (int j = 1; j <= s.xncell.cols(); ++j) s.xncell(i, j) = cells[i - 1][j - 1];
  }
  thresholds_from_margins(s.xncell, s.thresholdr, s.thresholdc);
  return s;
}

TEST(PolychoricObjective, DerivativeMatchesFiniteDifferencesAndIsTakenAtRhoItself) {
  PolychoricTableState s = state_of({{20, 10, 5, 2}, {8, 15, 12, 6}, {3, 7, 14, 18}});
  PolychoricTableState two = state_of({{40, 10}, {15, 35}});
  const double h = 1e-6;
  struct Point {
    PolychoricTableState* state;
    double rho;
  };
  for (const Point& point : {Point{&s, -0.7}, Point{&s, 0.0}, Point{&s, 0.3}, Point{&s, 0.93}, Point{&s, 0.99},
                             Point{&two, 0.5}, Point{&two, 0.9995}}) {
    SCOPED_TRACE(point.rho);
    const double difference =
        (direct_neg_loglik(*point.state, point.rho + h) - direct_neg_loglik(*point.state, point.rho - h)) / (2.0 * h);
    EXPECT_NEAR(polychoric_neg_loglik_derivative(*point.state, point.rho), difference,
                2e-5 * std::abs(difference) + 1e-4);
  }
  EXPECT_NEAR(polychoric_neg_loglik(s, 0.3), direct_neg_loglik(s, 0.3), 1e-12);
  // Outside [-0.999, 0.999] the objective is a wall, the derivative is not.
  EXPECT_EQ(polychoric_neg_loglik(s, 0.9995), 1e30);
  EXPECT_EQ(polychoric_neg_loglik(s, -0.9991), 1e30);
  EXPECT_LT(polychoric_neg_loglik(s, 0.999), 1e30);
}

TEST(PolychoricObjective, EmptyCellsAddNothingEvenWhereTheirProbabilityUnderflows) {
  // Near rho = -1 the empty corner cells of a table with extreme margins
  // have no probability left.
  PolychoricTableState s = state_of({{0, 1, 0}, {1, 3000, 1}, {0, 1, 0}});
  const double d = polychoric_neg_loglik_derivative(s, -0.9999);
  ASSERT_LE(s.probabilities(1, 1), 1e-300);
  EXPECT_TRUE(std::isfinite(d));
  EXPECT_TRUE(std::isfinite(polychoric_neg_loglik(s, -0.999)));
}

}  // namespace
