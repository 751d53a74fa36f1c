#include "util/cell_tables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/matrix_builders.h"
#include "support/name_lists.h"

// The expected lines were checked column by column against the layouts:
// names from column 13 (target table: 4 blanks, name, 5 blanks; interval
// table: 5 blanks, name, 4 blanks), "Tar.   Rot." right-aligned in 17
// columns from column 9, row names in columns 1-8 and cells from column 11,
// 17 columns a cell, at most ten cells a line. Trailing blanks of a line are
// not written, as with the Fortran formatter.

TEST(PrintTargetComparisonTable, SetsTargetsBesideRotatedValues) {
  // Targets 9.0 and 9.5 are unspecified cells; 8.99 is a number; the marked
  // cell (1, 2) shows "+" although its target is 9.5; values too wide for
  // their fields keep their digits (fewer decimals, or a blank and all of
  // them)
  const Matrix T = matrix_by_columns(3, 2, {0.7, 9.0, 8.99, 9.5, -0.25, 123456.7});
  const Matrix L = matrix_by_columns(3, 2, {0.71, 0.02, -0.456, 123.456, -1234.5, 0.1});
  IntVector row_numbers(2);
  row_numbers(2) = 1;
  std::ostringstream out;
  print_target_comparison_table(out, T, L, name_list({"VAR1    ", "VAR2", "LONGNAME"}),
                                name_list({"F1      ", "  F2    "}), row_numbers);
  EXPECT_EQ(out.str(),
            "                F1                 F2    \n"
            "              Tar.   Rot.      Tar.   Rot.\n"
            "VAR1          0.70  0.71        +  123.46\n"
            "VAR2           ?    0.02      -0.25 -1234.50\n"
            "LONGNAME      8.99 -0.46   123456.7  0.10\n");
}

TEST(PrintTargetComparisonTable, MarksOnlyRowsThatExist) {
  // A marker row beyond the matrix (a variable no longer among the rows) and
  // a zero entry mark nothing.
  const Matrix T = matrix_by_columns(1, 2, {0.5, 0.6});
  IntVector row_numbers(2);
  row_numbers(1) = 2;
  std::ostringstream out;
  print_target_comparison_table(out, T, T, name_list({"V1"}), name_list({"F1", "F2"}), row_numbers);
  EXPECT_EQ(out.str(),
            "                F1               F2      \n"
            "              Tar.   Rot.      Tar.   Rot.\n"
            "V1            0.50  0.50       0.60  0.60\n");
}

TEST(PrintTargetComparisonTable, ContinuesAnEleventhColumnOnTheNextLine) {
  Matrix T(1, 12);
  Matrix L(1, 12);
  for (int j = 1; j <= 12; ++j) {
    T(1, j) = j <= 6 ? 0.1 * j : 9.0;
    L(1, j) = -0.05 * j;
  }
  std::ostringstream out;
  print_target_comparison_table(out, T, L, numbered_names("ROW", 1), numbered_names("F", 12));
  const std::string tar_rot = "      Tar.   Rot.";
  std::string ten_heads;
  for (int j = 0; j < 10; ++j) ten_heads += tar_rot;
  EXPECT_EQ(out.str(),
            "                F1               F2               F3               F4               F5       "
            "        F6               F7               F8               F9               F10     \n"
            "    F11              F12     \n"
            "        " + ten_heads + "\n" + tar_rot + tar_rot + "\n"
            "ROW1          0.10 -0.05       0.20 -0.10       0.30 -0.15       0.40 -0.20       0.50 -0.25"
            "       0.60 -0.30        ?   -0.35        ?   -0.40        ?   -0.45        ?   -0.50\n"
            "     ?   -0.55        ?   -0.60\n");
}

TEST(PrintTargetComparisonTable, EmptyMatrixPrintsOnlyTheHeadings) {
  std::ostringstream out;
  print_target_comparison_table(out, Matrix(0, 2), Matrix(0, 2), NameList(), name_list({"F1", "F2"}));
  EXPECT_EQ(out.str(),
            "                F1               F2      \n"
            "              Tar.   Rot.      Tar.   Rot.\n");
}

TEST(PrintIntervalMatrix, WritesOneLineOfIntervalsPerRow) {
  // Bounds too wide for their fields keep their digits; the bound marked
  // unavailable shows asterisks.
  const Matrix A = matrix_by_columns(2, 2, {-0.123, 0.5, 1234.5, -0.004});
  const Matrix B = matrix_by_columns(2, 2, {0.25, 1e11, 2000.0, -999.999});
  std::ostringstream out;
  print_interval_matrix(out, A, B, name_list({"VAR1", "LONGNAME"}), name_list({"Lambda1", "  F2"}), 1e11);
  EXPECT_EQ(out.str(),
            "                 Lambda1            F2    \n"
            "VAR1      (-0.12;  0.25)   ( 1234.50;2000.0)\n"
            "LONGNAME  ( 0.50;******)   (-0.00; -1000.00)\n");
}

TEST(PrintIntervalMatrix, ContinuesAnEleventhColumnOnTheNextLine) {
  Matrix A(2, 11);
  Matrix B(2, 11);
  for (int j = 1; j <= 11; ++j) {
    for (int i = 1; i <= 2; ++i) {
      A(i, j) = -0.1 * j * i;
      B(i, j) = 0.1 * j + i;
    }
  }
  std::ostringstream out;
  print_interval_matrix(out, A, B, numbered_names("ROW", 2), numbered_names("F", 11));
  EXPECT_EQ(out.str(),
            "                 F1               F2               F3               F4               F5      "
            "         F6               F7               F8               F9               F10     \n"
            "     F11     \n"
            "ROW1      (-0.10;  1.10)   (-0.20;  1.20)   (-0.30;  1.30)   (-0.40;  1.40)   (-0.50;  1.50)"
            "   (-0.60;  1.60)   (-0.70;  1.70)   (-0.80;  1.80)   (-0.90;  1.90)   (-1.00;  2.00)\n"
            "(-1.10;  2.10)\n"
            "ROW2      (-0.20;  2.10)   (-0.40;  2.20)   (-0.60;  2.30)   (-0.80;  2.40)   (-1.00;  2.50)"
            "   (-1.20;  2.60)   (-1.40;  2.70)   (-1.60;  2.80)   (-1.80;  2.90)   (-2.00;  3.00)\n"
            "(-2.20;  3.10)\n");
}
