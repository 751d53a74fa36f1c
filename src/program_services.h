#pragma once
// The composition root: the services the run driver calls, wired to the
// subsystems that provide them. Only this file and main.cc see every folder;
// the bootstrap's sample generation, summaries and tests plug in here.
#include <array>
#include <memory>

#include "bootstrap/samples/bootstrap_sample_generator.h"
#include "run/run_services.h"
#include "run/run_state.h"

class ModelAnalysis;
class BootstrapSummaries;

// The services of the program as built so far: the specification reader,
// the details print, the analysis of each model (one instance per model,
// built at its first call), the sample generation, the bootstrap summaries
// (one object for the run, built by the numbering) and the bootstrap tests.
class ProgramServices : public RunServices {
 public:
  ProgramServices();
  ~ProgramServices() override;
  void read_input_specification(RunState& run, int model) override;
  void print_analysis_details(RunState& run, int model) override;
  void run_model_analysis(RunState& run, int model, bool is_original_data, const AnalysisUnits& units) override;
  void generate_bootstrap_samples(RunState& run) override;
  void number_model_parameters(RunState& run) override;
  void summarize_dataset(RunState& run) override;
  void compute_bootstrap_tests(RunState& run) override;
  void free_summary_arrays(RunState& run) override;

 private:
  std::array<std::unique_ptr<ModelAnalysis>, 2> analyses;
  BootstrapSampleGenerator generator;
  std::unique_ptr<BootstrapSummaries> summaries;
};
