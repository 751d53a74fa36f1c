#pragma once
// Shared by the tests of the main program, the side files and the driver: a
// scratch directory per test, record counts and file-name fields.
#include <string>

#include "support/record_count.h"
#include "support/scratch_directory.h"

// A file name as the run keeps it: a field of 256 characters, blank-padded.
inline std::string padded_name(const std::string& name) {
  std::string field = name.substr(0, 256);
  field.resize(256, ' ');
  return field;
}
