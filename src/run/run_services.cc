/*
 * Forwards to the free functions of the same names; the leading :: keeps each member from calling
 * itself.
 */
#include "run/run_services.h"

#include "run/analysis_details.h"
#include "run/specification_reader.h"

void ProgramServices::read_input_specification(RunState& run, int model) {
  ::read_input_specification(run, model);
}

void ProgramServices::print_analysis_details(RunState& run, int model) { ::print_analysis_details(run, model); }
