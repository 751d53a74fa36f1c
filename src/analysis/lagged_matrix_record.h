#pragma once
// The record of one individual's lagged matrices: (K + 1) p p doubles,
// element (k, i, j) with the lag index fastest, then the row, then the
// column, and nothing else. The record carries its lag count K only in its
// length, so a reader works it out from the width it expects.
#include <initializer_list>
#include <iosfwd>

#include "util/matrix.h"
#include "util/record_file.h"

// Appends sigma (lags 0..K of p x p) as one record; a write the system
// refuses stops the run with a line on console.
void write_lagged_matrix_record(RecordFile& file, const LaggedArray& sigma, std::ostream& console);

// Reads the next record and returns its lags 0..K as a (K, p, p) array. The
// width p is the one whose p p blocks divide the record into exactly K + 1
// lags, else the first of the given widths that divides it into at least
// K + 1 lags (a record with more lags gives its first K + 1). Stops the run, with a console line naming the file and the record
// number, at the end of the file, when the record holds fewer lags than
// needed, and when it has none of the widths.
LaggedArray read_lagged_matrix_record(RecordFile& file, int K, std::initializer_list<int> widths,
                                      std::ostream& console);
