#pragma once
// Where the LDL' repairs and the process solves of a test write their notes:
// a console and a report kept for the test to read.
#include <sstream>

#include "model/ldl_covariance.h"

struct LdlNotes {
  std::ostringstream console;
  std::ostringstream report;
  LdlNoteChannel channel;
  explicit LdlNotes(int printtype = 2) : channel{printtype, console, report} {}
};
