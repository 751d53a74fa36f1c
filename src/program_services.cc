/*
 * Forwards each step of the run to the subsystem that does it and owns the objects that must
 * survive between steps.
 */
#include "program_services.h"

#include "analysis/model_analysis.h"
#include "bootstrap/summaries/bootstrap_summaries.h"
#include "bootstrap/tests/bootstrap_tests.h"
#include "run/analysis_details.h"
#include "run/specification_reader.h"

// The leading :: selects the free function; without it the member would call itself.
void ProgramServices::read_input_specification(RunState& run, int model) {
  ::read_input_specification(run, model);
}

void ProgramServices::print_analysis_details(RunState& run, int model) { ::print_analysis_details(run, model); }

// Defined here because the header only declares ModelAnalysis and BootstrapSummaries, and
// unique_ptr needs complete types to delete them.
ProgramServices::ProgramServices() = default;
ProgramServices::~ProgramServices() = default;

void ProgramServices::run_model_analysis(RunState& run, int model, bool is_original_data, const AnalysisUnits& units) {
  // Model counts from 1 and must be 1 or 2.
  std::unique_ptr<ModelAnalysis>& analysis = analyses[static_cast<std::size_t>(model - 1)];
  if (!analysis) analysis = std::make_unique<ModelAnalysis>(run, model);
  analysis->run_model_analysis(is_original_data, units);
}

// The samples keep the variables that model 1's first fit kept.
void ProgramServices::generate_bootstrap_samples(RunState& run) {
  generator.generate_bootstrap_samples(run, analyses[0] ? analyses[0]->deleted_variables() : std::vector<int>());
}

void ProgramServices::number_model_parameters(RunState& run) {
  summaries = std::make_unique<BootstrapSummaries>(run);
  summaries->number_model_parameters();
}

// Needs number_model_parameters first, since summaries is null until then.
void ProgramServices::summarize_dataset(RunState&) { summaries->summarize_dataset(); }

void ProgramServices::compute_bootstrap_tests(RunState& run) { bootstrap::compute_bootstrap_tests(run); }

void ProgramServices::free_summary_arrays(RunState&) { summaries->free_summary_arrays(); }
