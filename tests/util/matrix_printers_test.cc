#include "util/matrix_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/name_lists.h"
#include "support/text_lines.h"

// Expected printouts were checked column by column against the layouts
// (label field of 11 columns, numbers from column 12, column numbers ending
// above the decimal point); the number fields agree with gfortran's F and G
// editing of the same values.

namespace {

NameList numbered() {
  NameList list(1);
  list(1) = "********";
  return list;
}

Matrix row_matrix(std::initializer_list<double> values) {
  Matrix a(1, static_cast<int>(values.size()));
  int j = 0;
  for (const double v : values) a(1, ++j) = v;
  return a;
}

std::string auto_rect(const Matrix& x, int decimals, const NameList& rows, const NameList& cols) {
  std::ostringstream out;
  print_matrix_auto_format_rect(x, x.rows(), x.cols(), decimals, rows, cols, out);
  return out.str();
}

}  // namespace

TEST(IntToFormatPiece, ClampsToTheTableOfZeroToTwentyFive) {
  EXPECT_EQ(int_to_format_piece(30), "      25");
  EXPECT_EQ(int_to_format_piece(-3), "       0");
  EXPECT_EQ(int_to_format_piece(0), "       0");
  EXPECT_EQ(int_to_format_piece(7), "       7");
  EXPECT_EQ(int_to_format_piece(25), "      25");
}

TEST(PrintNamedMatrix, WidensTheFieldForTheLargestIntegerPart) {
  // 1234567.8 has 7 integer digits: w = 7 + 3 + 4 = 14.
  std::ostringstream out;
  print_named_matrix(out, row_matrix({1234567.8, -0.5}), 3, numbered_names("R", 1), numbered_names("C", 2));
  EXPECT_EQ(out.str(),
            "                       C1            C2\n"
            "   R1         1234567.800        -0.500\n");

  // Beyond the int range the digits are still counted: 21 digits, w = 27.
  std::ostringstream huge;
  print_named_matrix(huge, row_matrix({1e20}), 2);
  EXPECT_EQ(huge.str(), "   100000000000000000000.00\n");
}

TEST(PrintNamedMatrix, NamesAreOptional) {
  Matrix x(2, 2);
  x(1, 1) = 1.5;
  x(1, 2) = -0.25;
  x(2, 1) = 12.126;
  x(2, 2) = NAN;  // takes no part in the width
  std::ostringstream columns_only;
  print_named_matrix(columns_only, x, 2, NameList(), numbered_names("Col", 2));
  EXPECT_EQ(columns_only.str(),
            "        Col1        Col2\n"
            "        1.50       -0.25\n"
            "       12.13         NaN\n");

  std::ostringstream rows_only;
  print_named_matrix(rows_only, x, 1, numbered_names("Row", 2));
  EXPECT_EQ(rows_only.str(),
            "   Row1             1.5        -0.2\n"
            "   Row2            12.1         NaN\n");
}

TEST(PrintMatrixAutoFormat, ChoosesTheLayoutFromTheLargestMagnitude) {
  struct Case {
    const char* what;
    Matrix x;
    int decimals;
    NameList rows;
    NameList cols;
    const char* expected;
  };
  Matrix three_digits(2, 2);
  three_digits(1, 1) = 123.4;
  three_digits(2, 1) = -1.5;
  three_digits(1, 2) = 0.25;
  three_digits(2, 2) = 99.9996;
  const Case cases[] = {
      {"123.4, numbered columns: W = 11, column numbers end above the decimal point", three_digits, 3, numbered(),
       numbered(),
       "\n"
       "                  1          2\n"
       "\n"
       "        1      123.400      0.250\n"
       "        2       -1.500    100.000\n"},
      {"2.5e8: general layout with 9 decimals, W = 19", row_matrix({2.5e8, -12.25}), 3, numbered_names("V", 1),
       numbered(),
       "\n"
       "                   1                  2\n"
       "\n"
       " V1             250000000.        -12.2500000    \n"},
      {"3e-6: general layout in exponent form, W = 13", row_matrix({3e-6, -1e-7}), 3, numbered_names("V", 1),
       numbered(),
       "\n"
       "                1            2\n"
       "\n"
       " V1            0.300E-05   -0.100E-06\n"},
      {"all zeros: general layout, zeros in fixed-point form", Matrix(2, 2), 3, numbered_names("V", 2),
       numbered_names("F", 2),
       "\n"
       "                      F1           F2\n"
       "\n"
       " V1             0.00         0.00    \n"
       " V2             0.00         0.00    \n"},
      {"decimals -2 below 1: two significant digits", row_matrix({0.0345, 0.001, -0.02}), -2, numbered_names("V", 1),
       numbered(),
       "\n"
       "               1       2       3\n"
       "\n"
       " V1           0.035   0.001  -0.020\n"},
      {"decimals -2 with two integer digits: no decimals", row_matrix({45.6, 3.14159}), -2, numbered_names("V", 1),
       numbered(),
       "\n"
       "                1     2\n"
       "\n"
       " V1           46.    3.\n"},
      {"numbered rows, named columns",
       [] {
         Matrix a(2, 1);
         a(1, 1) = 0.5;
         a(2, 1) = -0.25;
         return a;
       }(),
       2, numbered(), numbered_names("F", 1),
       "\n"
       "                   F1\n"
       "\n"
       "        1        0.50\n"
       "        2       -0.25\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(auto_rect(c.x, c.decimals, c.rows, c.cols), c.expected);
  }
}

TEST(PrintMatrixAutoFormat, ClampsTheDecimals) {
  const Matrix x = row_matrix({0.123456789, -0.5});
  EXPECT_EQ(auto_rect(x, 9, numbered_names("V", 1), numbered_names("F", 2)),
            auto_rect(x, 7, numbered_names("V", 1), numbered_names("F", 2)));
  EXPECT_EQ(auto_rect(x, -20, numbered_names("V", 1), numbered_names("F", 2)),
            auto_rect(x, -12, numbered_names("V", 1), numbered_names("F", 2)));
  EXPECT_NE(auto_rect(x, 6, numbered_names("V", 1), numbered_names("F", 2)),
            auto_rect(x, 7, numbered_names("V", 1), numbered_names("F", 2)));

  // No decimals: fixed-point with none from 1 upwards, below 1 the general
  // layout with the one decimal it needs.
  EXPECT_EQ(auto_rect(row_matrix({25.4, -0.25}), 0, numbered(), numbered()),
            "\n"
            "                 1      2\n"
            "\n"
            "        1      25.    -0.\n");
  EXPECT_EQ(auto_rect(row_matrix({0.5, -0.26}), 0, numbered(), numbered()),
            "\n"
            "                1          2\n"
            "\n"
            "        1      0.5       -0.3    \n");
}

TEST(PrintMatrixAutoFormat, SplitsColumnsIntoBlocksOfALine) {
  // 0.734 with three decimals and named columns: W = 10, six columns a block;
  // with n > 1 and room left on the page, blocks are 5 empty lines apart.
  Matrix x(2, 7);
  for (int j = 1; j <= 7; ++j) {
    for (int i = 1; i <= 2; ++i) x(i, j) = 0.01 * (10 * i + j);
  }
  x(1, 3) = -0.734;
  EXPECT_EQ(auto_rect(x, 3, numbered_names("V", 2), numbered_names("F", 7)),
            "\n"
            "                   F1        F2        F3        F4        F5        F6\n"
            "\n"
            " V1             0.110     0.120    -0.734     0.140     0.150     0.160\n"
            " V2             0.210     0.220     0.230     0.240     0.250     0.260\n"
            "\n\n\n\n\n"
            "                   F7\n"
            "\n"
            " V1             0.170\n"
            " V2             0.270\n");

  // A single row: blocks 2 empty lines apart. 1e60 keeps a readable general
  // layout of 15 decimals (W = 25, two columns a block); Inf takes no part in
  // choosing it.
  EXPECT_EQ(auto_rect(row_matrix({1e60, -2.5, INFINITY}), 3, numbered_names("V", 1), numbered()),
            "\n"
            "                         1                        2\n"
            "\n"
            " V1            0.100000000000000E+61    -2.50000000000000    \n"
            "\n\n"
            "                         3\n"
            "\n"
            " V1                         Infinity\n");
}

TEST(PrintMatrixAutoFormat, PrintsOnlyTheLowerTriangleOfAPackedMatrix) {
  // 4 x 4 packed, 2.5e8 / k: W = 19, three columns a block. The first block
  // shows rows 1-4 with 1, 2, 3, 3 values, the second only row 4.
  std::vector<double> packed(10);
  for (int k = 0; k < 10; ++k) packed[static_cast<std::size_t>(k)] = 2.5e8 / (k + 1);
  std::ostringstream out;
  print_matrix_auto_format(packed.data(), 0, 4, 4, 3, numbered_names("V", 4), numbered_names("V", 4), out);
  EXPECT_EQ(out.str(),
            "\n"
            "                            V1                 V2                 V3\n"
            "\n"
            " V1             250000000.    \n"
            " V2             125000000.         83333333.3    \n"
            " V3             62500000.0         50000000.0         41666666.7    \n"
            " V4             35714285.7         31250000.0         27777777.8    \n"
            "\n\n\n\n\n"
            "                            V4\n"
            "\n"
            " V4             25000000.0    \n");
}

TEST(PrintMatrixAutoFormat, HonoursTheLeadingDimension) {
  // A 3 x 2 array printed as its leading 2 x 2 part through lda = 3.
  const double x[] = {0.1, 0.2, 9.9, 0.3, 0.4, 9.9};
  std::ostringstream out;
  print_matrix_auto_format(x, 3, 2, 2, 1, numbered_names("V", 2), numbered_names("F", 2), out);
  EXPECT_EQ(out.str(),
            "\n"
            "                   F1        F2\n"
            "\n"
            " V1               0.1       0.3\n"
            " V2               0.2       0.4\n");
}

TEST(PrintMatrixAutoFormat, MarksAPageEjectAfterFiftyLines) {
  struct Case {
    const char* what;
    int n;
    int m;
    std::vector<int> eject_lines;  // 0-based indices of the lines "1"
    int line_count;
  };
  // 2.5e8 gives three columns a block. The counter starts at -50 and rises by
  // one a row and by 8 a block.
  const Case cases[] = {
      // Row 50 brings the counter to 0: eject, heading and empty line again.
      {"page full inside a block", 52, 1, {53}, 58},
      // The counter reaches 0 on the last row: no eject inside the block.
      {"page full on the last row", 50, 1, {}, 53},
      // After one block of 20 rows the counter is -22: the next 20 rows fit
      // (5 empty lines); after the second it is 6: eject before the third.
      {"next block does not fit the page", 20, 7, {50}, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix x(c.n, c.m, 2.5e8);
    const std::vector<std::string> lines = lines_of(auto_rect(x, 3, numbered_names("V", c.n), numbered()));
    EXPECT_EQ(static_cast<int>(lines.size()), c.line_count);
    std::vector<int> ejects;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (lines[k] == "1") ejects.push_back(static_cast<int>(k));
    }
    EXPECT_EQ(ejects, c.eject_lines);
    // Every eject inside a block is followed by the heading and an empty line.
    if (c.m == 1 && !ejects.empty()) {
      EXPECT_EQ(lines[static_cast<std::size_t>(ejects[0] + 1)], lines[1]);
      EXPECT_EQ(lines[static_cast<std::size_t>(ejects[0] + 2)], "");
      EXPECT_EQ(lines[static_cast<std::size_t>(ejects[0] + 3)].substr(0, 4), " V51");
    }
  }
}
