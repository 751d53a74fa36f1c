#pragma once
// The oblique rotation of exploratory start loadings towards zeros at the
// positions that the loading pattern fixes.
#include <iosfwd>

#include "util/matrix.h"

// Rotates loadings_in (mv, nf) obliquely by the TARGET criterion, with target
// 0 at every cell whose pattern code is 0, and returns the rotated loadings
// and their factor correlations (nf, nf). Both outputs are written only when
// the rotation succeeds; a failed rotation writes its console line and leaves
// them as they were. PRINT = 20 traces the rotation in the report.
void oblique_rotate_start_loadings(int nf, int mv, int printtype, const IntMatrix& pattern,
                                   const Matrix& loadings_in, Matrix& loadings_out, Matrix& phi_out,
                                   std::ostream& report, std::ostream& console);
