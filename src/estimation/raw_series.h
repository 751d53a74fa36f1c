#pragma once
// The RawSeriesRecord of the srd side file: one individual's raw series of
// NT occasions and p variables, exactly as read (not centred), all occasions
// of variable 1, then of variable 2, and so on; no header and no count, so
// the reader supplies NT and p.
#include <iosfwd>

#include "util/matrix.h"
#include "util/record_file.h"

// Names the block being read in the read-error message.
struct RawBlockLabel {
  int dataset = 1;
  int individual = 1;
};

// Appends x (NT x p) as one record; a write the system refuses stops the run
// with a line on console.
void write_raw_series_record(RecordFile& srd, const Matrix& x, std::ostream& console);

// Reads the next record into x (resized to NT x p); false at the end of the
// file. A record of another length is a fatal stop naming the file, with its
// line on console.
bool read_raw_series_record(RecordFile& srd, int NT, int p, Matrix& x, std::ostream& console);
