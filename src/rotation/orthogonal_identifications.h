#pragma once
// The three orthogonal identifications of a fitted exploratory dynamic
// solution: uncorrelated shocks, uncorrelated factors, and both at once.
// Each transforms the whole solution (loadings L T, Psi and every Phi(k) to
// T^-1 X T^-T, AR and MA weights to T^-1 W T) and ends with the sign step
// towards the reference variables (column_sign: the reference row of each
// factor, 0 none; a factor whose reference loading is zero or negative is
// reflected). The input is never changed; output is overwritten whole.
// Weight sets of order 0 are empty. The caller makes sure that the matrix
// decomposed (Psi, Phi(0), or both) is positive definite; when it is not, or
// a transformation cannot be formed, the routine returns kSingular with
// output a copy of the input. Reads no model state: one copy serves both
// models.
#include <iosfwd>

#include "rotation/dynamic_transformation.h"
#include "util/matrix.h"

// Psi = W W' with W = U D^1/2 from its eigen-decomposition; the loadings L W
// are rotated orthogonally by the criterion of rot_criterion (1..10, with
// rotate_parameter and the target mtarget masked to its specified cells),
// the rotation actually made is recovered by least squares, and the columns
// of the transformation are scaled so that Phi(0) gets a unit diagonal. The
// result has a diagonal Psi, diag(1/s_j^2). The engine's trace goes to the
// report at PRINT 3 and 20. A code outside 1..10 writes "Specified rotation
// function is beyond the legitimate region!" to the console and stops the run.
[[nodiscard]] int rotate_uncorrelated_shocks(int rot_criterion, int printtype, const DynamicSolution& input,
                                             const Matrix& mtarget, double rotate_parameter,
                                             const IntVector& column_sign, DynamicSolution& output,
                                             std::ostream& report, std::ostream& console);

// The same with Phi(0) = U D U': the loadings L U D^1/2 are rotated, and the
// transformation from the input loadings to the rotated ones, taken by least
// squares, is applied without rescaling. The result has Phi(0) = I.
[[nodiscard]] int rotate_uncorrelated_factors(int rot_criterion, int printtype, const DynamicSolution& input,
                                              const Matrix& mtarget, double rotate_parameter,
                                              const IntVector& column_sign, DynamicSolution& output,
                                              std::ostream& report, std::ostream& console);

// Phi(0) = U D U', then D^-1/2 U' Psi U D^-1/2 = V E V'; T = U D^1/2 V with
// the inverse V' D^-1/2 U' formed from the decompositions. The result has
// Phi(0) = I and Psi = E, the factors in the order the second decomposition
// leaves them. No criterion is involved.
[[nodiscard]] int identify_uncorrelated_factors_and_shocks(const DynamicSolution& input, const IntVector& column_sign,
                                                           DynamicSolution& output, std::ostream& console);
