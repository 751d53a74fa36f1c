/*
 * Checks the one-dimensional search that rotates a single pair of factors, run on plain functions
 * of t in place of a real criterion. grid_pair_search scores the whole grid, then refines around
 * the best point, bracketing beyond an end when the values still fall there; resumed_pair_search
 * skips the grid and starts from the previous parameter. The recorder logs evaluations in order,
 * so entries from grid.size() on show what followed the grid pass.
 */
#include "rotation/rotation_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "rotation/rotate_oblique.h"
#include "rotation/rotate_orthogonal.h"
#include "util/fatal_stop.h"

namespace {

// The callable keeps a pointer to the recorder, which must stay in place while the callable is
// used. value is a plain function pointer, so the lambdas given to it cannot capture.
struct Recorder {
  std::vector<double> at;
  double (*value)(double);
  LineCriterion f() {
    return [this](double t, int& flag) {
      flag = 0;
      at.push_back(t);
      return value(t);
    };
  }
};

}  // namespace

TEST(RotationGrids, AnglesAndParameters) {
  const std::vector<double>& orthogonal = orthogonal_rotation_grid();
  ASSERT_EQ(orthogonal.size(), 21u);
  EXPECT_NEAR(orthogonal[0], -0.46631, 1e-5);
  EXPECT_NEAR(orthogonal[10], -1.5e-8, 1e-9);
  EXPECT_LT(orthogonal[10], 0.0);
  EXPECT_NEAR(orthogonal[19], 0.41421, 1e-5);
  EXPECT_NEAR(orthogonal[20], 0.46631, 1e-5);
  for (std::size_t i = 0; i < orthogonal.size(); ++i) {
    // Angles run from -50 to 50 degrees in steps of 5, and the parameter is the tangent of the
    // half angle. Rounding in the constants leaves the middle point just below 0.
    const double theta = -0.8726646304130554 + static_cast<double>(i) * 0.0872664600610733;
    EXPECT_NEAR(orthogonal[i], std::tan(theta / 2.0), 1e-12);
  }
  const std::vector<double>& oblique = oblique_rotation_grid();
  ASSERT_EQ(oblique.size(), 23u);
  EXPECT_EQ(oblique[0], -1.1);
  EXPECT_NEAR(oblique[11], 0.0, 1e-15);
  EXPECT_NEAR(oblique[22], 1.1, 1e-14);
}

TEST(GridPairSearch, FallingOverTheGridBracketsBeyondItsEnd) {
  Recorder falling{{}, [](double t) { return (t - 0.8) * (t - 0.8); }};
  std::ostringstream console;
  const std::vector<double>& grid = orthogonal_rotation_grid();
  const PairSearch search = grid_pair_search(grid, falling.f(), false, console);
  // The minimum 0.8 lies past the last grid point, 0.46631, so the 21 grid calls are followed by a
  // bracket from the last two points.
  ASSERT_GT(falling.at.size(), grid.size() + 2);
  EXPECT_EQ(falling.at[grid.size()], grid[19]);
  EXPECT_EQ(falling.at[grid.size() + 1], grid[20]);
  EXPECT_NEAR(search.t, 0.8, 1e-3);
  EXPECT_EQ(search.status, 0);

  // Rising over the grid: the bracket starts from its first two points.
  Recorder rising{{}, [](double t) { return (t + 0.8) * (t + 0.8); }};
  grid_pair_search(grid, rising.f(), false, console);
  EXPECT_EQ(rising.at[grid.size()], grid[0]);
  EXPECT_EQ(rising.at[grid.size() + 1], grid[1]);
}

TEST(GridPairSearch, EqualInteriorMinimaTakeTheLaterPoint) {
  // Static so that the captureless lambda below can use it.
  static const std::vector<double>& grid = oblique_rotation_grid();
  Recorder twin{{}, [](double t) { return std::min((t - grid[4]) * (t - grid[4]), (t - grid[14]) * (t - grid[14])); }};
  std::ostringstream console;
  const PairSearch search = grid_pair_search(grid, twin.f(), true, console);
  EXPECT_NEAR(search.t, grid[14], 1e-3);
  // The line search stays inside (t(14), t(16)); no bracketing was needed.
  for (std::size_t i = grid.size(); i < twin.at.size(); ++i) {
    // Indices here count from 0, so grid[13] and grid[15] are t(14) and t(16).
    EXPECT_GT(twin.at[i], grid[13]);
    EXPECT_LT(twin.at[i], grid[15]);
  }
}

TEST(GridPairSearch, FlatGridLeavesThePair) {
  Recorder flat{{}, [](double) { return 0.5; }};
  std::ostringstream console;
  const PairSearch search = grid_pair_search(oblique_rotation_grid(), flat.f(), true, console);
  EXPECT_EQ(search.t, 0.0);
  EXPECT_EQ(search.value, 0.5);
  EXPECT_EQ(search.status, 0);
  // Equal values give no reason to search, so nothing is evaluated after the grid pass.
  EXPECT_EQ(flat.at.size(), oblique_rotation_grid().size());
}

TEST(GridPairSearch, FailedGridPointStopsOnlyWhenAsked) {
  // Fails at the grid's first point only.
  const LineCriterion f = [](double t, int& flag) {
    flag = t < -1.05 ? 1 : 0;
    return (t - 0.3) * (t - 0.3);
  };
  std::ostringstream console;
  // The third argument decides: true prints the message and throws, false carries on with the
  // remaining points.
  EXPECT_THROW(grid_pair_search(oblique_rotation_grid(), f, true, console), FatalStop);
  EXPECT_EQ(console.str(), " * Error: RotGetFVal failed!\n");
  console.str("");
  EXPECT_NEAR(grid_pair_search(oblique_rotation_grid(), f, false, console).t, 0.3, 1e-3);
  EXPECT_EQ(console.str(), "");
}

TEST(ResumedPairSearch, ZeroPreviousParameterStartsFromTheOffset) {
  Recorder parabola{{}, [](double t) { return (t - 0.02) * (t - 0.02); }};
  std::ostringstream console;
  // The second start is normally 0.618034 times the previous parameter; for 0 that would coincide
  // with the first, so the offset takes its place.
  const PairSearch search = resumed_pair_search(0.0, 0.05000000074505806, parabola.f(), console);
  ASSERT_GE(parabola.at.size(), 2u);
  EXPECT_EQ(parabola.at[0], 0.0);
  EXPECT_EQ(parabola.at[1], 0.05000000074505806);
  EXPECT_NEAR(search.t, 0.02, 1e-6);  // tolerance 0, raised to 3e-8
  Recorder from_previous{{}, [](double t) { return (t - 0.2) * (t - 0.2); }};
  resumed_pair_search(0.25, 0.05, from_previous.f(), console);
  EXPECT_EQ(from_previous.at[0], 0.25);
  EXPECT_EQ(from_previous.at[1], 0.618034 * 0.25);
}
