#pragma once
// The run-wide records: owned by main_program for the whole run and lent by
// reference to the phases. Model-bound work state (the analysis and the
// estimation engine of each model) lives in per-model objects, not here.
#include <iostream>

#include "run/model_specification.h"
#include "run/run_context.h"
#include "run/run_options.h"
#include "util/random.h"

struct RunState {
  // Console, and the open text units: 2 the specification file, 3 the report
  // (gof), 106 the output file. The driver points them at its files; tests
  // point them at string streams.
  std::istream* console_in = &std::cin;
  std::ostream* console_out = &std::cout;
  std::istream* input = nullptr;
  std::ostream* report = nullptr;
  std::ostream* output = nullptr;

  ModelSpecification model1;
  ModelSpecification model2;
  IterationControl iteration;         // from the first specification; read by every fit
  IterationControl iteration_model2;  // filled by the second specification, read by nothing
  BootstrapOptions boot;
  SmoothingControl smoothing;
  RunContext context;
  RandomGeneratorState random;

  ModelSpecification& spec(int model) { return model == 1 ? model1 : model2; }
  std::istream& input_unit() { return *input; }
  std::ostream& report_unit() { return *report; }
  std::ostream& output_unit() { return *output; }
  std::istream& console_input() { return *console_in; }
  std::ostream& console() { return *console_out; }
};
