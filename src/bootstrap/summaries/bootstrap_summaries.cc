/*
 * Carries the summaries from one data set to the next: numbering sizes the result table once, and
 * each later call reads the next records and prints from them.
 */
#include "bootstrap/summaries/bootstrap_summaries.h"

#include "run/run_state.h"

BootstrapSummaries::BootstrapSummaries(RunState& state) : run(state), spec(state.model1) {}

void BootstrapSummaries::number_model_parameters() {
  // Numbering comes first because Ncount, the row count of AllParameters, is its result.
  quantity_index = number_reported_quantities(spec, run.console());
  AllParameters.assign(quantity_index.Ncount, kSummaryLength, 0.0);
}

void BootstrapSummaries::summarize_dataset() {
  read_and_export_estimates();
  print_bootstrap_summaries();
}

void BootstrapSummaries::read_and_export_estimates() {
  // Counted up before reading, so the first data set is 1.
  ++dataset;
  const ModelRecordSizes sizes{spec.mv, spec.nf, spec.nar, spec.nma, spec.nlag};
  ::read_and_export_estimates(record_unit(run, kSampleResultsUnit), record_unit(run, kBootstrapResultsUnit),
                              text_unit(run, kSampleExportUnit), text_unit(run, kBootstrapExportUnit), sizes,
                              run.boot.BNUMBER, run.console(), tables);
}

void BootstrapSummaries::free_summary_arrays() {
  quantity_index = QuantityIndex();
  tables = EstimateTables();
}
