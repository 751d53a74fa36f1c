#pragma once
// The OPTIONS paragraph: one line of KEY = VALUE pairs.
#include <string>

#include "run/run_state.h"

// Takes the pairs of one upper-cased OPTIONS line of model 1 or 2. line holds
// the 256-character record; eq_pos is the 1-based column of its first "=".
// On the model's first OPTIONS line (options_seen 0) the defaults are applied
// first, and afterwards the name and weight arrays are sized and
// options_seen becomes 1. Only the first 32 pairs count, each ended by "," or
// ";". Model 1 fills run.iteration, run.boot and run.smoothing; model 2 fills
// run.iteration_model2 and ignores the run-wide keywords. Stops the run when
// DATA or TYPE is missing or invalid after the line, or when the value of a
// known numeric keyword is not a number of its kind. PRINT = 20 echoes the
// settings to the report. What the line gives and the rules ignore (an
// unknown key, a value that is not one of the listed words, a key given
// again in the model's OPTIONS, pairs after the 32nd, text without "=" or
// after the last separator) leaves the fields as they were, with one "Note:"
// line per item in the output file that names it.
void parse_options(RunState& run, int model, const std::string& line, int eq_pos);
