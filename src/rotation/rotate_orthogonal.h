#pragma once
// Orthogonal rotation of a loading matrix by pairwise planar rotations that
// minimise a rotation criterion of the loadings alone.
#include <iosfwd>
#include <vector>

#include "rotation/rotation_criteria.h"
#include "rotation/rotation_result.h"
#include "util/matrix.h"

inline constexpr int kOrthogonalCycleLimit = 500;

// The 21 trial parameters t = tan(theta / 2), theta from -50 to +50 degrees
// in steps of 5 degrees; built once.
const std::vector<double>& orthogonal_rotation_grid();

// Rotates L (p x m) in place. Each cycle chooses the angle of every pair
// (j < k) by a grid over +-50 degrees and a Brent line search (grid phase,
// until two cycles in which every |tan(theta/2)| was below 0.1), then by line
// searches from the previous angles (bracketing phase, until the largest
// |t| of a cycle is at most `tolerance`); cycle_limit bounds both phases.
// With criterion TARGET (which needs criterion.T and .M) the factors are
// matched to the target before every cycle. At the end, with a target the
// factors are matched to it (and reflected by the zero-target sign rule),
// without one sorted and reflected (sort_and_reflect_factors).
// A progress line "+* Function Value:" goes to the console after every
// cycle; the iteration trace to `trace` when it is not null; the matching
// warning to the report. A failed evaluation in a line search stops the run
// ("* Error: RotGetFVal failed!" on the console).
// status: 1 when the cycle limit was reached or the last line search hit its
// iteration limit, else 0. One factor: nothing to rotate; the value is the
// criterion of the given loadings.
RotationResult rotate_orthogonal(Matrix& L, const RotationCriterion& criterion, std::ostream* trace,
                                 std::ostream& console, std::ostream& report,
                                 int cycle_limit = kOrthogonalCycleLimit, double tolerance = kRotationTolerance);
