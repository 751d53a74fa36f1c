#include "run/analysis_details.h"

void print_analysis_details(RunState& run, int model) {
  // The section is written in full by the complete version of this file.
  (void)run;
  (void)model;
}
