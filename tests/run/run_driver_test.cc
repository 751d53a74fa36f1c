/*
 * Runs the bootstrap driver against services that log their calls and pass small tagged records
 * through the real record units, so that the order of phases, the number of fits and the rewinding
 * of files can be checked without any estimation. Observed fits write fitted models and, for some
 * tests, lagged matrices; generation reads the former, bootstrap fits read the generated samples,
 * and the summaries and tests read the results back. A missing or misplaced record changes the
 * log, which is compared with an expected list. Other cases look at which side files remain on
 * disk after a normal end or a stop.
 */
#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/text_files.h"
#include "util/fatal_stop.h"

namespace {

// What the test's specification "says".
struct Options {
  int ISAMPLE = 1;
  int NSUB = 1;
  int BNUMBER = 5;
  int BOOTTEST = 0;
  int KILLFILE = 0;
  int dtype = 1;  // RAW
  // When set, an observed fit of model 1 leaves its data set number in BootOrderMatrix, to be met
  // again as the target of the bootstrap fits.
  bool store_boot_order = false;
};

std::string unit_text(const std::optional<int>& unit) { return unit ? std::to_string(*unit) : std::string("-"); }

RecordWriter tagged_record(std::initializer_list<int> tags) {
  RecordWriter record;
  for (int tag : tags) record.put_int(tag);
  return record;
}

// A stand-in for the later subsystems: logs every call with the options in
// force, and writes and reads the records each call would, so that a missing
// rewind, reopening or record shows up as a failed read in the log.
// FitResultRecord stand-in: (model, is_original_data); FittedModelRecord:
// (model); LaggedMatrixRecord: (data set of origin).
class RecordingServices : public RunServices {
 public:
  explicit RecordingServices(Options options) : options(options) {}

  void read_input_specification(RunState& run, int model) override {
    log("read " + std::to_string(model));
    ModelSpecification& spec = run.spec(model);
    // Model 2 gets 2 whatever the options say, because it is fitted to stored lagged matrices; 2
    // is also the value that makes run_model_analysis consume records from its input unit.
    spec.dtype = model == 1 ? options.dtype : 2;
    spec.nsubject = options.NSUB;
    spec.outbina = 1;  // what a user may give: the driver decides
    spec.mv = 2;
    spec.nf = 1;
    // 9.0 marks a target as the one read here. Stored loadings are 1.0, 2.0 and so on, so
    // targets_met shows which of the two a bootstrap fit used.
    spec.mtarget.assign(2, 1, 9.0);
    if (model == 2) return;
    run.boot.ISAMPLE = options.ISAMPLE;
    run.boot.BNUMBER = options.BNUMBER;
    run.boot.BOOTTEST = options.BOOTTEST;
    run.boot.BOOTTYPE = 2;
    run.boot.KILLFILE = options.KILLFILE;
    run.boot.RSEED = 7;
  }

  void print_analysis_details(RunState&, int model) override { log("details " + std::to_string(model)); }

  void run_model_analysis(RunState& run, int model, bool is_original_data, const AnalysisUnits& units) override {
    check_released(run);
    ModelSpecification& spec = run.spec(model);
    if (model == 2) spec.write_fit_record = 1;  // as the second model's analysis does
    log("fit m=" + std::to_string(model) + (is_original_data ? " observed" : " stored") +
        " in=" + unit_text(units.lagged_in_unit) + " res=" + unit_text(units.results_unit) +
        " out=" + unit_text(units.lagged_out_unit) + " nsub=" + std::to_string(spec.nsubject) +
        " data=" + std::to_string(spec.dtype) + " outbina=" + std::to_string(spec.outbina) +
        " wfr=" + std::to_string(spec.write_fit_record));
    if (is_original_data) ++observed_data_sets;
    // One record is consumed per individual in force at this moment. With 12 bootstrap records and
    // NSUB = 2, 6 simultaneous fits take 2 each; the 12 separate fits, with nsubject at 1, take 1
    // each after a rewind.
    if (units.lagged_in_unit && spec.dtype == 2)
      for (int i = 1; i <= spec.nsubject; ++i) read_one(run, *units.lagged_in_unit);
    if (units.lagged_out_unit)
      for (int i = 1; i <= spec.nsubject; ++i)
        record_unit(run, *units.lagged_out_unit).write_record(tagged_record({observed_data_sets}), std::cout);
    if (spec.write_fit_record == 1) {
      // Without a results unit the kind of data decides. A fit of the observed sample's stored
      // matrices comes with is_original_data false, so it must be handed its unit or its record
      // would land among the bootstrap fits.
      const int results = units.results_unit.value_or(is_original_data ? kSampleResultsUnit : kBootstrapResultsUnit);
      record_unit(run, results).write_record(tagged_record({model, is_original_data ? 1 : 0}), std::cout);
    }
    if (spec.outbina == 1) record_unit(run, kFittedModelUnit).write_record(tagged_record({model}), std::cout);
    // The input unit tells bootstrap fits from fits of the observed sample's stored matrices,
    // which also arrive with is_original_data false.
    if (model == 1 && !is_original_data && units.lagged_in_unit == kBootstrapSamplesUnit)
      targets_met.push_back(run.model1.mtarget(1, 1));
    // The observed fits of all data sets precede the first bootstrap fit, so the second store
    // overwrites the first unless the driver sets each matrix aside in between.
    if (options.store_boot_order && model == 1 && is_original_data)
      run.context.BootOrderMatrix.assign(2, 1, static_cast<double>(observed_data_sets));
    // What the numbering of free parameters leaves for the driver to release.
    run.fit(model).para.assign(3, 0.5);
    run.fit(model).paraname.assign(3, std::string(20, ' '));
  }

  // Takes one fitted model and writes the samples of one data set: with BNUMBER = 10 and three
  // individuals, 30 records a call. The full nsubject must be back in force here, since separate
  // fits of the observed individuals run earlier with 1.
  void generate_bootstrap_samples(RunState& run) override {
    check_released(run);
    log("generate seeds=" + std::to_string(run.random.seeds[0]) + "," + std::to_string(run.random.seeds[1]) + "," +
        std::to_string(run.random.seeds[2]));
    ++generated_data_sets;
    read_one(run, kFittedModelUnit);
    for (int k = 1; k <= run.boot.BNUMBER * run.model1.nsubject; ++k)
      record_unit(run, kBootstrapSamplesUnit).write_record(tagged_record({generated_data_sets}), std::cout);
  }

  void number_model_parameters(RunState& run) override {
    check_released(run);
    log("number");
  }

  // Reads the share of one data set: one sample record, then BNUMBER bootstrap records. For
  // BNUMBER = 3 the text must be (1,1)(1,0)(1,0)(1,0), or what was found goes into the log in
  // place of "ok". Each call continues where the last one ended, so the units must not be rewound
  // between data sets.
  void summarize_dataset(RunState& run) override {
    std::string found = read_fit(run, kSampleResultsUnit);
    for (int k = 1; k <= run.boot.BNUMBER; ++k) found += read_fit(run, kBootstrapResultsUnit);
    const std::string expected = "(1,1)" + repeated("(1,0)", run.boot.BNUMBER);
    log("summarize nsub=" + std::to_string(run.model1.nsubject) + (found == expected ? " ok" : " read " + found));
  }

  // Counts from where each unit stands. The summaries have moved both on, so full counts such as
  // spb=2 bpb=6 come out only if the units were rewound in between.
  void compute_bootstrap_tests(RunState& run) override {
    if (run.boot.BOOTTEST == 0) return;
    log("tests spb=" + std::to_string(count_rest(run, kSampleResultsUnit)) +
        " bpb=" + std::to_string(count_rest(run, kBootstrapResultsUnit)));
  }

  void free_summary_arrays(RunState&) override { log("free summaries"); }

  // The log with runs of equal lines collapsed to "line x n".
  std::vector<std::string> collapsed_log() const {
    // Lines i up to j are equal, and the count is added only when it exceeds one. Equal lines that
    // are not neighbours stay apart, so a change of order shows as well as a change of number.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < events.size();) {
      std::size_t j = i;
      while (j < events.size() && events[j] == events[i]) ++j;
      out.push_back(j - i == 1 ? events[i] : events[i] + " x" + std::to_string(j - i));
      i = j;
    }
    return out;
  }

  std::vector<double> targets_met;

 private:
  void log(const std::string& event) { events.push_back(event); }
  // Fits fill these arrays at their end, so the driver has to clear them before the next fit,
  // generation or numbering. A leftover adds a line that upsets the comparison of logs.
  void check_released(RunState& run) {
    for (int model : {1, 2})
      if (!run.fit(model).para.empty() || !run.fit(model).paraname.empty())
        log("parameter arrays of model " + std::to_string(model) + " not released");
  }
  static std::string repeated(const std::string& text, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += text;
    return out;
  }
  void read_one(RunState& run, int unit) {
    RecordReader record;
    if (!record_unit(run, unit).read_record(record, std::cout)) log("no record left on unit " + std::to_string(unit));
  }
  // The integers must be taken in the order run_model_analysis puts them, model first.
  std::string read_fit(RunState& run, int unit) {
    RecordReader record;
    if (!record_unit(run, unit).read_record(record, std::cout)) return "(none)";
    const int model = record.get_int();
    const int original = record.get_int();
    return "(" + std::to_string(model) + "," + std::to_string(original) + ")";
  }
  int count_rest(RunState& run, int unit) {
    RecordReader record;
    int n = 0;
    while (record_unit(run, unit).read_record(record, std::cout)) ++n;
    return n;
  }

  Options options;
  std::vector<std::string> events;
  int observed_data_sets = 0;
  int generated_data_sets = 0;
};

// Provides a scratch directory with the specification and the output file already open, and a
// console kept as text. The input name settles the base of the side files: study.inp leads to
// study.gof, study.spb and the rest beside it.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_text(dir.path("study.inp"), "the specification\n");
    run.console_out = &console;
    run.files.input_file_name = padded_name(dir.path("study.inp"));
    ASSERT_TRUE(run.units.input.open_existing_for_reading(dir.path("study.inp")));
    ASSERT_TRUE(run.units.output.open_replace_for_writing(dir.path("out.txt")));
    run.input = &run.units.input.io();
    run.output = &run.units.output.io();
  }

  std::vector<std::string> run_with(RecordingServices& services) {
    run_bootstrap_analysis(run, services);
    return services.collapsed_log();
  }

  int records(const char* extension) { return count_records(dir.path(std::string("study.") + extension)); }

  std::set<std::string> files_on_disk() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.dir())) names.insert(entry.path().filename());
    return names;
  }

  ScratchDirectory dir;
  RunState run;
  std::ostringstream console;
};

// Compares the entire call log for two data sets of two individuals with three bootstrap samples.
// Unit 117 holds the sample's lagged matrices, 107 the bootstrap samples, 104 the sample results
// and 105 the bootstrap results. BOOTTEST 2 adds a second model to both stages; 3 repeats model 1
// for one individual at a time.
TEST_F(DriverTest, FitTablesOfEveryBoottest) {
  struct Case {
    int BOOTTEST;
    std::vector<std::string> log;
  };
  const std::string observed = "fit m=1 observed in=- res=- out=- nsub=2 data=1 outbina=1 wfr=1 x2";
  const std::string observed_storing = "fit m=1 observed in=- res=- out=117 nsub=2 data=1 outbina=1 wfr=1 x2";
  const std::string generate = "generate seeds=22343,8274,4095 x2";
  // 2 data sets times 3 samples give 6 fits. The data type reads 2 although the specification gave
  // 1, since the samples are lagged matrices, and outbina is off so that these fits add no fitted
  // models.
  const std::string first_pass = "fit m=1 stored in=107 res=105 out=- nsub=2 data=2 outbina=0 wfr=1 x6";
  const std::string summaries = "summarize nsub=2 ok x2";
  // In case 3 the separate fits number 2 * 2 = 4 and 2 * 3 * 2 = 12, hence 2 + 4 = 6 and 6 + 12 =
  // 18 records in the tests line. Case 2 has 2 + 2 = 4 and 6 + 6 = 12.
  const Case cases[] = {
      {0, {"read 1", "details 1", observed, generate, first_pass, "number", summaries, "free summaries"}},
      {1,
       {"read 1", "details 1", observed, generate, first_pass, "number", summaries, "tests spb=2 bpb=6",
        "free summaries"}},
      {2,
       {"read 1", "details 1", "read 2", "details 2", observed_storing,
        "fit m=2 stored in=117 res=104 out=- nsub=2 data=2 outbina=0 wfr=1 x2", generate, first_pass,
        "fit m=2 stored in=107 res=105 out=- nsub=2 data=2 outbina=0 wfr=1 x6", "number", summaries,
        "tests spb=4 bpb=12", "free summaries"}},
      {3,
       {"read 1", "details 1", observed_storing,
        "fit m=1 stored in=117 res=104 out=- nsub=1 data=2 outbina=1 wfr=1 x4", generate, first_pass,
        "fit m=1 stored in=107 res=105 out=- nsub=1 data=2 outbina=0 wfr=1 x12", "number", summaries,
        "tests spb=6 bpb=18", "free summaries"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.BOOTTEST);
    RunState fresh_run;  // each case a run of its own
    Options options;
    options.ISAMPLE = 2;
    options.NSUB = 2;
    options.BNUMBER = 3;
    options.BOOTTEST = c.BOOTTEST;
    RecordingServices services(options);
    ScratchDirectory case_dir;
    write_text(case_dir.path("study.inp"), "x\n");
    fresh_run.console_out = &console;
    fresh_run.files.input_file_name = padded_name(case_dir.path("study.inp"));
    ASSERT_TRUE(fresh_run.units.output.open_replace_for_writing(case_dir.path("out.txt")));
    fresh_run.output = &fresh_run.units.output.io();
    run_bootstrap_analysis(fresh_run, services);
    EXPECT_EQ(services.collapsed_log(), c.log);
    // The separate fits of case 3 run with nsubject at 1; the driver must have put the 2 back.
    EXPECT_EQ(fresh_run.model1.nsubject, 2);
  }
}

TEST_F(DriverTest, WorkedExampleOfTheIndividualDifferencesTest) {
  Options options;
  options.ISAMPLE = 2;
  options.NSUB = 3;
  options.BNUMBER = 10;
  options.BOOTTEST = 3;
  RecordingServices services(options);
  const std::vector<std::string> expected = {
      "read 1",
      "details 1",
      "fit m=1 observed in=- res=- out=117 nsub=3 data=1 outbina=1 wfr=1 x2",
      "fit m=1 stored in=117 res=104 out=- nsub=1 data=2 outbina=1 wfr=1 x6",
      "generate seeds=22343,8274,4095 x2",
      "fit m=1 stored in=107 res=105 out=- nsub=3 data=2 outbina=0 wfr=1 x20",
      "fit m=1 stored in=107 res=105 out=- nsub=1 data=2 outbina=0 wfr=1 x60",
      "number",
      "summarize nsub=3 ok x2",
      "tests spb=8 bpb=80",
      "free summaries"};
  EXPECT_EQ(run_with(services), expected);
  // Lagged records count individuals: 2 * 3 = 6 for the sample, 2 * 10 * 3 = 60 for the bootstrap.
  // Results count fits: 2 + 6 = 8 and 20 + 60 = 80.
  EXPECT_EQ(records("slc"), 6);
  EXPECT_EQ(records("spb"), 8);
  EXPECT_EQ(records("blc"), 60);
  EXPECT_EQ(records("bpb"), 80);
  EXPECT_EQ(records("sps"), 8);  // 2 simultaneous fits, then the 6 separate ones
  EXPECT_EQ(run.model1.nsubject, 3);
  EXPECT_EQ(console.str(),
            " Read in options\n"
            " Estimate the Model\n"
            " Generate bootstrap samples\n"
            " Analyze bootstrap samples\n"
            " Fitting the model to the bootstrap samples\n"
            " Estimating DFA with multiple individuals simultaneously for bootstrap samples\n"
            " Estimating DFA with multiple individuals separately for bootstrap samples\n"
            " Compute bootstrap standard errors         1\n"
            " Compute bootstrap standard errors         2\n");
}

TEST_F(DriverTest, NestedModelsStoreBothModelsFitsInOrder) {
  Options options;
  options.BNUMBER = 100;
  options.BOOTTEST = 2;
  RecordingServices services(options);
  run_with(services);
  // Each model is fitted once to the observed data and 100 times to the bootstrap samples. Both
  // read the same 100 samples, so blc does not double as bpb does.
  EXPECT_EQ(records("spb"), 2);
  EXPECT_EQ(records("blc"), 100);
  EXPECT_EQ(records("bpb"), 200);
  // The specification gave 1; the driver turns it off for model 2, whose fits would otherwise add
  // to the fitted models.
  EXPECT_EQ(run.model2.outbina, 0);
  EXPECT_EQ(console.str(),
            " Read in options\n"
            " Estimate the Model\n"
            " Generate bootstrap samples\n"
            " Analyze bootstrap samples\n"
            " Fitting the model to the bootstrap samples\n"
            " Estimating Model A for bootstrap samples\n"
            " Estimating Model B for bootstrap samples\n"
            " Compute bootstrap standard errors         1\n");
  // The first model's fits lead the results file, the second model's follow.
  RecordFile spb;
  ASSERT_TRUE(spb.open_existing_for_reading(dir.path("study.spb")));
  RecordReader record;
  for (int model : {1, 2}) {
    ASSERT_TRUE(spb.read_record(record, std::cout));
    EXPECT_EQ(record.get_int(), model);
  }
}

// Two data sets with two samples each must meet 1, 1, 2, 2. If the matrix stored last served all
// the fits, the list would be 2 four times.
TEST_F(DriverTest, BootstrapFitsOfEachDataSetMeetThatDataSetsStoredLoadings) {
  Options options;
  options.ISAMPLE = 2;
  options.BNUMBER = 2;
  options.store_boot_order = true;
  RecordingServices services(options);
  run_with(services);
  EXPECT_EQ(services.targets_met, (std::vector<double>{1.0, 1.0, 2.0, 2.0}));
  EXPECT_TRUE(run.context.BootOrderMatrix.empty());
}

// No matrix is stored, so the driver has to leave mtarget alone and the 9.0 of the specification
// reaches both bootstrap fits.
TEST_F(DriverTest, WithoutStoredLoadingsTheTargetReadStays) {
  Options options;
  options.BNUMBER = 2;
  RecordingServices services(options);
  run_with(services);
  EXPECT_EQ(services.targets_met, (std::vector<double>{9.0, 9.0}));
}

// Compares the complete directory listing, so a file too many fails as well as one too few.
// KILLFILE 1 spares the R script when a test was asked for, 2 spares tou and tts as well. The last
// row lacks slc because BOOTTEST 0 stores no lagged matrices.
TEST_F(DriverTest, KillfileDeletesOnlyWhatItNames) {
  struct Case {
    int KILLFILE;
    int BOOTTEST;
    std::set<std::string> left;
  };
  const std::set<std::string> always = {"study.inp", "out.txt", "study.spk", "study.bpk"};
  auto with = [&](std::initializer_list<const char*> more) {
    std::set<std::string> names = always;
    for (const char* name : more) names.insert(name);
    return names;
  };
  const Case cases[] = {
      {1, 0, with({})},
      {1, 1, with({"study.r"})},
      {1, 2, with({"study.r"})},
      {2, 1, with({"study.r", "study.tou", "study.tts"})},
      {0, 3,
       with({"study.r", "study.tou", "study.tts", "study.gof", "study.sps", "study.srd", "study.ste", "study.spb",
             "study.slc", "study.blc", "study.bpb"})},
      {3, 0,
       with({"study.tou", "study.tts", "study.gof", "study.sps", "study.srd", "study.ste", "study.spb", "study.blc",
             "study.bpb"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("KILLFILE " + std::to_string(c.KILLFILE) + " BOOTTEST " + std::to_string(c.BOOTTEST));
    ScratchDirectory case_dir;
    write_text(case_dir.path("study.inp"), "x\n");
    RunState case_run;
    case_run.console_out = &console;
    case_run.files.input_file_name = padded_name(case_dir.path("study.inp"));
    ASSERT_TRUE(case_run.units.input.open_existing_for_reading(case_dir.path("study.inp")));
    ASSERT_TRUE(case_run.units.output.open_replace_for_writing(case_dir.path("out.txt")));
    case_run.output = &case_run.units.output.io();
    Options options;
    options.KILLFILE = c.KILLFILE;
    options.BOOTTEST = c.BOOTTEST;
    RecordingServices services(options);
    run_bootstrap_analysis(case_run, services);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(case_dir.dir())) left.insert(entry.path().filename());
    EXPECT_EQ(left, c.left);
  }
}

// BOOTTEST stays 0, so slc is not opened. Deletion has to go by what this run opened and not by
// the name; the missing gof shows that deletion did take place.
TEST_F(DriverTest, AnSlcFileOfAnEarlierRunStaysWhenThisRunMadeNone) {
  write_text(dir.path("study.slc"), "earlier");
  Options options;
  options.KILLFILE = 1;
  RecordingServices services(options);
  run_with(services);
  EXPECT_EQ(read_text(dir.path("study.slc")), "earlier");
  EXPECT_FALSE(std::filesystem::exists(dir.path("study.gof")));
}

// A stand-in whose summaries stop the run.
class StoppingServices : public RecordingServices {
 public:
  using RecordingServices::RecordingServices;
  void summarize_dataset(RunState& run) override {
    run.console() << " a stop in the summaries" << std::endl;
    throw FatalStop{};
  }
};

// At a normal end KILLFILE 1 would delete most of these. The stop comes once the fits are done, so
// all 5 bootstrap results, one per default sample, must be readable from disk.
TEST_F(DriverTest, AStopLeavesEverySideFileOnDisk) {
  Options options;
  options.KILLFILE = 1;
  StoppingServices services(options);
  EXPECT_THROW(run_bootstrap_analysis(run, services), FatalStop);
  for (const char* ext : {"gof", "tou", "tts", "sps", "srd", "ste", "spb", "blc", "bpb", "spk", "bpk"}) {
    SCOPED_TRACE(ext);
    EXPECT_TRUE(std::filesystem::exists(dir.path(std::string("study.") + ext)));
  }
  EXPECT_EQ(records("bpb"), 5);
}

// Without a dot no base can be cut from the name. The unchanged directory and the empty log show
// that the stop comes before the specification is read.
TEST_F(DriverTest, AnInputNameWithoutExtensionStopsBeforeAnySideFile) {
  run.files.input_file_name = padded_name(dir.path("study"));
  Options options;
  RecordingServices services(options);
  EXPECT_THROW(run_bootstrap_analysis(run, services), FatalStop);
  EXPECT_EQ(console.str(), " Please include the extension in the input file name\n");
  EXPECT_EQ(files_on_disk(), (std::set<std::string>{"study.inp", "out.txt"}));
  EXPECT_TRUE(services.collapsed_log().empty());
}

// The output is moved to the name the tou file would get. The banner is flushed so that the disk
// shows whether the file was emptied, and the missing gof shows that the clash is found before
// that side file is opened.
TEST_F(DriverTest, ASideFileNamedLikeTheOutputFileIsRefused) {
  run.units.output.close();
  ASSERT_TRUE(run.units.output.open_replace_for_writing(dir.path("study.tou")));
  run.output = &run.units.output.io();
  run.output_unit() << "the banner\n" << std::flush;
  Options options;
  RecordingServices services(options);
  EXPECT_THROW(run_bootstrap_analysis(run, services), FatalStop);
  EXPECT_EQ(console.str(), "  ERROR: SIDE FILE " + dir.path("study.tou") + " IS THE OUTPUT FILE\n");
  EXPECT_EQ(read_text(dir.path("study.tou")), "the banner\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path("study.gof")));
}

}  // namespace
