// The table of intervals: its three kinds of line, the blank cell of limits
// that could not be formed, and the continuation of an eleventh column.
#include "bootstrap/summaries/interval_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "summaries_test_support.h"

namespace {

// Row: the name in 1-8, cells of 15 columns from 11 and 28; heading: each
// name in the middle of its cell (14-21, 31-38); marks over the bounds.
TEST(PrintIntervalTable, WritesNamesBoundMarksAndCells) {
  Matrix lower(2, 2), upper(2, 2);
  lower(1, 1) = 0.123;
  upper(1, 1) = 0.456;
  lower(1, 2) = -1.5;
  upper(1, 2) = 12.25;
  lower(2, 1) = 1e11;  // unformed: blank
  upper(2, 1) = 1e11;
  lower(2, 2) = 1e11;  // one bound formed: shown
  upper(2, 2) = 0.5;
  std::ostringstream out;
  print_interval_table(out, lower, upper, padded_numbered_names("V", 2), padded_numbered_names("F", 2));
  EXPECT_EQ(out.str(),
            "             F1               F2      \n"
            "           Lower   Upper    Lower   Upper \n"
            "V1        ( 0.12,   0.46)  (-1.50,  12.25)\n"
            "V2                         (*****,   0.50)\n");
}

TEST(PrintIntervalTable, AnEleventhColumnContinuesOnTheNextLine) {
  const Matrix lower(1, 11, 0.25), upper(1, 11, 0.75);
  std::ostringstream out;
  print_interval_table(out, lower, upper, padded_numbered_names("V", 1), padded_numbered_names("F", 11));
  const std::vector<std::string> lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "     F11     ");
  EXPECT_EQ(lines[4].size(), 8u + 10u * 17u);
  EXPECT_EQ(lines[5], "  ( 0.25,   0.75)");
}

}  // namespace
