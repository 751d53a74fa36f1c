#pragma once
// How many records a binary side file holds.
#include <iostream>
#include <string>

#include "util/record_file.h"

// The number of records of the file, -1 when it does not exist.
inline int count_records(const std::string& path) {
  RecordFile file;
  if (!file.open_existing_for_reading(path)) return -1;
  RecordReader record;
  int count = 0;
  while (file.read_record(record, std::cout)) ++count;
  return count;
}
