#pragma once
// Oblique rotation of a loading matrix, carried through the other matrices
// of a dynamic solution, by pairwise oblique planar transformations that
// minimise a rotation criterion.
#include <iosfwd>
#include <vector>

#include "rotation/carried_matrices.h"
#include "rotation/rotation_criteria.h"
#include "rotation/rotation_result.h"
#include "util/matrix.h"

inline constexpr int kObliqueCycleLimit = 5000;

// The 23 trial parameters -1.1, -1.0, ..., 1.1; built once.
const std::vector<double>& oblique_rotation_grid();

// Rotates L (p x m) and, with it, solution.Phi (required: the packed lag-0
// factor correlations, unit diagonal) and each of solution.A, .B, .Psi and
// .phi_lags that is given; the caller gives Psi and phi_lags exactly when it
// gives A or B. Each ordered pair (j, k), j != k, replaces factor j by
// (f_j + t f_k) / D; t is chosen by a grid over -1.1 .. 1.1 and a Brent line
// search (grid phase, until two cycles in which every |t| was below 0.1),
// then by line searches from the previous parameters (bracketing phase, until
// the largest |t| of a cycle is at most `tolerance`); cycle_limit bounds both.
// The criterion sees the AR and MA sets only for TARGET (with
// criterion.Atarget/.Amask, .Btarget/.Bmask and .target_weights) and for
// MPARSIMAX and EPARSIMAX (with criterion.block_weights). With TARGET the
// factors are matched to criterion.T before every cycle; whenever
// criterion.T is given they are matched once more at the end and, when the
// marked target values sum to 0, reflected by the zero-target sign rule,
// except the factors that nonreflection (optional, length m) flags.
// The trace goes to `trace` when it is not null, the matching warning to
// the report. A failed evaluation ("* Error: RotGetFVal failed!") or a
// transformation of the solution that does not exist ("* Error: Oblique
// rotation failed!") is written to the console and stops the run.
// status: 1 when the cycle limit was reached or the last line search hit its
// iteration limit, else 0. One factor: nothing to rotate; the value is the
// criterion of the given loadings.
RotationResult rotate_oblique(Matrix& L, const RotationCriterion& criterion, const CarriedMatrices& solution,
                              const IntVector* nonreflection, std::ostream* trace, std::ostream& console,
                              std::ostream& report, int cycle_limit = kObliqueCycleLimit,
                              double tolerance = kRotationTolerance);
