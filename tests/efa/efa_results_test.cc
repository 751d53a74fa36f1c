/*
 * Checks two printing steps: the layout of a packed lower triangle with named rows and columns,
 * and the results step that forms loadings from R and Psi while it writes its tables. Both capture
 * the text in a string stream; the first compares it line by line, the second mainly checks the
 * numbers returned.
 */
#include "efa/efa_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support/name_lists.h"
#include "util/text_file.h"

TEST(PrintNamedPackedMatrix, LowerTriangleInFieldsWideEnoughForTheLargest) {
  struct Case {
    const char* what;
    double largest;
    std::string heading;
    std::string last_row;
  };
  const Case cases[] = {
      {"below 1: width 12", -0.5, "                     A1          B2      LONGC3",
       "   LONGC3         3.000       4.000      -0.500"},
      {"seven integer digits: width 14", 1234567.8, "                       A1            B2        LONGC3",
       "   LONGC3           3.000         4.000   1234567.800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vector x(6);
    x(1) = 1;
    x(2) = 0.25;
    x(3) = 2;
    x(4) = 3;
    x(5) = 4;
    // The last diagonal element varies between the cases and drives the width: 1234567.800 takes
    // 11 characters and widens the fields from 12 to 14.
    x(6) = c.largest;
    std::ostringstream out;
    const NameList names = padded_name_list({"A1", "B2", "LONGC3"});
    print_named_packed_matrix(out, x, 3, 3, names, names);
    std::istringstream in(out.str());
    std::string heading, row1, row2, row3, rest;
    std::getline(in, heading);
    std::getline(in, row1);
    std::getline(in, row2);
    std::getline(in, row3);
    EXPECT_EQ(heading, c.heading);
    EXPECT_EQ(row1.substr(0, 11), "   A1      ");
    // Row 3 is an 11-character label and three fields. At width 12 it has 47 characters, so row 2
    // must have 11 + 2 * 36 / 3 = 35.
    EXPECT_EQ(row2.size(), 11u + 2 * (row3.size() - 11) / 3);  // row i shows i values
    EXPECT_EQ(row3, c.last_row);
    EXPECT_FALSE(std::getline(in, rest));
  }
}

TEST(EfaPrintResults, LoadingsAreScaledEigenvectorsWithNonNegativeSums) {
  // R - Psi = [[0.6, 0.6], [0.6, 0.6]], eigenvalues 1.2 and 0: the first
  // column is sqrt(0.6) (1, 1) whatever sign the decomposition gives it.
  Vector R(3);
  R(1) = 1;
  R(2) = 0.6;
  R(3) = 1;
  Vector Psi(2, 0.4);
  IntVector options(9, 0);
  options(2) = 7;
  Matrix loadings(2, 2);
  std::ostringstream out;
  ASSERT_EQ(efa_print_results(3, out, options, R, padded_name_list({"X", "Y"}), loadings, Psi), 0);
  // The unit eigenvector is (1, 1) / sqrt(2), and sqrt(1.2) / sqrt(2) = sqrt(0.6).
  EXPECT_NEAR(loadings(1, 1), std::sqrt(0.6), 1e-15);
  EXPECT_NEAR(loadings(2, 1), std::sqrt(0.6), 1e-15);
  // Looser than above because a loading scales with the root of its eigenvalue: a rounding error
  // of 1e-16 in the eigenvalue 0 becomes 1e-8.
  EXPECT_NEAR(loadings(1, 2), 0.0, 1e-7);
  EXPECT_EQ(out.str().find("Unrotated"), std::string::npos);  // neither slot 1 nor slot 8 asks for them
  EXPECT_NE(out.str().find("Unique Variances"), std::string::npos);
}
