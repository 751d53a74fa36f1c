#pragma once
// The reader of one model's paragraphs in the specification file.
#include <string>

#include "run/run_state.h"

// Reads the paragraphs of model 1 or 2 from run.input_unit() up to and
// including its "***" end-marker line (or through the 200th paragraph),
// echoing every head line to run.report_unit(), and fills run.spec(model):
// options, names, targets, patterns and weights, then the default patterns,
// psi_diagonal and the default targets. For model 1 it also takes the copies
// of ISAMPLE and BNUMBER and completes BLOCKLEN. A confirmatory model's
// pattern elements that no cell gives, and its Psi cells whose fixed value
// the fit does not hold, get their notes in run.output_unit()
// (note_pattern_cells). Sets the two channels of
// run.context and writes its title. The input stands after the marker line
// when it returns. Faulty specifications stop the run (FatalStop) after a
// message in the report and, for most, a notice on the console.
void read_input_specification(RunState& run, int model);

// Capitals for the letters a-z of the line; every other character stays.
void upper_case_line(std::string& line);
