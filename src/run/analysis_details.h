#pragma once
// The "Details of Analysis" section of the output file.
#include <string_view>

#include "run/run_state.h"

// The notes every exploratory analysis gets in its details, whatever its
// file says: the first without a loading target, the second with one.
inline constexpr std::string_view kExploratoryNamesNote =
    "Note: Factor names and restrictions on parameters are disregarded for EFA.";
inline constexpr std::string_view kExploratoryTargetNote =
    "Note: Restrictions on parameters are disregarded for an exploratory FA.";

// Writes the settings of model 1 or 2 to run.output_unit() and settles what
// the later phases rely on: the title is cut after its first ";", exploratory
// models get default factor names (the user's kept in tfnames when a loading
// target is given), and rot_criterion_name is set. For model 1 it then writes
// the bootstrap settings, turns a BOOTTEST outside 1..3 into 0, forces the
// parametric bootstrap for a bootstrap test and ROTSTART = 1 for PFACTOR,
// and checks the bootstrap options. An invalid RTYPE or rotation criterion
// of an exploratory model, or an unusable bootstrap option, stops the run.
void print_analysis_details(RunState& run, int model);
