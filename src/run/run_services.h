#pragma once
// What the run driver calls of the other subsystems, in the order of its
// phases. The driver alone opens, rewinds and closes the files; a service is
// handed unit numbers (side_files.h) and reaches the files through
// record_unit and text_unit.
#include <optional>

#include "run/run_state.h"

// The units of one call of the main analysis; an argument not given is
// empty. results_unit not given means 104 for observed data, 105 otherwise.
struct AnalysisUnits {
  std::optional<int> lagged_in_unit;
  std::optional<int> results_unit;
  std::optional<int> lagged_out_unit;  // first model only
};

class RunServices {
 public:
  virtual ~RunServices() = default;

  // Reads model 1 or 2 from unit 2, echoing to unit 3, and fills its records.
  virtual void read_input_specification(RunState& run, int model) = 0;
  // Writes the model's details to unit 106 and settles BOOTTEST, BOOTTYPE and
  // ROTSTART for model 1.
  virtual void print_analysis_details(RunState& run, int model) = 0;

  // One fit of model 1 or 2 to one data set: the next observed data set when
  // is_original_data, else NSUB records of lagged_in_unit. Writes one
  // FitResultRecord when the model's write_fit_record is 1 and a
  // FittedModelRecord to unit 101 when its OUTBINA is 1; leaves para and
  // paraname of run.fit(model) in place; may store BootOrderMatrix.
  virtual void run_model_analysis(RunState& run, int model, bool is_original_data, const AnalysisUnits& units) = 0;

  // Makes the BNUMBER bootstrap samples of the next data set on unit 107.
  virtual void generate_bootstrap_samples(RunState& run) = 0;

  // Numbers the reported quantities of model 1.
  virtual void number_model_parameters(RunState& run) = 0;
  // Summarises the next data set from units 104 and 105.
  virtual void summarize_dataset(RunState& run) = 0;
  // The bootstrap tests (nothing when BOOTTEST is 0), from the start of 104 and 105.
  virtual void compute_bootstrap_tests(RunState& run) = 0;
  // Releases the summaries' index and estimate tables.
  virtual void free_summary_arrays(RunState& run) = 0;
};
