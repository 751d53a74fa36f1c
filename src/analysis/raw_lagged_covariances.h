#pragma once
// One individual's raw series turned into lagged covariances or
// correlations, as the data phase of an analysis needs them: kept here until
// the estimation engine provides the conversion.
#include <iosfwd>
#include <string>

#include "util/matrix.h"
#include "util/record_file.h"

// Reads NT occasions of mv values (mv = out.rows(); an occasion's values
// together) in free format from the input, writes them at once as one
// raw-series record (variable by variable, as read) to raw_file, centres
// every variable, and sets out(v, j, k) = (1/NT) sum_{t=1..NT-v}
// x(t+v, j) x(t, k) for v = 0..out.max_lag(). flags(j) := 1 when
// SD_j = sqrt(out(0, j, j)) < CSD, else 0; with rescale every unflagged
// variable has its rows and columns divided by SD_j. MeanSD (2 x mv) gets
// the means and the SDs. Too few values, or one that is not a number, write
// a message naming where to the report and the console and stop the run.
void raw_lagged_covariances(std::istream& input, RecordFile& raw_file, int NT, double CSD, bool rescale,
                            const std::string& where, LaggedArray& out, IntVector& flags, Matrix& MeanSD,
                            std::ostream& report, std::ostream& console);
