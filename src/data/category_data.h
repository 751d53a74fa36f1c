#pragma once
// Integer category codes of one individual's multivariate series: reading
// them from the specification file and the spread of each variable.
#include <iosfwd>
#include <span>

#include "util/matrix.h"

// Names the block being read in error messages.
struct CategoryBlockLabel {
  int dataset = 1;
  int individual = 1;
};

// Reads nt cases of p integer codes (case by case, each case starting on a
// new line, free format) into datamatrix (nt x p, case index first) and the
// spread max - min + 1 of every variable into sizevector. A case that cannot
// be read (end of file, a "/" before the p-th code, an item that is not an
// integer), a case that breaks the layout rules of data_layout.h (codes
// after its p-th on its last line; when the first line holds exactly p
// codes, a line that does not) or a variable whose spread exceeds 10 writes
// its "*** Error:" lines, naming the case and the line, to the report and
// then to the console and throws FatalStop.
void read_raw_data(std::istream& input_unit, std::ostream& report_unit, std::ostream& console, int nt, int p,
                   const CategoryBlockLabel& label, IntMatrix& datamatrix, IntVector& sizevector);

// max - min + 1 of the codes of variable v, over all cases.
long long code_spread(const IntMatrix& datamatrix, int v);

// The nt codes of variable v, in case order.
std::span<const int> variable_codes(const IntMatrix& datamatrix, int v);
