#pragma once
// The run-wide records: owned by main_program for the whole run and lent by
// reference to the phases. Each model's fit state (para, paraname, ...) is
// here; the work arrays of its analysis and estimation engine live in
// per-model objects.
#include <functional>
#include <iostream>

#include "run/clock.h"
#include "run/model_fit_state.h"
#include "run/model_specification.h"
#include "run/run_context.h"
#include "run/run_options.h"
#include "run/side_files.h"
#include "run/smoothing_results.h"
#include "util/random.h"

struct RunState {
  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  // Console, and the open text units: 2 the specification file, 3 the report
  // (gof), 106 the output file. The main program and the driver point them at
  // their files; tests point them at string streams.
  std::istream* console_in = &std::cin;
  std::ostream* console_out = &std::cout;
  std::istream* input = nullptr;
  std::ostream* report = nullptr;
  std::ostream* output = nullptr;

  RunFileNames files;
  RunUnits units;  // the files behind the units; see side_files.h for access by unit number

  // The time of day in hundredths of a second; tests set their own.
  std::function<int()> read_clock = time_of_day_hundredths;

  ModelSpecification model1;
  ModelSpecification model2;
  ModelFitState fit1;  // the current fit of model 1
  ModelFitState fit2;
  IterationControl iteration;         // from the first specification; read by every fit
  IterationControl iteration_model2;  // filled by the second specification, read by nothing
  BootstrapOptions boot;
  SmoothingControl smoothing;
  SmoothingResults smoothing_results;  // the sample and results of the current smoothing job
  RunContext context;
  RandomGeneratorState random;

  ModelSpecification& spec(int model) { return model == 1 ? model1 : model2; }
  ModelFitState& fit(int model) { return model == 1 ? fit1 : fit2; }
  std::istream& input_unit() { return *input; }
  std::ostream& report_unit() { return *report; }
  std::ostream& output_unit() { return *output; }
  std::istream& console_input() { return *console_in; }
  std::ostream& console() { return *console_out; }
};
