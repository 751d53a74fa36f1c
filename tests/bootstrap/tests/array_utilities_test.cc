// The array routines and fatal stops under the reference fits and the
// simplex search: index searches (first of equal extremes, views), the
// arithmetic progression's blocks, the exchanges and the stops' texts.
#include "bootstrap/tests/array_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "support/matrix_builders.h"
#include "util/fatal_stop.h"

namespace {

using namespace bootstrap;

TEST(IndexSearches, FirstOfEqualExtremesAndEmptyViews) {
  struct Case {
    const char* what;
    std::vector<double> values;
    int max_index;
    int min_index;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Indices count from 1, and 0 means that no element was found. An empty view gives 0 for both
  // searches, but the maximum search also gives 0 for a non-empty view holding nothing but minus
  // infinity, so a caller can't take a positive size as proof of a usable index.
  const Case cases[] = {
      {"ties in the maximum", {1, 3, 3, 2}, 2, 1},
      {"ties in the minimum", {2, 1, 1}, 1, 2},
      {"one element", {7}, 1, 1},
      {"empty", {}, 0, 0},
      {"all equal", {4, 4, 4}, 1, 1},
      {"the most negative double still counts", {-1.7976931348623157e308, -1.7976931348623157e308}, 1, 1},
      {"minus infinity everywhere has no maximum", {-inf, -inf}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vector v = to_vector(c.values);
    EXPECT_EQ(index_of_max_real(view_of(v)), c.max_index);
    EXPECT_EQ(index_of_min_real(view_of(v)), c.min_index);
  }
}

TEST(IndexSearches, MatrixRowGivesTheIndexWithinTheRow) {
  Matrix a(3, 4, 0.0);
  // The 9 stands in columns 3 and 4, so the maximum search has to answer 3, the first of the two.
  const double row2[] = {5, -1, 9, 9};
  for (int j = 1; j <= 4; ++j) a(2, j) = row2[j - 1];
  // 100 and -100 lie beyond the extremes of row 2, so a search that strayed into a neighbouring
  // row would return another index.
  a(1, 1) = 100.0;  // outside the view
  a(3, 4) = -100.0;
  EXPECT_EQ(index_of_max_real(row_of(a, 2)), 3);
  EXPECT_EQ(index_of_min_real(row_of(a, 2)), 2);
  // A negative length counts as an empty view: size() gives 0 rather than -3, and the search
  // returns 0.
  RealView negative{a.data(), -3, 1};
  EXPECT_EQ(negative.size(), 0);
  EXPECT_EQ(index_of_max_real(negative), 0);
}

TEST(ArithmeticProgression, RunningSumUpTo16ThenBlocks) {
  EXPECT_EQ(arithmetic_progression_real(1.0, 2.0, 0).size(), 0);
  EXPECT_EQ(arithmetic_progression_real(1.0, 2.0, -4).size(), 0);
  const Vector one = arithmetic_progression_real(0.7, 0.1, 1);
  ASSERT_EQ(one.size(), 1);
  EXPECT_EQ(one(1), 0.7);

  // 0.1 is inexact, so the two constructions differ in the last bits: the
  // running sum below 17 elements, one addition of the block offset above.
  const double first = 0.3;
  const double step = 0.1;
  const Vector v16 = arithmetic_progression_real(first, step, 16);
  double running = first;
  // The comparison is exact, so the sum here has to add the step once per element, in the same
  // order as the routine; first + (k - 1) * step could round differently.
  for (int k = 1; k <= 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(v16(k), running);
    running += step;
  }
  const Vector v20 = arithmetic_progression_real(first, step, 20);
  ASSERT_EQ(v20.size(), 20);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(v20(k), v16(k));
  // Each block is an earlier stretch plus one offset: elements 9 to 16 are elements 1 to 8 plus 8
  // * step, and elements 17 to 20 are elements 1 to 4 plus twice that offset. Doubling is exact in
  // binary, so 8 * step + 8 * step equals the 16 * step used for v17 below.
  for (int k = 9; k <= 16; ++k) EXPECT_EQ(v20(k), 8 * step + v20(k - 8));
  for (int k = 17; k <= 20; ++k) EXPECT_EQ(v20(k), (8 * step + 8 * step) + v20(k - 16));
  const Vector v17 = arithmetic_progression_real(first, step, 17);
  EXPECT_EQ(v17(9), 8 * step + first);
  EXPECT_EQ(v17(17), 16 * step + first);
  EXPECT_NE(v17(17), v16(16) + step);  // not the running sum
}

TEST(Swaps, TwoRowsOfOneMatrixAndTwoReals) {
  Matrix a(3, 2, 0.0);
  // Each entry spells its own origin, for example 31 for row 3, column 1, so the checks show where
  // a value came from.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) a(i, j) = 10 * i + j;
  // The row views write through to the matrix; row 2 between them must stay as it was.
  swap_real_vectors(row_of(a, 1), row_of(a, 3));
  EXPECT_EQ(a(1, 1), 31);
  EXPECT_EQ(a(1, 2), 32);
  EXPECT_EQ(a(3, 1), 11);
  EXPECT_EQ(a(3, 2), 12);
  EXPECT_EQ(a(2, 1), 21);
  EXPECT_EQ(a(2, 2), 22);
  double x = 1.5, y = -2.0;
  swap_reals(x, y);
  EXPECT_EQ(x, -2.0);
  EXPECT_EQ(y, 1.5);
}

TEST(FatalStops, PassWhenTheyHoldAndStopWithTheirTextsOtherwise) {
  std::ostringstream console;
  assert1(true, "gammln arg", console);
  EXPECT_EQ(assert_eq3(4, 4, 4, "ludcmp", console), 4);
  // Checks that hold leave the console untouched.
  EXPECT_EQ(console.str(), "");

  struct Case {
    const char* what;
    void (*stop)(std::ostream&);
    const char* first_line;
    const char* stop_text;
  };
  const Case cases[] = {
      {"assert1", [](std::ostream& c) { assert1(false, "gammln arg", c); },
       " nrerror: an assertion failed with this tag: gammln arg", " program terminated by assert1"},
      {"assert_eq3", [](std::ostream& c) { (void)assert_eq3(4, 4, 5, "amoeba", c); },
       " nrerror: an assert_eq failed with this tag: amoeba", " program terminated by assert_eq3"},
      {"nrerror", [](std::ostream& c) { nrerror("singular matrix in ludcmp", c); },
       " nrerror: singular matrix in ludcmp", " program terminated by nrerror"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh stream for each case lets the whole text be compared: exactly two lines, written
    // before the exception leaves the stop.
    std::ostringstream out;
    EXPECT_THROW(c.stop(out), FatalStop);
    EXPECT_EQ(out.str(), std::string(c.first_line) + "\n" + c.stop_text + "\n");
  }
}

}  // namespace
