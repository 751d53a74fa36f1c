#pragma once
// Oblique rotation of a whole exploratory dynamic solution by the criterion
// of a ROT code: the loadings, Psi, the lagged factor covariances and the AR
// and MA weights follow one transformation of the factors, which are then
// reflected towards their reference variables. Reads no model state: one
// copy serves both models.
#include <iosfwd>

#include "rotation/dynamic_transformation.h"
#include "util/matrix.h"

// Which factors the closing sign step of the engine must leave alone under
// TARGET: factor j is flagged (1) when the absolute target values over the
// specified cells (|value - 9.0| >= 1e-9) of loading column j, or of row j
// or of column j of the AR targets (all lags), or of row j or column j of
// the MA targets, sum to more than 1e-9 (each sum on its own). A target set
// that is empty (order 0) counts for nothing.
IntVector target_nonreflection_flags(const Matrix& mtarget, const Matrix3& Atarget, const Matrix3& Btarget);

// Rotates the loadings, phi0 (m x m, lag-0 factor correlations, unit
// diagonal), and solution.psi, .phi (all lags) and the weight sets present
// (non-empty) in place by rotate_oblique under the criterion of
// rot_criterion with parameter rotate_parameter, the loading target mtarget
// (masked to its specified cells) and, for a set present, its target
// (Atarget, Btarget, of the set's shape); TARGET weighs its three blocks 1,
// MPARSIMAX and EPARSIMAX by RegWeight. The engine's trace goes to the
// report at PRINT 3 and 20; at PRINT 20 a TARGET rotation also writes
// "the function value for target matrix is " with its remaining discrepancy.
// An invalid code writes "Specified rotation function is beyond the
// legitimate region!" to the console and stops the run, as does a failure
// of the engine (its own message).
void dynamic_oblique_rotation(int printtype, int rot_criterion, double rotate_parameter, const Matrix& mtarget,
                              const Matrix3& Atarget, const Matrix3& Btarget, const Vector& RegWeight, Matrix& phi0,
                              DynamicSolution& solution, std::ostream& report, std::ostream& console);

// rotated := input rotated by dynamic_oblique_rotation (Phi(0) of the input
// as its lag-0 correlations), then reflected by reference_variables
// (column_sign: the reference row of each factor, 0 none): a factor whose
// reference loading is zero or negative changes sign. At PRINT 20 the report
// also receives a check: the input solution transformed by the least-squares
// transformation (L0' L0)^-1 L0' Lr from the input to the rotated loadings
// (before the sign step), printed as "AR", "MA" (the sets present), "Psi"
// and "phi3d" lines, each followed by its matrices row by row in F8.2
// fields; when L0' L0 or that transformation cannot be inverted the check is
// left out (the console has the inversion's notice). The input is not changed.
void rotate_dynamic_solution(int rot_criterion, int printtype, const DynamicSolution& input, const Matrix& mtarget,
                             double rotate_parameter, const Matrix3& Atarget, const Matrix3& Btarget,
                             const IntVector& column_sign, const Vector& RegWeight, DynamicSolution& rotated,
                             std::ostream& report, std::ostream& console);

// Specified cell of a target: |value - 9.0| >= 1e-9.
bool is_specified_target(double value);
