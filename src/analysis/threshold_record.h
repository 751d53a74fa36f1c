#pragma once
// The record of the category thresholds of one individual's ordinal
// variables: the p x 11 array Thresholds, column k + 1 holding slot k
// (0..10) of every variable, the variable index fastest (11 p doubles).
#include <iosfwd>

#include "util/matrix.h"
#include "util/record_file.h"

// Appends Thresholds (p x 11) as one record; a write the system refuses
// stops the run with a line on console.
void write_threshold_record(RecordFile& file, const Matrix& Thresholds, std::ostream& console);

// Reads the next record into Thresholds (resized to p x 11). Returns false,
// with Thresholds zero, at the end of the file; a record of another length
// stops the run (naming the file and the record on console).
[[nodiscard]] bool read_threshold_record(RecordFile& file, int p, Matrix& Thresholds, std::ostream& console);
