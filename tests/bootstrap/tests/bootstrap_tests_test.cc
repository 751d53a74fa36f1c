// The bootstrap tests on the results files: the statistics of every test
// against their recomputation by tests/fixtures/bootstrap/tests/statistics/
// make_statistics_fixtures.py (Python reading the records of seeded runs),
// the TestValueBlocks of the tts file, the R instructions of the output
// file, undefined statistics (zero denominators), tests whose statistics
// are all equal within rounding, short results files, and golden files of
// the nested-model run.
#include "bootstrap/tests/bootstrap_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "bootstrap_tests_support.h"
#include "support/golden_report.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

using bootstrap::compute_bootstrap_tests;

struct FixtureRun {
  const char* name;
  int BOOTTEST;
  int nar2;  // AR order of model 2 (0: no model 2)
  int NSUB;
};
constexpr FixtureRun kFixtureRuns[] = {{"fit", 1, 0, 1}, {"nested", 2, 2, 1}, {"individual", 3, 0, 3}};

// The test of a committed run, on its results files.
struct FixtureTests : TestsRun {
  explicit FixtureTests(const FixtureRun& f)
      : TestsRun(f.BOOTTEST, 2, 12, fixture_model(1, f.NSUB),
                 f.nar2 > 0 ? fixture_model(f.nar2, 1) : ModelSpecification()) {
    use_fixture_records(f.name);
  }
};

TEST(ComputeBootstrapTests, StatisticsEqualTheirRecomputationFromTheRecords) {
  for (const FixtureRun& f : kFixtureRuns) {
    SCOPED_TRACE(f.name);
    FixtureTests t(f);
    compute_bootstrap_tests(t.run);
    const auto expected = recomputed_statistics(f.name);
    ASSERT_EQ(expected.size(), 2u * 13u);
    const SmoothingResults& s = t.run.smoothing_results;
    ASSERT_EQ(s.TotalSampleFun.size(), 2);
    ASSERT_EQ(s.TotalRawData.rows(), 2);
    ASSERT_EQ(s.TotalRawData.cols(), 12);
    const std::vector<std::vector<std::string>> blocks = tts_blocks(t.tts(), 12);
    ASSERT_EQ(blocks.size(), 2u);
    for (int k = 1; k <= 2; ++k) {
      for (int b = 0; b <= 12; ++b) {
        SCOPED_TRACE("data set " + std::to_string(k) + ", replicate " + std::to_string(b));
        const double value = expected.at({k, b});
        EXPECT_NEAR(b == 0 ? s.TotalSampleFun(k) : s.TotalRawData(k, b), value, 1e-14 * std::abs(value));
        // Rounded to the five digits of the tts file.
        EXPECT_EQ(std::stod(blocks[k - 1][b]), std::stod(format_E(value, 20, 5)));
      }
    }
    // Every record was read, and none beyond.
    RecordReader beyond;
    EXPECT_FALSE(t.run.units.sample_results.read_record(beyond, std::cout));
    EXPECT_FALSE(t.run.units.bootstrap_results.read_record(beyond, std::cout));
  }
}

TEST(ComputeBootstrapTests, NoTestWritesNothingAndSetsOnlyTheJob) {
  TestsRun t(0, 2, 12, fixture_model(1, 1));
  t.run.model1.printtype = 20;
  t.run.smoothing.FTARGET = 2;
  t.run.smoothing.FORDER = 7;
  compute_bootstrap_tests(t.run);
  EXPECT_EQ(t.output(), "");
  EXPECT_EQ(t.console(), "");
  EXPECT_EQ(t.streams.report.str(), "");
  EXPECT_EQ(t.tts(), "");
  EXPECT_EQ(t.r_script(), "");
  EXPECT_TRUE(t.run.smoothing_results.TotalRawData.empty());
  const SmoothingControl& job = t.run.smoothing;
  EXPECT_EQ(job.sample_size, 12);
  EXPECT_EQ(job.statistic_count, 2);
  EXPECT_EQ(job.Ntarget, 2);
  EXPECT_EQ(job.max_degree, 7);
  EXPECT_EQ(job.print_level, 20);
}

TEST(ComputeBootstrapTests, TestOutsideOneToThreeAsksToCheckTheSpecification) {
  TestsRun t(4, 2, 12, fixture_model(1, 1));
  compute_bootstrap_tests(t.run);
  const std::vector<std::string> out = lines_of(t.output());
  ASSERT_EQ(out.size(), 3u + 4u + 3u + 3u + 1u);
  EXPECT_EQ(out[8], " * Bootstrap Test Statistics *");
  EXPECT_EQ(out.back(), "Please check the specification of the bootstrap test");
  EXPECT_EQ(t.console(),
            " Computing Bootstrap Test Statistics\nPlease check the specification of the bootstrap test\n");
  EXPECT_EQ(t.tts(), "");
  EXPECT_EQ(t.r_script(), "");
}

// The heading, the four statements on the R code and the smoothing lines
// on the console, one per statistic.
TEST(ComputeBootstrapTests, OutputFileTellsHowToRunTheScript) {
  FixtureTests t(kFixtureRuns[1]);
  compute_bootstrap_tests(t.run);
  const std::string name = trim_trailing_blanks(t.run.files[SideFile::r]);
  const std::string field = std::string(80 - name.size(), ' ') + name;
  const std::vector<std::string> expected{
      "", "", "", "", "", std::string(80, '-'), std::string(80, '-'), " *****************************",
      " * Bootstrap Test Statistics *", " *****************************", "", "", "", "", "", "",
      "The bootstrap test requires execution of R code. The R code is contained in the file " + field, "",
      "The R code can be executed by the R command source('FullFileName.r')",
      "Note that FullFileName.r needs to be replaced by the R code file on YOUR computer, which can be made by "
      "adding all directory names to " +
          field,
      "After execution of the R code, type Pvalue in R console for the p values and NSIC for the selected "
      "polynomial order.",
      "", ""};
  EXPECT_EQ(lines_of(t.output()), expected);
  EXPECT_EQ(t.console().substr(0, 37), " Computing Bootstrap Test Statistics\n");
  const std::vector<std::string> console = lines_of(t.console());
  std::vector<std::string> smoothing;
  for (const std::string& line : console)
    if (line.rfind(" A Semi-parametric", 0) == 0) smoothing.push_back(line);
  EXPECT_EQ(smoothing, (std::vector<std::string>{
                           " A Semi-parametric Method of Smoothing Test Reference Distributions         1",
                           " A Semi-parametric Method of Smoothing Test Reference Distributions         2"}));
}

TEST(ComputeBootstrapTests, LongScriptNameIsCutToItsFirst80Characters) {
  FixtureTests t(kFixtureRuns[0]);
  const std::string name = std::string(98, 'd') + ".r";
  t.run.files.side[static_cast<int>(SideFile::r)] = pad_to(name, 256);
  compute_bootstrap_tests(t.run);
  const std::vector<std::string> out = lines_of(t.output());
  ASSERT_GE(out.size(), 20u);
  EXPECT_EQ(out[16].substr(out[16].size() - 81), " " + name.substr(0, 80));
  EXPECT_EQ(out[19].substr(out[19].size() - 81), " " + name.substr(0, 80));
}

// One block per data set, back to back: the sample value, then the
// bootstrap values ten to a line, each in E20.5.
TEST(ComputeBootstrapTests, TestValueBlocksHaveOneLinePlusTenValuesALine) {
  for (const int BNUMBER : {25, 20}) {
    SCOPED_TRACE("BNUMBER " + std::to_string(BNUMBER));
    const ModelSpecification model = fixture_model(1, 1);
    TestsRun t(1, 2, BNUMBER, model);
    t.create_records();
    for (int k = 1; k <= 2; ++k) write_F(t.run.units.sample_results, 1000.0 * k, sizes_of(model));
    for (int k = 1; k <= 2; ++k)
      for (int b = 1; b <= BNUMBER; ++b) write_F(t.run.units.bootstrap_results, 1000.0 * k + b, sizes_of(model));
    t.rewind_records();
    compute_bootstrap_tests(t.run);
    const std::vector<std::string> lines = lines_of(t.tts());
    const std::size_t block = 1u + (static_cast<std::size_t>(BNUMBER) + 9u) / 10u;
    ASSERT_EQ(lines.size(), 2u * block);
    for (int k = 1; k <= 2; ++k) {
      const std::size_t first = static_cast<std::size_t>(k - 1) * block;
      EXPECT_EQ(lines[first], format_E(1000.0 * k, 20, 5));
      for (std::size_t l = 1; l < block; ++l) {
        const int count = l + 1 < block ? 10 : BNUMBER - 10 * static_cast<int>(block - 2);
        std::string expected;
        for (int c = 1; c <= count; ++c) expected += format_E(1000.0 * k + 10.0 * static_cast<double>(l - 1) + c, 20, 5);
        EXPECT_EQ(lines[first + l], expected) << "line " << l;
      }
    }
  }
}

// Model 1's F of 0 in replicates 2 and 5 of data set 1 and in the sample of
// data set 2: those statistics are undefined, NA in the tts file, left out
// of the script's values and p values, and counted in the output file.
TEST(ComputeBootstrapTests, ZeroDenominatorsAreUndefinedAndLeftOut) {
  const ModelSpecification model1 = fixture_model(1, 1);
  const ModelSpecification model2 = fixture_model(2, 1);
  const int B = 8;
  TestsRun t(2, 2, B, model1, model2);
  t.create_records();
  const auto F1 = [](int k, int b) { return (k == 1 && (b == 2 || b == 5)) || (k == 2 && b == 0) ? 0.0 : 1.0; };
  // 1 - F2 / F1 = 0.1 b (replicates), 0.35 (sample of data set 1).
  const auto F2 = [&](int k, int b) { return F1(k, b) == 0.0 ? 0.5 : 1.0 - (b == 0 ? 0.35 : 0.1 * b); };
  for (int k = 1; k <= 2; ++k) write_F(t.run.units.sample_results, F1(k, 0), sizes_of(model1));
  for (int k = 1; k <= 2; ++k) write_F(t.run.units.sample_results, F2(k, 0), sizes_of(model2));
  for (int k = 1; k <= 2; ++k)
    for (int b = 1; b <= B; ++b) write_F(t.run.units.bootstrap_results, F1(k, b), sizes_of(model1));
  for (int k = 1; k <= 2; ++k)
    for (int b = 1; b <= B; ++b) write_F(t.run.units.bootstrap_results, F2(k, b), sizes_of(model2));
  t.rewind_records();
  compute_bootstrap_tests(t.run);

  const std::string tts = t.tts();
  const std::string script = t.r_script();
  for (const char* word : {"NaN", "Inf", "inf", "nan"}) {
    EXPECT_EQ(tts.find(word), std::string::npos) << word;
    EXPECT_EQ(script.find(word), std::string::npos) << word;
  }
  const std::vector<std::vector<std::string>> blocks = tts_blocks(tts, B);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0][2], "NA");
  EXPECT_EQ(blocks[0][5], "NA");
  EXPECT_EQ(blocks[1][0], "NA");
  EXPECT_NEAR(std::stod(blocks[0][0]), 0.35, 1e-12);
  EXPECT_NEAR(std::stod(blocks[0][8]), 0.8, 1e-12);
  EXPECT_EQ(lines_of(tts)[2], std::string(18, ' ') + "NA");

  // Statistic 1: six values, of which 0.4, 0.6, 0.7, 0.8 lie above 0.35.
  const std::vector<std::string> r = lines_of(script);
  const auto at = [&](const std::string& start) {
    for (const std::string& line : r)
      if (line.rfind(start, 0) == 0) return line;
    return std::string();
  };
  EXPECT_EQ(numbers_after(at(" Pvalue[1, 1 ]="), 15), std::vector<double>{4.0 / 6.0});
  EXPECT_EQ(numbers_after(at(" hx <- seq(0.001,1,length="), 27), std::vector<double>{6.0});
  EXPECT_NE(script.find("# Statistic 2 is undefined (a zero denominator): no p values"), std::string::npos);
  EXPECT_EQ(script.find(" Pvalue[1, 2 ]"), std::string::npos);

  const std::string out = t.output();
  EXPECT_NE(out.find(" Data set 1 : 2 of 8 bootstrap statistics are undefined (a zero denominator), marked NA in "
                     "the tts file and left out of the p values and the smoothing\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" Data set 2 : the sample statistic is undefined (a zero denominator): no p values\n"),
            std::string::npos);
  EXPECT_EQ(out.find(" Data set 2 : 0"), std::string::npos);
  // The job's settings are back at BNUMBER after the shorter job.
  EXPECT_EQ(t.run.smoothing.sample_size, B);
}

TEST(RelativeDecrease, ZeroDenominatorAndNonFiniteQuotientAreUndefined) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(bootstrap::relative_decrease(0.75, 1.0), 0.25);
  EXPECT_EQ(bootstrap::relative_decrease(0.0, 2.0), 1.0);
  EXPECT_TRUE(std::isnan(bootstrap::relative_decrease(1.0, 0.0)));
  EXPECT_TRUE(std::isnan(bootstrap::relative_decrease(0.0, 0.0)));
  EXPECT_TRUE(std::isnan(bootstrap::relative_decrease(inf, 1.0)));
  EXPECT_TRUE(std::isnan(bootstrap::relative_decrease(1.0, std::nan(""))));
  EXPECT_EQ(bootstrap::test_value_field(std::nan(""), 20, 5), std::string(18, ' ') + "NA");
  EXPECT_EQ(bootstrap::test_value_field(-0.125, 20, 5), "        -0.12500E+00");
  EXPECT_EQ(bootstrap::test_value_field(1.5e-120, 20, 5), "        0.15000E-119");
}

// Equal within rounding: a spread of at most 1024 units in the last place
// of the largest magnitude, |x| for fit values and max(|x|, |1 - x|) for
// relative decreases. Both sides of the bound, at the scales of 1 and of
// the values themselves.
TEST(EqualWithinRounding, SpreadAgainstTheRoundingOfTheStatistic) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  struct Case {
    const char* what;
    int BOOTTEST;
    std::vector<double> statistics;
    bool equal;
  };
  const Case cases[] = {
      {"a model against itself", 2, {-2.220446049250313e-16, 0.0, 0.0, 0.0}, true},
      {"one individual against itself", 3, {0.0, 0.0, 0.0}, true},
      {"fit values of exact fits", 1, {0.0, 0.0}, true},
      {"fit values 1024 ulps apart", 1, {1.0, 1.0 + 1024.0 * eps, 1.0}, true},
      {"fit values 1025 ulps apart", 1, {1.0, 1.0 + 1025.0 * eps, 1.0}, false},
      {"tiny fit values at their own rounding", 1, {3e-20, 3e-20 * (1.0 + 64.0 * eps)}, true},
      {"tiny fit values that differ", 1, {1e-20, 2e-20}, false},
      {"decreases about 0 at the rounding of 1", 2, {0.0, 1024.0 * eps, 512.0 * eps}, true},
      {"decreases about 0 beyond it", 3, {0.0, 1025.0 * eps}, false},
      {"decreases of 1e-14 and 2e-14, below the rounding of 1", 2, {1e-14, 2e-14}, true},
      {"decreases about 1", 2, {1.0, std::nextafter(1.0, 0.0)}, true},
      {"decreases that differ", 3, {0.25, 0.2500001, 0.25}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bootstrap::equal_within_rounding(c.BOOTTEST, c.statistics), c.equal);
  }
}

// Data set 1's sample and bootstrap statistics are equal within rounding,
// data set 2's vary: test 1 has no p value, with a note in the output file
// and a comment in the script; test 2 is smoothed as before.
TEST(ComputeBootstrapTests, StatisticsEqualWithinRoundingHaveNoPValue) {
  struct Case {
    const char* what;
    int BOOTTEST;
    int NSUB;
    double sample_F1;  // of data set 1; its replicates have F1 = F2 = 2
    double sample_F2;
    const char* value;  // the sample statistic in the note
  };
  const Case cases[] = {
      {"fit values all but equal", 1, 1, std::nextafter(2.0, 3.0), 0.0, "2.0000000000000004"},
      {"a model against itself", 2, 1, 2.0, std::nextafter(2.0, 3.0), "-2.220446049250313e-16"},
      {"individuals that do not differ", 3, 2, 2.0, 2.0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int B = 12;
    TestsRun t(c.BOOTTEST, 2, B, fixture_model(1, c.NSUB), fixture_model(2, 1));
    const auto F1 = [&](int k, int b) {
      if (k == 1) return b == 0 ? c.sample_F1 : 2.0;
      return c.BOOTTEST == 1 ? 1.0 + 0.1 * std::sqrt(b + 1.0) : 2.0;
    };
    const auto F2 = [&](int k, int b) {
      if (k == 1) return b == 0 ? c.sample_F2 : 2.0;
      return 2.0 - 0.1 * std::sqrt(b + 1.0);
    };
    write_test_records(t, F1, F2);
    compute_bootstrap_tests(t.run);

    std::vector<std::string> notes;
    for (const std::string& line : lines_of(t.output()))
      if (line.find("equal within rounding") != std::string::npos) notes.push_back(line);
    EXPECT_EQ(notes, std::vector<std::string>{" Data set 1 : the sample statistic " + std::string(c.value) +
                                              " and every bootstrap statistic are equal within rounding: the test is "
                                              "undefined, no p values"});
    const std::string script = t.r_script();
    EXPECT_NE(script.find("\n # Statistic 1 is undefined (its sample and bootstrap values are equal within rounding): "
                          "no p values\n"),
              std::string::npos)
        << script;
    EXPECT_EQ(script.find(" Pvalue[1, 1 ]"), std::string::npos);
    EXPECT_EQ(script.find(" NSIC[ 1 ]"), std::string::npos);
    EXPECT_NE(script.find(" Pvalue[1, 2 ]"), std::string::npos);
    EXPECT_NE(script.find(" NSIC[ 2 ]"), std::string::npos);
    // The tts file keeps the values.
    const std::vector<std::vector<std::string>> blocks = tts_blocks(t.tts(), B);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(std::count(blocks[0].begin(), blocks[0].end(), "NA"), 0);
  }
}

// A results file that ends early, or holds another model's record where
// the reading order expects one of model 1, stops the run with a line
// naming it.
TEST(ComputeBootstrapTests, TooFewRecordsStopTheRun) {
  for (const FixtureRun& f : kFixtureRuns) {
    SCOPED_TRACE(f.name);
    FixtureTests t(f);
    t.run.boot.BNUMBER = 13;
    // A record of the other model's size is refused on the standard output.
    testing::internal::CaptureStdout();
    EXPECT_THROW(compute_bootstrap_tests(t.run), FatalStop);
    const std::string messages = t.console() + testing::internal::GetCapturedStdout();
    EXPECT_NE(messages.find(std::string(f.name) + ".bpb"), std::string::npos) << messages;
  }
}

// Golden files of the nested-model run: the test section of the output
// file, the tts file and the script, free-format spacing masked (the
// script names no processor time).
TEST(ComputeBootstrapTests, NestedRunMatchesItsGoldenFiles) {
  FixtureTests t(kFixtureRuns[1]);
  t.run.files.side[static_cast<int>(SideFile::r)] = pad_to("nested.r", 256);
  compute_bootstrap_tests(t.run);
  compare_with_golden_file(lines_of(t.output()), statistics_fixture("nested.golden.out"));
  compare_with_golden_file(lines_of(t.tts()), statistics_fixture("nested.golden.tts"));
  compare_with_golden_file(lines_of(t.r_script()), statistics_fixture("nested.golden.r"));
}

}  // namespace
