#pragma once
// Shared by the tests of the main program, the side files and the driver: a
// scratch directory per test, and small file helpers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_directory.h"
#include "util/record_file.h"

// The number of records of a binary side file, -1 when it does not exist.
inline int count_records(const std::string& path) {
  RecordFile file;
  if (!file.open_existing_for_reading(path)) return -1;
  RecordReader record;
  int count = 0;
  while (file.read_record(record)) ++count;
  return count;
}

inline std::string padded_name(const std::string& name) {
  std::string field = name.substr(0, 256);
  field.resize(256, ' ');
  return field;
}
