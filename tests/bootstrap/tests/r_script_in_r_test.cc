// The tests that need R: the scripts that seeded runs write, run to their
// end by `Rscript --vanilla`, for every test (BOOTTEST 1, 2 and 3, the last
// with three individuals), every largest degree FORDER from 1 to 7 and every
// target, a script with undefined statistics, one with statistics equal
// within rounding, and one whose smoothing lost a stage to an objective that
// is not finite. In R, each
// empirical p value must be the share of the tts file's bootstrap
// statistics strictly above its sample statistic, each smoothed p value
// must lie in [0, 1], and PSIC must be the p value of the BIC's order. The
// runs are the committed inputs of tests/fixtures/bootstrap/tests/statistics
// (two data sets, 12 bootstrap samples each). The test fails when Rscript is
// missing: `bash .ci/run` installs r-base-core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bootstrap/tests/bootstrap_tests.h"
#include "bootstrap/tests/r_script.h"
#include "bootstrap_tests_support.h"
#include "smoothing_test_support.h"
#include "support/program_run.h"

namespace {

// Sources the script in a fresh R and prints what it left, one value to a
// line: "P k row value", "NSIC k value", "PSIC k value", then "END".
constexpr const char* kCheck = R"(args <- commandArgs(trailingOnly = TRUE)
source(args[1])
for (k in seq_len(ncol(Pvalue))) {
  for (row in seq_len(nrow(Pvalue))) cat("P", k, row, sprintf("%.17g", Pvalue[row, k]), "\n")
  cat("NSIC", k, NSIC[k], "\n")
  cat("PSIC", k, sprintf("%.17g", PSIC[k]), "\n")
}
cat("END\n")
)";

struct ScriptResults {
  std::vector<std::vector<double>> P;  // [k][row]
  std::vector<int> NSIC;
  std::vector<double> PSIC;
  bool ended = false;
};

// Runs the script in its own directory (R's plots go to Rplots.pdf there).
ScriptResults run_in_r(const std::filesystem::path& dir, const std::string& script) {
  write_text(dir / "check.R", kCheck);
  const std::string command = "cd '" + dir.string() + "' && Rscript --vanilla check.R '" + script +
                              "' > r_output.txt 2> r_errors.txt";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << read_text(dir / "r_errors.txt");
  ScriptResults r;
  std::istringstream in(read_text(dir / "r_output.txt"));
  for (std::string kind; in >> kind;) {
    if (kind == "END") {
      r.ended = true;
      break;
    }
    std::size_t k = 0;
    in >> k;
    if (r.P.size() < k) {
      r.P.resize(k);
      r.NSIC.resize(k);
      r.PSIC.resize(k);
    }
    if (kind == "P") {
      int row = 0;
      double value = 0.0;
      in >> row >> value;
      r.P[k - 1].push_back(value);
    } else if (kind == "NSIC") {
      in >> r.NSIC[k - 1];
    } else {
      in >> r.PSIC[k - 1];
    }
  }
  return r;
}

// What R computed against the tts file the same run wrote: statistic k is
// smoothed when its bootstrap values were (NSIC >= 0), with blocks rows - 1
// orders; an undefined statistic, and those named in without_p, have no p
// value at all.
void expect_p_values(const ScriptResults& r, const std::string& tts, int ISAMPLE, int BNUMBER, int max_degree,
                     const std::vector<int>& without_p = {}) {
  ASSERT_TRUE(r.ended) << "the script did not run to its end";
  const std::vector<std::vector<std::string>> blocks = tts_blocks(tts, BNUMBER);
  ASSERT_EQ(static_cast<int>(blocks.size()), ISAMPLE);
  ASSERT_EQ(static_cast<int>(r.P.size()), ISAMPLE);
  const int rows = bootstrap::pvalue_rows(max_degree);
  const int orders = bootstrap::order_block_count(max_degree);
  for (int k = 1; k <= ISAMPLE; ++k) {
    SCOPED_TRACE("statistic " + std::to_string(k));
    const std::vector<double>& P = r.P[static_cast<std::size_t>(k - 1)];
    ASSERT_EQ(static_cast<int>(P.size()), rows);
    const std::vector<std::string>& block = blocks[static_cast<std::size_t>(k - 1)];
    if (block[0] == "NA" || std::find(without_p.begin(), without_p.end(), k) != without_p.end()) {
      for (const double p : P) EXPECT_EQ(p, -1.0);
      EXPECT_EQ(r.NSIC[static_cast<std::size_t>(k - 1)], -1);
      EXPECT_EQ(r.PSIC[static_cast<std::size_t>(k - 1)], -1.0);
      continue;
    }
    const double sample = std::stod(block[0]);
    int defined = 0, above = 0;
    for (int b = 1; b <= BNUMBER; ++b) {
      if (block[static_cast<std::size_t>(b)] == "NA") continue;
      ++defined;
      if (std::stod(block[static_cast<std::size_t>(b)]) > sample) ++above;
    }
    EXPECT_DOUBLE_EQ(P[0], static_cast<double>(above) / defined);
    const int nsic = r.NSIC[static_cast<std::size_t>(k - 1)];
    if (nsic < 0) continue;  // no smoothing: the bootstrap values had no spread
    ASSERT_LT(nsic, orders);
    for (int row = 2; row <= rows; ++row) {
      const double p = P[static_cast<std::size_t>(row - 1)];
      if (row - 2 < orders) {
        EXPECT_GE(p, 0.0) << "row " << row;
        EXPECT_LE(p, 1.0) << "row " << row;
      } else {
        EXPECT_EQ(p, -1.0) << "row " << row;
      }
    }
    EXPECT_EQ(r.PSIC[static_cast<std::size_t>(k - 1)], P[static_cast<std::size_t>(nsic + 1)]);
  }
}

struct Case {
  const char* run;  // a committed input
  std::string options;
  int max_degree;
};

TEST(RScriptInR, WrittenScriptsRunToTheirEnd) {
  ASSERT_EQ(std::system("command -v Rscript > /dev/null 2>&1"), 0)
      << "Rscript is missing: bash .ci/run installs Debian's r-base-core";
  std::vector<Case> cases{{"fit", "", 5},
                          {"nested", "", 5},
                          {"individual", "", 5},
                          {"fit", ", FORDER=7, FTARGET=2", 7},
                          {"nested", ", FORDER=7, FTARGET=3", 7},
                          {"individual", ", FORDER=7", 7}};
  for (int FORDER = 1; FORDER <= 6; ++FORDER)
    cases.push_back({"individual", ", FORDER=" + std::to_string(FORDER) + ", FTARGET=" + std::to_string(1 + FORDER % 3),
                     FORDER});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.run) + c.options);
    const ProgramRun run(c.run, with_options(read_required_text(statistics_fixture(std::string(c.run) + ".inp")),
                                             c.options));
    ASSERT_EQ(run.status, 0) << run.console;
    const ScriptResults r = run_in_r(run.scratch.dir(), run.name + ".r");
    expect_p_values(r, read_text(run.path("tts")), 2, 12, c.max_degree);
  }

  // Zero denominators: replicates 3 and 7 of statistic 1, and the sample
  // of statistic 2, are undefined.
  SCOPED_TRACE("undefined statistics");
  const ModelSpecification model1 = fixture_model(1, 1);
  const ModelSpecification model2 = fixture_model(2, 1);
  TestsRun t(2, 2, 12, model1, model2);
  t.create_records();
  const auto F1 = [](int k, int b) { return (k == 1 && (b == 3 || b == 7)) || (k == 2 && b == 0) ? 0.0 : 2.0; };
  const auto F2 = [&](int k, int b) { return 2.0 - 0.1 * std::sqrt(1.0 + b + 5.0 * k); };
  for (int k = 1; k <= 2; ++k) write_F(t.run.units.sample_results, F1(k, 0), sizes_of(model1));
  for (int k = 1; k <= 2; ++k) write_F(t.run.units.sample_results, F2(k, 0), sizes_of(model2));
  for (int k = 1; k <= 2; ++k)
    for (int b = 1; b <= 12; ++b) write_F(t.run.units.bootstrap_results, F1(k, b), sizes_of(model1));
  for (int k = 1; k <= 2; ++k)
    for (int b = 1; b <= 12; ++b) write_F(t.run.units.bootstrap_results, F2(k, b), sizes_of(model2));
  t.rewind_records();
  bootstrap::compute_bootstrap_tests(t.run);
  const std::string tts = t.tts();
  t.r_script();
  const ScriptResults r = run_in_r(t.scratch.dir(), t.path("r"));
  expect_p_values(r, tts, 2, 12, 5);
  ASSERT_EQ(r.P.size(), 2u);
  EXPECT_EQ(r.P[1][0], -1.0);
}

// A model tested against itself: data set 1's statistics are -2.2e-16 in
// the sample and 0 in every replicate, and the script leaves its p values
// at -1 and runs on to data set 2's.
TEST(RScriptInR, StatisticsEqualWithinRoundingKeepNoPValue) {
  TestsRun t(2, 2, 12, fixture_model(1, 1), fixture_model(2, 1));
  write_test_records(
      t, [](int, int) { return 2.0; },
      [](int k, int b) { return k == 1 ? (b == 0 ? std::nextafter(2.0, 3.0) : 2.0) : 2.0 - 0.1 * std::sqrt(1.0 + b); });
  bootstrap::compute_bootstrap_tests(t.run);
  const std::string tts = t.tts();
  t.r_script();
  const ScriptResults r = run_in_r(t.scratch.dir(), t.path("r"));
  expect_p_values(r, tts, 2, 12, 5, {1});
  ASSERT_EQ(r.P.size(), 2u);
  EXPECT_GE(r.NSIC[1], 0);
}

TEST(RScriptInR, AFailedSmoothingStageLeavesItsOrderAtMinusOne) {
  ASSERT_EQ(std::system("command -v Rscript > /dev/null 2>&1"), 0)
      << "Rscript is missing: bash .ci/run installs Debian's r-base-core";
  // Goodness-of-fit statistics equal to seeded replicates whose beta
  // smoothing meets an objective of -Inf: at its stage of degree 3 (30
  // replicates), or at its linear stage (20), where the console's "A Bug in
  // the program!" once stood beside the p values of a stage that had fitted
  // nothing. The script once wrote "fmin2 <- c ( -Inf)" and an AIC of -Inf.
  struct Case {
    const char* what;
    const std::vector<double>& values;
    int fitted;
    std::string note;
  };
  const Case cases[] = {
      {"the stage of degree 3 fails", seeded_replicates::ar_weight_30, 1,
       " Data set 1 : the smoothing stage of degree 3 met an objective that is not finite (an infinite density at "
       "an end of the target's support; the console's \"A Bug in the program!\"): no smoothed p values from this "
       "degree on (-1 in the R script's Pvalue)\n"},
      {"the linear stage fails", seeded_replicates::ar_weight, 0,
       " Data set 1 : no smoothed p values (-1 in the R script's Pvalue), since the first smoothing stage met an "
       "objective that is not finite (an infinite density at an end of the target's support; the console's \"A Bug "
       "in the program!\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int BNUMBER = static_cast<int>(c.values.size());
    const ModelSpecification model1 = fixture_model(1, 1);
    TestsRun t(1, 1, BNUMBER, model1);
    t.run.smoothing.FTARGET = kBetaTarget;
    t.create_records();
    const double sample = 0.3;
    write_F(t.run.units.sample_results, sample, sizes_of(model1));
    for (const double F : c.values) write_F(t.run.units.bootstrap_results, F, sizes_of(model1));
    t.rewind_records();
    bootstrap::compute_bootstrap_tests(t.run);
    ASSERT_EQ(t.run.smoothing_results.fitted_stages, c.fitted);
    EXPECT_NE(t.console().find(" A Bug in the program!"), std::string::npos);
    EXPECT_NE(t.output().find(c.note), std::string::npos) << t.output();
    const std::string script = t.r_script();
    EXPECT_EQ(script.find("Inf"), std::string::npos);
    EXPECT_EQ(script.find("NaN"), std::string::npos);
    const ScriptResults r = run_in_r(t.scratch.dir(), t.path("r"));
    ASSERT_TRUE(r.ended) << "the script did not run to its end";
    ASSERT_EQ(r.P.size(), 1u);
    const std::vector<double>& P = r.P[0];
    ASSERT_EQ(P.size(), 4u);
    const auto above = std::count_if(c.values.begin(), c.values.end(), [sample](double F) { return F > sample; });
    EXPECT_DOUBLE_EQ(P[0], static_cast<double>(above) / BNUMBER);
    for (int row = 2; row <= 1 + c.fitted; ++row) {
      EXPECT_GE(P[static_cast<std::size_t>(row - 1)], 0.0) << row;
      EXPECT_LE(P[static_cast<std::size_t>(row - 1)], 1.0) << row;
    }
    for (int row = 2 + c.fitted; row <= 4; ++row) EXPECT_EQ(P[static_cast<std::size_t>(row - 1)], -1.0) << row;
    if (c.fitted > 0) {
      EXPECT_EQ(r.PSIC[0], P[static_cast<std::size_t>(r.NSIC[0] + 1)]);
    } else {
      EXPECT_EQ(r.NSIC[0], -1);
      EXPECT_EQ(r.PSIC[0], -1.0);
    }
  }
}

}  // namespace
