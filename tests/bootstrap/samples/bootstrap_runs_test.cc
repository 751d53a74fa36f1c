// Whole program runs, as a user makes them, from scratch copies that keep
// their side files: the bootstrap samples and their fits for every example
// and every kind of sample, the record counts and order of every BOOTTEST,
// the same files again for the same seed, and the note on a fit whose
// factor process remembers longer than half a sample. The worked example's
// data come from tests/fixtures/bootstrap/samples/make_run_fixtures.py.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/fit_result_record.h"
#include "sample_test_support.h"
#include "support/program_run.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/text_lines.h"
#include "util/record_file.h"

namespace {

// A run that keeps its side files (KILLFILE 0), with the files given placed
// beside its input first.
ProgramRun kept_run(const std::string& name, const std::string& text, const FilesBeside& beside = {}) {
  return ProgramRun(name, with_options(text, ", KILLFILE=0"), beside);
}

// Every fit-result record of the run's side file.
std::vector<FitResultRecord> fits_of(const ProgramRun& run, const std::string& extension,
                                     const ModelRecordSizes& sizes) {
  const int n = run.records(extension);
  RecordFile file;
  EXPECT_TRUE(file.open_existing_for_reading(run.path(extension)));
  std::ostringstream sink;
  std::vector<FitResultRecord> all;
  for (int k = 0; k < n; ++k) all.push_back(read_fit_result_record(file, sizes, sink));
  return all;
}

TEST(BootstrapRuns, EveryExampleFitsEveryBootstrapSample) {
  struct Case {
    const char* example;
    int passes;  // bootstrap fits per sample
  };
  for (const Case& c : {Case{"exploratory_raw", 1}, Case{"confirmatory_patterns", 1}, Case{"ordinal_polychor", 1},
                        Case{"lagged_cor", 1}, Case{"nested_models", 2}}) {
    SCOPED_TRACE(c.example);
    const ProgramRun run = kept_run(c.example, example_text(c.example));
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find(" Generate bootstrap samples\n"), std::string::npos);
    EXPECT_EQ(run.records("blc"), 50);
    EXPECT_EQ(run.records("bpb"), 50 * c.passes);
  }
}

TEST(BootstrapRuns, TheSameSeedGivesTheSameFilesAndAnotherSeedOthers) {
  for (const std::string options : {"", ", BOOTTYPE=MBB", ", BOOTTYPE=MBB, MBBOPT=2"}) {
    SCOPED_TRACE("options" + options);
    const std::string text = with_options(example_text("exploratory_raw"), options);
    const ProgramRun first = kept_run("seeded", text);
    const ProgramRun again = kept_run("seeded", text);
    std::string other_text = text;
    other_text.replace(other_text.find("RSEED=17"), 8, "RSEED=18");
    const ProgramRun other = kept_run("seeded", other_text);
    ASSERT_EQ(first.status, 0) << first.console;
    ASSERT_EQ(other.status, 0) << other.console;
    ASSERT_EQ(first.records("bpb"), 50);
    EXPECT_EQ(read_text(first.path("blc")), read_text(again.path("blc")));
    EXPECT_EQ(read_text(first.path("bpb")), read_text(again.path("bpb")));
    EXPECT_EQ(read_text(first.path("blc")).size(), read_text(other.path("blc")).size());
    EXPECT_NE(read_text(first.path("blc")), read_text(other.path("blc")));
    EXPECT_NE(read_text(first.path("bpb")), read_text(other.path("bpb")));
    // The observed data's fit does not depend on the seed.
    EXPECT_EQ(read_text(first.path("spb")), read_text(other.path("spb")));
  }
}

// Two data sets of three individuals (ISAMPLE 2, NSUB 3), ten samples each.
std::string worked_example(int BOOTTEST) {
  const std::string model = "MNAMES = X1, X2, X3, X4;\nFNAMES = F;\nLAMBDA =\n*0.7\n*0.7\n*0.7\n*0.7\n";
  std::string text = "TITLE = Two data sets of three individuals;\n"
                     "OPTIONS = DATA=RAW, TYPE=2, MV=4, NF=1, NAR=1, NLAG=1, NT=100, NSUB=3, ISAMPLE=2, "
                     "BNUMBER=10, RSEED=5, BOOTTEST=" +
                     std::to_string(BOOTTEST) + ";\n" + model + "AR1 =\n*0.5\n***\n";
  // The second model fixes the AR weight, so its records show it.
  if (BOOTTEST == 2)
    text += "OPTIONS = DATA=COR, TYPE=2, MV=4, NF=1, NAR=1, NLAG=1, NT=100, NSUB=3;\n" + model + "AR1 =\n0.3\n***\n";
  return text + read_text(fixture_path("bootstrap/samples/worked_example_data.txt"));
}

// The samples of the blc file written out as lagged matrices of NSUB
// individuals per data set, in full precision, for a run of their own.
std::string stored_samples_as_data(const std::vector<LaggedArray>& samples, int NSUB) {
  const std::string model = "MNAMES = X1, X2, X3, X4;\nFNAMES = F;\nLAMBDA =\n*0.7\n*0.7\n*0.7\n*0.7\nAR1 =\n*0.5\n";
  std::ostringstream text;
  text << "TITLE = The stored samples as data;\nOPTIONS = DATA=COR, TYPE=2, MV=4, NF=1, NAR=1, NLAG=1, NT=100, NSUB="
       << NSUB << ", ISAMPLE=" << samples.size() / static_cast<std::size_t>(NSUB) << ", BNUMBER=5, RSEED=5;\n"
       << model << "***\n";
  text.precision(17);
  for (const LaggedArray& sigma : samples)
    for (int k = 0; k <= sigma.max_lag(); ++k)
      for (int i = 1; i <= sigma.rows(); ++i) {
        for (int j = 1; j <= sigma.cols(); ++j) text << " " << sigma(k, i, j);
        text << "\n";
      }
  return text.str();
}

void expect_same_estimates(const FitResultRecord& a, const FitResultRecord& b) {
  EXPECT_NEAR(a.F, b.F, 1e-10);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(a.loadings(i, 1), b.loadings(i, 1), 1e-8);
  EXPECT_NEAR(a.A(1, 1, 1), b.A(1, 1, 1), 1e-8);
}

// Each bootstrap fit of the worked example (BOOTTEST 3) equals the fit of
// the samples it should have read, fitted as observed data: the first 20
// fits take the three records of one replication together, the next 60
// one record each, in the order of the file.
void expect_fits_of_the_stored_samples(const ProgramRun& run, const std::vector<FitResultRecord>& boot) {
  const ModelRecordSizes sizes{4, 1, 1, 0, 1};
  const std::vector<LaggedArray> samples = lagged_records(run.path("blc"), 1, 4);
  ASSERT_EQ(samples.size(), 60u);
  const ProgramRun together = kept_run("together", stored_samples_as_data(samples, 3));
  const ProgramRun alone = kept_run("alone", stored_samples_as_data(samples, 1));
  ASSERT_EQ(together.status, 0) << together.console;
  ASSERT_EQ(alone.status, 0) << alone.console;
  const std::vector<FitResultRecord> simultaneous = fits_of(together, "spb", sizes);
  const std::vector<FitResultRecord> separate = fits_of(alone, "spb", sizes);
  ASSERT_EQ(simultaneous.size(), 20u);
  ASSERT_EQ(separate.size(), 60u);
  for (std::size_t k = 0; k < 20; ++k) {
    SCOPED_TRACE("simultaneous fit " + std::to_string(k + 1));
    expect_same_estimates(boot[k], simultaneous[k]);
  }
  for (std::size_t k = 0; k < 60; ++k) {
    SCOPED_TRACE("separate fit " + std::to_string(k + 1));
    expect_same_estimates(boot[20 + k], separate[k]);
  }
}

TEST(BootstrapRuns, RecordCountsAndOrderOfEveryBootstrapTest) {
  const ModelRecordSizes sizes{4, 1, 1, 0, 1};
  struct Case {
    int BOOTTEST;
    int slc, spb, blc, bpb;
  };
  // BOOTTEST 3 is the worked example: 2 simultaneous fits writing 6 slc
  // records, 6 separate fits (8 spb), 60 blc records (2 x 10 replications
  // of 3 individuals), 20 simultaneous and 60 separate bootstrap fits.
  for (const Case& c : {Case{0, -1, 2, 60, 20}, Case{1, -1, 2, 60, 20}, Case{2, 6, 4, 60, 40}, Case{3, 6, 8, 60, 80}}) {
    SCOPED_TRACE("BOOTTEST " + std::to_string(c.BOOTTEST));
    const ProgramRun run = kept_run("worked", worked_example(c.BOOTTEST));
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.records("slc"), c.slc);
    EXPECT_EQ(run.records("spb"), c.spb);
    EXPECT_EQ(run.records("blc"), c.blc);
    ASSERT_EQ(run.records("bpb"), c.bpb);
    EXPECT_EQ(std::filesystem::exists(run.path("r")), c.BOOTTEST != 0);
    const std::vector<FitResultRecord> observed = fits_of(run, "spb", sizes);
    const std::vector<FitResultRecord> boot = fits_of(run, "bpb", sizes);
    if (c.BOOTTEST == 2) {
      // Model 1 first (its AR weight free), then model 2 (fixed at 0.3).
      for (int k = 0; k < 4; ++k) EXPECT_EQ(observed[k].A(1, 1, 1) == 0.3, k >= 2) << "spb record " << k + 1;
      for (int k = 0; k < 40; ++k) EXPECT_EQ(boot[k].A(1, 1, 1) == 0.3, k >= 20) << "bpb record " << k + 1;
    }
    if (c.BOOTTEST == 3) expect_fits_of_the_stored_samples(run, boot);
  }
}

TEST(BootstrapRuns, OrdinalSamplesFromPopulationThresholds) {
  // The thresholds of an earlier run's observed data (its ste file) serve
  // as the population thresholds (pth) of the next run.
  const ProgramRun observed = kept_run("ordinal_polychor", example_text("ordinal_polychor"));
  ASSERT_EQ(observed.status, 0) << observed.console;
  const std::string thresholds = read_text(observed.path("ste"));
  ASSERT_EQ(thresholds.size(), 4u * 11u * 8u + 8u);
  for (const int GENMAN : {3, 4}) {
    SCOPED_TRACE("GENMAN " + std::to_string(GENMAN));
    const std::string text = with_options(example_text("ordinal_polychor"), ", GENMAN=" + std::to_string(GENMAN));
    const ProgramRun run = kept_run("genman", text, {{"genman.pth", thresholds}});
    ASSERT_EQ(run.status, 0) << run.console;
    ASSERT_EQ(run.records("bpb"), 50);
    const std::vector<LaggedArray> samples = lagged_records(run.path("blc"), 1, 4);
    ASSERT_EQ(samples.size(), 50u);
    for (const LaggedArray& sigma : samples) {
      if (GENMAN == 4) {
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(sigma(0, i, i), 1.0);
      } else {
        // Sums of squares of centred category scores of 200 occasions.
        for (int i = 1; i <= 4; ++i) EXPECT_GT(sigma(0, i, i), 20.0);
      }
    }
  }
  // Without the file the run stops with its message.
  const ProgramRun missing = kept_run("genman", with_options(example_text("ordinal_polychor"), ", GENMAN=3"));
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.console.find("  ERROR: PTH FILE CANNOT BE OPENED"), std::string::npos) << missing.console;
}

TEST(BootstrapRuns, EveryKindOfSampleIsFitted) {
  struct Case {
    const char* what;
    const char* example;
    std::string options;
    int K;  // lags of the sample records
  };
  const Case cases[] = {
      {"specific AR(1) parts", "exploratory_raw", ", SPEAR=YES", 2},
      {"specific AR(1) parts, ARMA(1,1)", "confirmatory_patterns", ", SPEAR=YES", 2},
      {"P-technique", "exploratory_raw", ", PFACTOR=YES", 2},
      {"moving blocks joined", "exploratory_raw", ", BOOTTYPE=MBB", 2},
      {"moving blocks in place", "exploratory_raw", ", BOOTTYPE=MBB, MBBOPT=2, BLOCKLEN=10", 2},
      {"more model-free lags than fitted ones", "exploratory_raw", ", NLCF=4", 4},
      {"a deleted variable", "exploratory_raw", ", BOOTTYPE=MBB", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = with_options(example_text(c.example), c.options);
    const bool deletion = std::string(c.what) == "a deleted variable";
    if (deletion) text.insert(text.find("***"), "DMNAMES = V6;\n");
    const ProgramRun run = kept_run("kind", text);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.records("bpb"), 50);
    const std::vector<LaggedArray> samples = lagged_records(run.path("blc"), c.K, deletion ? 5 : 6);
    ASSERT_EQ(samples.size(), 50u);
    for (const LaggedArray& sigma : samples)
      for (int i = 1; i <= sigma.rows(); ++i) EXPECT_TRUE(std::isfinite(sigma(c.K, i, 1)) && sigma(0, i, i) > 0.0);
  }
}

// Lagged correlations of lags 0..2 that a one-factor AR(1) model with
// loadings 0.8, 0.7, 0.7, 0.6 and AR weight m implies exactly, so that the
// observed fit finds m: R(0) = L L' + diag(1 - L^2), R(k) = m^k L L'.
std::string exact_ar1_specification(double m) {
  const double L[] = {0.8, 0.7, 0.7, 0.6};
  std::ostringstream text;
  text << "TITLE = One AR(1) factor;\n"
          "OPTIONS = DATA=COR, TYPE=2, MV=4, NF=1, NAR=1, NLAG=2, NT=200, NSUB=1, BNUMBER=5, RSEED=41;\n"
          "LAMBDA =\n?\n?\n?\n?\nAR1 =\n?\n***\n";
  text.setf(std::ios::fixed);
  text.precision(6);
  for (int k = 0; k <= 2; ++k)
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) text << ' ' << (i == j && k == 0 ? 1.0 : std::pow(m, k) * L[i] * L[j]);
      text << '\n';
    }
  return text.str();
}

TEST(BootstrapRuns, SamplesShorterThanTwiceTheMemoryOfTheirProcessGetANote) {
  // With NT = 200, m = 0.995 leaves NT (1 - m) = 1 and m = 0.98 leaves 4.
  for (const double m : {0.995, 0.98}) {
    SCOPED_TRACE(m);
    const ProgramRun run("memory", exact_ar1_specification(m));
    ASSERT_EQ(run.status, 0) << run.console;
    const std::string out = read_text(run.path("out"));
    const std::size_t note =
        out.find(" Data set 1 : the parametric samples are simulated from a factor process with a memory of 200 "
                 "occasions (1/(1 - m), m = 0.9950 the largest eigenvalue modulus of the companion matrix of its AR "
                 "weights), longer than half a sample: samples of NT = 200 occasions cannot show the correlations "
                 "this fit implies, so the standard errors and limits below deserve caution\n"
                 " Data set 1 : the moving-block bootstrap (BOOTTYPE = MBB) resamples the observed series and does "
                 "not simulate from the fit\n");
    const bool short_samples = m == 0.995;
    EXPECT_EQ(note != std::string::npos, short_samples);
    EXPECT_EQ(count_of(out, "memory of"), short_samples ? 1 : 0);
    if (short_samples) {
      EXPECT_LT(note, out.find(" * Point Estimates *"));
    }
  }
}

}  // namespace
