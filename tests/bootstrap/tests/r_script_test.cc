// The R script's text from smoothing results made up for the test: which
// order blocks, summaries and declarations each largest degree writes, the
// data lines, the empirical p value, the BIC's lines, the target's lines,
// the sections of statistics without a smoothing, and numbers R must read
// (3-digit exponents, non-finite values). That R runs what is written is
// tests/bootstrap/tests/r_script_in_r_test.cc.
#include "bootstrap/tests/r_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/golden_report.h"
#include "bootstrap_tests_support.h"
#include "util/fortran_format.h"

namespace {

using bootstrap::ScriptSection;
using bootstrap::write_r_script;

// A run whose job of the largest degree has just been smoothed: stage s has
// the minimum 1 + s/10, AIC 100 + s, BIC 200 + s and the coefficients
// 10 s + c (T) and -(10 s + c) (T'), c counted from 1 within the stage.
struct ScriptRun : TestsRun {
  // The base class is built first, with one bootstrap sample per value; the body then fills in by
  // hand what a smoothing job would have left, so no optimiser runs and each number in the script
  // can be foretold.
  ScriptRun(int max_degree, const std::vector<double>& values, double sample, int ISAMPLE = 1)
      : TestsRun(1, ISAMPLE, static_cast<int>(values.size()), fixture_model(1, 1)) {
    SmoothingControl& c = run.smoothing;
    c.Ntarget = kNormalTarget;
    c.max_degree = max_degree;
    c.statistic_count = ISAMPLE;
    c.sample_size = static_cast<int>(values.size());
    // These two become the script's a and b, by which the sample statistic is standardised as
    // (value - a)/b.
    c.VALPAR1 = 0.25;
    c.VALPAR2 = 2.0;
    SmoothingResults& s = run.smoothing_results;
    s.RawData.assign(c.sample_size, 0.0);
    for (int b = 1; b <= c.sample_size; ++b) s.RawData(b) = values[static_cast<std::size_t>(b - 1)];
    s.TotalSampleFun.assign(ISAMPLE, sample);
    // Stages have odd degrees, so an even degree adds none: 5 and 6 both give K = 3. Degree 9
    // gives K = 5, one more than the four blocks the script has.
    const int K = (max_degree + 1) / 2;
    s.funcval_global_store.assign(K, 0.0);
    s.deg_global_AIC.assign(K, 0.0);
    s.deg_global_SIC.assign(K, 0.0);
    // Stage s owns 2s coefficients from position s(s - 1) + 1, which makes K(K + 1) in all. For K
    // = 3 the stages take positions 1-2, 3-6 and 7-12 of 12.
    s.ndpcoef_global_store.assign(K * (K + 1), 0.0);
    s.ppcoef_global_store.assign(K * (K + 1), 0.0);
    for (int st = 1; st <= K; ++st) {
      s.funcval_global_store(st) = 1.0 + st / 10.0;
      s.deg_global_AIC(st) = 100.0 + st;
      s.deg_global_SIC(st) = 200.0 + st;
      for (int c2 = 1; c2 <= 2 * st; ++c2) {
        s.ndpcoef_global_store(st * (st - 1) + c2) = 10.0 * st + c2;
        // T' has one coefficient fewer than T, so the last slot of each stage stays 0; both arrays
        // share the same offsets.
        if (c2 < 2 * st) s.ppcoef_global_store(st * (st - 1) + c2) = -(10.0 * st + c2);
      }
    }
    // Every stage counts as fitted unless a test lowers this afterwards.
    s.fitted_stages = K;
    // Choices count from 0: 0 is Linear, 1 is Cubic, and order j has its p value in row j + 2 of
    // Pvalue.
    s.aic_choice = 0;
    s.bic_choice = 0;
  }
  // Called after the sections of a test have been written, since it splits the script as it stands
  // at that moment.
  std::vector<std::string> script() { return lines_of(r_script()); }
};

// The values 0.1, 0.2, ... 0.1 n, already ascending and without ties.
std::vector<double> spread_values(int n) {
  std::vector<double> v;
  for (int b = 1; b <= n; ++b) v.push_back(0.1 * b);
  return v;
}

// A match counts only at position 0, so leading blanks matter: " Pvalue[" does not find a line
// that mentions Pvalue further on.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) found.push_back(line);
  return found;
}

// Gives the first match, or lines.size() when there is none; hence the callers assert that the
// index is below the size before they read from it.
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST(WriteRScript, OrderBlocksSummaryAndDeclarationsFollowTheLargestDegree) {
  struct Case {
    int max_degree;
    std::vector<std::string> titles;
    int rows;  // of Pvalue and Xtemp
  };
  const std::vector<std::string> all{"Linear", "Cubic", "Fifth", "Seventh"};
  // Degrees in pairs share their blocks, and 9 stops at Seventh like 7. Pvalue has a row for the
  // empirical value and one for each order, but not fewer than 4, so degree 1 still has 4 rows and
  // degree 7 has 5.
  const Case cases[] = {{1, {all.begin(), all.begin() + 1}, 4}, {2, {all.begin(), all.begin() + 1}, 4},
                        {3, {all.begin(), all.begin() + 2}, 4}, {4, {all.begin(), all.begin() + 2}, 4},
                        {5, {all.begin(), all.begin() + 3}, 4}, {6, {all.begin(), all.begin() + 3}, 4},
                        {7, all, 5},                            {9, all, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("max_degree " + std::to_string(c.max_degree));
    EXPECT_EQ(bootstrap::order_block_count(c.max_degree), static_cast<int>(c.titles.size()));
    EXPECT_EQ(bootstrap::pvalue_rows(c.max_degree), c.rows);
    ScriptRun s(c.max_degree, spread_values(12), 0.55);
    write_r_script(s.run, 1, ScriptSection::smoothed);
    const std::vector<std::string> r = s.script();
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0], " pvalue <- rep(-1, " + std::to_string(c.rows) + " )");
    EXPECT_EQ(r[1], " Pvalue <- array(pvalue,dim=c( " + std::to_string(c.rows) + " , 1 ))");
    std::vector<std::string> plots;
    // The prefix is 41 characters long and the line ends in two more, "')", so the title is what
    // remains after taking off 43.
    for (const std::string& line : lines_starting(r, "plot(x,hx,type='s',xlab='',ylab='',main='"))
      plots.push_back(line.substr(41, line.size() - 43));
    EXPECT_EQ(plots, c.titles);
    // The first stored row is the empirical p value; the smoothed ones follow from row 2, in the
    // order of the blocks.
    const std::vector<std::string> stored = lines_starting(r, " Pvalue[");
    ASSERT_EQ(stored.size(), 1u + c.titles.size());
    for (std::size_t j = 0; j < c.titles.size(); ++j)
      EXPECT_EQ(stored[j + 1], " Pvalue[" + std::to_string(j + 2) + ", 1 ]=computep(tsdsample)");
    // The summary table and the closing caption appear from three orders on, that is from degree
    // 5. Its five Xtemp lines are the declaration, the p value column, the two marks for the
    // criteria's choices and the final print.
    const bool summary = c.titles.size() >= 3;
    EXPECT_EQ(lines_starting(r, " Xtemp").size(), summary ? 5u : 0u);
    EXPECT_EQ(std::count(r.begin(), r.end(), " Chdiscrepancy"), summary ? 1 : 0);
    if (!summary) continue;
    const std::string n = std::to_string(c.rows);
    // After the last block, with a row for each order written.
    const std::size_t at = index_of(r, " Xtemp <- array(rep(0," + std::to_string(3 * c.rows) + "),dim=c(" + n + ",3))");
    ASSERT_LT(at, r.size());
    // The last block ends with its cdf line because the BIC chose order 0 here; a chosen block has
    // its PSIC line after that one, as the Cubic test shows.
    EXPECT_EQ(r[at - 1], "lines(rx,cdf" + std::to_string(c.titles.size() - 1) + ",lty=2)");
    EXPECT_EQ(r[at + 1], " Xtemp[1:" + n + ",1]=Pvalue[1:" + n + ", 1 ]");
    // Row names run parallel to the rows of Pvalue, for degree 5 "Empirical", "Linear", "Cubic"
    // and "Fifth".
    std::string names = " rownames(Xtemp) <- c(\"Empirical\"";
    for (const std::string& t : c.titles) names += ",\"" + t + "\"";
    EXPECT_EQ(r[at + 4], names + ") ");
    EXPECT_EQ(r[at + 5], " colnames(Xtemp) <- c(\"pvalue\",\" AIC\",\" BIC\")");
    EXPECT_EQ(r[at + 6], " Xtemp");
    EXPECT_EQ(r.back(), " Chdiscrepancy");
  }
}

// One order block, line by line: the comment with both criteria and both
// choices, the minimum, the 2s coefficients of T from position s(s - 1) + 1
// and the 2s - 1 of T', the formulas and the plots.
TEST(WriteRScript, CubicBlockHasItsLines) {
  ScriptRun s(5, spread_values(12), 0.55);
  // The two criteria disagree on purpose, so that a swap of the AIC's and the BIC's choice would
  // show in the header, the marks and PSIC.
  s.run.smoothing_results.aic_choice = 2;
  s.run.smoothing_results.bic_choice = 1;
  write_r_script(s.run, 1, ScriptSection::smoothed);
  const std::vector<std::string> r = s.script();
  // Order 1 is stage 2 of the made-up results, hence the AIC 100 + 2 and the BIC 200 + 2.
  const std::size_t at = index_of(r, "###   1    AIC=    0.1020000000E+03    BIC=    0.2020000000E+03    AIC chooses "
                                     "   2    BIC chooses   1");
  ASSERT_LT(at + 15, r.size());
  // Stage 2 has the minimum 1 + 2/10 = 1.2, and the coefficients 21 to 24 of T stand at positions
  // 3 to 6; an offset slip would bring in the 11s or 31s of its neighbours.
  const std::vector<std::string> expected{
      "fmin1 <- c (    0.1200000000E+01)",
      "ndp1 <- c(    0.2100000000E+02,    0.2200000000E+02,    0.2300000000E+02,    0.2400000000E+02)",
      "tsdx <- ndp1[1] + ndp1[2]*sdx + ndp1[3]*sdx^2 + ndp1[4]*sdx^3",
      "pp1 <- c(   -0.2100000000E+02,   -0.2200000000E+02,   -0.2300000000E+02)",
      "polyden <- pp1[1] + pp1[2]*sdx + pp1[3] * sdx^2 ",
      "trueden <- computeden(b,tsdx,polyden)",
      "cdf1 <- 1-computep(tsdx)",
      "plot (rx,trueden,type='l',main='cubic',xlab='',ylab='')",
      "hist (x,freq=F,add=T,breaks=20)",
      "tsdsample <- ndp1[1] + ndp1[2]*sdsample + ndp1[3]*sdsample^2 + ndp1[4]*sdsample^3",
      " Pvalue[3, 1 ]=computep(tsdsample)",
      "plot(x,hx,type='s',xlab='',ylab='',main='Cubic')",
      "lines(rx,cdf1,lty=2)",
      " PSIC[ 1 ]=Pvalue[3, 1 ]"};
  EXPECT_EQ(std::vector<std::string>(r.begin() + static_cast<long>(at) + 1, r.begin() + static_cast<long>(at) + 15),
            expected);
  // Only the BIC's order notes its p value; the summary marks both choices.
  EXPECT_EQ(lines_starting(r, " PSIC["), std::vector<std::string>{" PSIC[ 1 ]=Pvalue[3, 1 ]"});
  // The AIC's order 2 marks row 4 of column 2 and the BIC's order 1 marks row 3 of column 3, on
  // adjacent lines. If the first mark were missing, its index plus one would exceed any index the
  // second can have.
  EXPECT_EQ(index_of(r, " Xtemp[ 4 ,2]=1") + 1, index_of(r, " Xtemp[ 3 ,3]=1"));
  // NSIC keeps the order counted from 0, so its p value is found in row NSIC + 2.
  EXPECT_EQ(lines_starting(r, " NSIC[ 1 ]="), std::vector<std::string>{" NSIC[ 1 ]= 1"});
  // The Linear block's T' line carries the sample size.
  EXPECT_EQ(lines_starting(r, " polyden <- pp0[1] * rep(1,"), std::vector<std::string>{" polyden <- pp0[1] * rep(1, 12 )"});
}

// Ten values to a line, each in E15.4 followed by a comma, the last value
// on a line of its own closed by ")".
TEST(WriteRScript, DataLinesHoldTenValuesAndTheLastOnItsOwn) {
  // 21 values give two full lines and the last value alone, 11 give one full line and the last
  // alone, and 1 is the edge where nothing precedes the last value.
  for (const int n : {21, 11, 1}) {
    SCOPED_TRACE("n " + std::to_string(n));
    ScriptRun s(1, spread_values(n), 0.05);
    write_r_script(s.run, 1, ScriptSection::smoothed);
    const std::vector<std::string> r = s.script();
    const std::size_t at = index_of(r, "x <- c(");
    ASSERT_LT(at, r.size());
    std::vector<std::string> expected;
    std::string line;
    for (int b = 1; b < n; ++b) {
      line += format_E(0.1 * b, 15, 4) + ",";
      if (b % 10 == 0 || b == n - 1) {
        expected.push_back(line);
        line.clear();
      }
    }
    // With a single value the loop above never runs, yet the script still has an empty line before
    // the closing one.
    if (n == 1) expected.push_back("");
    expected.push_back(format_E(0.1 * n, 15, 4) + ")");
    EXPECT_EQ(std::vector<std::string>(r.begin() + static_cast<long>(at) + 1,
                                       r.begin() + static_cast<long>(at + 1 + expected.size())),
              expected);
    // The sort must follow at once, which shows that no data line is left over beyond the expected
    // ones.
    EXPECT_EQ(r[at + 1 + expected.size()], " x <- sort(x)");
    EXPECT_EQ(lines_starting(r, " hx <- seq(0.001,1,length="),
              std::vector<std::string>{" hx <- seq(0.001,1,length= " + std::to_string(n) + " )"});
  }
}

TEST(WriteRScript, EmpiricalPValueIsTheShareStrictlyAbove) {
  struct Case {
    std::vector<double> values;
    double sample;
    double p;
  };
  // Ties do not count, so four values equal to the sample give 0. Of 0.1 to 0.5 only 0.4 and 0.5
  // exceed 0.3, giving 2/5; of the last three values, -0.5 and 2.0 exceed -0.75, giving 2/3.
  const Case cases[] = {{{0.3, 0.3, 0.3, 0.3}, 0.3, 0.0},
                        {{0.1, 0.2, 0.3, 0.4, 0.5}, 0.3, 0.4},
                        {{0.1, 0.2, 0.3, 0.4, 0.5}, 0.0, 1.0},
                        {{-1.0, -0.5, 2.0}, -0.75, 2.0 / 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    ScriptRun s(1, c.values, c.sample);
    write_r_script(s.run, 1, ScriptSection::smoothed);
    const std::vector<std::string> found = lines_starting(s.script(), " Pvalue[1, 1 ]= ");
    ASSERT_EQ(found.size(), 1u);
    // The number starts after the 16 characters of the prefix. The comparison is exact even for
    // 2/3, so the script must print enough digits to give the same double back.
    EXPECT_EQ(std::stod(found[0].substr(16)), c.p);
  }
}

TEST(WriteRScript, TargetLinesAndTheBetaScale) {
  // The four lines that depend on the target, in script order: the density, the distribution
  // function, a and b.
  struct Case {
    int Ntarget;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {kNormalTarget,
       {"targetden <- dnorm(tsdx,mean=0,sd=1)", "cdf <- pnorm(x,mean=0,sd=1)", "a =     0.1999000000E+00",
        " b=     0.4001000000E+00"}},
      {kGammaTarget,
       {" targetden <- dgamma(tsdx,  2.5 )", " cdf <- pgamma(x,  2.5 )", "a =     0.1999000000E+00",
        " b=     0.4001000000E+00"}},
      {kBetaTarget,
       {" targetden <- dbeta(tsdx,  2.5 , 0.75 )", " cdf <- pbeta(x,  2.5 , 0.75 )", "a =     0.1999000000E+00",
        " b=     0.2002000000E+00"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ntarget);
    ScriptRun s(3, spread_values(5), 0.3);
    SmoothingControl& job = s.run.smoothing;
    job.Ntarget = c.Ntarget;
    job.VALPAR1 = 0.1999;
    // For the normal and gamma targets b is VALPAR2 as it stands; for the beta it is the width of
    // the interval, 0.4001 - 0.1999 = 0.2002.
    job.VALPAR2 = 0.4001;
    // The gamma uses only the first shape and the beta both; the normal lines must show neither,
    // although both are set.
    job.VALPAR3 = 2.5;
    job.VALPAR4 = 0.75;
    write_r_script(s.run, 1, ScriptSection::smoothed);
    const std::vector<std::string> r = s.script();
    const std::size_t at = index_of(r, "computeden <- function (b,tsdx,polyden) {");
    ASSERT_LT(at + 9, r.size());
    const std::vector<std::string> expected{"computeden <- function (b,tsdx,polyden) {", c.lines[0],
                                            "computeden <- targetden * polyden / b}",  "computep <- function (x) {",
                                            c.lines[1],                                "computep <- (1-cdf)}",
                                            c.lines[2],                                c.lines[3],
                                            ""};
    std::vector<std::string> got(r.begin() + static_cast<long>(at), r.begin() + static_cast<long>(at) + 9);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same_report_line(got[i], expected[i])) << got[i];
  }
}

TEST(WriteRScript, SampleValueAndCaption) {
  // Three decimals tell the two uses apart: the standardising line keeps 0.126 in full, while the
  // caption rounds it to 0.13.
  ScriptRun s(1, spread_values(5), 0.126);
  write_r_script(s.run, 1, ScriptSection::smoothed);
  const std::vector<std::string> r = s.script();
  EXPECT_EQ(lines_starting(r, " sdsample <- ("), std::vector<std::string>{" sdsample <- ( 0.126 -a)/b"});
  EXPECT_EQ(lines_starting(r, " Chdiscrepancy="),
            std::vector<std::string>{" Chdiscrepancy='The sample sum of squared residuals is       0.13'"});
}

// Undefined statistics leave a comment; a statistic whose job was skipped
// keeps its empirical p value; only the first statistic declares.
TEST(WriteRScript, SectionsWithoutASmoothing) {
  // Two of the four values, 0.3 and 0.4, lie above 0.25, which gives the empirical 0.5 of
  // statistics 2 and 3.
  ScriptRun s(5, spread_values(4), 0.25, 3);
  write_r_script(s.run, 1, ScriptSection::undefined);
  write_r_script(s.run, 2, ScriptSection::empirical_only);
  // The run holds the smoothing results of one job at a time, and the writer reads them when
  // called, so the choice for statistic 3 has to be set before its own section is written.
  s.run.smoothing_results.bic_choice = 2;
  write_r_script(s.run, 3, ScriptSection::smoothed);
  const std::vector<std::string> r = s.script();
  // The declarations come with statistic 1 even though it is undefined, since the later sections
  // assign into these arrays. They span all statistics: 4 rows by 3 columns make the 12 entries,
  // each -1 until it is assigned.
  const std::vector<std::string> head{" pvalue <- rep(-1, 12 )",
                                      " Pvalue <- array(pvalue,dim=c( 4 , 3 ))",
                                      " NSIC <- rep(-1, 3 )",
                                      " PSIC <- rep(-1, 3 )",
                                      "",
                                      "",
                                      "",
                                      " # Statistic 1 is undefined (a zero denominator): no p values",
                                      "",
                                      "",
                                      "",
                                      " Pvalue[1, 2 ]= 0.5",
                                      " # Statistic 2 has no smoothed reference distribution",
                                      "",
                                      "",
                                      "",
                                      " Pvalue[1, 3 ]= 0.5",
                                      " NSIC[ 3 ]= 2"};
  ASSERT_GT(r.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(lines_starting(r, " pvalue <-").size(), 1u);
  // Statistics 1 and 2 assign no PSIC and so keep the declared -1; statistic 3 takes order 2 from
  // row 4.
  EXPECT_EQ(lines_starting(r, " PSIC["), std::vector<std::string>{" PSIC[ 3 ]=Pvalue[4, 3 ]"});
}

// Fixed fields that R reads: a 3-digit exponent keeps its E, and values
// that are not finite stand as NaN, Inf or -Inf.
TEST(WriteRScript, FailedStagesWriteACommentInPlaceOfTheirBlock) {
  // Four stages, the last two failed: their Pvalue rows stay -1, and the
  // summary still follows the last block, with a row for every order.
  ScriptRun s(7, spread_values(4), 0.25);
  s.run.smoothing_results.fitted_stages = 2;
  s.run.smoothing_results.aic_choice = 1;
  // Both choices have to lie among the fitted orders, here 0 and 1, because a failed order has no
  // p value for PSIC to take.
  s.run.smoothing_results.bic_choice = 1;
  write_r_script(s.run, 1, ScriptSection::smoothed);
  const std::vector<std::string> r = s.script();
  EXPECT_EQ(lines_starting(r, "###").size(), 2u);
  EXPECT_EQ(lines_starting(r, "fmin").size(), 2u);
  // Orders 2 and 3 would store into rows 4 and 5; with no assignment, these keep the -1 of the
  // declaration.
  EXPECT_TRUE(lines_starting(r, " Pvalue[4,").empty());
  EXPECT_TRUE(lines_starting(r, " Pvalue[5,").empty());
  const std::size_t fifth = index_of(r, " # Statistic 1 : the Fifth order has no p value: its smoothing stage failed");
  const std::size_t seventh =
      index_of(r, " # Statistic 1 : the Seventh order has no p value: its smoothing stage failed");
  ASSERT_LT(fifth, r.size());
  // A failed order leaves a single comment line, so the two follow each other directly and the
  // summary comes right after the second.
  EXPECT_EQ(seventh, fifth + 1);
  // The table keeps all five rows, so 3 x 5 = 15 zeros, although only two orders were fitted.
  EXPECT_EQ(index_of(r, " Xtemp <- array(rep(0,15),dim=c(5,3))"), seventh + 1);
  EXPECT_EQ(lines_starting(r, " PSIC["), std::vector<std::string>{" PSIC[ 1 ]=Pvalue[3, 1 ]"});
}

TEST(WriteRScript, NumbersAreWrittenAsRReadsThem) {
  // Written with a leading zero, 1e-120 becomes 0.1000E-119 and 3e150 becomes 0.3000E+151.
  // Fortran's plain E editing drops the letter E for three-digit exponents, a form that R would
  // read as a subtraction.
  ScriptRun s(3, {1e-120, 2e-120, 3e150}, 1e-200);
  SmoothingResults& res = s.run.smoothing_results;
  res.deg_global_AIC(1) = 1.5e120;
  res.deg_global_SIC(1) = std::numeric_limits<double>::quiet_NaN();
  // Position 1 is the first coefficient of the linear stage, which the script calls ndp0; the
  // minimum of stage 2 set below comes out as fmin1.
  res.ndpcoef_global_store(1) = -std::numeric_limits<double>::infinity();
  res.funcval_global_store(2) = std::numeric_limits<double>::infinity();
  write_r_script(s.run, 1, ScriptSection::smoothed);
  // The text is searched whole because these fields stand in the middle of lines; their leading
  // blanks are part of the match and pin the field widths.
  const std::string text = s.r_script();
  for (const char* field : {"    0.1000E-119,", "    0.2000E-119,", "    0.3000E+151)",
                            "AIC=   0.1500000000E+121", "BIC=                 NaN", "ndp0 <- c(                -Inf,",
                            "fmin1 <- c (                 Inf)", " sdsample <- ( 1e-200 -a)/b"})
    EXPECT_NE(text.find(field), std::string::npos) << field;
  // Fortran spells the value out in a wide field, but R knows it only as Inf and would take the
  // long word for an undefined variable.
  EXPECT_EQ(text.find("Infinity"), std::string::npos);
}

}  // namespace
