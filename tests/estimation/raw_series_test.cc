#include "estimation/raw_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "estimation/estimation_engine.h"
#include "support/engine_test_models.h"
#include "support/scratch_directory.h"
#include "util/fatal_stop.h"

namespace {

// Each test writes its srd file in a directory of its own.
class LaggedCovariancesFromRaw : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(srd.open_create_for_read_write(scratch.path("run.srd"))); }

  // Reads one block of an individual; Sigma has lags 0..K.
  void read(std::istream& input, int NT, int p, int K, int rescale, LaggedArray& Sigma, IntVector& flags,
            Matrix* MeanSD = nullptr, RawBlockLabel label = {}) {
    Sigma.assign(K, p, p, -9.0);
    flags.assign(p, -9);
    EstimationEngine(model.spec, model.fit)
        .lagged_covariances_from_raw(input, srd, report, console, NT, 1e-10, rescale, label, Sigma, flags, MeanSD);
  }

  ScratchDirectory scratch;  // outlives srd, which closes first
  RecordFile srd;
  EngineModel model{EngineModelCase{"any", 2, 1, 1, 0, 1, 2, 0, false}};
  std::ostringstream report;
  std::ostringstream console;
};

TEST_F(LaggedCovariancesFromRaw, TwoProportionalSeries) {
  // A block whose first line does not hold MV values may spread over lines
  // in any way; the next block starts on the next line.
  std::istringstream input("1 2 2, 4\n3 6\n4 8\n10 20 30 40 50 60 70 80\n");
  LaggedArray Sigma;
  IntVector flags;
  Matrix MeanSD(2, 2, 0.0);
  read(input, 4, 2, 1, 1, Sigma, flags, &MeanSD);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(Sigma(0, i, j), 1.0, 1e-15);
      EXPECT_NEAR(Sigma(1, i, j), 0.25, 1e-15);
    }
  }
  EXPECT_EQ(flags, IntVector(2, 0));
  EXPECT_EQ(MeanSD(1, 1), 2.5);
  EXPECT_EQ(MeanSD(2, 1), 5.0);
  EXPECT_NEAR(MeanSD(1, 2), std::sqrt(1.25), 1e-15);
  EXPECT_NEAR(MeanSD(2, 2), std::sqrt(5.0), 1e-15);

  // The second individual: occasions (10, 20), (30, 40), ...
  read(input, 4, 2, 1, 0, Sigma, flags);
  EXPECT_NEAR(Sigma(0, 1, 1), 500.0, 1e-12);  // deviations -30, -10, 10, 30

  // The records keep the values as read, variable after variable.
  srd.rewind();
  Matrix x;
  ASSERT_TRUE(read_raw_series_record(srd, 4, 2, x, std::cout));
  const double first[] = {1, 2, 3, 4, 2, 4, 6, 8};
  for (int e = 0; e < 8; ++e) EXPECT_EQ(x.data()[e], first[e]) << e;
  ASSERT_TRUE(read_raw_series_record(srd, 4, 2, x, std::cout));
  EXPECT_EQ(x(2, 1), 30.0);
  EXPECT_EQ(x(1, 2), 20.0);
  EXPECT_FALSE(read_raw_series_record(srd, 4, 2, x, std::cout));
}

// A constant variable is flagged and keeps its scale (zeros, no division by
// 0); a lag at or beyond NT is zero; without rescaling the covariances stay.
TEST_F(LaggedCovariancesFromRaw, ConstantVariableLongLagsAndNoRescaling) {
  for (const int rescale : {1, 0}) {
    SCOPED_TRACE(rescale);
    std::istringstream input("1 5 0\n2 5 1\n3 5 0\n4 5 1\n");
    LaggedArray Sigma;
    IntVector flags;
    read(input, 4, 3, 5, rescale, Sigma, flags);
    EXPECT_EQ(flags(1), 0);
    EXPECT_EQ(flags(2), 1);
    EXPECT_EQ(flags(3), 0);
    for (int k = 0; k <= 5; ++k) {
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(Sigma(k, 2, j), 0.0);
        EXPECT_EQ(Sigma(k, j, 2), 0.0);
      }
    }
    for (int k = 4; k <= 5; ++k) {
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(Sigma(k, i, j), 0.0) << k;
      }
    }
    // Variable 3: deviations -0.5, 0.5, -0.5, 0.5; variance 0.25, lag-1 -0.1875.
    EXPECT_NEAR(Sigma(0, 3, 3), rescale ? 1.0 : 0.25, 1e-15);
    EXPECT_NEAR(Sigma(1, 3, 3), rescale ? -0.75 : -0.1875, 1e-15);
  }
}

// Equal values whose rounded mean misses them (0.7 and 123.456 over three
// occasions) have no variance all the same: mean the value, SD 0, a flag
// whatever small cutoff, and zeros in every lag.
TEST_F(LaggedCovariancesFromRaw, EqualValuesHaveNoVarianceWhateverTheRoundingOfTheirMean) {
  for (const double value : {5.0, 0.7, 123.456}) {
    SCOPED_TRACE(value);
    std::ostringstream text;
    text.precision(17);
    for (const double other : {1.0, 2.0, 4.0}) text << other << ' ' << value << '\n';
    std::istringstream input(text.str());
    LaggedArray Sigma;
    IntVector flags;
    Matrix MeanSD(2, 2, 0.0);
    read(input, 3, 2, 1, 1, Sigma, flags, &MeanSD);
    EXPECT_EQ(MeanSD(2, 1), value);
    EXPECT_EQ(MeanSD(2, 2), 0.0);
    EXPECT_EQ(flags(2), 1);
    for (int k = 0; k <= 1; ++k)
      for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(Sigma(k, 2, j), 0.0) << k;
        EXPECT_EQ(Sigma(k, j, 2), 0.0) << k;
      }
  }
}

// A block with fewer than NT * MV values is a read error that names the
// data set, never a series padded with zeros.
TEST_F(LaggedCovariancesFromRaw, ShortOrUnreadableBlockStopsTheRun) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"a slash", "1 2\n3 / 4\n",
       "*** Error: cannot read the raw series of data set    2, individual    3: 3 of the NT*MV = 6 values were "
       "read before a \"/\" on line 2.\n"},
      {"the end of the file", "1 2\n3 4\n",
       "*** Error: cannot read the raw series of data set    2, individual    3: 4 of the NT*MV = 6 values were "
       "read before the end of the file (after line 2).\n"},
      {"not a number", "1 2\n3 x4 5 6\n",
       "*** Error: cannot read the raw series of data set    2, individual    3: line 2: \"x4\" is not a "
       "number.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report.str("");
    console.str("");
    std::istringstream input(c.text);
    LaggedArray Sigma;
    IntVector flags;
    EXPECT_THROW(read(input, 3, 2, 1, 1, Sigma, flags, nullptr, RawBlockLabel{2, 3}), FatalStop);
    EXPECT_EQ(report.str(), c.message);
    EXPECT_EQ(console.str(), c.message);
  }
}

}  // namespace
