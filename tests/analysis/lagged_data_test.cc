/*
 * Checks the preparation of lagged covariance or correlation matrices: settling the lag and
 * decimal options, reading blocks, scaling to correlations, stopping on unusable values, and
 * pooling or summing over individuals. The functions work on arrays indexed by lag from 0 and by
 * row and column from 1, and several change their argument in place. Text goes to string streams,
 * so the messages are compared word for word or by a telling part. Where data cannot be used, the
 * tests expect a FatalStop and a message that names the data set, the individual and the variable.
 */
#include "analysis/lagged_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_lines.h"
#include "util/fatal_stop.h"

namespace {

ModelSpecification lags_of(int nar, int nma, int nlag, int NLCF) {
  ModelSpecification spec;
  spec.nar = nar;
  spec.nma = nma;
  spec.nlag = nlag;
  spec.NLCF = NLCF;
  // Lag 0 has a weight too, so there are nlag + 1 of them, and the weight of lag k stands at
  // position k + 1.
  spec.LagWeight.assign(nlag + 1, 1.0);
  return spec;
}

// Two results differ on purpose: the function returns the largest lag used for the fit, while
// spec.nlag is left at the largest lag to be read. With NLAG 3 and NLCF 5 it returns 3 and sets
// nlag to 5, and the weights grow to six. An NLCF of 0 counts as not given and is raised without a
// message; an NLCF of 1 is raised with one.
TEST(AdjustLagOptions, RaisesNlagToTheOrdersAndNlcfToNlag) {
  struct Case {
    const char* what;
    int nar, nma, nlag, NLCF;
    int L, NLCF_after;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"NLAG below NAR + NMA", 2, 1, 2, 0, 3, 3,
       {"Note: The largest lag, L, is too small and has been changed to   3= nar + nma"}},
      {"NLCF below NLAG", 1, 0, 3, 1, 3, 3,
       {"NLCF =    1 is smaller than NLAG=   3which is not allowed.", " NLCF will be set to be the same as NLAG"}},
      {"NLCF not given", 1, 0, 3, 0, 3, 3, {}},
      {"NLCF above NLAG", 1, 0, 3, 5, 3, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSpecification spec = lags_of(c.nar, c.nma, c.nlag, c.NLCF);
    std::ostringstream report;
    EXPECT_EQ(adjust_lag_options(spec, false, report), c.L);
    EXPECT_EQ(spec.NLCF, c.NLCF_after);
    EXPECT_EQ(spec.nlag, c.NLCF_after) << "the data are read with lags 0..NLCF";
    EXPECT_EQ(lines_of(report.str()), c.lines);
    EXPECT_EQ(spec.LagWeight, Vector(c.NLCF_after + 1, 1.0)) << "every lag read has its weight";
  }
}

TEST(AdjustLagOptions, PTechniqueWeighsLagZeroOnlyAlsoAfterARaise) {
  ModelSpecification spec = lags_of(2, 1, 1, 0);
  spec.PFACTOR = 1;
  // A weight given for lag 1 must not survive. The orders raise the lag from 1 to 2 + 1 = 3, and
  // the four weights end as 1, 0, 0, 0.
  spec.LagWeight(2) = 0.5;
  std::ostringstream report;
  EXPECT_EQ(adjust_lag_options(spec, true, report), 3);
  Vector expected(4, 0.0);
  expected(1) = 1.0;
  EXPECT_EQ(spec.LagWeight, expected);
}

TEST(SettleDecimals, OutOfRangeBecomesThreeWithItsMessage) {
  struct Case {
    int NDECIMAL;
    const char* line;
  };
  // Values too low and too high both become 3 but have different messages. A null line marks a
  // value that is kept and reported nowhere.
  const Case cases[] = {
      {0, " The requested decimal place is   0 which is out of the legitimate bound and will be set to 3."},
      {5, " The requested decimal place is   5 which is beyond the accuracy level and will be set to 3."},
      {2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.NDECIMAL);
    ModelSpecification spec;
    spec.NDECIMAL = c.NDECIMAL;
    std::ostringstream report;
    settle_decimals(spec, report);
    EXPECT_EQ(spec.NDECIMAL, c.line ? 3 : c.NDECIMAL);
    EXPECT_EQ(report.str(), c.line ? std::string(c.line) + "\n" : "");
  }
}

TEST(ScaleToCorrelations, DividesRowsAndColumnsByTheLagZeroSds) {
  // The lag 0 variances 4 and 9 give standard deviations 2 and 3. The two off-diagonal cells
  // differ, so exchanged rows and columns would show.
  LaggedArray Sigma(2, 2, 2);
  for (int k = 0; k <= 2; ++k) {
    Sigma(k, 1, 1) = k == 0 ? 4.0 : 1.0;
    Sigma(k, 2, 2) = k == 0 ? 9.0 : 2.0;
    Sigma(k, 1, 2) = 3.0 + k;
    Sigma(k, 2, 1) = 1.5 + k;
  }
  Vector sd_sigma;
  NameList names(2, "X       ");
  std::ostringstream report;
  std::ostringstream console;
  // The dump has to come before the scaling, which overwrites Sigma. It runs row after row: (1,
  // 1), (1, 2), (2, 1), (2, 2).
  write_lag0_dump(report, Sigma);
  scale_to_correlations(Sigma, sd_sigma, names, "data set 1, individual 1", report, console);
  EXPECT_EQ(report.str(), "   4.000   3.000   1.500   9.000\n") << "the dump shows the values as read";
  EXPECT_EQ(sd_sigma(1), 2.0);
  EXPECT_EQ(sd_sigma(2), 3.0);
  for (int k = 0; k <= 2; ++k) {
    SCOPED_TRACE(k);
    // Every lag is divided by the same lag 0 product 2 * 3 = 6, so this cell is 4 / 6 at lag 1.
    EXPECT_DOUBLE_EQ(Sigma(k, 1, 2), (3.0 + k) / 6.0);
    EXPECT_DOUBLE_EQ(Sigma(k, 2, 1), (1.5 + k) / 6.0);
  }
  EXPECT_DOUBLE_EQ(Sigma(0, 1, 1), 1.0);
  // A diagonal cell beyond lag 0 does not become 1: it is the autocorrelation 2 / 9, since the
  // divisor stays the lag 0 variance.
  EXPECT_DOUBLE_EQ(Sigma(1, 2, 2), 2.0 / 9.0);
}

TEST(ScaleToCorrelations, ANonPositiveVarianceStopsNamingWhereAndTheVariable) {
  // NaN is in the list because a test for "at most 0" is false for it; the check has to accept
  // only variances that are above 0.
  for (double variance : {0.0, -1.0, std::nan("")}) {
    SCOPED_TRACE(variance);
    LaggedArray Sigma(0, 2, 2, 0.5);
    Sigma(0, 1, 1) = 1.0;
    Sigma(0, 2, 2) = variance;
    NameList names(2);
    names(1) = "CALM    ";
    names(2) = "ALERT   ";
    Vector sd_sigma;
    std::ostringstream report;
    std::ostringstream console;
    EXPECT_THROW(scale_to_correlations(Sigma, sd_sigma, names, "data set 2, individual 3", report, console),
                 FatalStop);
    // The same text must reach both the report and the console, with the padding of the name
    // removed.
    for (const std::string& text : {report.str(), console.str()}) {
      EXPECT_NE(text.find("variable ALERT (number 2) of data set 2, individual 3 is not positive"),
                std::string::npos)
          << text;
    }
  }
}

TEST(RequireFiniteLaggedMatrices, AValueThatIsNotFiniteStopsNamingWhereTheLagAndTheCell) {
  NameList names(2);
  names(1) = "CALM    ";
  names(2) = "ALERT   ";
  LaggedArray finite(2, 2, 2, 0.5);
  finite(1, 2, 1) = 1e300;  // large, but a number
  std::ostringstream quiet;
  // A finite matrix passes without a word, even with 1e300, whose square would overflow. The check
  // looks at the values as they stand.
  EXPECT_NO_THROW(require_finite_lagged_matrices(finite, names, "data set 1, individual 1", quiet, quiet));
  EXPECT_EQ(quiet.str(), "");
  for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    LaggedArray Sigma = finite;
    Sigma(2, 1, 2) = bad;
    std::ostringstream report, console;
    EXPECT_THROW(require_finite_lagged_matrices(Sigma, names, "data set 2, individual 3", report, console),
                 FatalStop);
    const std::string message =
        " ERROR: the lagged matrices of data set 2, individual 3 are not finite at lag 2 (CALM with ALERT): the data "
        "hold values too large for their sums of products and their scaling\n";
    EXPECT_EQ(report.str(), message);
    EXPECT_EQ(console.str(), message);
  }
  // An overflowing variance is named, though a cell before it in storage
  // order is not finite either.
  LaggedArray Sigma = finite;
  // In storage order, where the lag runs fastest, this cell comes before (0, 2, 2). The message
  // must still name the variance at lag 0, so the lag 0 diagonal is looked at first.
  Sigma(1, 1, 1) = std::numeric_limits<double>::quiet_NaN();
  Sigma(0, 2, 2) = std::numeric_limits<double>::infinity();
  std::ostringstream report;
  // One stream serves as both report and console here and receives the message twice, so only its
  // beginning is compared.
  EXPECT_THROW(require_finite_lagged_matrices(Sigma, names, "data set 1, individual 1", report, report), FatalStop);
  EXPECT_EQ(report.str().find(" ERROR: the lagged matrices of data set 1, individual 1 are not finite at lag 0 (ALERT "
                              "with ALERT)"),
            0u)
      << report.str();
}

// The second row of MeanSD holds the standard deviations, one column to a series. A series with a
// standard deviation of 0 stops the run unless its SmallSD flag is set. The smallest double above
// 0 still passes, so there is no tolerance around zero.
TEST(RequireSeriesVariances, AScaledSeriesWithoutVarianceStopsNamingOrNumberingIt) {
  struct Case {
    const char* what;
    const char* name;
    double sd;
    int flag;
    std::string message;  // empty: the run goes on
  };
  const std::string cause =
      " of data set 2, individual 3 has no variance: its standard deviation is 0, and its series cannot be scaled "
      "to correlations\n";
  const Case cases[] = {
      {"a named series", "ALERT   ", 0.0, 0, " ERROR: variable ALERT (number 2)" + cause},
      {"a series without a name", "        ", 0.0, 0, " ERROR: variable number 2" + cause},
      {"a flagged series keeps its scale", "ALERT   ", 0.0, 1, ""},
      {"the smallest SD above 0", "ALERT   ", std::numeric_limits<double>::denorm_min(), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix MeanSD(2, 3, 1.0);
    MeanSD(2, 2) = c.sd;
    MeanSD(2, 3) = 0.0;  // flagged: a later series is not reached first
    IntVector SmallSD(3, 0);
    SmallSD(2) = c.flag;
    SmallSD(3) = 1;
    NameList names(3);
    names(1) = "CALM    ";
    names(2) = c.name;
    names(3) = "AWAKE   ";
    std::ostringstream report, console;
    // Wrapping the call lets the case that goes on and the case that stops run exactly the same
    // check.
    const auto check = [&] {
      require_series_variances(MeanSD, SmallSD, names, "data set 2, individual 3", report, console);
    };
    if (c.message.empty()) EXPECT_NO_THROW(check());
    else EXPECT_THROW(check(), FatalStop);
    EXPECT_EQ(report.str(), c.message);
    EXPECT_EQ(console.str(), c.message);
  }
}

// Without MNAMES every name is blank; the data's messages number the
// variable instead of leaving a gap.
TEST(LaggedDataMessages, AVariableWithoutANameIsNumbered) {
  const NameList blank(2, std::string(8, ' '));
  LaggedArray Sigma(0, 2, 2, 0.5);
  Sigma(0, 1, 1) = 1.0;
  Sigma(0, 2, 2) = 0.0;
  Vector sd_sigma;
  std::ostringstream scaled;
  EXPECT_THROW(scale_to_correlations(Sigma, sd_sigma, blank, "data set 1, individual 1", scaled, scaled), FatalStop);
  EXPECT_NE(scaled.str().find("variance of variable number 2 of data set 1, individual 1 is not positive"),
            std::string::npos)
      << scaled.str();
  // The variance is made valid again so that the infinite cell set next is the only fault. The
  // stopped call left the other cells usable, as the first variable has a standard deviation of 1
  // and dividing by it changes nothing.
  Sigma(0, 2, 2) = 1.0;
  Sigma(0, 1, 2) = std::numeric_limits<double>::infinity();
  std::ostringstream finite;
  EXPECT_THROW(require_finite_lagged_matrices(Sigma, blank, "data set 1, individual 1", finite, finite), FatalStop);
  EXPECT_NE(finite.str().find("not finite at lag 0 (number 1 with number 2)"), std::string::npos) << finite.str();
}

TEST(WriteLag0Dump, SixValuesToALine) {
  // Only lag 0 is written, 4 * 4 = 16 values, which fill lines of 6, 6 and 4. At 8 columns to a
  // value a full line has 48 characters.
  LaggedArray Sigma(1, 4, 4, 0.25);
  std::ostringstream report;
  write_lag0_dump(report, Sigma);
  const std::vector<std::string> lines = lines_of(report.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 48u);
  EXPECT_EQ(lines[1].size(), 48u);
  EXPECT_EQ(lines[2], "   0.250   0.250   0.250   0.250");
}

TEST(WeightPolychoricLags, LagKTakesTheShareOfItsPairs) {
  LaggedArray Sigma(2, 2, 2, 0.5);
  // Of 100 time points, lag k leaves 100 - k pairs, so the lags are multiplied by 1, 0.99 and
  // 0.98.
  weight_polychoric_lags(Sigma, 100);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(Sigma(0, i, j), 0.5);
      EXPECT_DOUBLE_EQ(Sigma(1, i, j), 0.5 * 0.99);
      EXPECT_DOUBLE_EQ(Sigma(2, i, j), 0.5 * 0.98);
    }
}

TEST(ReportBlockToeplitz, SmallestEigenvalueAndNegativeCount) {
  struct Case {
    const char* what;
    LaggedArray Sigma;
    std::vector<std::string> lines;
  };
  // Lag 0 = I, lag 1 = 0.9 I: eigenvalues 1 -+ 0.9 per variable.
  LaggedArray positive(1, 2, 2, 0.0);
  // Lag 0 = [[1, 0.5], [0.5, 1]], lag 1 = [[0, 1.2], [0, 0]]: the 4 x 4
  // matrix has the eigenvalues -0.38102497, 0.81897503, 1.18102497,
  // 2.38102497 (numpy.linalg.eigvalsh).
  LaggedArray negative(1, 2, 2, 0.0);
  // With lag 0 alone the matrix is 2 by 2 and has the eigenvalues 1 and -5e-11. The second lies
  // within 1e-10 of zero, so it is printed as 0.0E0 and not counted as negative.
  LaggedArray tiny(0, 2, 2, 0.0);
  for (int i = 1; i <= 2; ++i) {
    positive(0, i, i) = 1.0;
    positive(1, i, i) = 0.9;
    negative(0, i, i) = 1.0;
  }
  negative(0, 1, 2) = negative(0, 2, 1) = 0.5;
  negative(1, 1, 2) = 1.2;
  tiny(0, 1, 1) = 1.0;
  tiny(0, 2, 2) = -5e-11;
  const Case cases[] = {
      {"positive definite", positive,
       {"Smallest eigenvalue of    4 by    4 block Toeplitz matrix =   0.1000E+00",
        "Number of negative eigenvalues =    0", "", "", ""}},
      {"one negative", negative,
       {"Smallest eigenvalue of    4 by    4 block Toeplitz matrix =  -0.3810E+00",
        "Number of negative eigenvalues =    1", "", "", ""}},
      {"within 1e-10 of zero", tiny,
       {"Smallest eigenvalue of    2 by    2 block Toeplitz matrix = 0.0E0", "Number of negative eigenvalues = 0", "",
        "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream report;
    report_block_toeplitz(report, c.Sigma);
    EXPECT_EQ(lines_of(report.str()), c.lines);
  }
}

TEST(PoolIndividuals, TheMeanOfTheLeadingLags) {
  std::vector<LaggedArray> Tsigma(3, LaggedArray(3, 2, 2, 0.0));
  for (int s = 0; s < 3; ++s)
    for (int k = 0; k <= 3; ++k) Tsigma[static_cast<std::size_t>(s)](k, 1, 2) = (s + 1) * 10.0 + k;
  // The mean at lag k is (10 + 20 + 30) / 3 + k = 20 + k. The individuals hold lags up to 3, but
  // the result stops at the requested 2.
  const LaggedArray Sigma = pool_individuals(Tsigma, 2);
  ASSERT_EQ(Sigma.max_lag(), 2);
  for (int k = 0; k <= 2; ++k) EXPECT_DOUBLE_EQ(Sigma(k, 1, 2), 20.0 + k);
  // Only cell (1, 2) was filled, so a zero here shows that rows and columns were not exchanged.
  EXPECT_EQ(Sigma(1, 2, 1), 0.0);
}

TEST(LaggedSumOfSquares, LagsOneToLOfEveryIndividualNeverLagZero) {
  // Each lag and individual has its own value, so a wrong range changes the sum of 38: lag 0 would
  // add 1 + 4 = 5, and lag 3 would add 16 + 25 = 41.
  std::vector<LaggedArray> Tsigma(2, LaggedArray(3, 1, 1, 0.0));
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k <= 3; ++k) Tsigma[static_cast<std::size_t>(s)](k, 1, 1) = 1.0 + k + s;
  // Individual 1: 2^2 + 3^2; individual 2: 3^2 + 4^2; lag 0 and lag 3 left out.
  EXPECT_DOUBLE_EQ(lagged_sum_of_squares_of(Tsigma, 2), 4.0 + 9.0 + 9.0 + 16.0);
}

TEST(ReadLaggedCorrelationBlock, ValuesSpreadOverLinesAndReadErrors) {
  // The first line does not hold one row (MV values), so the values may
  // spread over lines in any way.
  std::istringstream in("1 0.5 0.5\n1 0.2 0.1\n0.3\n0.4\n");
  LaggedArray Sigma(1, 2, 2);
  std::ostringstream report;
  std::ostringstream console;
  read_lagged_correlation_block(in, Sigma, "data set 1, individual 1", report, console);
  EXPECT_EQ(Sigma(0, 1, 2), 0.5);
  EXPECT_EQ(Sigma(1, 1, 1), 0.2);
  EXPECT_EQ(Sigma(1, 1, 2), 0.1) << "row after row";
  EXPECT_EQ(Sigma(1, 2, 1), 0.3);
  EXPECT_EQ(Sigma(1, 2, 2), 0.4);

  struct Case {
    const char* text;
    const char* message;
  };
  // One text ends too early and the other holds a word where a number belongs. Both must stop the
  // run, each with its own message, instead of leaving cells unset.
  const Case cases[] = {
      {"1 0.5 0.5\n", "end after 3 of their 8 values"},
      {"1 0.5 x 1\n", "\"x\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream bad(c.text);
    std::ostringstream r;
    std::ostringstream con;
    EXPECT_THROW(read_lagged_correlation_block(bad, Sigma, "data set 2, individual 1", r, con), FatalStop);
    EXPECT_NE(con.str().find("data set 2, individual 1"), std::string::npos);
    EXPECT_NE(r.str().find(c.message), std::string::npos) << r.str();
  }
}

}  // namespace
