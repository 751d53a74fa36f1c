#pragma once
// The downhill-simplex (Nelder-Mead) search of the smoothing's first stage,
// after Numerical Recipes' amoeba: reflection, expansion, contraction and
// shrinking of a simplex of d + 1 vertices in d parameters.
#include <iosfwd>

#include "bootstrap/tests/smoothing_model.h"
#include "util/matrix.h"

namespace bootstrap {

inline constexpr int kSimplexEvaluationLimit = 5000;

// p: (d + 1) x d, one vertex per row; y (d + 1): the objective at each
// vertex. Ends when 2 |y_hi - y_lo| / (|y_hi| + |y_lo| + 1e-10) < ftol, with
// the best vertex in row 1 of p and its value in y(1); evaluations counts
// the objective's evaluations of this call. After 5000 evaluations the
// search also ends with its best vertex in row 1, and a note in the report.
// A value that is not finite, given in y or met at a trial point, counts as
// the largest double (a failed evaluation) and is stored so in y.
// Every trial point is written to the console ("funcval = " and the value)
// and to the report (value and coordinates); "not finite" stands in both
// for a value that is not. Mismatched sizes stop the run through
// assert_eq3 with the tag "amoeba".
void amoeba(SmoothingModel& model, Matrix& p, Vector& y, double ftol, int& evaluations, std::ostream& report,
            std::ostream& console);

}  // namespace bootstrap
