/*
 * Takes lagged matrices and threshold tables through a scratch record file: a test writes, reopens
 * the file for reading and compares raw doubles or the decoded matrices. The raw reads fix the
 * storage order. The other reads fix how the record's size, the largest lag needed and the list of
 * candidate widths together settle the matrix width. Reads advance through the file, so a record
 * is read a second time after a rewind.
 */
#include "analysis/lagged_matrix_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "analysis/threshold_record.h"
#include "support/matrix_builders.h"
#include "support/scratch_directory.h"
#include "util/fatal_stop.h"

namespace {

// Member order matters: name is built from scratch, and destruction runs in reverse, so the
// RecordFile is gone before the directory.
struct ScratchFile {
  ScratchDirectory scratch;
  std::string name;
  RecordFile file;
  explicit ScratchFile(const std::string& tag)
      : name(scratch.path(tag)) {
    EXPECT_TRUE(file.open_create_for_writing(name));
  }
  // Needed between the last write and the first read. A failed ASSERT_TRUE leaves this function,
  // not the test that called it.
  void reopen() {
    file.close();
    ASSERT_TRUE(file.open_existing_for_reading(name));
  }
};

TEST(LaggedMatrixRecord, StoresTheLagFastestAndReadsBack) {
  ScratchFile f("roundtrip");
  write_lagged_matrix_record(f.file, numbered_lagged(2, 3), std::cout);
  f.reopen();
  RecordReader raw;
  ASSERT_TRUE(f.file.read_record(raw, std::cout));
  ASSERT_EQ(raw.size(), 3u * 3u * 3u * sizeof(double));
  // (k, i, j) = (0,1,1), (1,1,1), (2,1,1), (0,2,1): the lag index first.
  EXPECT_EQ(raw.get_double(), 11.0);
  EXPECT_EQ(raw.get_double(), 1011.0);
  EXPECT_EQ(raw.get_double(), 2011.0);
  EXPECT_EQ(raw.get_double(), 21.0);
  f.file.rewind();
  std::ostringstream console;
  EXPECT_EQ(read_lagged_matrix_record(f.file, 2, {3}, console), numbered_lagged(2, 3));
}

TEST(LaggedMatrixRecord, ARecordWithMoreLagsGivesItsFirstLags) {
  ScratchFile f("morelags");
  write_lagged_matrix_record(f.file, numbered_lagged(4, 2), std::cout);
  f.reopen();
  std::ostringstream console;
  EXPECT_EQ(read_lagged_matrix_record(f.file, 1, {2}, console), numbered_lagged(1, 2));
}

TEST(LaggedMatrixRecord, TakesTheFirstWidthThatFits) {
  ScratchFile f("widths");
  write_lagged_matrix_record(f.file, numbered_lagged(1, 3), std::cout);
  write_lagged_matrix_record(f.file, numbered_lagged(1, 2), std::cout);
  f.reopen();
  std::ostringstream console;
  // The first record has 18 doubles, which 2 x 2 does not divide, so width 3 is taken. The second
  // has 8, which is lags 0 to 1 at width 2.
  EXPECT_EQ(read_lagged_matrix_record(f.file, 1, {2, 3}, console), numbered_lagged(1, 3));
  EXPECT_EQ(read_lagged_matrix_record(f.file, 1, {2, 3}, console), numbered_lagged(1, 2));
}

// 36 x 25 doubles are also 36 lags of 5 x 5 matrices: the exact lag count
// tells the width the record was written at.
TEST(LaggedMatrixRecord, AnExactLagCountDecidesBetweenWidthsThatBothFit) {
  ScratchFile f("ambiguous");
  write_lagged_matrix_record(f.file, numbered_lagged(24, 6), std::cout);
  f.reopen();
  std::ostringstream console;
  EXPECT_EQ(read_lagged_matrix_record(f.file, 24, {5, 6}, console), numbered_lagged(24, 6));
}

TEST(LaggedMatrixRecord, StopsOnTooFewLagsAWrongWidthAndTheEndOfTheFile) {
  struct Case {
    const char* what;
    bool write;
    int K;
    int width;
    const char* message;
    int other_width = 0;  // a second width to try, 0 for none
  };
  // The record written has 8 doubles. Width 3 needs a multiple of 9; width 2 gives lags 0 to 1,
  // too few for K = 3. In the last case the message comes from the width that divides.
  const Case cases[] = {
      {"fewer lags than needed", true, 3, 2, "record 1 of file"},
      {"fewer lags than needed, the counts", true, 3, 2, "holds lags 0 to 1, but lags 0 to 3 are needed"},
      {"no width divides the record", true, 1, 3, "does not hold matrices of 3 variables"},
      {"the end of the file", false, 0, 2, "record 1 of file"},
      {"the end of the file, the cause", false, 0, 2, "the file ends before it"},
      {"a width that does not divide, then one short of lags", true, 3, 3,
       "holds lags 0 to 1, but lags 0 to 3 are needed", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFile f("stops");
    if (c.write) write_lagged_matrix_record(f.file, numbered_lagged(1, 2), std::cout);
    f.reopen();
    std::ostringstream console;
    if (c.other_width == 0)
      EXPECT_THROW(read_lagged_matrix_record(f.file, c.K, {c.width}, console), FatalStop);
    else
      EXPECT_THROW(read_lagged_matrix_record(f.file, c.K, {c.width, c.other_width}, console), FatalStop);
    EXPECT_NE(console.str().find(c.message), std::string::npos) << console.str();
  }
}

TEST(ThresholdRecord, HoldsElevenSlotsPerVariableVariableFastest) {
  // Three variables with 2, 5 and 10 categories.
  Matrix T(3, 11, 0.0);
  const int categories[] = {2, 5, 10};
  for (int i = 1; i <= 3; ++i) {
    const int c = categories[i - 1];
    T(i, 1) = -1e10;
    // A variable with c categories fills slots 1 to c + 1: c = 2 gives -1e10, -0.8, 1e10 and
    // leaves eight zeros, while c = 10 fills all eleven.
    for (int k = 1; k < c; ++k) T(i, k + 1) = -1.0 + k * 0.2;
    T(i, c + 1) = 1e10;
  }
  ScratchFile f("thresholds");
  write_threshold_record(f.file, T, std::cout);
  f.reopen();
  RecordReader raw;
  ASSERT_TRUE(f.file.read_record(raw, std::cout));
  EXPECT_EQ(raw.size(), 33u * sizeof(double));
  // Slot 1 of the three variables comes first; with the slot fastest, the second value would be
  // -0.8.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(raw.get_double(), -1e10);
  f.file.rewind();
  Matrix back;
  ASSERT_TRUE(read_threshold_record(f.file, 3, back, std::cout));
  EXPECT_EQ(back, T);
  EXPECT_FALSE(read_threshold_record(f.file, 3, back, std::cout));
  // At the end of the file the matrix is zeroed, so the earlier record's values do not linger.
  EXPECT_EQ(back, Matrix(3, 11, 0.0));
}

}  // namespace
