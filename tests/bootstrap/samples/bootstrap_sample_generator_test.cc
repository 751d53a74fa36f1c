// The generator on its record files: what it reads for each data set, the
// order and shape of the records it writes, and the stops on records that
// are missing or of another size. Expected samples come from the samplers
// themselves, fed the model or the series the generator should have read.
#include "bootstrap/samples/bootstrap_sample_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>

#include "analysis/fitted_model_record.h"
#include "analysis/lagged_matrix_record.h"
#include "analysis/threshold_record.h"
#include "bootstrap/samples/moving_block_sample.h"
#include "bootstrap/samples/parametric_sample.h"
#include "estimation/raw_series.h"
#include "run/side_files.h"
#include "sample_test_support.h"
#include "support/name_lists.h"
#include "support/scratch_directory.h"
#include "util/fatal_stop.h"
#include "util/matrix_algebra.h"

namespace {

// Holds what a generator test needs. Call set_model first, change single settings after it, write
// the input records, then call generate and lastly samples. run keeps pointers to console and
// report, so a copied or moved GeneratorRun would still point into the old object.
struct GeneratorRun {
  // Declared first and so destroyed last: the record files held by run are gone before the
  // directory that contains them.
  ScratchDirectory scratch;
  std::ostringstream console, report;
  RunState run;
  BootstrapSampleGenerator generator;

  // The defaults describe a parametric run of one individual with 30 occasions and five continuous
  // samples; tests of the moving blocks switch BOOTTYPE to 1 and set the block options themselves.
  GeneratorRun() {
    run.files.side = side_file_names(scratch.path("run."));
    run.console_out = &console;
    run.report = &report;
    // The expected samplers start from the same seeds, which is what lets the tests compare
    // records for exact equality instead of within a tolerance.
    run.random = reference_seeds();
    ModelSpecification& s = run.model1;
    s.nt = 30;
    s.nsubject = 1;
    s.NLCF = 0;
    run.boot.BNUMBER = 5;
    run.boot.BOOTTYPE = 2;
    run.boot.GENMAN = kContinuousSamples;
  }

  // The names in run.files may be padded with blanks, which would otherwise become part of the
  // path that is opened.
  std::string path(SideFile file) const { return trim_trailing_blanks(run.files[file]); }

  // Overwrites nsubject and NLCF as well as the model orders, so a test that wants other values
  // must set them after this call.
  void set_model(const ModelShape& shape, int nsubject = 1) {
    ModelSpecification& s = run.model1;
    s.mv = shape.p;
    s.nf = shape.m;
    s.nar = shape.nar;
    s.nma = shape.nma;
    s.nlag = shape.L;
    // NLCF decides the lags of the sample records; here it equals the fitted lags, and the layout
    // test raises it above them.
    s.NLCF = shape.L;
    s.spear = shape.spear ? kSpearYes : 2;
    s.nsubject = nsubject;
    s.mnames = padded_numbered_names("V", shape.p);
  }

  // Writes one record per data set, then closes the file and opens it again as the unit the
  // generator reads, positioned at the first record. A failed ASSERT leaves this helper but not
  // the test that called it.
  void write_fitted_models(const std::vector<FittedModelRecord>& records, const ModelShape& shape) {
    RecordFile sps;
    ASSERT_TRUE(sps.open_create_for_writing(path(SideFile::sps)));
    // The sizes come from the shape argument, not from run.model1, so a test can store a record
    // that does not match the specification.
    for (const FittedModelRecord& r : records)
      write_fitted_model_record(sps, r, ModelRecordSizes{shape.p, shape.m, shape.nar, shape.nma, shape.L, shape.spear},
                                std::cout);
    sps.close();
    ASSERT_TRUE(run.units.fitted_models.open_existing_for_reading(path(SideFile::sps)));
  }

  // Takes one matrix per individual, occasions in rows and variables in columns, in the order the
  // generator will read them. The matrices still include the variables that the fit deleted.
  void write_raw_series(const std::vector<Matrix>& series) {
    RecordFile srd;
    ASSERT_TRUE(srd.open_create_for_writing(path(SideFile::srd)));
    for (const Matrix& x : series) write_raw_series_record(srd, x, std::cout);
    srd.close();
    ASSERT_TRUE(run.units.raw_series.open_existing_for_reading(path(SideFile::srd)));
  }

  // Leaves just the file behind and opens no unit in run: the generator opens the threshold file
  // by its name, which is why a test can provoke the missing-file stop by not calling this.
  void write_population_thresholds(const std::vector<Matrix>& records) {
    RecordFile pth;
    ASSERT_TRUE(pth.open_create_for_writing(path(SideFile::pth)));
    for (const Matrix& T : records) write_threshold_record(pth, T, std::cout);
  }

  // Runs the generator once per data set; false when the run stopped.
  bool generate(int data_sets, const std::vector<int>& deleted = {}) {
    // Successive calls append while the unit is open. Once samples has closed it, the next call
    // creates the file afresh.
    if (!run.units.bootstrap_samples.is_open()) {
      EXPECT_TRUE(run.units.bootstrap_samples.open_create_for_writing(path(SideFile::blc)));
    }
    // A stop becomes a return value, so the test can go on to check the message and the records
    // written for earlier data sets.
    try {
      // One call handles one data set and reads on from where the last call stopped in the input
      // files, so the order of the records decides which data set gets which model.
      for (int d = 1; d <= data_sets; ++d) generator.generate_bootstrap_samples(run, deleted);
    } catch (const FatalStop&) {
      return false;
    }
    return true;
  }

  // Every record of the blc file at width p and lags 0..K.
  std::vector<LaggedArray> samples(int K, int p) {
    // The file must be closed before it is read back, so that what was written is on disk. Call
    // this after the last generate whose records are wanted.
    run.units.bootstrap_samples.close();
    return lagged_records(path(SideFile::blc), K, p);
  }
};

// Population thresholds of p variables, each with the one threshold 0.
Matrix one_threshold_each(int p) {
  // Column 1 holds the lower bound -1e10, the thresholds start in column 2, and 1e10 marks their
  // end. Column 2 keeps its initial 0, which is the single threshold, so the marker goes in column
  // 3.
  Matrix T(p, 11, 0.0);
  for (int i = 1; i <= p; ++i) {
    T(i, 1) = -1e10;
    T(i, 3) = 1e10;
  }
  return T;
}

TEST(BootstrapSampleGenerator, ParametricRecordsComeReplicationByReplicationIndividualByIndividual) {
  // Two data sets of three individuals, five replications each: 30
  // records, the stream continuing from data set to data set, the second
  // data set drawn from the second fitted model.
  const ModelShape shape{4, 2, 1, 1, 2, false};
  GeneratorRun g;
  g.set_model(shape, 3);
  const std::vector<FittedModelRecord> fitted{fitted_record(shape, 0.0), fitted_record(shape, 0.1)};
  g.write_fitted_models(fitted, shape);
  ASSERT_TRUE(g.generate(2)) << g.console.str();
  const std::vector<LaggedArray> records = g.samples(2, 4);
  ASSERT_EQ(records.size(), 30u);
  // A single random state runs through both models. If the generator reseeded for the second data
  // set, the comparison would fail from record 16 on.
  RandomGeneratorState random = reference_seeds();
  std::size_t next = 0;
  for (const FittedModelRecord& record : fitted) {
    const ParametricModel model = parametric_model_from_record(record);
    // A new sampler is built per fitted model; its 30 occasions and 2 lags must equal nt and NLCF
    // of the run, or the draws would no longer line up.
    ParametricSampler sampler(model, {kContinuousSamples, false, false, 30, 2}, Matrix(), NameList(), g.console,
                              g.report);
    LaggedArray sigma;
    // Five replications of three individuals give 15 records. The individuals share the fitted
    // model of their data set, so plain repeated draws give the expected order.
    for (int n = 0; n < 15; ++n) {
      sampler.simulate_parametric_sample(random, sigma);
      // The index is advanced in the comparison, before the message is built, so the message shows
      // the record number counted from 1.
      EXPECT_EQ(records[next++], sigma) << "record " << next;
    }
  }
  // Equal seeds at the end show that the generator used exactly as many random numbers as the 30
  // samples need, with no extra draws.
  EXPECT_EQ(g.run.random.seeds[0], random.seeds[0]);
  EXPECT_EQ(g.run.random.seeds[2], random.seeds[2]);
  // The size the space check asks for is the file's size.
  EXPECT_EQ(std::filesystem::file_size(g.path(SideFile::blc)), sample_file_bytes(2, 5, 3, 2, 4));
}

TEST(SampleFileBytes, EveryRecordOfEveryDataSetWithItsFraming) {
  struct Case {
    const char* what;
    int ISAMPLE, BNUMBER, nsubject, K, p;
    std::uint64_t bytes;
  };
  // Counts that do not fit in 64 bits must give this maximum; a wrapped product could look like a
  // small file and pass a space check.
  const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  // In the second case a record is one 8-byte double plus 8 bytes of lengths, so 30 records take
  // 480 bytes. In the last, 2147483647 lags of 46340 x 46340 doubles are about 3.7e19 bytes,
  // beyond the 64-bit limit of about 1.8e19 for a single record.
  const Case cases[] = {
      // 3 lags of 4 x 4 doubles and two 4-byte lengths: 392 bytes a sample.
      {"BNUMBER = 99999999 of lagged_cor", 1, 99999999, 1, 2, 4, 39199999608ull},
      {"data sets times samples times individuals", 2, 5, 3, 0, 1, 2 * 5 * 3 * 16},
      {"the largest counts: 2^93 records of 8 bytes saturate", 2147483647, 2147483647, 2147483647, 0, 0, largest},
      {"a record too long for the count saturates", 1, 1, 1, 2147483646, 46340, largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sample_file_bytes(c.ISAMPLE, c.BNUMBER, c.nsubject, c.K, c.p), c.bytes);
  }
}

TEST(BootstrapSampleGenerator, EveryRecordLayoutIsReadFieldByField) {
  struct Case {
    const char* what;
    ModelShape shape;
    int NLCF;
  };
  const Case cases[] = {
      {"AR(2) only: ten fields", {3, 1, 2, 0, 2, false}, 2},
      {"ARMA(1,1): eleven fields, A before B", {4, 2, 1, 1, 2, false}, 2},
      {"MA(1) only", {3, 1, 0, 1, 1, false}, 1},
      {"SPEAR: the fitted rho and xi", {3, 2, 1, 0, 1, true}, 1},
      {"NLCF above NLAG: the lags every fit reads", {3, 1, 1, 0, 1, false}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratorRun g;
    g.set_model(c.shape);
    // Replaces the value set_model took from the shape. In the last case the model is fitted to
    // lags 0 and 1 while its sample records hold lags 0 to 4.
    g.run.model1.NLCF = c.NLCF;
    // What the fit left in the value arrays stays there.
    g.run.model1.rhoval.assign(c.shape.p, 0.7);
    g.run.model1.xival.assign(c.shape.p, 0.5);
    const FittedModelRecord record = fitted_record(c.shape, 0.0);
    g.write_fitted_models({record}, c.shape);
    ASSERT_TRUE(g.generate(1)) << g.console.str();
    const std::vector<LaggedArray> records = g.samples(c.NLCF, c.shape.p);
    ASSERT_EQ(records.size(), 5u);
    RandomGeneratorState random = reference_seeds();
    // The expected sampler gets its parameters from the record alone, so a field read out of order
    // or from the specification would show as different samples.
    ParametricSampler sampler(parametric_model_from_record(record), {kContinuousSamples, c.shape.spear, false, 30,
                                                                      c.NLCF},
                              Matrix(), NameList(), g.console, g.report);
    LaggedArray sigma;
    for (const LaggedArray& written : records) {
      sampler.simulate_parametric_sample(random, sigma);
      EXPECT_EQ(written, sigma);
    }
    // The rho and xi of the fitted record must reach the sampler without being written back into
    // the specification's arrays.
    EXPECT_EQ(g.run.model1.rhoval, Vector(c.shape.p, 0.7));
    EXPECT_EQ(g.run.model1.xival, Vector(c.shape.p, 0.5));
  }
}

TEST(BootstrapSampleGenerator, MovingBlocksResampleEachIndividualOnTheKeptVariables) {
  // Two individuals of four variables, of which the first fit deleted
  // variable 2: each replication writes one record per individual, each
  // from that individual's own series without variable 2.
  const ModelShape shape{3, 1, 1, 0, 1, false};
  GeneratorRun g;
  g.set_model(shape, 2);
  g.run.boot.BOOTTYPE = 1;
  g.run.boot.BLOCKLEN = 4;
  std::vector<Matrix> series;
  for (int s = 1; s <= 2; ++s) {
    // The stored series has four columns although the model has three variables; the generator has
    // to drop the deleted one itself. Frequencies differ by variable and phases by individual, so
    // a mix-up of either changes the samples.
    Matrix x(30, 4, 0.0);
    for (int j = 1; j <= 4; ++j)
      for (int t = 1; t <= 30; ++t) x(t, j) = std::sin(0.3 * t * j + s) + (j == 2 ? 100.0 : 0.0);
    series.push_back(x);
  }
  g.write_raw_series(series);
  for (const int MBBOPT : {kConcatenatedBlocks, kBlockLaggedProducts}) {
    SCOPED_TRACE(MBBOPT);
    g.run.boot.MBBOPT = MBBOPT;
    // Both settings run on the same input. Without the rewind the second pass would look for a
    // third series, and without the reset seeds its draws would not match the expected ones.
    g.run.units.raw_series.rewind();
    g.run.random = reference_seeds();
    g.run.units.bootstrap_samples.close();
    // The deleted variable is given by its number in the full specification, counted from 1, not
    // by its place among the kept ones.
    ASSERT_TRUE(g.generate(1, {2})) << g.console.str();
    const std::vector<LaggedArray> records = g.samples(1, 3);
    ASSERT_EQ(records.size(), 10u);
    std::vector<MovingBlockSampler> samplers;
    for (const Matrix& x : series) {
      Matrix kept(30, 3, 0.0);
      // Columns 1, 3 and 4 of the stored series become variables 1, 2 and 3, the layout the
      // generator must reach by leaving out variable 2.
      for (int t = 1; t <= 30; ++t) {
        kept(t, 1) = x(t, 1);
        kept(t, 2) = x(t, 3);
        kept(t, 3) = x(t, 4);
      }
      samplers.emplace_back(kept, 4, 1);
    }
    // The two samplers draw in turn from one state, so the order of individuals matters: handling
    // all replications of one individual first would give other samples.
    RandomGeneratorState random = reference_seeds();
    LaggedArray sigma;
    for (std::size_t n = 0; n < records.size(); ++n) {
      // Records alternate between the individuals: n = 0 is individual 1 and n = 1 individual 2 of
      // the first replication, n = 2 is individual 1 of the second.
      MovingBlockSampler& sampler = samplers[n % 2];
      if (MBBOPT == kConcatenatedBlocks) sampler.block_bootstrap_series(random, sigma);
      else sampler.block_bootstrap_lagged_products(random, sigma);
      EXPECT_EQ(records[n], sigma) << "record " << n + 1;
    }
  }
}

TEST(BootstrapSampleGenerator, CategoriesUseThePopulationThresholdsOfTheKeptVariables) {
  // The threshold file has the specification's four variables; variable 3
  // was deleted. Variable 2 of the samples (the specification's 4) has no
  // thresholds, so it is constant and the report notes it for every sample.
  // What no sample reads (the slots after the end marker, the deleted
  // variable) may be anything.
  const ModelShape shape{3, 1, 1, 0, 1, false};
  GeneratorRun g;
  g.set_model(shape);
  g.run.boot.GENMAN = kCategoryScores;
  const FittedModelRecord record = fitted_record(shape, 0.0);
  g.write_fitted_models({record}, shape);
  Matrix all(4, 11, 0.0);
  for (int i = 1; i <= 4; ++i) {
    all(i, 1) = -1e10;
    // Variables 1 and 2 get the thresholds -0.2 and -0.4. Variable 4 has the end marker in its
    // first slot, which leaves it one category and therefore no variance.
    all(i, 2) = i == 4 ? 1e10 : -0.2 * i;
    all(i, 3) = 1e10;
    all(i, 4) = std::numeric_limits<double>::quiet_NaN();
  }
  // Variable 3 is the deleted one. Its NaN would stop the run if thresholds were checked before
  // the deleted rows are removed.
  all(3, 2) = std::numeric_limits<double>::quiet_NaN();
  g.write_population_thresholds({all});
  ASSERT_TRUE(g.generate(1, {3})) << g.console.str();
  const std::vector<LaggedArray> records = g.samples(1, 3);
  ASSERT_EQ(records.size(), 5u);
  Matrix kept(3, 11, 0.0);
  // Rows 1, 2 and 4 of the file become rows 1, 2 and 3, matching the numbering of the fitted
  // model.
  for (int k = 1; k <= 11; ++k) {
    kept(1, k) = all(1, k);
    kept(2, k) = all(2, k);
    kept(3, k) = all(4, k);
  }
  RandomGeneratorState random = reference_seeds();
  ParametricSampler sampler(parametric_model_from_record(record), {kCategoryScores, false, false, 30, 1}, kept,
                            NameList(), g.console, g.report);
  LaggedArray sigma;
  for (const LaggedArray& written : records) {
    // The sampler returns the numbers of the variables without variance, counted among the kept
    // ones, so the file's variable 4 comes back as 3.
    EXPECT_EQ(sampler.simulate_parametric_sample(random, sigma), std::vector<int>{3});
    EXPECT_EQ(written, sigma);
  }
  const std::string report = g.report.str();
  // set_model named just the three kept variables, V1 to V3, so the note calls the file's fourth
  // variable V3. The note is expected once for each of the five samples.
  for (int b = 1; b <= 5; ++b)
    EXPECT_NE(report.find(" Note: In bootstrap sample " + std::to_string(b) +
                          " of data set 1, individual 1, the variable V3 has no variance; its correlations are set to 0."),
              std::string::npos)
        << report;
}

TEST(BootstrapSampleGenerator, AFittedModelThatCannotBeSimulatedStopsBeforeItsFirstSample) {
  const ModelShape shape{3, 1, 1, 0, 1, false};
  struct Case {
    const char* what;
    int faulty_data_set;
    bool pfactor;
    // Alters one value of an otherwise usable record, so the message can be tied to that value.
    std::function<void(FittedModelRecord&)> change;
    const char* fault;
  };
  const Case cases[] = {
      {"an explosive AR weight in data set 1", 1, false, [](FittedModelRecord& r) { r.A(1, 1, 1) = 1.1; },
       "its AR weights are not stationary (the largest eigenvalue modulus of their companion matrix is 1.1, not "
       "below 1)"},
      {"a negative unique variance in data set 2", 2, false, [](FittedModelRecord& r) { r.eps(3) = -0.5; },
       "the unique variance of variable V3 is negative: -0.5"},
      {"P-technique loadings that are not numbers", 1, true,
       [](FittedModelRecord& r) { r.load(1, 1) = std::numeric_limits<double>::quiet_NaN(); },
       "the square root of the implied lag-0 correlations its P-technique samples are drawn from is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratorRun g;
    g.set_model(shape);
    // With P-technique the samples are drawn through a square root of the implied lag-0
    // correlations, so the NaN loading is reported as a fault of that root.
    g.run.model1.PFACTOR = c.pfactor ? 1 : 0;
    std::vector<FittedModelRecord> fitted{fitted_record(shape, 0.0), fitted_record(shape, 0.1)};
    c.change(fitted[static_cast<std::size_t>(c.faulty_data_set - 1)]);
    g.write_fitted_models(fitted, shape);
    EXPECT_FALSE(g.generate(2));
    const std::string line = " ERROR: no bootstrap sample of data set " + std::to_string(c.faulty_data_set) +
                             " can be drawn from its fitted model: " + c.fault + "\n";
    // The whole text is compared, not a part of it: the stop is written once to each stream, and a
    // data set drawn before it leaves no other output.
    EXPECT_EQ(g.console.str(), line);
    EXPECT_EQ(g.report.str(), line);
    // Nothing is written for the faulty data set, while earlier ones keep their samples: 0 records
    // when data set 1 is at fault, 5 when it is data set 2.
    EXPECT_EQ(g.samples(1, 3).size(), 5u * static_cast<std::size_t>(c.faulty_data_set - 1));
  }
}

TEST(BootstrapSampleGenerator, PopulationThresholdsThatAreNotNumbersOrDoNotIncreaseStopNamingTheRecord) {
  const ModelShape shape{3, 1, 1, 0, 1, false};
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int variable;                  // of the specification, 1..3
    std::vector<double> slots;     // from slot 1 on; the end marker follows
    int faulty_record;             // 1 or 2: the data set whose record has them
    std::string message;           // after "population-threshold record <n> of file <pth> gives the variable "
  };
  const Case cases[] = {
      {"a NaN in slot 1 is no end marker", 2, {kNaN}, 1, "V2 a threshold that is not finite (slot 1: NaN)"},
      {"a NaN after a threshold", 3, {-0.5, kNaN, 0.5}, 1, "V3 a threshold that is not finite (slot 2: NaN)"},
      {"an infinite threshold", 1, {kInf}, 1, "V1 a threshold that is not finite (slot 1: Inf)"},
      {"a threshold of -Inf", 1, {-kInf, 0.0}, 1, "V1 a threshold that is not finite (slot 1: -Inf)"},
      {"thresholds that fall", 2, {-0.2, 0.5, 0.4}, 1, "V2 thresholds that do not increase (slot 2: 0.5, slot 3: 0.4)"},
      {"two equal thresholds", 1, {0.3, 0.3}, 1, "V1 thresholds that do not increase (slot 1: 0.3, slot 2: 0.3)"},
      {"the record of data set 2", 3, {0.1, kNaN}, 2, "V3 a threshold that is not finite (slot 2: NaN)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both kinds of samples that cut the simulated series into categories must refuse the same
    // thresholds with the same message.
    for (const int GENMAN : {kCategoryScores, kPolychoricSamples}) {
      SCOPED_TRACE(GENMAN);
      GeneratorRun g;
      g.set_model(shape);
      g.run.boot.GENMAN = GENMAN;
      g.write_fitted_models({fitted_record(shape, 0.0), fitted_record(shape, 0.1)}, shape);
      // Both records start out valid, and the case then overwrites one variable in one of them, so
      // the variable and record named in the message are known.
      std::vector<Matrix> records{one_threshold_each(3), one_threshold_each(3)};
      Matrix& T = records[static_cast<std::size_t>(c.faulty_record - 1)];
      // Slot 1 of the messages is column 2 of the matrix. For {-0.2, 0.5, 0.4} the values go to
      // columns 2 to 4, so the fall is reported between slots 2 and 3.
      for (std::size_t k = 0; k < c.slots.size(); ++k) T(c.variable, static_cast<int>(k) + 2) = c.slots[k];
      // The marker moves to the column after the last value, column 5 for three values, so that
      // all the values given count as thresholds.
      T(c.variable, static_cast<int>(c.slots.size()) + 2) = 1e10;
      g.write_population_thresholds(records);
      testing::internal::CaptureStdout();
      EXPECT_FALSE(g.generate(2));
      testing::internal::GetCapturedStdout();
      // The stop is the console's last line (GENMAN 4 samples of data set 1
      // write their progress lines before it).
      const std::string line = " ERROR: population-threshold record " + std::to_string(c.faulty_record) + " of file " +
                               g.path(SideFile::pth) + " gives the variable " + c.message + "\n";
      EXPECT_TRUE(g.console.str().ends_with(line)) << g.console.str();
      // Nothing of the faulty data set is drawn.
      EXPECT_EQ(g.samples(1, 3).size(), c.faulty_record == 1 ? 0u : 5u);
    }
  }
}

TEST(BootstrapSampleGenerator, MissingAndMisSizedRecordsStopNamingTheFileAndTheRecord) {
  const ModelShape shape{3, 1, 1, 0, 1, false};
  struct Case {
    const char* what;
    // Runs after set_model, so it can override the specification, and it writes just the files its
    // case is meant to have.
    std::function<void(GeneratorRun&)> prepare;
    int data_sets;
    std::string message;  // a part of the console line
  };
  const Case cases[] = {
      {"no fitted-model record for data set 2",
       [&](GeneratorRun& g) { g.write_fitted_models({fitted_record(shape, 0.0)}, shape); }, 2,
       "fitted-model record 2 of file "},
      {"a fitted-model record of another model",
       [&](GeneratorRun& g) {
         // An AR order of 2 makes the stored record longer than one of the specified AR(1) model,
         // which the reader must notice by its size.
         const ModelShape other{3, 1, 2, 0, 1, false};
         g.write_fitted_models({fitted_record(other, 0.0)}, other);
       },
       1, "record 1 of file "},
      {"no raw series for the second individual",
       [&](GeneratorRun& g) {
         // With BOOTTYPE 1 the generator reads the raw series and needs no fitted model, so this
         // case writes none.
         g.run.boot.BOOTTYPE = 1;
         g.run.boot.BLOCKLEN = 3;
         g.run.boot.MBBOPT = 1;
         // Two individuals are announced but one series is stored, so the read for the second one
         // fails.
         g.run.model1.nsubject = 2;
         g.write_raw_series({Matrix(30, 3, 1.0)});
       },
       1, "raw-series record 2 of file "},
      {"a raw series of another length",
       [&](GeneratorRun& g) {
         g.run.boot.BOOTTYPE = 1;
         g.run.boot.BLOCKLEN = 3;
         g.run.boot.MBBOPT = 1;
         // The series has 29 occasions where nt is 30; the width is right, so the length alone is
         // at fault.
         g.write_raw_series({Matrix(29, 3, 1.0)});
       },
       1, "record 1 of file "},
      {"no population-threshold file",
       [&](GeneratorRun& g) {
         g.run.boot.GENMAN = kCategoryScores;
         g.write_fitted_models({fitted_record(shape, 0.0)}, shape);
       },
       1, "  ERROR: PTH FILE CANNOT BE OPENED"},
      {"no population thresholds for data set 2",
       [&](GeneratorRun& g) {
         g.run.boot.GENMAN = kCategoryScores;
         g.write_fitted_models({fitted_record(shape, 0.0), fitted_record(shape, 0.0)}, shape);
         // One threshold record serves data set 1, whose samples are drawn normally; the stop
         // comes when data set 2 asks for its own.
         g.write_population_thresholds({one_threshold_each(3)});
       },
       2, "population-threshold record 2 of file "},
      {"population thresholds of another width",
       [&](GeneratorRun& g) {
         g.run.boot.GENMAN = kCategoryScores;
         g.write_fitted_models({fitted_record(shape, 0.0)}, shape);
         // Four rows for a model of three variables, with no variable deleted that could account
         // for the extra one.
         g.write_population_thresholds({Matrix(4, 11, 0.0)});
       },
       1, "record 1 of file "},
      {"ten thresholds are eleven categories, too many for polychoric correlations",
       [&](GeneratorRun& g) {
         g.run.boot.GENMAN = kPolychoricSamples;
         g.write_fitted_models({fitted_record(shape, 0.0)}, shape);
         Matrix T(3, 11, 0.0);
         // Columns 2 to 11 are filled with 0.2, 0.3 and so on up to 1.1, so all ten slots are
         // thresholds and no column is left for an end marker.
         for (int k = 2; k <= 11; ++k) T(2, k) = 0.1 * k;
         // The other two variables end in their first slot, so the limit on the number of
         // thresholds can be broken by V2 alone.
         T(1, 2) = T(3, 2) = 1e10;
         g.write_population_thresholds({T});
       },
       1, "gives the variable V2 10 thresholds"},
      {"no NT to simulate",
       [&](GeneratorRun& g) {
         // The fitted model is valid and present, so the stop must come from the check of NT
         // itself.
         g.run.model1.nt = -100;
         g.write_fitted_models({fitted_record(shape, 0.0)}, shape);
       },
       1, "the parametric bootstrap simulates NT occasions per individual, but NT is -100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratorRun g;
    g.set_model(shape);
    c.prepare(g);
    // The record files write their own stops to the standard output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(g.generate(c.data_sets));
    // A stop may be reported by the generator on its console or by the record file on standard
    // output, so the message is looked for in both.
    const std::string console = g.console.str() + testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find(c.message), std::string::npos) << console;
  }
}

}  // namespace
