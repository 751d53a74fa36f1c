#include "program_services.h"

#include "analysis/model_analysis.h"
#include "run/analysis_details.h"
#include "run/specification_reader.h"

void ProgramServices::read_input_specification(RunState& run, int model) {
  ::read_input_specification(run, model);
}

void ProgramServices::print_analysis_details(RunState& run, int model) { ::print_analysis_details(run, model); }

ProgramServices::ProgramServices() = default;
ProgramServices::~ProgramServices() = default;

void ProgramServices::run_model_analysis(RunState& run, int model, bool is_original_data, const AnalysisUnits& units) {
  if (units.lagged_in_unit == kBootstrapSamplesUnit) return;
  std::unique_ptr<ModelAnalysis>& analysis = analyses[static_cast<std::size_t>(model - 1)];
  if (!analysis) analysis = std::make_unique<ModelAnalysis>(run, model);
  analysis->run_model_analysis(is_original_data, units);
}
