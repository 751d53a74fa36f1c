/*
 * Carries one bootstrap analysis from the option lines to the deletion of the scratch files. The
 * phases pass data mainly through sequential side files: the observed-data fits fill units 101 and
 * 104, the sample generator fills 107, the bootstrap fits read 107 and fill 105, and the summaries
 * and tests go through 104 and 105. Reading depends on the file position, so the data sets are
 * visited in one order throughout and a unit is rewound or reopened before a new pass. Model 1's
 * record is shared by the phases and altered between them, which ties each phase to its place in
 * run_bootstrap_analysis.
 */
#include "run/run_driver.h"

#include <algorithm>
#include <string>
#include <vector>

#include "run/random_seeds.h"
#include "run/side_files.h"
#include "util/fortran_format.h"

namespace {

// The flush in std::endl puts the line on the console before the phase it announces begins.
void announce(RunState& run, const char* line) { run.console() << line << std::endl; }

// write_free supplies the leading blank itself, so the texts given here start without one, unlike
// those given to announce.
void announce_free(RunState& run, const char* line) { write_free(run.console(), {std::string(line)}); }

// One fit, and the release of the parameter arrays it leaves.
void fit(RunState& run, RunServices& services, int model, bool is_original_data, const AnalysisUnits& units) {
  services.run_model_analysis(run, model, is_original_data, units);
  free_parameter_arrays(run, model);
}

// Copies the stored loadings into the loading target, cell by cell, over the
// cells the two matrices share.
void copy_into_target(const Matrix& loadings, Matrix& mtarget) {
  // The target may be larger than the stored loadings: a 6 x 2 matrix copied into a 6 x 3 target
  // leaves column 3 as it was.
  const int rows = std::min(loadings.rows(), mtarget.rows());
  const int cols = std::min(loadings.cols(), mtarget.cols());
  for (int j = 1; j <= cols; ++j)
    for (int i = 1; i <= rows; ++i) mtarget(i, j) = loadings(i, j);
}

void read_options(RunState& run, RunServices& services) {
  announce(run, " Read in options");
  services.read_input_specification(run, 1);
  services.print_analysis_details(run, 1);
  // Tested only now because the first read fills BOOTTEST and print_analysis_details may still
  // settle it for model 1.
  if (run.boot.BOOTTEST == kNestedModelsTest) {
    services.read_input_specification(run, 2);
    services.print_analysis_details(run, 2);
    // Its fits would otherwise write fitted models to the sps file while it
    // is open for reading.
    run.model2.outbina = 0;
  }
}

// The observed-data fits. Returns, per data set, the loadings that the
// simultaneous fit of model 1 left in BootOrderMatrix (empty when none), so
// that each data set's bootstrap fits are aligned to its own solution.
std::vector<Matrix> fit_observed_data(RunState& run, RunServices& services, int saved_nsubject) {
  const BootstrapOptions& boot = run.boot;
  ModelSpecification& first = run.model1;
  // Both tests fit the observed data a second time, so the first round of fits stores its lagged
  // data for the second to read.
  const bool store_lagged = boot.BOOTTEST == kNestedModelsTest || boot.BOOTTEST == kIndividualDifferencesTest;
  std::vector<Matrix> boot_order;
  AnalysisUnits simultaneous;
  if (store_lagged) {
    open_side_file(run, kSampleLaggedUnit);
    simultaneous.lagged_out_unit = kSampleLaggedUnit;
  }
  for (int d = 1; d <= boot.ISAMPLE; ++d) {
    fit(run, services, 1, true, simultaneous);
    // A copy, since the next data set's fit may replace the matrix. Element d - 1 belongs to data
    // set d, which is how bootstrap_pass looks it up.
    boot_order.push_back(run.context.BootOrderMatrix);
  }
  if (!store_lagged) return boot_order;
  reopen_for_reading(run, kSampleLaggedUnit);
  // The results unit is named because these fits are not flagged as observed data and would
  // otherwise write to 105 instead of 104.
  const AnalysisUnits from_stored{kSampleLaggedUnit, kSampleResultsUnit, std::nullopt};
  if (boot.BOOTTEST == kNestedModelsTest) {
    for (int d = 1; d <= boot.ISAMPLE; ++d) fit(run, services, 2, false, from_stored);
  } else {
    // With one subject per fit, each call takes one stored record. Three subjects and two data
    // sets make 3 * 2 = 6 fits.
    first.nsubject = 1;
    first.dtype = kCorrelationData;
    for (int k = 1; k <= saved_nsubject * boot.ISAMPLE; ++k) fit(run, services, 1, false, from_stored);
    // The sample generator and the simultaneous bootstrap fits need the full number of subjects
    // again.
    first.nsubject = saved_nsubject;
  }
  return boot_order;
}

void generate_samples(RunState& run, RunServices& services) {
  // The observed-data fits left these three units open for writing only, so they are closed and
  // opened again from the first record.
  reopen_for_reading(run, kFittedModelUnit);
  reopen_for_reading(run, kRawSeriesUnit);
  reopen_for_reading(run, kThresholdUnit);
  open_side_file(run, kBootstrapSamplesUnit);
  announce(run, " Generate bootstrap samples");
  // Seeded once, outside the loop, so that the data sets draw from one continuing stream. With a
  // fixed RSEED, seeding per data set would start each from the same random numbers.
  init_random_seeds(run);
  for (int d = 1; d <= run.boot.ISAMPLE; ++d) services.generate_bootstrap_samples(run);
  reopen_for_reading(run, kBootstrapSamplesUnit);
  open_side_file(run, kBootstrapResultsUnit);
}

// fits_per_sample fits of model 1 or 2 for every bootstrap sample of every
// data set; model 1 first meets the loadings its data set's fit stored.
void bootstrap_pass(RunState& run, RunServices& services, int model, int fits_per_sample,
                    const std::vector<Matrix>& boot_order) {
  const AnalysisUnits from_samples{kBootstrapSamplesUnit, kBootstrapResultsUnit, std::nullopt};
  for (int d = 1; d <= run.boot.ISAMPLE; ++d) {
    const Matrix& stored = boot_order[static_cast<std::size_t>(d - 1)];
    // Set anew for each data set, because the target still holds the loadings of the one before.
    // Without stored loadings the target stays as it is, and model 2's target is not touched.
    if (model == 1 && !stored.empty()) copy_into_target(stored, run.model1.mtarget);
    // Each fit reads on from where the last one stopped in unit 107. With BNUMBER = 1000, separate
    // fits for 3 subjects make 3000 calls per data set.
    for (int k = 1; k <= run.boot.BNUMBER * fits_per_sample; ++k) fit(run, services, model, false, from_samples);
  }
}

void fit_bootstrap_samples(RunState& run, RunServices& services, int saved_nsubject,
                           const std::vector<Matrix>& boot_order) {
  ModelSpecification& first = run.model1;
  announce(run, " Analyze bootstrap samples");
  // The observed-data fits ran with 1 here, but unit 101 has since been reopened for reading and
  // takes no more fitted models.
  first.outbina = 0;
  first.write_fit_record = 1;
  first.dtype = kCorrelationData;
  announce_free(run, "Fitting the model to the bootstrap samples");
  switch (run.boot.BOOTTEST) {
    case kNestedModelsTest:
      announce_free(run, "Estimating Model A for bootstrap samples");
      bootstrap_pass(run, services, 1, 1, boot_order);
      announce_free(run, "Estimating Model B for bootstrap samples");
      // Model B is fitted to the same samples as Model A. Unit 105 is not rewound, so new results
      // go after those already there.
      rewind_unit(run, kBootstrapSamplesUnit);
      bootstrap_pass(run, services, 2, 1, boot_order);
      break;
    case kIndividualDifferencesTest:
      announce_free(run, "Estimating DFA with multiple individuals simultaneously for bootstrap samples");
      bootstrap_pass(run, services, 1, 1, boot_order);
      announce_free(run, "Estimating DFA with multiple individuals separately for bootstrap samples");
      rewind_unit(run, kBootstrapSamplesUnit);
      // The second pass covers the same records in smaller portions: for 3 subjects and BNUMBER =
      // 1000, 1000 fits of 3 records become 3000 fits of 1.
      first.nsubject = 1;
      bootstrap_pass(run, services, 1, saved_nsubject, boot_order);
      first.nsubject = saved_nsubject;
      break;
    default:
      announce_free(run, "Estimating DFA for bootstrap samples");
      bootstrap_pass(run, services, 1, 1, boot_order);
  }
}

void summarize_and_test(RunState& run, RunServices& services) {
  // Units 104 and 105 are open for both reading and writing and stand at the end of what was
  // written, so a rewind is enough and no reopening is needed.
  rewind_unit(run, kSampleResultsUnit);
  rewind_unit(run, kBootstrapResultsUnit);
  services.number_model_parameters(run);
  open_side_file(run, kSampleExportUnit);
  open_side_file(run, kBootstrapExportUnit);
  for (int d = 1; d <= run.boot.ISAMPLE; ++d) {
    write_formatted(run.console(), "(' Compute bootstrap standard errors',5X,I5)", {d}, Overflow::fit);
    services.summarize_dataset(run);
  }
  // The summaries have moved through both files, and the tests expect to begin at the first
  // record.
  rewind_unit(run, kSampleResultsUnit);
  rewind_unit(run, kBootstrapResultsUnit);
  services.compute_bootstrap_tests(run);
  services.free_summary_arrays(run);
}

void delete_side_files(RunState& run) {
  const int KILLFILE = run.boot.KILLFILE;
  if (KILLFILE != 1 && KILLFILE != 2) return;
  // The R script and the two export files are not listed, so they stay on disk whatever KILLFILE
  // is. The lagged-data unit is opened for two of the tests only; for a unit this run did not
  // open, the call does nothing.
  for (int unit : {kReportUnit, kFittedModelUnit, kRawSeriesUnit, kThresholdUnit, kSampleResultsUnit,
                   kBootstrapSamplesUnit, kBootstrapResultsUnit, kTableUnit, kTestValuesUnit, kSampleLaggedUnit}) {
    if (KILLFILE == 2 && (unit == kTableUnit || unit == kTestValuesUnit)) continue;
    close_and_delete_unit(run, unit);
  }
}

}  // namespace

void free_parameter_arrays(RunState& run, int model) { run.fit(model).release_parameter_arrays(); }

void run_bootstrap_analysis(RunState& run, RunServices& services) {
  build_side_file_names(run);
  // Must come before the first open_side_file, which replaces an existing file and would destroy
  // the specification or the output file if a name matched.
  refuse_side_file_clash(run.files.side, trim_trailing_blanks(run.units.input.path()),
                         trim_trailing_blanks(run.units.output.path()), run.console());
  // Opened ahead of the options because the reader echoes the specification to this unit.
  open_side_file(run, kReportUnit);
  open_side_file(run, kTableUnit);
  open_side_file(run, kTestValuesUnit);
  read_options(run, services);
  check_text_files_written(run);
  if (bootstrap_test_requested(run.boot.BOOTTEST) && run.boot.BOOTTYPE == kParametricBootstrap)
    open_side_file(run, kRScriptUnit);
  // Taken before any fit, since the separate fits set nsubject to 1 for a while. The other tests
  // never use the value, so it is 0 for them.
  const int saved_nsubject = run.boot.BOOTTEST == kIndividualDifferencesTest ? run.model1.nsubject : 0;
  open_side_file(run, kFittedModelUnit);
  open_side_file(run, kRawSeriesUnit);
  open_side_file(run, kThresholdUnit);
  open_side_file(run, kSampleResultsUnit);
  // Makes each observed-data fit of model 1 write its fitted model to unit 101, which
  // generate_samples later reopens for reading.
  run.model1.outbina = 1;
  run.model1.write_fit_record = 1;
  announce(run, " Estimate the Model");
  const std::vector<Matrix> boot_order = fit_observed_data(run, services, saved_nsubject);
  check_text_files_written(run);
  generate_samples(run, services);
  fit_bootstrap_samples(run, services, saved_nsubject, boot_order);
  check_text_files_written(run);
  summarize_and_test(run, services);
  // Before the deletion: a file that could not be written is a stop, and a
  // stop deletes nothing.
  check_text_files_written(run);
  delete_side_files(run);
  run.context.BootOrderMatrix = Matrix();
}
