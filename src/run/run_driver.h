#pragma once
// The run driver: one whole analysis after the main program has opened the
// specification file (unit 2) and the output file (unit 106).
#include "run/run_services.h"
#include "run/run_state.h"

// Builds the side-file names, opens the side files, and runs the phases in
// order, each announced on the console: " Read in options", " Estimate the
// Model", " Generate bootstrap samples", " Analyze bootstrap samples", the
// standard errors per data set, the tests; then deletes the side files as
// KILLFILE asks (1: the report, the scratch files, tou and tts; 2: the same
// but tou and tts; other values: nothing) and releases BootOrderMatrix.
// Between phases it changes only model 1's OUTBINA, write_fit_record, DATA,
// NSUB and mtarget; model 2's OUTBINA is kept at 0, since its fits would
// otherwise write to the sps file while it is open for reading. Every fit
// is followed by free_parameter_arrays of its model. After the options, the
// observed-data fits, the bootstrap fits and the summaries it checks that
// every text file took what was written to it (check_text_files_written). A
// stop anywhere leaves every file on disk.
void run_bootstrap_analysis(RunState& run, RunServices& services);

// Releases para and then paraname of the model's fit state (run.fit(model)),
// each only when it exists: the numbering of free parameters makes them anew
// in every fit and requires that they do not exist then.
void free_parameter_arrays(RunState& run, int model);
