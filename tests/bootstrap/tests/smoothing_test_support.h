#pragma once
// A RunState set up for one smoothing job, with the report and the console
// in string streams, and the reference values of
// tests/fixtures/bootstrap/tests/make_smoothing_references.py.
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bootstrap/tests/reference_fits.h"
#include "bootstrap/tests/smoothing_model.h"
#include "fixtures/bootstrap/tests/smoothing_references.inc"
#include "run/run_state.h"
#include "support/matrix_builders.h"
#include "support/seeded_replicates.h"
#include "support/text_lines.h"
#include "util/matrix.h"

struct SmoothingRun {
  std::ostringstream report;
  std::ostringstream console;
  RunState run;

  // The options' defaults (SIMPLEX = 1, start_mode -10) and a job on the
  // sample for the target and largest degree given.
  SmoothingRun(const std::vector<double>& sample, int Ntarget, int max_degree) {
    run.report = &report;
    run.console_out = &console;
    run.smoothing.SIMPLEX = 1;
    run.smoothing.start_mode = -10;
    run.smoothing.sample_size = static_cast<int>(sample.size());
    run.smoothing.statistic_count = 1;
    run.smoothing.Ntarget = Ntarget;
    run.smoothing.max_degree = max_degree;
    run.smoothing.print_level = 2;
    run.smoothing_results.RawData = to_vector(sample);
  }

  // The reference distribution fitted and the sample standardised by it,
  // with the negative log-likelihood as objective: the control a model of
  // the standardised sample is built on.
  const SmoothingControl& prepared_for_the_objective() {
    if (bootstrap::fit_reference_distribution(run) != bootstrap::kTargetFitted) throw std::logic_error("target not fitted");
    bootstrap::standardize_sample(run);
    run.smoothing.objective_kind = bootstrap::kNegativeLogLikelihood;
    return run.smoothing;
  }
};
