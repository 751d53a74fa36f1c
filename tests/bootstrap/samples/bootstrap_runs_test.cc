// Whole program runs, as a user makes them, from scratch copies that keep
// their side files: the bootstrap samples and their fits for every example
// and every kind of sample, the record counts and order of every BOOTTEST,
// and the same files again for the same seed. The worked example's data
// come from tests/fixtures/bootstrap/samples/make_run_fixtures.py.
#include <gtest/gtest.h>

#include "support/test_paths.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_directory.h"
#include "analysis/fit_result_record.h"
#include "analysis/lagged_matrix_record.h"
#include "util/record_file.h"

namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string example_text(const std::string& name) {
  return read_text(std::filesystem::path(CORVANTIDE_EXAMPLES) / (name + ".inp"));
}

// The text with extra options appended to its first OPTIONS line.
std::string with_options(std::string text, const std::string& options) {
  text.insert(text.find(';', text.find("OPTIONS")), options);
  return text;
}

struct ProgramRun {
  ScratchDirectory scratch;
  std::string name;
  int status = -1;
  std::string console;

  // Extra files (name, bytes) are placed beside the input first.
  ProgramRun(std::string run_name, const std::string& text,
             const std::vector<std::pair<std::string, std::string>>& extra = {})
      : name(std::move(run_name)) {
    for (const auto& [file, bytes] : extra) std::ofstream(scratch.dir() / file, std::ios::binary) << bytes;
    std::ofstream(scratch.dir() / (name + ".inp")) << with_options(text, ", KILLFILE=0");
    std::ofstream(scratch.dir() / "answers") << name << ".inp\n" << name << ".out\n";
    const std::string command =
        "cd '" + scratch.dir().string() + "' && '" + CORVANTIDE_BINARY + "' < answers > console.txt 2>&1";
    status = std::system(command.c_str());
    console = read_text(scratch.dir() / "console.txt");
  }

  std::string path(const std::string& ext) const { return scratch.path(name + "." + ext); }
  std::string bytes(const std::string& ext) const { return read_text(path(ext)); }
  bool exists(const std::string& ext) const { return std::filesystem::exists(path(ext)); }

  int records(const std::string& ext) const {
    RecordFile file;
    if (!file.open_existing_for_reading(path(ext))) return -1;
    RecordReader record;
    int n = 0;
    while (file.read_record(record)) ++n;
    return n;
  }

  std::vector<FitResultRecord> fits(const std::string& ext, const ModelRecordSizes& sizes) const {
    const int n = records(ext);
    RecordFile file;
    EXPECT_TRUE(file.open_existing_for_reading(path(ext)));
    std::ostringstream sink;
    std::vector<FitResultRecord> all;
    for (int k = 0; k < n; ++k) all.push_back(read_fit_result_record(file, sizes, sink));
    return all;
  }

  std::vector<LaggedArray> samples(int K, int p) const {
    const int n = records("blc");
    RecordFile file;
    EXPECT_TRUE(file.open_existing_for_reading(path("blc")));
    std::ostringstream sink;
    std::vector<LaggedArray> all;
    for (int k = 0; k < n; ++k) all.push_back(read_lagged_matrix_record(file, K, {p}, sink));
    return all;
  }
};

TEST(BootstrapRuns, EveryExampleFitsEveryBootstrapSample) {
  struct Case {
    const char* example;
    int passes;  // bootstrap fits per sample
  };
  for (const Case& c : {Case{"exploratory_raw", 1}, Case{"confirmatory_patterns", 1}, Case{"ordinal_polychor", 1},
                        Case{"lagged_cor", 1}, Case{"nested_models", 2}}) {
    SCOPED_TRACE(c.example);
    const ProgramRun run(c.example, example_text(c.example));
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
    const ProgramRun first("seeded", text);
    const ProgramRun again("seeded", text);
    std::string other_text = text;
    other_text.replace(other_text.find("RSEED=17"), 8, "RSEED=18");
    const ProgramRun other("seeded", other_text);
    ASSERT_EQ(first.status, 0) << first.console;
    ASSERT_EQ(other.status, 0) << other.console;
    ASSERT_EQ(first.records("bpb"), 50);
    EXPECT_EQ(first.bytes("blc"), again.bytes("blc"));
    EXPECT_EQ(first.bytes("bpb"), again.bytes("bpb"));
    EXPECT_EQ(first.bytes("blc").size(), other.bytes("blc").size());
    EXPECT_NE(first.bytes("blc"), other.bytes("blc"));
    EXPECT_NE(first.bytes("bpb"), other.bytes("bpb"));
    // The observed data's fit does not depend on the seed.
    EXPECT_EQ(first.bytes("spb"), other.bytes("spb"));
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
  const std::vector<LaggedArray> samples = run.samples(1, 4);
  ASSERT_EQ(samples.size(), 60u);
  const ProgramRun together("together", stored_samples_as_data(samples, 3));
  const ProgramRun alone("alone", stored_samples_as_data(samples, 1));
  ASSERT_EQ(together.status, 0) << together.console;
  ASSERT_EQ(alone.status, 0) << alone.console;
  const std::vector<FitResultRecord> simultaneous = together.fits("spb", sizes);
  const std::vector<FitResultRecord> separate = alone.fits("spb", sizes);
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
    const ProgramRun run("worked", worked_example(c.BOOTTEST));
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.records("slc"), c.slc);
    EXPECT_EQ(run.records("spb"), c.spb);
    EXPECT_EQ(run.records("blc"), c.blc);
    ASSERT_EQ(run.records("bpb"), c.bpb);
    EXPECT_EQ(run.exists("r"), c.BOOTTEST != 0);
    const std::vector<FitResultRecord> observed = run.fits("spb", sizes);
    const std::vector<FitResultRecord> boot = run.fits("bpb", sizes);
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
  const ProgramRun observed("ordinal_polychor", example_text("ordinal_polychor"));
  ASSERT_EQ(observed.status, 0) << observed.console;
  const std::string thresholds = observed.bytes("ste");
  ASSERT_EQ(thresholds.size(), 4u * 11u * 8u + 8u);
  for (const int GENMAN : {3, 4}) {
    SCOPED_TRACE("GENMAN " + std::to_string(GENMAN));
    const ProgramRun run("genman", with_options(example_text("ordinal_polychor"), ", GENMAN=" + std::to_string(GENMAN)),
                         {{"genman.pth", thresholds}});
    ASSERT_EQ(run.status, 0) << run.console;
    ASSERT_EQ(run.records("bpb"), 50);
    const std::vector<LaggedArray> samples = run.samples(1, 4);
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
  const ProgramRun missing("genman", with_options(example_text("ordinal_polychor"), ", GENMAN=3"));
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
    const ProgramRun run("kind", text);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.records("bpb"), 50);
    const std::vector<LaggedArray> samples = run.samples(c.K, deletion ? 5 : 6);
    ASSERT_EQ(samples.size(), 50u);
    for (const LaggedArray& sigma : samples)
      for (int i = 1; i <= sigma.rows(); ++i) EXPECT_TRUE(std::isfinite(sigma(c.K, i, 1)) && sigma(0, i, i) > 0.0);
  }
}

}  // namespace
